/*
 * Drives the category sidebar, combined total panel, and workspace and account switchers through
 * their buttons, menus and alerts, then checks the texts shown and the state of the store behind
 * them. Two selections in the store are kept apart throughout: the ticked categories, which feed
 * the combined total, and the viewed ones, which filter the rows. As a rule a test changes the
 * store or clicks a widget, calls settle(), and only then reads the widgets, since rows and panels
 * may be rebuilt in between. The later tests give widgets fixed sizes and measure that amounts,
 * buttons and notes are not cut.
 */
#include "TableScenario.h"
#include "WholeWidgets.h"
#include "support/StoreAccess.h"

#include "support/WorkspaceFileFixtures.h"

#include "app/sidebar/AccountSwitcher.h"
#include "app/widgets/ElidedComboBox.h"
#include "app/sidebar/CategorySidebar.h"
#include "app/sidebar/CombinedTotalPanel.h"
#include "app/sidebar/WorkspaceSwitcher.h"
#include "app/widgets/Alert.h"
#include "app/widgets/ElidedLabel.h"
#include "app/widgets/SegmentedPicker.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLayout>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::testing;

namespace {

// Six transactions whose amounts make signed and absolute sums easy to tell apart. The net of all
// six is -120 + 20 - 5 - 7 - 1000 + 3000 = 1,888, and several tests below rely on that figure or
// on parts of it, so a changed amount has to be followed through their expected texts.
QList<Transaction> ledger()
{
    return {
        txn("a", QDate(2024, 3, 1), "-120.00", u"STEAKHOUSE"_qs),
        txn("b", QDate(2024, 3, 2), "20.00", u"STEAKHOUSE REFUND"_qs),
        txn("c", QDate(2024, 3, 3), "-5.00", u"CAFE"_qs),
        txn("d", QDate(2024, 3, 4), "-7.00", u"DINER"_qs),
        txn("e", QDate(2024, 3, 5), "-1000.00", u"LANDLORD"_qs),
        txn("f", QDate(2024, 3, 6), "3000.00", u"EMPLOYER"_qs),
    };
}

// Assigns each ledger transaction a category by its id. "dining 2" and "Dining 10" differ in case
// and in number length on purpose: a plain character comparison would put "Dining 10" first, so
// the list order shows whether case is ignored and numbers compare by value.
SavedState ledgerState()
{
    SavedState state;
    state.transactions = ledger();
    state.overrides = {{u"a"_qs, u"Dining"_qs}, {u"b"_qs, u"Dining"_qs}, {u"c"_qs, u"dining 2"_qs},
                       {u"d"_qs, u"Dining 10"_qs}, {u"e"_qs, u"Rent"_qs},  {u"f"_qs, u"Salary"_qs}};
    return state;
}

// Puts a sidebar in a shown window on top of the table scenario. The window owns the sidebar, and
// being a member of the derived struct it is destroyed before the base part, so the sidebar is
// gone before the base releases what it holds.
struct SidebarScenario : TableScenario
{
    QWidget window;
    CategorySidebar *sidebar = nullptr;

    // The sidebar gets its geometry by hand because the window has no layout. A test that wants
    // another size must therefore resize both the window and the sidebar.
    explicit SidebarScenario(SavedState state = ledgerState()) : TableScenario(std::move(state))
    {
        sidebar = new CategorySidebar(store.get(), &window);
        window.resize(320, 900);
        sidebar->setGeometry(0, 0, 320, 900);
        window.show();
        settle();
    }

    // Clicks and lets the result take effect. A null button records a fatal failure, but ASSERT_NE
    // returns only from this helper, so the calling test carries on with its next statement.
    void click(QAbstractButton *button)
    {
        ASSERT_NE(button, nullptr);
        button->click();
        settle();
    }
    // Reads a part of a row by its object name, trying an elided label before a plain one. For an
    // elided label this is the full text, not the shortened one on screen. A missing row or part
    // yields a marker text, so the comparison fails with a readable message instead of a crash.
    QString rowText(QAbstractButton *row, const char *part) const
    {
        if (!row)
            return u"<no row>"_qs;
        if (auto *elided = row->findChild<ElidedLabel *>(QString::fromLatin1(part)))
            return elided->text();
        auto *label = row->findChild<QLabel *>(QString::fromLatin1(part));
        return label ? label->text() : u"<none>"_qs;
    }
    // Searches the whole window, not just the sidebar, so it also finds an alert that is parented
    // elsewhere under the window. The result is null while no such alert is present.
    Alert *alert(const char *name) const { return window.findChild<Alert *>(QString::fromLatin1(name)); }
    QSet<QString> ticked() const { return store->selectedCategories(); }
    QSet<QString> viewed() const { return store->viewCategories(); }
};

// Lets a test write an expected set of categories as a short braced list. The result is a set, so
// the order in which the names are written does not matter.
QSet<QString> names(std::initializer_list<const char *> list)
{
    return ids(list);
}

} // namespace

