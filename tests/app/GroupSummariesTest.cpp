/*
 * Checks the summary lines that group transactions by merchant and by month, from the plain
 * functions up to the widgets. The GroupRows tests build and sort lists of lines without a store.
 * The view tests fill a store, show a view on it, change the store's filters or use the mouse and
 * keyboard, and read the cells back through the view's model. While a view is shown, settle() has
 * to run between a filter change and reading its lines. The last test uses the table model alone,
 * with an extreme key.
 */
#include "app/table/GroupRows.h"
#include "app/table/GroupSummaries.h"
#include "app/table/GroupTableModel.h"
#include "app/widgets/PlainText.h"

#include "support/StoreScenario.h"

#include "TableScenario.h"

#include <QHeaderView>
#include <QTest>

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::testing;

namespace {

// The key goes both into the transaction and into the row, and the category is fixed, so test rows
// differ only in date, amount and key.
Row row(QDate date, const char *amount, const char *key)
{
    Transaction t = transaction(date, amount, QString::fromLatin1(key));
    return Row(t, QStringLiteral("Uncategorized"), QString::fromLatin1(key));
}

GroupRow line(const char *id, int count, const char *total)
{
    // The total is passed on as text, so an expected amount never starts out as a floating-point
    // literal.
    return GroupRow{QString::fromLatin1(id), count, money(total)};
}

QStringList idsOf(const QList<GroupRow> &lines)
{
    QStringList out;
    for (const GroupRow &l : lines)
        out << l.id;
    return out;
}

// Reads the display text of a whole column from top to bottom, so comparing it with an expected
// list checks the order and number of lines as well as their text.
QStringList column(const QAbstractItemModel *model, int col)
{
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->index(r, col).data().toString();
    return out;
}

} // namespace

TEST(GroupRows, MerchantLinesCountAndSumExactly)
{
    // The COFFEE rows are spread among the others and mix signs: -1.10 - 2.20 + 0.30 = -3.00. In
    // doubles 1.1 + 2.2 already gives 3.3000000000000003, so a sum kept in binary would show up in
    // the exact comparison.
    const QList<Row> rows{row(QDate(2024, 3, 1), "-1.10", "COFFEE"), row(QDate(2024, 3, 2), "500", "EMPLOYER"),
                          row(QDate(2024, 3, 3), "-2.20", "COFFEE"), row(QDate(2024, 4, 1), "-400", "RENT"),
                          row(QDate(2024, 4, 2), "0.30", "COFFEE")};
    QList<GroupRow> lines = GroupRows::byMerchant(rows);
    ASSERT_EQ(lines.size(), 3);
    // Sorted before any line is read by position, so the test does not depend on the order in
    // which byMerchant returns its lines.
    GroupRows::sort(lines, GroupRows::defaultSortOrder());
    // Income of 500 comes before spending of 400: the default order is by magnitude.
    EXPECT_EQ(lines[0], line("EMPLOYER", 1, "500"));
    EXPECT_EQ(lines[1], line("RENT", 1, "-400"));
    EXPECT_EQ(lines[2].id, u"COFFEE"_qs);
    EXPECT_EQ(lines[2].count, 3);
    EXPECT_EQ(lines[2].total, money("-3.00"));   // exact: no binary rounding on the way
    EXPECT_EQ(lines[2].absTotal(), money("3"));

    // No rows give no lines at all, not one line with a zero total.
    EXPECT_TRUE(GroupRows::byMerchant({}).isEmpty());
    EXPECT_TRUE(GroupRows::byMonth({}).isEmpty());
}

