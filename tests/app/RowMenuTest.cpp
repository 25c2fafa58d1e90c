/*
 * Checks the menu built for a set of transaction ids: its texts, their order, and what its actions
 * do. Tests load a small saved state into a store, build a menu, read it as a list of strings and
 * trigger actions, whose effect shows in the store or in a signal caught by a spy set up
 * beforehand. One test has no menu and checks which paths reach the opener of statement files; the
 * move between workspaces runs on workspaces written to disk first.
 */
#include "TableScenario.h"

#include "support/WorkspaceFileFixtures.h"

#include "app/sheets/StatementFile.h"
#include "app/table/CategoryMenus.h"
#include "app/table/RowMenu.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QUrl>

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::testing;

namespace {

// Separators become "---", so one list comparison checks texts, order and grouping together.
QStringList texts(const QMenu *menu)
{
    QStringList list;
    for (const QAction *action : menu->actions())
        list.append(action->isSeparator() ? u"---"_qs : action->text());
    return list;
}

// A submenu may carry the name itself, so its action is matched through it too; what comes back is
// the action, and callers take menu() from it. Null when nothing fits, which the check for an
// absent move item relies on.
QAction *item(const QMenu *menu, const QString &objectName)
{
    for (QAction *action : menu->actions()) {
        if (action->objectName() == objectName || (action->menu() && action->menu()->objectName() == objectName))
            return action;
    }
    return nullptr;
}

struct MenuScenario : TableScenario
{
    RowMenu rowMenu{store.get()};
    QWidget parent;

    explicit MenuScenario(SavedState state) : TableScenario(std::move(state)) {}

    // The caller owns the result. A menu declared after the scenario is destroyed before parent,
    // and a deleted QObject leaves its parent's child list, so nothing is deleted twice.
    std::unique_ptr<QMenu> menu(const QSet<QString> &forIds) { return std::unique_ptr<QMenu>(rowMenu.build(forIds, &parent)); }
};

// The rows overlap in two ways: "a" and "b" share a merchant key but not a file, "b" and "c" share
// a file but not a key. Pairs of them can therefore test the two conditions apart.
SavedState twoStatements()
{
    SavedState state;
    state.transactions = {
        txn("a", QDate(2024, 3, 1), "-50.00", QStringLiteral("MAVERIK #123"), QStringLiteral("Checking (0773)"), u"MACU"_qs,
            QStringLiteral("March & April.pdf")),
        txn("b", QDate(2024, 3, 2), "20.00", QStringLiteral("MAVERIK #456"), QStringLiteral("Checking (0773)"), u"MACU"_qs,
            QStringLiteral("export.csv")),
        txn("c", QDate(2024, 3, 3), "-7.25", QStringLiteral("SINCLAIR"), QStringLiteral("Checking (0773)"), u"MACU"_qs,
            QStringLiteral("export.csv")),
    };
    state.sources.insert(u"March & April.pdf"_qs, u"/statements/March & April.pdf"_qs);
    state.sources.insert(u"export.csv"_qs, u"/statements/export.csv"_qs);
    // Labels are keyed by the path that sources gives for the file name, so the two entries must
    // agree. Only the CSV has one, and the relabel item is expected for its rows alone.
    state.bankCSVLabels.insert(u"/statements/export.csv"_qs, BankCSVLabel{u"Home CU"_qs, u"Joint (5520)"_qs});
    return state;
}

} // namespace

TEST(RowMenu, OneCheckedRowOfAPdfStatement)
{
    MenuScenario s(twoStatements());
    s.store->setChecked(ids({"a"}), true);
    const auto menu = s.menu(ids({"a"}));
    EXPECT_EQ(texts(menu.get()),
              (QStringList{u"Check This Transaction"_qs, u"Uncheck This Transaction"_qs, u"---"_qs,
                           u"Set Category for This Transaction"_qs, u"Always Categorize “MAVERIK” As"_qs, u"---"_qs,
                           u"Copy Total ($50.00)"_qs, u"Open Statement File"_qs}));

    // Item 4 has "Use Automatic Category"; item 5 does not.
    const QStringList categories = texts(item(menu.get(), u"setCategory"_qs)->menu());
    const QStringList always = texts(item(menu.get(), u"alwaysCategorize"_qs)->menu());
    const QString newItem = CategoryMenus::newCategoryText(item(menu.get(), u"setCategory"_qs)->menu()->font());
    EXPECT_EQ(categories.mid(0, 3), (QStringList{newItem, u"Use Automatic Category"_qs, u"---"_qs}));
    EXPECT_EQ(always.mid(0, 2), (QStringList{newItem, u"---"_qs}));
    EXPECT_EQ(categories.size(), always.size() + 1);
    EXPECT_EQ(categories.mid(3).size(), s.store->allCategories().size());

    // "Check" on a checked row still records its step.
    const int steps = s.undoSteps();
    item(menu.get(), u"check"_qs)->trigger();
    EXPECT_EQ(s.undoSteps(), steps + 1);
    EXPECT_EQ(s.checked(), ids({"a"}));
}