TEST(CategorySidebar, ListsCategoriesInNameOrderWithCountsAndAbsoluteTotals)
{
    SidebarScenario s;
    EXPECT_EQ(s.sidebar->listedCategories(),
              (QStringList{u"Dining"_qs, u"dining 2"_qs, u"Dining 10"_qs, u"Rent"_qs, u"Salary"_qs}));
    // A purchase and its refund net out; the shown total is the absolute value.
    EXPECT_EQ(s.rowText(s.sidebar->categoryButton(u"Dining"_qs), "count"), u"2 transactions");
    EXPECT_EQ(s.rowText(s.sidebar->categoryButton(u"Dining"_qs), "total"), u"$100.00");
    EXPECT_EQ(s.rowText(s.sidebar->categoryButton(u"Rent"_qs), "count"), u"1 transactions");
    // The "All Transactions" total is the absolute value of the net of every row, 3,000 - 1,112 =
    // 1,888, not the sum of the category totals shown below it.
    EXPECT_EQ(s.rowText(s.sidebar->allTransactionsButton(), "total"), u"$1,888.00");
    EXPECT_TRUE(s.sidebar->listedGroups().isEmpty());
    // With nothing ticked there is no clear button and no panel, and a hint takes their place. The
    // next test checks the opposite once something is ticked.
    EXPECT_EQ(s.sidebar->clearButton(), nullptr);
    EXPECT_NE(s.sidebar->findChild<QLabel *>(u"tickHint"_qs), nullptr);
    EXPECT_EQ(s.sidebar->combinedTotal(), nullptr);

    // A search that matches nothing leaves only "All Transactions", at zero; the sets stay.
    s.store->setSelectedCategories(names({"Rent"}));
    s.store->setSearch(u"no such merchant"_qs);
    settle();
    EXPECT_TRUE(s.sidebar->listedCategories().isEmpty());
    EXPECT_EQ(s.rowText(s.sidebar->allTransactionsButton(), "total"), u"$0.00");
    EXPECT_EQ(s.ticked(), names({"Rent"}));
    ASSERT_NE(s.sidebar->combinedTotal(), nullptr);
    EXPECT_EQ(s.sidebar->combinedTotal()->findChild<QLabel *>(u"combinedTotalAmount"_qs)->text(), u"$0.00");
}

TEST(CategorySidebar, CheckBoxesTickAndRowsViewIndependently)
{
    SidebarScenario s;
    // Ticking must leave the viewed set empty, which is checked right after. If a check box also
    // filtered the table, building a combined total would keep changing the rows on screen.
    s.click(s.sidebar->checkBox(u"Rent"_qs));
    s.click(s.sidebar->checkBox(u"Salary"_qs));
    EXPECT_EQ(s.ticked(), names({"Rent", "Salary"}));
    EXPECT_TRUE(s.viewed().isEmpty());
    EXPECT_TRUE(s.sidebar->checkBox(u"Rent"_qs)->isChecked());
    EXPECT_EQ(s.sidebar->checkBox(u"Rent"_qs)->toolTip(), u"Remove from Combined Total");
    EXPECT_EQ(s.sidebar->checkBox(u"Dining"_qs)->toolTip(), u"Add to Combined Total");
    ASSERT_NE(s.sidebar->clearButton(), nullptr);
    EXPECT_EQ(s.sidebar->findChild<QLabel *>(u"tickHint"_qs), nullptr);

    // Spending and income both add up: 1,000 + 3,000, not the net 2,000.
    CombinedTotalPanel *panel = s.sidebar->combinedTotal();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->findChild<QLabel *>(u"combinedTotalAmount"_qs)->text(), u"$4,000.00");
    EXPECT_EQ(panel->findChild<QLabel *>(u"combinedCount"_qs)->text(), u"2 categories · 2 txns");
    EXPECT_EQ(panel->findChild<ElidedLabel *>(u"combinedHeader"_qs)->text(), u"COMBINED TOTAL · ALL ACCOUNTS");

    // Viewing an unticked category replaces only the viewed set. The two rows left are Dining's
    // purchase and its refund.
    s.click(s.sidebar->categoryButton(u"Dining"_qs));
    EXPECT_EQ(s.viewed(), names({"Dining"}));
    EXPECT_EQ(s.ticked(), names({"Rent", "Salary"}));
    EXPECT_EQ(shownRows(*s.store).size(), 2);

    // The panel's show button makes the viewed set equal to the ticked one, so Dining drops out of
    // it. The pointer fetched before the row click is used again here, so the panel must have
    // survived that click.
    s.click(panel->showButton());
    EXPECT_EQ(s.viewed(), names({"Rent", "Salary"}));
    s.click(s.sidebar->allTransactionsButton());
    EXPECT_TRUE(s.viewed().isEmpty());

    s.click(s.sidebar->checkBox(u"Rent"_qs));
    EXPECT_EQ(s.ticked(), names({"Salary"}));
    s.click(s.sidebar->clearButton());
    EXPECT_TRUE(s.ticked().isEmpty());
    EXPECT_EQ(s.sidebar->combinedTotal(), nullptr);
    // Ticking, viewing and clearing change only the selection, so none of them may add a step to
    // the undo stack.
    EXPECT_EQ(s.undoSteps(), 0);
}

