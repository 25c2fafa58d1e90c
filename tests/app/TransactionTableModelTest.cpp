/*
 * Checks how the table model turns the store's filtered rows into cells, and which signal it sends
 * for each kind of change. A new sort order or other transactions reset the model, a check mark
 * repaints cells, and a category edit updates, moves, removes or inserts rows in place. The store
 * changes first and the model follows when settle() runs, so the tests settle before they count
 * signals. Rows are looked up by id, because their order in the table differs from the order in
 * the store.
 */
#include "TableScenario.h"
#include "support/StoreAccess.h"

#include "app/table/TableStyle.h"
#include "app/table/TransactionTableModel.h"

#include "kit/Categorizer.h"
#include "store/PeriodLabel.h"
#include "support/SyntheticWorkspace.h"

#include <QAbstractItemModelTester>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::testing;

namespace {

using Model = TransactionTableModel;

// The values are picked for their ties and edges: c and d share a date, a and d share an amount, b
// is exactly zero, and "store 2" against "Store 10" tests both letter case and number order. Store
// order is a, b, c, d, which several tests rely on to break ties.
QList<Transaction> fourRows()
{
    return {
        txn("a", QDate(2024, 3, 1), "-12.50", QStringLiteral("Store 10")),
        txn("b", QDate(2024, 3, 3), "0", QStringLiteral("store 2")),
        txn("c", QDate(2024, 3, 2), "25.00", QStringLiteral("Cafe")),
        txn("d", QDate(2024, 3, 2), "-12.50", QStringLiteral("Bakery")),
    };
}

QStringList shownIds(const Model &model)
{
    return model.ids();
}

// An invalid QVariant also becomes an empty string here, so a test that must tell "no value" from
// "empty text" calls data() itself.
QString cell(const Model &model, int row, int column, int role = Qt::DisplayRole)
{
    return model.data(model.index(row, column), role).toString();
}

} // namespace

TEST(TransactionTableModel, ShowsTheFilteredRowsNewestFirst)
{
    TableScenario s(fourRows());
    Model model(s.store.get());
    // The tester listens to the model's signals and rechecks its indexes and row counts at each
    // change; in Fatal mode an inconsistency ends the whole run instead of failing one check.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    // b is from Mar 3 and a from Mar 1; c and d are both from Mar 2 and keep the order they have
    // in the store.
    EXPECT_EQ(shownIds(model), (QStringList{u"b"_qs, u"c"_qs, u"d"_qs, u"a"_qs}));
    EXPECT_EQ(model.columnCount(), 6);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), u"✓"_qs);
    EXPECT_EQ(model.headerData(5, Qt::Horizontal).toString(), u"Amount"_qs);

    // Row 3 is "a": Mar 1, -12.50.
    EXPECT_EQ(cell(model, 3, Model::DateColumn), u"Mar 1, 2024"_qs);
    EXPECT_EQ(cell(model, 3, Model::DescriptionColumn), u"Store 10"_qs);
    EXPECT_EQ(cell(model, 3, Model::AccountColumn), u"Checking (0773)"_qs);
    EXPECT_EQ(cell(model, 3, Model::AmountColumn), u"-$12.50"_qs);
    EXPECT_EQ(model.data(model.index(3, Model::AmountColumn), Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignRight | Qt::AlignVCenter);
}

