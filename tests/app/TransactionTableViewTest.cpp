/*
 * Drives the real table widget in a shown window with simulated clicks, keys, context menu and
 * tooltip events, and checks what arrives in the store and the shared selection. The view writes
 * the user's row selection to that object and also follows it, so tests compare its ids with the
 * view's own selected rows. Menus go to a runner that records them and triggers the item named in
 * choose. Positions are in viewport coordinates, and the mouse helpers settle pending updates
 * before anything is read.
 */
#include "TableScenario.h"
#include "support/StoreAccess.h"

#include "app/table/CategoryMenus.h"
#include "app/table/TransactionInspector.h"
#include "app/table/TransactionTableModel.h"
#include "app/table/TransactionTableView.h"
#include "app/widgets/PlainText.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::testing;

namespace {

using Model = TransactionTableModel;

// Records the key presses that reach it from the table.
class KeyCatcher final : public QWidget
{
public:
    QList<int> keys;

protected:
    // The event is not passed on or ignored, so a key is recorded once and stops here. A key
    // reaches this widget only when the table ignored it, as Qt then offers it to the parent.
    void keyPressEvent(QKeyEvent *event) override { keys.append(event->key()); }
};

struct ViewScenario : TableScenario
{
    KeyCatcher window;
    TransactionTableView *view = nullptr;
    // The menus the table opened, as the texts of their items, and what to choose in them.
    QList<QStringList> menus;
    // While this is empty a menu is recorded and nothing in it is triggered.
    QString choose;

    // Dates fall and amounts rise from a to d, so newest first and amount ascending both show the
    // rows as a, b, c, d.
    ViewScenario()
        : TableScenario(QList<Transaction>{
              txn("a", QDate(2024, 3, 4), "-40", QStringLiteral("Maverik")),
              txn("b", QDate(2024, 3, 3), "-30", QStringLiteral("Sinclair")),
              txn("c", QDate(2024, 3, 2), "-20", QStringLiteral("Costco")),
              txn("d", QDate(2024, 3, 1), "-10", QStringLiteral("Target")),
          })
    {
        auto *layout = new QVBoxLayout(&window);
        view = new TransactionTableView(store.get(), selection.get(), &window);
        layout->addWidget(view);
        // The runner gets the menu and makes its choice at once, so no test has to operate an open
        // popup.
        view->setMenuRunner([this](QMenu *menu, const QPoint &) {
            QStringList texts;
            QAction *chosen = nullptr;
            for (QAction *action : menu->actions()) {
                texts.append(action->text());
                // Items carry the text in its menu form, so the wanted name is put through the
                // same conversion before it is compared. Separators have an empty text, which is
                // why an empty choose must not match.
                if (!choose.isEmpty() && action->text() == PlainText::menuText(choose))
                    chosen = action;
            }
            // Recorded before the choice runs, so the list keeps the order of opening even if an
            // action leads to another menu.
            menus.append(texts);
            if (chosen)
                chosen->trigger();
        });
        window.resize(1100, 400);
        window.show();
        view->setFocus();
        settle();
    }

    // Gives -1 for an id that is not shown, and a position made from that is meaningless; callers
    // pass ids of visible rows.
    int row(const char *id) const { return int(view->tableModel()->ids().indexOf(QString::fromLatin1(id))); }
    QPoint cell(const char *id, int column) const
    {
        return view->visualRect(view->tableModel()->index(row(id), column)).center();
    }
    void click(QPoint pos, Qt::KeyboardModifiers modifiers = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(view->viewport(), button, modifiers, pos);
        settle();
    }
    // The ids the view's own selection model shows as selected.
    QSet<QString> shownSelection() const
    {
        // selectedRows() lists only rows selected across all columns, so a row with a few selected
        // cells would not count.
        QSet<QString> shown;
        for (const QModelIndex &index : view->selectionModel()->selectedRows())
            shown.insert(view->tableModel()->idAt(index.row()));
        return shown;
    }
    // Sends just the menu event, without the right button press that comes before it in real use;
    // the test of the row menu makes that press separately.
    void contextMenu(QPoint pos)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, view->viewport()->mapToGlobal(pos));
        QCoreApplication::sendEvent(view->viewport(), &event);
        settle();
    }
};

} // namespace