// Typing a search changes the figures of the rows, not the rows: a row that stays listed is the
// same widget with new texts, and the rows that leave and come back take their places in order.
TEST(CategorySidebar, SearchUpdatesRowsInPlace)
{
    SidebarScenario s;
    // A QPointer turns null when its widget is destroyed. The same pointers can thus prove both
    // that Dining's row and check box were kept and that Rent's row was really deleted rather than
    // hidden.
    const QPointer<QAbstractButton> dining = s.sidebar->categoryButton(u"Dining"_qs);
    const QPointer<QAbstractButton> diningBox = s.sidebar->checkBox(u"Dining"_qs);
    const QPointer<QAbstractButton> rent = s.sidebar->categoryButton(u"Rent"_qs);
    s.store->setViewCategories(names({"Dining"}));
    // Matches only the refund "b", so Dining goes from two transactions and $100.00 to one and
    // $20.00, while every other category loses its row.
    s.store->setSearch(u"STEAKHOUSE REFUND"_qs);
    settle();
    EXPECT_EQ(s.sidebar->listedCategories(), QStringList{u"Dining"_qs});
    EXPECT_EQ(s.sidebar->categoryButton(u"Dining"_qs), dining.data());
    EXPECT_EQ(s.sidebar->checkBox(u"Dining"_qs), diningBox.data());
    EXPECT_EQ(s.rowText(dining, "count"), u"1 transactions");
    EXPECT_EQ(s.rowText(dining, "total"), u"$20.00");
    EXPECT_EQ(s.rowText(s.sidebar->allTransactionsButton(), "total"), u"$20.00");
    EXPECT_EQ(s.sidebar->categoryButton(u"Rent"_qs), nullptr);
    EXPECT_TRUE(rent.isNull());

    s.store->setSearch(QString());
    settle();
    EXPECT_EQ(s.sidebar->listedCategories(),
              (QStringList{u"Dining"_qs, u"dining 2"_qs, u"Dining 10"_qs, u"Rent"_qs, u"Salary"_qs}));
    EXPECT_EQ(s.sidebar->categoryButton(u"Dining"_qs), dining.data());
    EXPECT_EQ(s.rowText(dining, "total"), u"$100.00");
    EXPECT_EQ(s.rowText(s.sidebar->categoryButton(u"Rent"_qs), "total"), u"$1,000.00");
    // The rows stand in the layout in the listed order.
    QAbstractButton *previous = nullptr;
    for (const QString &name : s.sidebar->listedCategories()) {
        QAbstractButton *row = s.sidebar->categoryButton(name);
        ASSERT_NE(row, nullptr) << name.toStdString();
        if (previous) {
            // Positions are mapped to the window so that rows are compared in one coordinate
            // system whatever their parents are. This catches a returning row that is listed in
            // order but was appended at the bottom of the layout.
            EXPECT_LT(previous->mapTo(&s.window, QPoint()).y(), row->mapTo(&s.window, QPoint()).y()) << name.toStdString();
        }
        previous = row;
    }
}

TEST(CategorySidebar, TotalsAddUpOnlyTheRowsAtTheBasePositions)
{
    const QList<Row> rows{
        Row(txn("a", QDate(2024, 1, 1), "-120.00", u"A"_qs), u"Dining"_qs, u"A"_qs),
        Row(txn("b", QDate(2024, 1, 2), "-999.00", u"B"_qs), u"Dining"_qs, u"B"_qs),
        Row(txn("c", QDate(2024, 1, 3), "20.00", u"C"_qs), u"Dining"_qs, u"C"_qs),
        Row(txn("d", QDate(2024, 1, 4), "-5.00", u"D"_qs), u"Rent"_qs, u"D"_qs),
        Row(txn("e", QDate(2024, 1, 5), "-7.00", u"E"_qs), u"Hidden"_qs, u"E"_qs),
    };
    // Positions 0, 2 and 3 leave out the -999.00 row and the only "Hidden" row. Dining is then
    // -120 + 20 = -100 from two rows, with its sign kept, and "Hidden" gets no entry at all rather
    // than a zero one.
    const CategoryTotals totals = FreshFigures::byCategory(rows, {0, 2, 3});
    EXPECT_EQ(totals.size(), 2);
    EXPECT_EQ(totals.value(u"Dining"_qs).count, 2);
    EXPECT_EQ(totals.value(u"Dining"_qs).sum, money("-100"));
    EXPECT_EQ(totals.value(u"Rent"_qs).count, 1);
    EXPECT_EQ(totals.value(u"Rent"_qs).sum, money("-5"));
    EXPECT_TRUE(FreshFigures::byCategory(rows, {}).isEmpty());
}