TEST(TransactionTableModel, ALongListIsReadOnSeveralThreadsAndShownWholeInOrder)
{
    // Long enough that the rows' id keys are read in chunks on the pool's threads, while the
    // store's last filter pass shares its list of positions with the model.
    TableScenario s(syntheticWorkspace(40'000));
    // Copied before the model exists, so that the last check can show that building the model did
    // not reorder the store's list.
    const QList<qsizetype> passing = s.store->filteredPositions();
    ASSERT_EQ(passing.size(), 40'000);
    Model model(s.store.get());
    ASSERT_EQ(model.rowCount(), passing.size());
    // rowAt() gives a row only where its id key is the one read for it.
    QSet<QString> shown;
    for (int row = 0; row < model.rowCount(); ++row) {
        const Row *at = model.rowAt(row);
        ASSERT_NE(at, nullptr) << row;
        if (row > 0) {
            // Equal dates are allowed, so this checks newest first without fixing the order within
            // a day.
            ASSERT_GE(model.rowAt(row - 1)->date(), at->date()) << row;
        }
        shown.insert(at->id());
    }
    // The loop visited 40,000 rows, so a set of the same size means that no transaction appears
    // twice and none is left out.
    EXPECT_EQ(shown.size(), passing.size());
    // The store's own list is untouched.
    EXPECT_EQ(s.store->filteredPositions(), passing);
}

TEST(TransactionTableModel, AmountsOfZeroOrMoreAreGreenAndUncategorizedIsOrange)
{
    QList<Transaction> rows = fourRows();
    // A merchant the categorizer does not recognize leaves d with the automatic fallback category,
    // while c gets a similar word set by hand below.
    rows[3].merchant = QStringLiteral("ZZZ NOTHING KNOWN");
    SavedState state;
    state.transactions = rows;
    state.overrides.insert(u"c"_qs, u"uncategorized"_qs);
    TableScenario s(state);
    Model model(s.store.get());
    const QPalette palette = QGuiApplication::palette();

    // Gives the raw variant rather than a colour, because an invalid one is a result of its own:
    // the model then leaves the colour to the view.
    const auto foreground = [&](const char *id, int column) {
        const int row = int(model.ids().indexOf(QString::fromLatin1(id)));
        return model.data(model.index(row, column), Qt::ForegroundRole);
    };
    EXPECT_EQ(foreground("b", Model::AmountColumn).value<QColor>(), TableStyle::green(palette)) << "zero";
    EXPECT_EQ(foreground("c", Model::AmountColumn).value<QColor>(), TableStyle::green(palette));
    EXPECT_FALSE(foreground("a", Model::AmountColumn).isValid()) << "money out in the primary colour";

    // rows() is in store order, so index 3 is d. Checked first because the orange expected below
    // means something only if the categorizer really found no category.
    ASSERT_EQ(s.store->rows()[3].category, Categorizer::uncategorized);
    EXPECT_EQ(foreground("d", Model::CategoryColumn).value<QColor>(), TableStyle::orange(palette));
    EXPECT_FALSE(foreground("c", Model::CategoryColumn).isValid()) << "the word in lower case is another name";
}

TEST(TransactionTableModel, DescriptionTooltipIsTheTypeAndEachDetailLine)
{
    QList<Transaction> rows = fourRows();
    // The markup characters must come out of the model unchanged; making them safe to display is
    // left to whoever shows the tooltip.
    rows[1].details = {u"Card 1234"_qs, u"<b>Ref</b> & co"_qs};
    TableScenario s(rows);
    Model model(s.store.get());

    const int withDetails = int(model.ids().indexOf(u"b"_qs));
    const int without = int(model.ids().indexOf(u"a"_qs));
    EXPECT_EQ(cell(model, withDetails, Model::DescriptionColumn, Qt::ToolTipRole),
              u"Point of Sale Withdrawal\nCard 1234\n<b>Ref</b> & co"_qs);
    EXPECT_EQ(cell(model, without, Model::DescriptionColumn, Qt::ToolTipRole), u"Point of Sale Withdrawal"_qs);
    EXPECT_EQ(cell(model, without, Model::CheckColumn, Qt::ToolTipRole), u"Click to add to the Checked total"_qs);
    EXPECT_EQ(cell(model, without, Model::CategoryColumn, Qt::ToolTipRole), u"Click to change the category"_qs);
}

TEST(TransactionTableModel, HeaderClicksBuildASortOrderOfSeveralKeys)
{
    // The order starts as date descending alone. clickedHeader() returns a new order instead of
    // changing a model, so the clicks are chained by passing each result to the next call.
    SortOrder order = defaultSortOrder();
    order = Model::clickedHeader(order, SortColumn::Amount);
    EXPECT_EQ(order, (SortOrder{{SortColumn::Amount, Qt::AscendingOrder}, {SortColumn::Date, Qt::DescendingOrder}}));
    // A click on the key that already leads only flips its direction; the date behind it stays as
    // it was.
    order = Model::clickedHeader(order, SortColumn::Amount);
    EXPECT_EQ(order, (SortOrder{{SortColumn::Amount, Qt::DescendingOrder}, {SortColumn::Date, Qt::DescendingOrder}}));
    // A key already in the list moves to the front, ascending, and leaves its old place.
    order = Model::clickedHeader(order, SortColumn::Date);
    EXPECT_EQ(order, (SortOrder{{SortColumn::Date, Qt::AscendingOrder}, {SortColumn::Amount, Qt::DescendingOrder}}));
}

TEST(TransactionTableModel, SortsByEachKeyInTurnAndKeepsTheStoreOrderForTies)
{
    TableScenario s(fourRows());
    Model model(s.store.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    // Amount ascending: a and d tie at -12.50; the date, newest first, decides.
    model.setSortOrder({{SortColumn::Amount, Qt::AscendingOrder}, {SortColumn::Date, Qt::DescendingOrder}});
    // d and a are both -12.50, and d comes first as the later of the two (Mar 2 against Mar 1);
    // then follow 0 and 25.00.
    EXPECT_EQ(shownIds(model), (QStringList{u"d"_qs, u"a"_qs, u"b"_qs, u"c"_qs}));

    // Amount alone: the tie keeps the store's order.
    model.setSortOrder({{SortColumn::Amount, Qt::AscendingOrder}});
    EXPECT_EQ(shownIds(model), (QStringList{u"a"_qs, u"d"_qs, u"b"_qs, u"c"_qs}));

    // Descriptions in the file-browser order: case ignored, "2" before "10".
    model.setSortOrder({{SortColumn::Description, Qt::AscendingOrder}});
    // That is Bakery, Cafe, store 2, Store 10. A plain character comparison would put "Store 10"
    // before "store 2", for its capital S as well as for its digit 1.
    EXPECT_EQ(shownIds(model), (QStringList{u"d"_qs, u"c"_qs, u"b"_qs, u"a"_qs}));
    model.setSortOrder({{SortColumn::Description, Qt::DescendingOrder}});
    EXPECT_EQ(shownIds(model), (QStringList{u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs}));
}

TEST(TransactionTableModel, ASortOrderOrFilterBuildsTheTableAnew)
{
    TableScenario s(fourRows());
    Model model(s.store.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy orders(&model, &Model::sortOrderChanged);

    // All four rows have the same account, so the tie-break alone decides the order: from newest
    // first it becomes the store's own.
    model.setSortOrder({{SortColumn::Account, Qt::AscendingOrder}});
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(orders.count(), 1);
    model.setSortOrder({{SortColumn::Account, Qt::AscendingOrder}});
    EXPECT_EQ(resets.count(), 1) << "the same order again changes nothing";

    s.store->setSearch(u"store"_qs);
    settle();
    EXPECT_EQ(resets.count(), 2);
    const QStringList shown = model.ids();
    // Compared as a set, since this test is about which rows pass the search and not about their
    // order.
    EXPECT_EQ(QSet<QString>(shown.cbegin(), shown.cend()), ids({"a", "b"}));
}

TEST(TransactionTableModel, FollowsEveryFilterAndKeepsItsRowsWhenTheSameOnesStillPass)
{
    TableScenario s(fourRows());
    Model model(s.store.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    s.store->setDirection(Direction::Both);
    settle();
    // Counted here rather than expected to be a fixed number, because whether this step resets the
    // model depends on the direction the store started with.
    const int afterBoth = int(resets.count());
    const QStringList before = model.ids();
    // Flipped from whatever it is, so the check holds for either starting value of the setting.
    s.store->setHideOwnTransfers(!s.store->hideOwnTransfers());
    settle();
    EXPECT_EQ(resets.count(), afterBoth) << "no own transfer among the rows: the same rows pass";
    EXPECT_EQ(model.ids(), before);

    // The custom range narrows the rows only while it is the period.
    s.store->setCustomFrom(QDateTime(QDate(2024, 3, 2), QTime(0, 0), QTimeZone::utc()));
    // Both ends are Mar 2 at midnight, yet c and d of that day pass once the range is in use: the
    // last day belongs to the range.
    s.store->setCustomTo(QDateTime(QDate(2024, 3, 2), QTime(0, 0), QTimeZone::utc()));
    settle();
    EXPECT_EQ(model.ids(), before);
    s.store->setPeriod(PeriodLabel::customRange);
    settle();
    QStringList shown = model.ids();
    EXPECT_EQ(QSet<QString>(shown.cbegin(), shown.cend()), ids({"c", "d"}));
    // Moving the end to Mar 3 lets b in, while a from Mar 1 is still before the start.
    s.store->setCustomTo(QDateTime(QDate(2024, 3, 3), QTime(0, 0), QTimeZone::utc()));
    settle();
    shown = model.ids();
    EXPECT_EQ(QSet<QString>(shown.cbegin(), shown.cend()), ids({"b", "c", "d"}));
}

TEST(TransactionTableModel, CheckMarksRepaintOnlyTheCheckBoxColumn)
{
    TableScenario s(fourRows());
    Model model(s.store.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

    s.store->setChecked(ids({"a", "c"}), true);
    settle();
    EXPECT_EQ(resets.count(), 0);
    // The check box of each row whose mark moved, and nothing else.
    QSet<QString> repainted;
    // Each recorded signal holds its arguments in order: the top left index, then the bottom right
    // one. Equal indexes mean that a single cell was repainted.
    for (const QList<QVariant> &change : std::as_const(changes)) {
        const QModelIndex from = change[0].toModelIndex();
        const QModelIndex to = change[1].toModelIndex();
        EXPECT_EQ(from, to);
        EXPECT_EQ(from.column(), Model::CheckColumn);
        // Needs the rows to be where they were when the signal was sent, which holds because check
        // marks do not reorder the table.
        repainted.insert(model.idAt(from.row()));
    }
    EXPECT_EQ(repainted, ids({"a", "c"}));
    const int a = int(model.ids().indexOf(u"a"_qs));
    EXPECT_TRUE(model.data(model.index(a, 0), Model::CheckedRole).toBool());
    EXPECT_EQ(model.data(model.index(a, 0), Qt::ToolTipRole).toString(),
              u"Checked — click to remove from the Checked total"_qs);
}

TEST(TransactionTableModel, ANewCategoryUpdatesTheRowsInPlace)
{
    TableScenario s(fourRows());
    Model model(s.store.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);

    s.store->setCategory(u"Groceries"_qs, ids({"d"}));
    settle();
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(layouts.count(), 0);
    EXPECT_EQ(cell(model, int(model.ids().indexOf(u"d"_qs)), Model::CategoryColumn), u"Groceries"_qs);

    // Sorted by category, a new category moves the row without rebuilding the table.
    model.setSortOrder({{SortColumn::Category, Qt::AscendingOrder}});
    // Setting the sort order above reset the model once; cleared so that only resets caused by the
    // category change are counted.
    resets.clear();
    s.store->setCategory(u"AAA First"_qs, ids({"c"}));
    settle();
    EXPECT_EQ(resets.count(), 0);
    // A layout change lets persistent indexes, such as those of a view's selection, move along
    // with their rows, where a reset would drop them.
    EXPECT_EQ(layouts.count(), 1);
    EXPECT_EQ(model.ids().first(), u"c"_qs);
}

TEST(TransactionTableModel, RowsLeavingAndJoiningTheFilterAreRemovedAndInsertedInPlace)
{
    TableScenario s(fourRows());
    // The test depends on this setting being on from the start; with it off the new category would
    // hide nothing.
    ASSERT_TRUE(s.store->hideOwnTransfers());
    Model model(s.store.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

    // Own transfers are hidden: giving rows that category takes them out of the table.
    s.store->setCategory(Categorizer::ownTransfer, ids({"c", "a"}));
    settle();
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(removed.count(), 2) << "two runs";
    EXPECT_EQ(shownIds(model), (QStringList{u"b"_qs, u"d"_qs}));

    // One undo brings back both rows, as the category was given to them in one step, and each
    // returns to its old place.
    s.harness.undoStack.undo();
    settle();
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(inserted.count(), 2);
    EXPECT_EQ(shownIds(model), (QStringList{u"b"_qs, u"c"_qs, u"d"_qs, u"a"_qs}));
}

TEST(TransactionTableModel, OtherTransactionsAtTheSamePlacesRebuildTheTable)
{
    TableScenario s(fourRows());
    Model model(s.store.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    // Again four rows, but with other ids: comparing the count or the positions alone would not
    // show the model that anything had changed.
    SavedState other;
    other.transactions = {txn("x", QDate(2024, 1, 1), "-1", u"X"_qs), txn("y", QDate(2024, 1, 2), "-2", u"Y"_qs),
                          txn("z", QDate(2024, 1, 3), "-3", u"Z"_qs), txn("w", QDate(2024, 1, 4), "-4", u"W"_qs)};
    bw::testing::StoreAccess::setState(*s.store, other);
    bw::testing::StoreAccess::rebuild(*s.store);
    // Until the refresh, a row whose transaction went shows nothing rather than another one.
    EXPECT_FALSE(model.data(model.index(0, Model::DescriptionColumn)).isValid());
    settle();
    EXPECT_EQ(resets.count(), 1);
    // The store holds x, y, z, w by rising date, so newest first turns them round.
    EXPECT_EQ(shownIds(model), (QStringList{u"w"_qs, u"z"_qs, u"y"_qs, u"x"_qs}));
}