TEST(TransactionTableView, ClicksSelectRowsAsUsual)
{
    ViewScenario s;
    s.click(s.cell("b", Model::DateColumn));
    EXPECT_EQ(s.selection->ids(), ids({"b"}));
    s.click(s.cell("d", Model::AmountColumn), Qt::ControlModifier);
    EXPECT_EQ(s.selection->ids(), ids({"b", "d"}));
    s.click(s.cell("b", Model::DescriptionColumn), Qt::ControlModifier);
    // Ctrl takes b out of the selection again, but b stays the row from which the next Shift click
    // extends.
    EXPECT_EQ(s.selection->ids(), ids({"d"}));
    // Shift extends from the last clicked row (b) and keeps what was selected.
    s.click(s.cell("a", Model::AccountColumn), Qt::ShiftModifier);
    EXPECT_EQ(s.selection->ids(), ids({"a", "b", "d"}));
    s.click(s.cell("c", Model::DateColumn));
    EXPECT_EQ(s.selection->ids(), ids({"c"}));
    EXPECT_EQ(s.shownSelection(), ids({"c"}));
    // Every row has the one fixed height, the rows there at the start as much as the others.
    const int height = std::max(24, s.view->fontMetrics().height() + 8);
    for (int row = 0; row < s.view->model()->rowCount(); ++row)
        EXPECT_EQ(s.view->rowHeight(row), height) << row;
}

TEST(TransactionTableView, TheCheckBoxTogglesItsRowAndLeavesTheSelection)
{
    ViewScenario s;
    s.selection->setIds(ids({"a", "b"}));
    settle();

    s.click(s.view->checkBoxRect(s.row("d")).center());
    EXPECT_EQ(s.checked(), ids({"d"}));
    EXPECT_EQ(s.selection->ids(), ids({"a", "b"}));
    // Both are compared, because the click could leave the shared set alone and still change what
    // the view highlights.
    EXPECT_EQ(s.shownSelection(), ids({"a", "b"}));

    // A selected row's check box also acts on that row alone.
    s.click(s.view->checkBoxRect(s.row("a")).center());
    EXPECT_EQ(s.checked(), ids({"a", "d"}));
    s.click(s.view->checkBoxRect(s.row("d")).center());
    EXPECT_EQ(s.checked(), ids({"a"}));
    EXPECT_EQ(s.selection->ids(), ids({"a", "b"}));
    // Three clicks on check boxes make three undo steps: each toggle can be undone by itself.
    EXPECT_EQ(s.undoSteps(), 3);
}

TEST(TransactionTableView, TheCategoryMenuActsOnTheSelectionOrTheRowAloneAndLeavesTheSelection)
{
    ViewScenario s;
    const QString category = s.store->allCategories().first();
    s.selection->setIds(ids({"a", "b", "c"}));
    settle();

    s.choose = category;
    // b is one of the selected rows, so the choice applies to a, b and c and not to b alone.
    s.click(s.view->categoryButtonRect(s.row("b")).center());
    ASSERT_EQ(s.menus.size(), 1);
    // The third entry is the separator, with its empty text. The first text is made from a menu's
    // font, so the expected one is built the same way.
    EXPECT_EQ(s.menus[0].mid(0, 3), (QStringList{CategoryMenus::newCategoryText(QMenu().font()), u"Use Automatic Category"_qs, QString()}));
    for (const char *id : {"a", "b", "c"})
        EXPECT_EQ(s.store->state().overrides.value(QString::fromLatin1(id)), category) << id;
    EXPECT_FALSE(s.store->state().overrides.contains(u"d"_qs));
    EXPECT_EQ(s.selection->ids(), ids({"a", "b", "c"}));

    // Outside the selection: that row alone, the selection as it was.
    s.choose = s.store->allCategories().last();
    // Taken from the other end of the category list, so that d's new category can be told from the
    // one a received before.
    s.click(s.view->categoryButtonRect(s.row("d")).center());
    EXPECT_EQ(s.store->state().overrides.value(u"d"_qs), s.choose);
    EXPECT_EQ(s.store->state().overrides.value(u"a"_qs), category);
    EXPECT_EQ(s.selection->ids(), ids({"a", "b", "c"}));

    // "＋ New Category…" asks the window for a name for the targets.
    QSignalSpy asked(s.view, &TransactionTableView::newCategoryRequested);
    s.choose = CategoryMenus::newCategoryText(QMenu().font());
    s.click(s.view->categoryButtonRect(s.row("d")).center());
    ASSERT_EQ(asked.count(), 1);
    // The signal carries the targets: d alone, although a, b and c are selected at this moment.
    EXPECT_EQ(asked[0][0].value<QSet<QString>>(), ids({"d"}));

    // "Use Automatic Category" removes the hand-set category.
    s.choose = u"Use Automatic Category"_qs;
    // a belongs to the selection, so the hand-set category goes from b and c too.
    s.click(s.view->categoryButtonRect(s.row("a")).center());
    for (const char *id : {"a", "b", "c"})
        EXPECT_FALSE(s.store->state().overrides.contains(QString::fromLatin1(id))) << id;

    // Past the button's natural width the cell is an ordinary cell.
    const QRect button = s.view->categoryButtonRect(s.row("d"));
    const QRect cell = s.view->visualRect(s.view->tableModel()->index(s.row("d"), Model::CategoryColumn));
    // Makes sure the cell really extends past the button; otherwise the click 5 pixels to its
    // right could land in the next column.
    ASSERT_LT(button.right() + 10, cell.right());
    const qsizetype menusBefore = s.menus.size();
    s.click(QPoint(button.right() + 5, cell.center().y()));
    EXPECT_EQ(s.menus.size(), menusBefore);
    // The click did what it does in other columns: it replaced the selection with the clicked row.
    EXPECT_EQ(s.selection->ids(), ids({"d"}));
}