// Checks the panel's arithmetic without a widget or a store. "B" comes before "a" here, so the
// lines follow plain character order with capitals first, unlike the sidebar list, which ignores
// case.
TEST(CombinedTotalPanel, FiguresSortTickedNamesAndCountMissingOnesAsZero)
{
    CategoryTotals byCategory;
    byCategory[u"b"_qs] = {2, money("-20.50")};
    byCategory[u"B"_qs] = {1, money("4.75")};
    byCategory[u"unticked"_qs] = {1, money("-10.25")};

    // "a" is ticked but has no entry, so it keeps a line with zero. "unticked" has an entry but no
    // tick, so it is left out. Each total is made absolute before adding: 4.75 + 0 + 20.50 =
    // 25.25, with a count of 1 + 0 + 2 = 3.
    const auto figures = CombinedTotalPanel::figures(names({"b", "B", "a"}), byCategory);
    QStringList order;
    for (const auto &line : figures.lines)
        order.append(line.category);
    EXPECT_EQ(order, (QStringList{u"B"_qs, u"a"_qs, u"b"_qs}));
    EXPECT_EQ(figures.lines[0].total, money("4.75"));
    EXPECT_EQ(figures.lines[1].total, money("0"));
    EXPECT_EQ(figures.lines[2].total, money("20.5"));
    EXPECT_EQ(figures.total, money("25.25"));
    EXPECT_EQ(figures.count, 3);
}

TEST(CombinedTotalPanel, CopiesThePlainTotalAndTheNoteEndsWithTheFirstCopysReset)
{
    SidebarScenario s;
    s.store->setSelectedCategories(names({"Rent", "Dining"}));
    settle();
    CombinedTotalPanel *panel = s.sidebar->combinedTotal();
    ASSERT_NE(panel, nullptr);
    panel->copyButton()->click();
    // Rent's 1,000 and Dining's netted 100 add up to 1100. The copied text has no currency sign,
    // grouping or empty decimals, unlike the amount in the panel.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"1100");
    EXPECT_EQ(panel->copyButton()->text(), u"Copied!");

    // A second copy one second later does not stretch the note: the first copy's reset ends it.
    QElapsedTimer clock;
    clock.start();
    // Events are processed while waiting, because a plain sleep would keep the reset timer from
    // firing. The note must still be up after this second, otherwise the second copy would start a
    // new note instead of falling within the first.
    while (clock.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(panel->copied());
    panel->copyButton()->click();
    QElapsedTimer sinceSecond;
    sinceSecond.start();
    // The limit of 5000 ms keeps the test from hanging if the note never ends; the check after the
    // loop then fails.
    while (panel->copied() && sinceSecond.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(panel->copied());
    EXPECT_EQ(panel->copyButton()->text(), u"Copy Total");
    // The first reset is due about copiedNoteMs - 1000 after the second click, while a restarted
    // timer would need the full copiedNoteMs. The bound lies between the two and leaves about 750
    // ms for a slow machine.
    EXPECT_LT(sinceSecond.elapsed(), CombinedTotalPanel::copiedNoteMs - 250);
}

TEST(CategorySidebar, SavesAppliesAndDeletesGroupsWithUndo)
{
    SidebarScenario s;
    s.store->setSelectedCategories(names({"Salary", "Rent"}));
    settle();
    s.click(s.sidebar->combinedTotal()->saveButton());
    Alert *save = s.alert("saveGroupAlert");
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->message(), u"Saves the 2 checked categories so you can pick them again with one click.");
    // The spaces and the tab around the name must be trimmed before saving, as the group is looked
    // up as "Bills" from here on.
    save->textField()->setText(u"  Bills\t"_qs);
    s.click(save->button(u"Save"_qs));
    // The group stores its categories as a sorted list, Rent before Salary, although the ticks are
    // an unordered set. That gives the saved state a stable order.
    EXPECT_EQ(s.store->state().groups, (QMap<QString, QStringList>{{u"Bills"_qs, {u"Rent"_qs, u"Salary"_qs}}}));
    EXPECT_EQ(s.undoSteps(), 1);
    QAbstractButton *group = s.sidebar->groupButton(u"Bills"_qs);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(s.rowText(group, "count"), u"2 categories");
    // A group's total nets its rows, unlike the combined total of the same categories.
    EXPECT_EQ(s.rowText(group, "total"), u"$2,000.00");

    // Applying ticks exactly the group's categories and views them.
    s.store->setSelectedCategories(names({"Dining"}));
    settle();
    s.click(s.sidebar->groupButton(u"Bills"_qs));
    EXPECT_EQ(s.ticked(), names({"Rent", "Salary"}));
    EXPECT_EQ(s.viewed(), names({"Rent", "Salary"}));

    // Deleting is one undoable step, so it does not ask first.
    QMenu *menu = s.sidebar->makeGroupMenu(u"Bills"_qs);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), u"Delete Group “Bills”");
    menu->actions().first()->trigger();
    settle();
    delete menu;
    EXPECT_TRUE(s.store->state().groups.isEmpty());
    EXPECT_EQ(s.sidebar->groupButton(u"Bills"_qs), nullptr);
    EXPECT_TRUE(s.sidebar->listedGroups().isEmpty());
    // Deleting a group removes only the stored name and list. The categories it had ticked stay
    // ticked, and the saved state on disk no longer holds the group.
    EXPECT_EQ(s.ticked(), names({"Rent", "Salary"}));
    EXPECT_EQ(savedOnDisk(*s.store)->groups.size(), 0);

    // Only the delete is undone, not the save before it, so the group and its row come back.
    s.harness.undoStack.undo();
    settle();
    EXPECT_NE(s.sidebar->groupButton(u"Bills"_qs), nullptr);
}