TEST(GroupRows, SortOrders)
{
    // The data tells the rules apart. By signed value the order would be -30, -6, -5, 7, by
    // magnitude it is 5, 6, 7, 30. Character by character "SHOP 10" would come before "shop 9",
    // because 1 sorts before 9.
    const QList<GroupRow> lines{line("SHOP 10", 2, "-5"), line("shop 9", 1, "7"), line("ALPHA", 2, "-30"),
                                line("BETA", 1, "-6")};
    struct Case
    {
        GroupSortOrder order;
        QStringList expected;
    };
    const QList<Case> cases{
        // Magnitudes, signs ignored.
        {{{GroupColumn::Total, Qt::AscendingOrder}}, {u"SHOP 10"_qs, u"BETA"_qs, u"shop 9"_qs, u"ALPHA"_qs}},
        // Case ignored, numbers inside the key by value.
        {{{GroupColumn::Name, Qt::AscendingOrder}}, {u"ALPHA"_qs, u"BETA"_qs, u"shop 9"_qs, u"SHOP 10"_qs}},
        {{{GroupColumn::Name, Qt::DescendingOrder}}, {u"SHOP 10"_qs, u"shop 9"_qs, u"BETA"_qs, u"ALPHA"_qs}},
        // A later key only breaks ties of the earlier ones.
        {{{GroupColumn::Count, Qt::DescendingOrder}, {GroupColumn::Total, Qt::DescendingOrder}},
         {u"ALPHA"_qs, u"SHOP 10"_qs, u"shop 9"_qs, u"BETA"_qs}},
    };
    for (const Case &c : cases) {
        // The sort works in place, so each case starts from its own copy of the unsorted lines.
        QList<GroupRow> sorted = lines;
        GroupRows::sort(sorted, c.order);
        EXPECT_EQ(idsOf(sorted), c.expected);
    }

    // A header click puts its column first, ascending; a second click turns it round.
    GroupSortOrder order = GroupRows::clickedHeader(GroupRows::defaultSortOrder(), GroupColumn::Name);
    // The former first key is kept as the second one, so lines with equal names still fall back to
    // the larger magnitude first.
    EXPECT_EQ(order, (GroupSortOrder{{GroupColumn::Name, Qt::AscendingOrder}, {GroupColumn::Total, Qt::DescendingOrder}}));
    order = GroupRows::clickedHeader(order, GroupColumn::Name);
    EXPECT_EQ(order.first(), (GroupSortKey{GroupColumn::Name, Qt::DescendingOrder}));
    // Total already leads the default order, so one click is enough to turn it round, and the
    // column does not appear twice in the result.
    EXPECT_EQ(GroupRows::clickedHeader(GroupRows::defaultSortOrder(), GroupColumn::Total),
              (GroupSortOrder{{GroupColumn::Total, Qt::AscendingOrder}}));
}

TEST(GroupRows, MonthsComeInCalendarOrderLabelledByName)
{
    // The dates are out of order and include the first and last day of January 2024, which must
    // land in one line: -4 + 10 = 6. January 2025 has to stay a line of its own.
    const QList<Row> rows{row(QDate(2025, 1, 31), "-1", "A"), row(QDate(2024, 3, 1), "-2", "A"),
                          row(QDate(2024, 1, 1), "-4", "B"), row(QDate(2024, 1, 31), "10", "C"),
                          row(QDate(2024, 12, 5), "-8", "C")};
    const QList<GroupRow> lines = GroupRows::byMonth(rows);
    EXPECT_EQ(idsOf(lines), (QStringList{u"2024-01  January"_qs, u"2024-03  March"_qs, u"2024-12  December"_qs,
                                         u"2025-01  January"_qs}));
    EXPECT_EQ(lines[0].count, 2);
    EXPECT_EQ(lines[0].total, money("6"));
    // The label drops the year and month number, so two different ids share the label "January".
    // Only the id can tell such lines apart.
    EXPECT_EQ(GroupRows::monthLabel(lines[0].id), u"January"_qs);
    EXPECT_EQ(GroupRows::monthLabel(lines[3].id), u"January"_qs);
    EXPECT_EQ(GroupRows::monthLabel(lines[2].id), u"December"_qs);
}

TEST(MerchantSummary, FollowsTheFiltersAndSearchesOnActivation)
{
    TableScenario s({txn("a", QDate(2024, 3, 1), "-4.50", u"COFFEE HOUSE"_qs),
                     txn("b", QDate(2024, 3, 2), "-400", u"LANDLORD"_qs),
                     txn("c", QDate(2024, 3, 3), "500", u"EMPLOYER"_qs),
                     txn("d", QDate(2024, 3, 4), "-3.50", u"COFFEE HOUSE"_qs)});
    MerchantSummary view(s.store.get());
    view.resize(700, 400);
    view.show();
    const GroupTableModel *model = view.summaryModel();

    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), u"Merchant"_qs);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), u"Transactions"_qs);
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), u"Total"_qs);
    EXPECT_EQ(view.horizontalHeader()->sectionSize(1), 110);
    EXPECT_EQ(view.horizontalHeader()->sectionSize(2), 140);
    // Magnitudes 500, 400 and 8, largest first; the two COFFEE HOUSE amounts, -4.50 and -3.50,
    // make the 8.
    EXPECT_EQ(column(model, 0), (QStringList{u"EMPLOYER"_qs, u"LANDLORD"_qs, u"COFFEE HOUSE"_qs}));
    EXPECT_EQ(column(model, 1), (QStringList{u"1"_qs, u"1"_qs, u"2"_qs}));
    EXPECT_EQ(column(model, 2), (QStringList{u"$500.00"_qs, u"-$400.00"_qs, u"-$8.00"_qs}));

    // Sorting by "Total" orders by magnitude, the cells keep their signs.
    view.horizontalHeader()->sectionClicked(2);
    // Total led the order already, so this single click only reverses it.
    EXPECT_EQ(column(model, 2), (QStringList{u"-$8.00"_qs, u"-$400.00"_qs, u"$500.00"_qs}));
    EXPECT_EQ(view.horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);

    // The money direction applies as it does to the transaction table.
    s.store->setDirection(Direction::Out);
    settle();
    // EMPLOYER drops out as money in. The other two keep the ascending order of the earlier click:
    // a filter change on a visible view does not reset the sorting.
    EXPECT_EQ(column(model, 0), (QStringList{u"COFFEE HOUSE"_qs, u"LANDLORD"_qs}));

    // A double-click searches for the line's merchant key.
    const QRect cell = view.visualRect(model->index(1, 0));
    // visualRect gives viewport coordinates, so the double-click has to be sent to the viewport
    // and not to the view itself.
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, cell.center());
    // The store holds the new search at once; the view's own lines are checked only after
    // settle().
    EXPECT_EQ(s.store->search(), u"LANDLORD"_qs);
    settle();
    EXPECT_EQ(column(model, 0), (QStringList{u"LANDLORD"_qs}));

    // Nothing let through: the headers stay, no lines.
    s.store->setSearch(u"NOTHING LIKE IT"_qs);
    settle();
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(model->columnCount(), 3);
}