TEST(TransactionTableView, TheRowMenuActsOnTheSelectionTheClickedRowOrNothing)
{
    ViewScenario s;
    s.selection->setIds(ids({"a", "b"}));
    settle();

    // A right press on an unselected row does not select it.
    s.click(s.cell("d", Model::DescriptionColumn), {}, Qt::RightButton);
    EXPECT_EQ(s.selection->ids(), ids({"a", "b"}));

    s.contextMenu(s.cell("d", Model::DescriptionColumn));
    s.contextMenu(s.cell("b", Model::AmountColumn));
    // d is the oldest row and therefore the last, so a point 40 pixels below it lies in the empty
    // part of the table.
    const QRect last = s.view->visualRect(s.view->tableModel()->index(s.row("d"), Model::DateColumn));
    s.contextMenu(QPoint(last.center().x(), last.bottom() + 40));
    ASSERT_EQ(s.menus.size(), 3);
    EXPECT_EQ(s.menus[0].first(), u"Check This Transaction"_qs);
    EXPECT_EQ(s.menus[1].first(), u"Check 2 Transactions"_qs);
    // In the empty area the menu has no targets, even though a and b are still selected.
    EXPECT_EQ(s.menus[2].first(), u"Check 0 Transactions"_qs);
    EXPECT_EQ(s.selection->ids(), ids({"a", "b"}));
    EXPECT_EQ(s.shownSelection(), ids({"a", "b"}));
}

TEST(TransactionTableView, SpaceChecksTheSelectionUnlessAllAreChecked)
{
    ViewScenario s;

    // Nothing selected: not handled, the window gets the key.
    QTest::keyClick(s.view, Qt::Key_Space);
    EXPECT_EQ(s.window.keys, QList<int>{Qt::Key_Space});
    EXPECT_EQ(s.undoSteps(), 0);

    // One of the three is checked beforehand: a mixed selection is completed by the first press,
    // and only the second, with all checked, clears it.
    s.store->setChecked(ids({"b"}), true);
    s.selection->setIds(ids({"a", "b", "c"}));
    settle();
    QTest::keyClick(s.view, Qt::Key_Space);
    EXPECT_EQ(s.checked(), ids({"a", "b", "c"}));
    QTest::keyClick(s.view, Qt::Key_Space);
    EXPECT_TRUE(s.checked().isEmpty());
    // Still only the key from the start, so the table handled both later presses and did not pass
    // them to the window.
    EXPECT_EQ(s.window.keys.size(), 1);
    EXPECT_EQ(s.selection->ids(), ids({"a", "b", "c"}));
}