TEST(CategorySidebar, BlankGroupNameSavesNothing)
{
    SidebarScenario s;
    s.store->setSelectedCategories(names({"Rent"}));
    settle();
    Alert *save = s.sidebar->showSaveGroup();
    // Trimming leaves nothing of this name, so pressing Save must neither create a group with an
    // empty name nor leave an undo step that changes nothing.
    save->textField()->setText(u" \t "_qs);
    s.click(save->button(u"Save"_qs));
    EXPECT_TRUE(s.store->state().groups.isEmpty());
    EXPECT_EQ(s.undoSteps(), 0);
}

TEST(WorkspaceSwitcher, SwitchesCreatesRenamesAndDeletesAfterAsking)
{
    StoreHarness h;
    // The workspace index and the remembered workspace are written before the store is made, so
    // that start() finds both and opens "Main".
    ASSERT_TRUE(writeIndex(h, {{workspaceId(1), u"Main"_qs}, {workspaceId(2), u"Business"_qs}}));
    h.settings->setValue(u"workspace"_qs, workspaceId(1));
    auto store = h.makeStore();
    store->start();
    QWidget window;
    auto *switcher = new WorkspaceSwitcher(store.get(), &window);
    window.show();
    settle();

    // Emits aboutToShow by hand to bring the menu up to date without opening a popup, then returns
    // its entries as text with "--" for a separator. Call it again after a change before reading
    // the menu's actions.
    auto items = [&] {
        Q_EMIT switcher->menu()->aboutToShow();
        QStringList list;
        // An unchecked box is drawn too: "☐" stands for it, so the other entries must show none.
        for (QAction *a : switcher->menu()->actions()) {
            const QString mark = !a->isCheckable() ? QString() : a->isChecked() ? u"✓ "_qs : u"☐ "_qs;
            list.append(a->isSeparator() ? u"--"_qs : mark + a->text());
        }
        return list;
    };
    EXPECT_EQ(items(), (QStringList{u"✓ Main"_qs, u"Business"_qs, u"--"_qs, u"New Workspace…"_qs,
                                    u"Rename “Main”…"_qs, u"Delete “Main”…"_qs}));
    EXPECT_TRUE(switcher->menu()->findChild<QAction *>(u"deleteWorkspace"_qs)->isEnabled());

    // Index 1 is "Business" in the list checked above. Triggering the entry switches the store,
    // and the button's text follows.
    switcher->menu()->actions().at(1)->trigger();
    settle();
    EXPECT_EQ(store->workspaceID(), workspaceId(2));
    EXPECT_EQ(switcher->menuButton()->text(), u"Business");

    Alert *rename = switcher->showRenameAlert();
    EXPECT_EQ(rename->textField()->text(), u"Business");
    rename->textField()->setText(u"Shop"_qs);
    rename->button(u"Rename"_qs)->click();
    settle();
    EXPECT_EQ(store->workspaceName(), u"Shop");
    EXPECT_EQ(switcher->menuButton()->text(), u"Shop");

    Alert *confirm = switcher->confirmDelete();
    EXPECT_EQ(confirm->title(), u"Delete the workspace “Shop”?");
    EXPECT_EQ(confirm->message(),
              u"Its 0 imported transactions, categories and check marks are removed. Your PDF files are not touched.");
    EXPECT_EQ(confirm->buttonTexts(), (QStringList{u"Delete"_qs, u"Cancel"_qs}));
    // Cancel is tried first, and both workspaces must still be there before the same alert is
    // opened again and confirmed.
    confirm->button(u"Cancel"_qs)->click();
    settle();
    EXPECT_EQ(store->workspaces().size(), 2);
    switcher->confirmDelete()->button(u"Delete"_qs)->click();
    settle();
    // After the current workspace is deleted the store moves to the one that remains, so there is
    // always an open workspace here.
    ASSERT_EQ(store->workspaces().size(), 1);
    EXPECT_EQ(store->workspaceID(), workspaceId(1));
    // Called only to refresh the menu; the returned list is not needed. The delete entry must now
    // be disabled, since a single workspace is left.
    items();
    EXPECT_FALSE(switcher->menu()->findChild<QAction *>(u"deleteWorkspace"_qs)->isEnabled());

    Alert *create = switcher->showNewAlert();
    EXPECT_TRUE(create->textField()->text().isEmpty());
    create->textField()->setText(u"Personal"_qs);
    create->button(u"Create"_qs)->click();
    settle();
    // Creating a workspace also switches to it, and the existing one is kept.
    EXPECT_EQ(store->workspaceName(), u"Personal");
    EXPECT_EQ(store->workspaces().size(), 2);

    // Switching is blocked during an import by disabling the whole menu button. The flag is reset
    // at the end so the store is not torn down while marked as importing.
    StoreAccess::setImporting(*store, true);
    settle();
    EXPECT_FALSE(switcher->menuButton()->isEnabled());
    StoreAccess::setImporting(*store, false);
}