TEST(MerchantSummary, ReturnSearchesAndShowingAgainRestoresTheDefaultOrder)
{
    TableScenario s({txn("a", QDate(2024, 3, 1), "-4", u"BAKERY"_qs), txn("b", QDate(2024, 3, 2), "-40", u"GROCER"_qs)});
    MerchantSummary view(s.store.get());
    view.show();
    // By name BAKERY comes first, by the default magnitude order GROCER does (40 against 4), so
    // the first line reveals which order is in force.
    view.setSortOrder({{GroupColumn::Name, Qt::AscendingOrder}});
    EXPECT_EQ(column(view.summaryModel(), 0), (QStringList{u"BAKERY"_qs, u"GROCER"_qs}));

    // Return acts on the current line, so one has to be made current first.
    view.setCurrentIndex(view.summaryModel()->index(0, 0));
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(s.store->search(), u"BAKERY"_qs);

    // Filters that change while the view is hidden are taken in when it shows again.
    view.hide();
    s.store->setSearch(QString());
    view.show();
    // Showing the view again discards the order by name that was set before it was hidden.
    EXPECT_EQ(view.sortOrder(), GroupRows::defaultSortOrder());
    EXPECT_EQ(column(view.summaryModel(), 0), (QStringList{u"GROCER"_qs, u"BAKERY"_qs}));
}

TEST(MonthSummary, ListsMonthsOldestFirstWithoutSorting)
{
    // The store gets the newest month first, so calendar order cannot come from the input order.
    // January 2024 sums to -2 - 1.25 = -3.25.
    TableScenario s({txn("a", QDate(2025, 1, 10), "-5", u"SHOP"_qs), txn("b", QDate(2024, 1, 10), "-2", u"SHOP"_qs),
                     txn("c", QDate(2024, 1, 20), "-1.25", u"CAFE"_qs), txn("d", QDate(2024, 2, 1), "100", u"PAY"_qs)});
    MonthSummary view(s.store.get());
    view.show();
    const GroupTableModel *model = view.summaryModel();
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), u"Month"_qs);
    EXPECT_EQ(column(model, 0), (QStringList{u"January"_qs, u"February"_qs, u"January"_qs}));
    EXPECT_EQ(column(model, 1), (QStringList{u"2"_qs, u"1"_qs, u"1"_qs}));
    EXPECT_EQ(column(model, 2), (QStringList{u"-$3.25"_qs, u"$100.00"_qs, u"-$5.00"_qs}));
    // The cell shows just "January"; the id behind it carries the year that separates the two
    // Januaries.
    EXPECT_EQ(model->index(0, 0).data(GroupTableModel::IdRole).toString(), u"2024-01  January"_qs);

    // Headers do not sort and activating a line changes nothing.
    EXPECT_FALSE(view.horizontalHeader()->sectionsClickable());
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(model->index(0, 0)).center());
    EXPECT_TRUE(s.store->search().isEmpty());

    s.store->setDirection(Direction::Inflow);
    settle();
    EXPECT_EQ(column(model, 0), (QStringList{u"February"_qs}));
}

TEST(GroupTableModel, AHugeMerchantKeyIsShownFromABoundedPrefixAndKeptWholeAsTheId)
{
    // Eight characters repeated 100,000 times make a key of 800,000 characters.
    const QString huge = u"PAYMENT "_qs.repeated(100'000);
    GroupTableModel model(GroupTableModel::Kind::Merchants);
    model.setLines({GroupRow{huge, 1, money("-5")}, GroupRow{u"CAFE"_qs, 2, money("-7")}});
    bool sawHuge = false;
    // Each line is recognised by its id, not by its position, so the test holds whatever order the
    // model puts the lines in.
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex name = model.index(row, GroupTableModel::NameColumn);
        const QString id = name.data(GroupTableModel::IdRole).toString();
        EXPECT_EQ(name.data().toString(), PlainText::shown(id));
        // Stays false if the model shortens the id along with the shown text, because the
        // comparison is with the full key.
        sawHuge = sawHuge || id == huge;
    }
    EXPECT_TRUE(sawHuge);
}