TEST(TransactionTableView, ADoubleClickSelectsItsRowsAndAsksForTheInspector)
{
    ViewScenario s;
    QSignalSpy inspector(s.view, &TransactionTableView::inspectorRequested);
    s.selection->setIds(ids({"a", "b"}));
    settle();

    QTest::mouseDClick(s.view->viewport(), Qt::LeftButton, {}, s.cell("c", Model::DescriptionColumn));
    settle();
    // c was not selected, so the double click replaced a and b with it before asking for the
    // inspector.
    EXPECT_EQ(s.selection->ids(), ids({"c"}));
    EXPECT_EQ(inspector.count(), 1);

    // On a row of a selection, the whole selection (the first click of a Ctrl double-click
    // left it selected).
    s.selection->setIds(ids({"a", "b"}));
    settle();
    QTest::mouseDClick(s.view->viewport(), Qt::LeftButton, Qt::ControlModifier, s.cell("a", Model::DateColumn));
    settle();
    EXPECT_EQ(inspector.count(), 2);
    EXPECT_TRUE(s.selection->contains(u"a"_qs));

    // On the check box it is two clicks on the button.
    const int before = inspector.count();
    QTest::mouseDClick(s.view->viewport(), Qt::LeftButton, {}, s.view->checkBoxRect(s.row("d")).center());
    settle();
    EXPECT_EQ(inspector.count(), before);
    // Two toggles cancel out, so d ends as it began.
    EXPECT_TRUE(s.checked().isEmpty());
}

TEST(TransactionTableView, TheSelectionOutlivesSortingAndFiltering)
{
    ViewScenario s;
    QSignalSpy orders(s.view, &TransactionTableView::sortOrderChanged);
    s.click(s.cell("a", Model::DateColumn));
    s.click(s.cell("c", Model::DateColumn), Qt::ControlModifier);

    // A click on the Amount header sorts by amount, ascending, then by date.
    QHeaderView *header = s.view->horizontalHeader();
    // The point is 20 pixels into the Amount section and halfway down, away from the section's
    // edge, where a press would resize the column.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(Model::AmountColumn) + 20, header->height() / 2));
    settle();
    EXPECT_EQ(orders.count(), 1);
    EXPECT_EQ(s.view->sortOrder(),
              (SortOrder{{SortColumn::Amount, Qt::AscendingOrder}, {SortColumn::Date, Qt::DescendingOrder}}));
    EXPECT_EQ(header->sortIndicatorSection(), int(Model::AmountColumn));
    // The same sequence as by date, since -40 to -10 rises from a to d; the signal and the sort
    // indicator are what show that the sort took place.
    EXPECT_EQ(s.view->tableModel()->ids(), (QStringList{u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs}));
    EXPECT_EQ(s.shownSelection(), ids({"a", "c"}));

    // The check box column does not sort.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(5, header->height() / 2));
    settle();
    EXPECT_EQ(orders.count(), 1);
    EXPECT_EQ(header->sortIndicatorSection(), int(Model::AmountColumn));

    // The commas separate alternatives, so every row but Sinclair (b) passes. Neither selected row
    // is hidden, so the selection has nothing to lose.
    s.store->setSearch(u"maverik, costco, target"_qs);
    settle();
    EXPECT_EQ(s.selection->ids(), ids({"a", "c"}));
    EXPECT_EQ(s.shownSelection(), ids({"a", "c"}));

    // Ctrl+A selects every shown row.
    QTest::keyClick(s.view, Qt::Key_A, Qt::ControlModifier);
    settle();
    // b is hidden by the search and stays out, so selecting all means all rows shown, not all in
    // the store.
    EXPECT_EQ(s.selection->ids(), ids({"a", "c", "d"}));
}