TEST(AccountSwitcher, ShortIDs)
{
    // The label is the text inside the parentheses, wherever they stand in the name. Empty
    // parentheses give an empty label, and a name without a pair in the right order comes back
    // whole, as with "Odd) name (x", where the closing one is first. "All Accounts" is a special
    // case.
    const std::pair<const char *, const char *> cases[] = {
        {"All Accounts", "All"},       {"Checking (0773)", "0773"}, {"Visa (1234) Gold", "1234"},
        {"Savings", "Savings"},        {"Card ()", ""},             {"Odd) name (x", "Odd) name (x"},
    };
    for (const auto &[name, label] : cases)
        EXPECT_EQ(AccountSwitcher::shortID(QString::fromUtf8(name)), QString::fromUtf8(label)) << name;
}

TEST(AccountSwitcher, PickersNoteAndRename)
{
    TableScenario s(QList<Transaction>{
        txn("a", QDate(2024, 3, 1), "-10.00", u"CAFE"_qs, u"Checking (0773)"_qs, u"MACU"_qs),
        txn("b", QDate(2024, 3, 2), "-20.00", u"SHOP"_qs, u"Visa (1234)"_qs, u"Chase"_qs),
    });
    QWidget window;
    auto *switcher = new AccountSwitcher(s.store.get(), &window);
    window.show();
    settle();

    QComboBox *institutions = switcher->institutionPicker();
    // The two institutions of the transactions plus "All Institutions" at index 0.
    ASSERT_EQ(institutions->count(), 3);
    EXPECT_EQ(institutions->itemText(0), u"All Institutions");
    EXPECT_EQ(window.findChild<QLabel *>(u"scopeNote"_qs)->text(), u"Totals include every account");
    // Renaming needs one chosen account. While all are in scope the link is hidden and the account
    // menu has no entries.
    EXPECT_FALSE(switcher->renameLink()->isVisibleTo(switcher));
    delete switcher->makeAccountMenu();
    EXPECT_TRUE(switcher->makeAccountMenu()->isEmpty());

    s.store->setInstitution(u"MACU"_qs);
    settle();
    EXPECT_EQ(window.findChild<QLabel *>(u"scopeNote"_qs)->text(), u"Totals include every MACU account");
    SegmentedPicker *accounts = switcher->accountPicker();
    // Choosing an institution narrows the picker to its own account plus the entry for all. The
    // segment shows just the short id, so the tooltip has to carry the full name.
    ASSERT_EQ(accounts->count(), 2);
    EXPECT_EQ(accounts->segment(1)->text(), u"0773");
    EXPECT_EQ(accounts->segment(1)->toolTip(), u"Checking (0773)");
    accounts->segment(1)->click();
    settle();
    EXPECT_EQ(s.store->account(), u"Checking (0773)");
    EXPECT_EQ(window.findChild<QLabel *>(u"scopeNote"_qs)->text(), u"Totals are for Checking (0773) only");
    EXPECT_TRUE(switcher->renameLink()->isVisibleTo(switcher));

    // While an import runs only the link is off; the menu item still renames.
    StoreAccess::setImporting(*s.store, true);
    settle();
    EXPECT_FALSE(switcher->renameLink()->isEnabled());
    QMenu *menu = switcher->makeAccountMenu();
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), u"Rename “Checking (0773)”…");
    EXPECT_TRUE(menu->actions().first()->isEnabled());
    StoreAccess::setImporting(*s.store, false);
    delete menu;

    Alert *rename = switcher->startRename();
    EXPECT_EQ(rename->textField()->text(), u"Checking (0773)");
    rename->textField()->setText(u"Joint Checking (0773)"_qs);
    rename->button(u"Rename"_qs)->click();
    settle();
    // Renaming rewrites the account on the transactions that carry it and leaves the other account
    // alone. The store's account filter has to follow to the new name, or it would point at an
    // account that no longer has rows.
    EXPECT_EQ(s.store->state().transactions.at(0).account, u"Joint Checking (0773)");
    EXPECT_EQ(s.store->state().transactions.at(1).account, u"Visa (1234)");
    EXPECT_EQ(s.store->account(), u"Joint Checking (0773)");
    EXPECT_EQ(s.undoSteps(), 1);

    // Confirming the prefilled name without editing it changes nothing, so the undo count stays at
    // the one step from the real rename.
    Alert *unchanged = switcher->startRename();
    unchanged->button(u"Rename"_qs)->click();
    settle();
    EXPECT_EQ(s.undoSteps(), 1);
}