TEST(RowMenu, SeveralRowsNameTheirCountAndTheFirstRowsFile)
{
    MenuScenario s(twoStatements());
    // Rows of one merchant key from two files; "a" comes first in the store's order.
    const auto menu = s.menu(ids({"b", "a"}));
    EXPECT_EQ(texts(menu.get()),
              (QStringList{u"Check 2 Transactions"_qs, u"---"_qs, u"Set Category for 2 Transactions"_qs,
                           u"Always Categorize “MAVERIK” As"_qs, u"---"_qs, u"Copy Total ($30.00)"_qs,
                           u"Open Statement File"_qs}));

    // From "b" on, the file is a labelled bank export; "&" in a file name is no shortcut mark.
    const auto bankRows = s.menu(ids({"c", "b"}));
    // Without the always-categorize item the total moves up to index 4: 20.00 - 7.25 = 12.75.
    EXPECT_EQ(texts(bankRows.get()).mid(4),
              (QStringList{u"Copy Total ($12.75)"_qs, u"Open Statement File"_qs,
                           u"Change Bank && Account for “export.csv”…"_qs}));
    EXPECT_EQ(texts(bankRows.get()).at(3), u"---"_qs) << "two merchant keys: no always-categorize submenu";

    QSignalSpy relabel(&s.rowMenu, &RowMenu::relabelRequested);
    item(bankRows.get(), u"relabel"_qs)->trigger();
    ASSERT_EQ(relabel.count(), 1);
    EXPECT_EQ(relabel[0][0].toString(), u"export.csv"_qs);
}

TEST(RowMenu, CopyTotalShowsAndCopiesTheSizeOfTheSum)
{
    MenuScenario s(twoStatements());
    QSignalSpy copied(&s.rowMenu, &RowMenu::copyRequested);
    const auto menu = s.menu(ids({"a", "b"}));
    QAction *copy = item(menu.get(), u"copyTotal"_qs);
    // -50.00 and +20.00: $30.00 shown, "30" copied.
    EXPECT_EQ(copy->text(), u"Copy Total ($30.00)"_qs);
    copy->trigger();
    ASSERT_EQ(copied.count(), 1);
    EXPECT_EQ(copied[0][0].toString(), u"30"_qs);

    const auto one = s.menu(ids({"c"}));
    item(one.get(), u"copyTotal"_qs)->trigger();
    // The spy has already caught the first menu's trigger, so this is its second entry; the sign
    // of -7.25 is dropped here as well.
    EXPECT_EQ(copied[1][0].toString(), u"7.25"_qs);
}

TEST(RowMenu, AnEmptySetShowsTheItemsThatNeedNoRow)
{
    MenuScenario s(twoStatements());
    const auto menu = s.menu({});
    // With no rows there is no merchant key and no file, so the items built on them are absent,
    // while the total is a plain zero.
    EXPECT_EQ(texts(menu.get()), (QStringList{u"Check 0 Transactions"_qs, u"---"_qs, u"Set Category for 0 Transactions"_qs,
                                              u"---"_qs, u"Copy Total ($0.00)"_qs}));
    const int steps = s.undoSteps();
    item(menu.get(), u"check"_qs)->trigger();
    EXPECT_EQ(s.undoSteps(), steps + 1);
    EXPECT_TRUE(s.checked().isEmpty());
}

TEST(RowMenu, ActionsUseTheMenusIdsAndNamesAsWritten)
{
    SavedState state = twoStatements();
    state.overrides.insert(u"a"_qs, u"Food & Drink"_qs);
    MenuScenario s(state);
    // Ids no row carries count for nothing in the texts but are still handed on.
    const auto menu = s.menu(ids({"a", "c", "gone"}));
    EXPECT_EQ(texts(menu.get()).first(), u"Check 2 Transactions"_qs);
    item(menu.get(), u"check"_qs)->trigger();
    EXPECT_EQ(s.checked(), ids({"a", "c", "gone"}));

    QMenu *categories = item(menu.get(), u"setCategory"_qs)->menu();
    // Qt takes a single & in an action's text as a shortcut mark, so the menu must double it; the
    // lookup and the stored override below use the plain name.
    EXPECT_TRUE(texts(categories).contains(u"Food && Drink"_qs));
    QSignalSpy asked(&s.rowMenu, &RowMenu::newCategoryRequested);
    categories->actions().first()->trigger();
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked[0][0].value<QSet<QString>>(), ids({"a", "c", "gone"}));

    actionNamed(categories, u"Food & Drink"_qs)->trigger();
    EXPECT_EQ(s.store->state().overrides.value(u"c"_qs), u"Food & Drink"_qs);
}