TEST(TransactionTableView, TooltipsShowTheStatementTextLiterallyAndBelongToTheButtons)
{
    ViewScenario s;
    // Works on a copy that is put back whole, followed by a rebuild so that the store's rows are
    // made from the edited transaction.
    SavedState state = s.store->state();
    state.transactions[0].type = u"<b>POS</b> Withdrawal"_qs;
    state.transactions[0].details = {u"Ref <i>1</i> & 2"_qs};
    bw::testing::StoreAccess::setState(*s.store, state);
    bw::testing::StoreAccess::rebuild(*s.store);
    settle();

    // The text a tooltip shows at a point, as a reader sees it; empty when none is shown.
    const auto tipAt = [&s](QPoint pos) {
        const QPoint global = s.view->viewport()->mapToGlobal(pos);
        const QString sentinel = u"no tooltip here"_qs;
        // A known text is shown first: if the view then shows nothing, this text is still there,
        // which tells "no tooltip" from one left over by an earlier call.
        QToolTip::showText(global, sentinel, s.view->viewport());
        QHelpEvent event(QEvent::ToolTip, pos, global);
        QCoreApplication::sendEvent(s.view->viewport(), &event);
        const QString tip = QToolTip::text();
        if (tip == sentinel)
            return QString();
        if (!Qt::mightBeRichText(tip))
            return tip;
        // Rendering the rich text undoes its escaping. Had the statement text been passed on as
        // markup, its tags would vanish here and the comparison would fail.
        QTextDocument shown;
        shown.setHtml(tip);
        return shown.toPlainText();
    };
    EXPECT_EQ(tipAt(s.cell("a", Model::DescriptionColumn)), u"<b>POS</b> Withdrawal\nRef <i>1</i> & 2"_qs);

    EXPECT_EQ(tipAt(s.view->checkBoxRect(s.row("a")).center()), u"Click to add to the Checked total"_qs);
    EXPECT_EQ(tipAt(s.view->categoryButtonRect(s.row("a")).center()), u"Click to change the category"_qs);
    const QRect button = s.view->categoryButtonRect(s.row("a"));
    // Still at the height of the category button but 20 pixels to the right of it: the hint
    // belongs to the button, not to the whole row.
    EXPECT_EQ(tipAt(QPoint(button.right() + 20, button.center().y())), QString());
    EXPECT_EQ(tipAt(s.cell("a", Model::AmountColumn)), QString());
}

TEST(TransactionTableView, AHugeDescriptionIsShownFromABoundedPrefixAndKeptWhole)
{
    // Megabytes of text in one field, as a broken export gives: laid out whole it holds the
    // window for minutes.
    const QString huge = u"PAYMENT "_qs.repeated(1'000'000);
    QList<Transaction> rows{txn("a", QDate(2024, 3, 4), "-40", huge), txn("b", QDate(2024, 3, 3), "-30", u"Sinclair"_qs)};
    rows[0].details = {huge};
    TableScenario s(rows);
    // Declared after the scenario, so the window and the widgets in it go first and do not outlive
    // the store and selection they use.
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *view = new TransactionTableView(s.store.get(), s.selection.get(), &window);
    auto *inspector = new TransactionInspector(s.store.get(), s.selection.get(), &window);
    layout->addWidget(view, 1);
    layout->addWidget(inspector);
    window.resize(1100, 400);
    window.show();
    // Selecting the row makes the inspector show the same text, so its labels are put to the test
    // as well.
    s.selection->setIds({u"a"_qs});
    settle();

    const int row = int(view->tableModel()->ids().indexOf(u"a"_qs));
    ASSERT_GE(row, 0);
    const QModelIndex description = view->tableModel()->index(row, Model::DescriptionColumn);
    const QString shown = description.data().toString();
    // The extra character is the ellipsis that marks the cut; without it, the shown text must be a
    // true prefix of the original, as checked below.
    EXPECT_EQ(shown.size(), PlainText::shownLength + 1);
    EXPECT_TRUE(shown.endsWith(u'…'));
    EXPECT_TRUE(huge.startsWith(shown.chopped(1)));
    // The type and the huge detail line are joined in the tooltip, and the limit applies to the
    // joined text.
    EXPECT_LE(description.data(Qt::ToolTipRole).toString().size(), PlainText::shownLength + 1);
    EXPECT_LE(inspector->findChild<QLabel *>(u"merchant"_qs)->text().size(), PlainText::shownLength + 1);
    EXPECT_LE(inspector->findChild<QLabel *>(u"statementText"_qs)->text().size(), PlainText::shownLength + 1);
    // Painted with the rest, elided at the column's edge.
    EXPECT_FALSE(view->grab().isNull());
    EXPECT_FALSE(inspector->grab().isNull());

    // What is stored stays whole.
    EXPECT_EQ(s.store->state().transactions.at(0).merchant, huge);
    // Searched by id, as the place of a row in the store is not what this test is about. The
    // lookup is asserted before use because a miss would give the end iterator.
    const auto stored = std::find_if(s.store->rows().cbegin(), s.store->rows().cend(),
                                     [](const Row &r) { return r.id() == u"a"_qs; });
    ASSERT_NE(stored, s.store->rows().cend());
    EXPECT_EQ(stored->merchant(), huge);
}