// At the narrowest sidebar, with six-figure totals and a list long enough to scroll, every amount
// and the header's hint stand whole inside the list's visible width: the names give way first.
TEST(CategorySidebar, NarrowSidebarNeverCutsAmounts)
{
    SavedState state;
    for (int i = 0; i < 30; ++i) {
        const QString id = QStringLiteral("t%1").arg(i);
        // i % 28 keeps the day between 1 and 28, so all 30 dates are valid. Each transaction gets
        // a category of its own, which makes 30 rows with long names and equal amounts.
        state.transactions.append(txn(id.toLatin1().constData(), QDate(2024, 3, 1 + i % 28), "-14065.05",
                                      QStringLiteral("MERCHANT %1").arg(i)));
        state.overrides.insert(id, QStringLiteral("Professional Services and Consulting %1").arg(i));
    }
    SidebarScenario s(state);
    s.window.resize(240, 600);
    s.sidebar->setGeometry(0, 0, 240, 600);
    settle();

    // A search by type alone is enough here: nothing is ticked, so there is no combined total
    // panel with a scroll area of its own.
    auto *scroll = s.sidebar->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    QWidget *viewport = scroll->viewport();
    QList<QWidget *> whole = s.sidebar->findChildren<QWidget *>(u"total"_qs);
    ASSERT_EQ(whole.size(), 31);   // "All Transactions" and each category
    whole << s.sidebar->findChild<QWidget *>(u"tickHint"_qs);
    for (QWidget *w : std::as_const(whole)) {
        ASSERT_NE(w, nullptr);
        // Mapped to the viewport rather than the sidebar, so that space taken by the scroll bar
        // does not count as visible. QRect::right() is left + width - 1, hence the comparison with
        // the viewport's width less one.
        const QRect box(w->mapTo(viewport, QPoint(0, 0)), w->size());
        EXPECT_GE(box.left(), 0);
        EXPECT_LE(box.right(), viewport->width() - 1) << w->objectName().toStdString();
        EXPECT_GE(w->width(), w->sizeHint().width()) << w->objectName().toStdString();
    }
    // 30 × 14,065.05 = 421,951.50, the widest amount in the list.
    EXPECT_EQ(s.rowText(s.sidebar->allTransactionsButton(), "total"), u"$421,951.50");
}

// Nine accounts with long names do not fit the sidebar as segments: the same entries come as a
// menu instead of being squeezed into one another. Two short ones stay segments, each whole. A
// long scope note wraps downwards and is shown to its full height.
TEST(AccountSwitcher, CrowdedAccountsFallBackToAMenu)
{
    QList<Transaction> transactions;
    QStringList names;
    for (int i = 0; i < 9; ++i) {
        names << QStringLiteral("Sampheckir Jordan Sampasey Joint Checking %1").arg(3205 + i);
        transactions << txn(QStringLiteral("t%1").arg(i).toLatin1().constData(), QDate(2024, 3, 1 + i), "-10.00",
                            u"CAFE"_qs, names.last(), u"MACU"_qs);
    }
    TableScenario s(transactions);
    QWidget window;
    auto *switcher = new AccountSwitcher(s.store.get(), &window);
    window.resize(290, 400);
    // heightForWidth() is negative when a widget's height does not depend on its width, so a fixed
    // 300 stands in for that case.
    switcher->setGeometry(0, 0, 290, switcher->heightForWidth(290) > 0 ? switcher->heightForWidth(290) : 300);
    window.show();
    settle();

    QComboBox *menu = switcher->accountMenu();
    EXPECT_TRUE(menu->isVisibleTo(switcher));
    EXPECT_FALSE(switcher->accountPicker()->isVisibleTo(switcher));
    // Nine accounts and "All Accounts" at index 0. The entries line up with the store's account
    // list by index, which the checks below use.
    ASSERT_EQ(menu->count(), 10);
    // The menu has room for the full names.
    EXPECT_EQ(menu->itemText(0), u"All Accounts");
    EXPECT_EQ(menu->itemText(1), s.store->accounts().at(1));
    EXPECT_EQ(menu->itemData(1, Qt::ToolTipRole).toString(), s.store->accounts().at(1));
    EXPECT_LE(menu->geometry().right(), switcher->width() - 1);
    // Setting the index in code does not emit activated(), which Qt sends only for a choice by the
    // user, so the signal is sent by hand to reach the store.
    menu->setCurrentIndex(3);
    Q_EMIT menu->activated(3);
    settle();
    EXPECT_EQ(s.store->account(), s.store->accounts().at(3));
    EXPECT_EQ(menu->currentIndex(), 3);
    // A chosen name too long for the button gives way in its middle, keeping the id at its end.
    auto *elided = qobject_cast<ElidedComboBox *>(menu);
    ASSERT_NE(elided, nullptr);
    const QString shown = elided->shownText();
    // A precondition for the next two checks: if the name fitted the button, no ellipsis would be
    // due. The last four characters are the number that tells these otherwise equal names apart.
    ASSERT_GT(menu->fontMetrics().horizontalAdvance(menu->currentText()), menu->width());
    EXPECT_TRUE(shown.contains(u'…')) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(s.store->accounts().at(3).right(4))) << shown.toStdString();

    // The note now names a long account: it wraps, and its lines are all inside its own height.
    switcher->setGeometry(0, 0, 290, std::max(switcher->sizeHint().height(), switcher->heightForWidth(290)));
    switcher->layout()->activate();
    QLabel *note = window.findChild<QLabel *>(u"scopeNote"_qs);
    EXPECT_GE(note->height(), note->heightForWidth(note->width()));
    EXPECT_GT(note->heightForWidth(note->width()), note->fontMetrics().height());   // more than one line
    EXPECT_TRUE(note->alignment() & Qt::AlignTop);

    // Few accounts: segments at their natural width, the menu hidden.
    TableScenario few(QList<Transaction>{
        txn("a", QDate(2024, 3, 1), "-10.00", u"CAFE"_qs, u"Checking (0773)"_qs, u"MACU"_qs),
        txn("b", QDate(2024, 3, 2), "-20.00", u"SHOP"_qs, u"Visa (1234)"_qs, u"MACU"_qs),
    });
    QWidget other;
    auto *roomy = new AccountSwitcher(few.store.get(), &other);
    other.resize(290, 300);
    roomy->setGeometry(0, 0, 290, 300);
    other.show();
    settle();
    EXPECT_TRUE(roomy->accountPicker()->isVisibleTo(roomy));
    EXPECT_FALSE(roomy->accountMenu()->isVisibleTo(roomy));
    for (int i = 0; i < roomy->accountPicker()->count(); ++i) {
        QAbstractButton *segment = roomy->accountPicker()->segment(i);
        EXPECT_GE(segment->width(), segment->fontMetrics().horizontalAdvance(segment->text()));
    }
}