TEST(RowMenu, AlwaysCategorizeMakesTheFirstRuleForTheWholeKey)
{
    SavedState state = twoStatements();
    state.transactions[2].merchant = u"THE VERY LONG MERCHANT NAME"_qs;
    MenuScenario s(state);
    const QString key = s.store->rows()[2].merchantKey;
    const auto menu = s.menu(ids({"c"}));
    QAction *always = item(menu.get(), u"alwaysCategorize"_qs);
    ASSERT_TRUE(always);
    EXPECT_EQ(always->text(), u"Always Categorize “"_qs + key + u"” As"_qs);

    QSignalSpy asked(&s.rowMenu, &RowMenu::merchantCategoryRequested);
    always->menu()->actions().first()->trigger();
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked[0][0].toString(), key);

    const QString category = s.store->allCategories().at(2);
    actionNamed(always->menu(), category)->trigger();
    ASSERT_FALSE(s.store->state().rules.isEmpty());
    // A rule higher in the list wins over later ones, so the new one has to stand at the front to
    // take effect for the whole key.
    EXPECT_EQ(s.store->state().rules.first().category, category);
    EXPECT_EQ(s.store->state().rules.first().keywords, QStringList{key});
}

TEST(StatementFile, OpensOnlyExistingStatementFiles)
{
    QTemporaryDir dir;
    const auto touch = [&dir](const char *name) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return file.fileName();
    };
    const QString pdf = touch("March.PDF");
    const QString csv = touch("export.csv");
    const QString script = touch("run.sh");
    // A directory whose name ends in .pdf: the suffix fits, yet open must refuse it.
    QDir(dir.path()).mkdir(u"folder.pdf"_qs);

    QList<QUrl> opened;
    StatementFile::setOpenerForTesting([&opened](const QUrl &url) {
        opened.append(url);
        return true;
    });
    EXPECT_TRUE(StatementFile::open(pdf));
    EXPECT_TRUE(StatementFile::open(csv));
    EXPECT_FALSE(StatementFile::open(script));
    EXPECT_FALSE(StatementFile::open(dir.filePath(u"folder.pdf"_qs)));
    EXPECT_FALSE(StatementFile::open(dir.filePath(u"gone.pdf"_qs)));
    EXPECT_FALSE(StatementFile::open(QString()));
    // The lambda refers to a local list, so it has to be taken out before the test returns.
    StatementFile::setOpenerForTesting({});
    // Exactly two URLs: the refused paths never reached the opener.
    EXPECT_EQ(opened, (QList<QUrl>{QUrl::fromLocalFile(pdf), QUrl::fromLocalFile(csv)}));
}

TEST(RowMenu, MovesTheFirstRowsFileToAnyOtherWorkspace)
{
    StoreHarness h;
    const QString main = workspaceId(1);
    ASSERT_TRUE(writeIndex(h, {{main, u"Main"_qs}, {workspaceId(2), u"Side & Co"_qs}, {workspaceId(3), u"Taxes"_qs}}));
    ASSERT_TRUE(writeWorkspace(h, main, twoStatements()));
    ASSERT_TRUE(writeWorkspace(h, workspaceId(2), SavedState()));
    ASSERT_TRUE(writeWorkspace(h, workspaceId(3), SavedState()));
    h.settings->setValue(u"workspace"_qs, main);
    auto store = h.makeStore();
    store->start();
    ASSERT_EQ(store->workspaceID(), main);
    ASSERT_EQ(store->rows().size(), 3);

    RowMenu rowMenu(store.get());
    QWidget parent;
    // In store order "a" precedes "c", so the PDF is the file on offer, though the set names "c"
    // first.
    const std::unique_ptr<QMenu> menu(rowMenu.build(ids({"c", "a"}), &parent));
    QAction *move = item(menu.get(), u"moveSource"_qs);
    ASSERT_TRUE(move);
    EXPECT_EQ(move->text(), u"Move All of “March && April.pdf” to Workspace"_qs);
    EXPECT_EQ(texts(move->menu()), (QStringList{u"Side && Co"_qs, u"Taxes"_qs}));

    actionNamed(move->menu(), u"Taxes"_qs)->trigger();
    // Only "a" came from the PDF; "b" and "c" stay, even though "c" was in the menu's set.
    EXPECT_EQ(store->rows().size(), 2);
    // Read from disk right after the trigger, so the move has to be saved by then.
    const auto taxes = workspaceOnDisk(h, workspaceId(3));
    ASSERT_TRUE(taxes);
    ASSERT_EQ(taxes->transactions.size(), 1);
    EXPECT_EQ(taxes->transactions.first().sourceFile, u"March & April.pdf"_qs);
}

TEST(RowMenu, OneWorkspaceOffersNoMove)
{
    MenuScenario s(twoStatements());
    ASSERT_LE(s.store->workspaces().size(), 1);
    const auto menu = s.menu(ids({"a"}));
    EXPECT_FALSE(item(menu.get(), u"moveSource"_qs));
}