// Seven ticked categories with six-figure totals in sidebars from the narrowest to the opening
// width, as tall as at the window's minimum size and taller: the panel's buttons and totals stand
// whole (the buttons take a second line where the row is too narrow), its names give way with an
// ellipsis, and where the panel does not fit in half the room under the switchers it scrolls
// instead of squeezing the category list.
TEST(CombinedTotalPanel, NarrowOrShortSidebarCutsNoButtonAndScrolls)
{
    SavedState state;
    QSet<QString> ticked;
    for (int i = 0; i < 9; ++i) {
        const QString id = QStringLiteral("t%1").arg(i);
        const QString category = QStringLiteral("Professional Services and Consulting %1").arg(i);
        state.transactions.append(txn(id.toLatin1().constData(), QDate(2024, 3, 1 + i), "-140650.05", u"SHOP"_qs));
        state.overrides.insert(id, category);
        // Two of the nine categories stay unticked, so the list holds rows the panel lacks. The
        // seven ticked ones add up to 7 × 140,650.05 = 984,550.35.
        if (i < 7)
            ticked.insert(category);
    }
    SidebarScenario s(state);
    s.store->setSelectedCategories(ticked);
    settle();
    CombinedTotalPanel *panel = s.sidebar->combinedTotal();
    ASSERT_NE(panel, nullptr);
    // Looked up by name because the panel has a scroll area too, and a search by type could return
    // that one.
    auto *list = s.sidebar->findChild<QScrollArea *>(u"categoryScroll"_qs);
    ASSERT_NE(list, nullptr);

    for (const QSize size : {QSize(240, 545), QSize(285, 545), QSize(320, 545), QSize(240, 1000), QSize(320, 1000)}) {
        s.window.resize(size);
        s.sidebar->setGeometry(QRect(QPoint(0, 0), size));
        settle();
        // Names the size in each failure message, as the same checks run for five sizes.
        const std::string where = std::to_string(size.width()) + "x" + std::to_string(size.height());
        for (QWidget *whole : std::initializer_list<QWidget *>{panel->copyButton(), panel->showButton(), panel->saveButton(),
                                                              panel->findChild<QLabel *>(u"combinedTotalAmount"_qs),
                                                              panel->findChild<QLabel *>(u"combinedCount"_qs)})
            expectWhole(whole, panel, where);
        expectNoOverlap(panel->findChild<QWidget *>(u"combinedButtons"_qs), where);
        for (const auto *name : panel->findChildren<ElidedLabel *>()) {
            const QString shown = name->shownText();
            // A name may be shortened, but only with a visible ellipsis at its end. A label that
            // was simply clipped would report neither its full text nor an ellipsis.
            EXPECT_TRUE(shown == name->text() || shown.endsWith(u'…')) << where << " " << shown.toStdString();
        }
        EXPECT_TRUE(s.sidebar->rect().contains(boxIn(panel, s.sidebar))) << where;

        // The list keeps at least as much height as the panel, which scrolls what it cannot show.
        EXPECT_GE(list->height() + 1, panel->height()) << where;
        QScrollBar *scroll = panel->scrollArea()->verticalScrollBar();
        // The panel must scroll exactly when it is shorter than its natural height at this width.
        // A range of zero in the other case means no scrolling over empty space.
        if (panel->height() < panel->naturalHeight(panel->width()))
            EXPECT_GT(scroll->maximum(), 0) << where;
        else
            EXPECT_EQ(scroll->maximum(), 0) << where;
        // These two checks make sure both branches above are really reached: at a height of 545
        // the panel never fits, and at 320 by 1000 it is shown in full.
        if (size.height() == 545)
            EXPECT_LT(panel->height(), panel->naturalHeight(panel->width())) << where;
        if (size == QSize(320, 1000))
            EXPECT_EQ(panel->height(), panel->naturalHeight(panel->width())) << where;
    }
    // Where the row is too narrow for all three buttons, "Save as Group…" takes a line of its own.
    s.sidebar->setGeometry(0, 0, 240, 545);
    settle();
    EXPECT_GT(panel->saveButton()->y(), panel->copyButton()->y());
    EXPECT_EQ(panel->showButton()->y(), panel->copyButton()->y());
}
