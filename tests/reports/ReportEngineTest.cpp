/*
 * Runs ReportEngine on small hand-made row lists and compares the figures, names and order it
 * gives. The tests climb in layers: the sums over one list of rows, then rows grouped by a key or
 * by a period, then the columns, cells, total line and chart that reports are built from, and last
 * whole reports through run(). Each engine carries a measure (spent, money in or net), which
 * decides what groups are sorted by, what the percentages are shares of and what a chart plots.
 */
#include "ReportRows.h"

#include "reports/ReportEngine.h"

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::test;

namespace {

// The tests that use this day mostly do not care which day it is, but the run tests do: the "Jan
// '24" column title and the months derived with addMonths and addYears follow from it.
const QDate jan(2024, 1, 10);

// Keeps the order of the groups, so one comparison checks which groups exist and how they are
// sorted.
QStringList names(const QList<ReportEngine::NamedTotal> &groups)
{
    QStringList out;
    for (const auto &g : groups)
        out.append(g.name);
    return out;
}

} // namespace

// An amount's sign decides its side, except that an accepted refund counts on the spending side
// and lowers it. Zero amounts belong to neither side.
TEST(ReportEngineStats, OneSignRule)
{
    const ReportEngine e = engine({});
    // No rows must give the same value as a default-made ReportStats, with no special empty state.
    EXPECT_EQ(e.stats(QList<Row>()), ReportStats());

    const QList<Row> rows{row(jan, "-10", "Dining"), refund(jan, "4", "Dining"),
                          row(jan, "25", "Income & Deposits"), row(jan, "0", "Dining")};
    // Spent is 10 - 4 = 6, and the refund is counted in outCount next to the purchase, giving 2.
    // The 25 is the one row of money in. The zero row shows in count alone, so 4 is more than 2 +
    // 1. Net is 25 - 6 = 19, which is also the plain sum of the amounts.
    const ReportStats st = e.stats(rows);
    EXPECT_EQ(st.count, 4);
    EXPECT_EQ(st.outCount, 2);
    EXPECT_EQ(st.inCount, 1);
    EXPECT_EQ(st.spent, dec("6"));
    EXPECT_EQ(st.moneyIn, dec("25"));
    EXPECT_EQ(st.net, dec("19"));
}

// A refund lowers spending where its category allows that. In these categories a positive amount
// stays money in even when the row is marked as a refund, so spent must stay zero and not become
// -4.
TEST(ReportEngineStats, RejectedRefundIsMoneyIn)
{
    const ReportEngine e = engine({});
    for (const char *category : {"Venmo / Cash App / Apple Cash", "Uncategorized",
                                 "Transfers \u2013 to/from others"}) {
        const ReportStats st = e.stats({refund(jan, "4", category)});
        EXPECT_EQ(st.moneyIn, dec("4")) << category;
        EXPECT_EQ(st.inCount, 1);
        EXPECT_TRUE(st.spent.isZero());
    }
    // Without a refund test every positive amount is money in.
    ReportEngine bare;
    // The same category, Dining, takes a refund off spending in the first test. Here the engine is
    // default-made, so the 4 lands in money in.
    EXPECT_EQ(bare.stats({refund(jan, "4", "Dining")}).moneyIn, dec("4"));
}

// Spent is 80 for Fuel and 50 each for Dining and Groceries, so the measure puts Fuel first and
// the name settles the tie. Under money in the figures are 60, 20 and 0, which gives the same
// order without a tie.
TEST(ReportEngineGrouped, ByMeasureThenNameOrder)
{
    const QList<Row> rows{row(jan, "-50", "Groceries"), row(jan, "-50", "Dining"),
                          row(jan, "-80", "Fuel"),      row(jan, "60", "Fuel"),
                          row(jan, "20", "Dining")};
    EXPECT_EQ(names(engine(rows).grouped(ReportEngine::categoryKey)),
              QStringList({"Fuel", "Dining", "Groceries"}));
    // Under net: Fuel -20, Dining -30, Groceries -50.
    EXPECT_EQ(names(engine(rows, ReportMeasure::net).grouped(ReportEngine::categoryKey)),
              QStringList({"Fuel", "Dining", "Groceries"}));
    // A sort measure of its own overrides the engine's.
    EXPECT_EQ(names(engine(rows).grouped(ReportEngine::categoryKey, ReportMeasure::moneyIn)),
              QStringList({"Fuel", "Dining", "Groceries"}));
    // Fuel has 80 out and 60 in. The two are kept apart within the group, since the 60 is not a
    // refund and must not bring spent down to 20.
    const auto groups = engine(rows).grouped(ReportEngine::categoryKey);
    EXPECT_EQ(groups[0].st.spent, dec("80"));
    EXPECT_EQ(groups[0].st.moneyIn, dec("60"));
}

// The rows differ in category alone, so all groups tie on the measure and the name decides.
// Natural order reads digits as numbers, which puts "item 2" before "item 10", and names that
// differ in case still get a fixed order.
TEST(ReportEngineGrouped, TiesInNaturalOrderWhateverTheInputOrder)
{
    const QStringList expected{"Cabin", "cabin", "Dune", "item 2", "item 10"};
    QStringList input = expected;
    for (int round = 0; round < 2; ++round) {
        QList<Row> rows;
        for (const QString &name : std::as_const(input))
            rows.append(makeRow({.category = name}));
        EXPECT_EQ(names(engine(rows).grouped(ReportEngine::categoryKey)), expected);
        // The second round feeds the same rows backwards. A sort that left ties in input order
        // would pass one round and fail the other.
        std::reverse(input.begin(), input.end());
    }
}

// Keys are not trimmed or case-folded: a different case or a trailing space makes a group of its
// own.
TEST(ReportEngineGrouped, KeysAreExact)
{
    const QList<Row> rows{makeRow({.merchant = "SHOP"}), makeRow({.merchant = "shop"}),
                          makeRow({.merchant = "SHOP "})};
    EXPECT_EQ(engine(rows).grouped(ReportEngine::merchantKey).size(), 3);
}

// The number in parentheses identifies the account, so two names with 0773 share a key, while the
// same number at Chase stays separate. A name without a number stands in for it. The joined group
// comes first because it sums two rows; the other two tie and go by name.
TEST(ReportEngineGrouped, AccountKeyJoinsRenamedAccountsOfOneInstitution)
{
    const QList<Row> rows{makeRow({.account = "Checking (0773)"}),
                          makeRow({.account = "Business Checking (0773)"}),
                          makeRow({.account = "Checking (0773)", .institution = "Chase"}),
                          makeRow({.account = "Apple Card"})};
    EXPECT_EQ(names(engine(rows).grouped(ReportEngine::accountKey)),
              QStringList({"MACU|0773", "Apple Card|Apple Card", "Chase|0773"}));
}

TEST(ReportEnginePeriods, StartsInUtcCalendar)
{
    const QDate nov(2024, 11, 15);
    // November lies in the quarter that starts in October, so the three groupings give three
    // different starts for one day.
    EXPECT_EQ(ReportEngine::periodStart(nov, PeriodGrouping::month), QDate(2024, 11, 1));
    EXPECT_EQ(ReportEngine::periodStart(nov, PeriodGrouping::quarter), QDate(2024, 10, 1));
    EXPECT_EQ(ReportEngine::periodStart(nov, PeriodGrouping::year), QDate(2024, 1, 1));
    // A statement day is a UTC day: the last of March stays in the first quarter.
    EXPECT_EQ(ReportEngine::periodStart(QDate(2024, 3, 31), PeriodGrouping::quarter),
              QDate(2024, 1, 1));
    // The day after the one above must open the second quarter, which pins the boundary from both
    // sides.
    EXPECT_EQ(ReportEngine::periodStart(QDate(2024, 4, 1), PeriodGrouping::quarter),
              QDate(2024, 4, 1));
}

// Compares periodStart with starts built from year and month for each day over two centuries, so a
// shortcut in the date arithmetic cannot go wrong on a rare day unnoticed.
TEST(ReportEnginePeriods, StartsAgreeWithTheCalendarEveryDay)
{
    // Leap days, century years and the ends of quarters included.
    for (QDate d(1899, 12, 1); d <= QDate(2101, 1, 31); d = d.addDays(1)) {
        const QDate month(d.year(), d.month(), 1);
        ASSERT_EQ(ReportEngine::periodStart(d, PeriodGrouping::month), month) << d.toString().toStdString();
        // Integer division finds the quarter's first month: for November, (11 - 1) / 3 = 3, then 3
        // * 3 + 1 = 10, which is October.
        ASSERT_EQ(ReportEngine::periodStart(d, PeriodGrouping::quarter),
                  QDate(d.year(), (d.month() - 1) / 3 * 3 + 1, 1));
        ASSERT_EQ(ReportEngine::periodStart(d, PeriodGrouping::year), QDate(d.year(), 1, 1));
    }
    // The first day of year 1 is its own start; stepping back from it would leave the year.
    EXPECT_EQ(ReportEngine::periodStart(QDate(1, 1, 1), PeriodGrouping::year), QDate(1, 1, 1));
    // QDate has no year 0, so year -1 comes right before year 1. Arithmetic that counts through a
    // year 0 would be off by a year here.
    EXPECT_EQ(ReportEngine::periodStart(QDate(-1, 12, 31), PeriodGrouping::quarter), QDate(-1, 10, 1));
}

// The March rows surround the January one in the input, so the order must come from sorting.
// February has no rows and gets no entry, not even one with zeros.
TEST(ReportEnginePeriods, OnlyPeriodsWithRowsOldestFirst)
{
    const QList<Row> rows{row(QDate(2024, 3, 5), "-3", "A"), row(QDate(2024, 1, 9), "-1", "A"),
                          row(QDate(2024, 3, 31), "-4", "A")};
    const auto periods = engine(rows).byPeriod(PeriodGrouping::month);
    ASSERT_EQ(periods.size(), 2);
    EXPECT_EQ(periods[0].start, QDate(2024, 1, 1));
    EXPECT_EQ(periods[0].st.spent, dec("1"));
    EXPECT_EQ(periods[1].start, QDate(2024, 3, 1));
    // Both March rows fall in one period: 3 + 4 = 7.
    EXPECT_EQ(periods[1].st.spent, dec("7"));
    // January and March share the first quarter, so the two monthly periods become one.
    EXPECT_EQ(engine(rows).byPeriod(PeriodGrouping::quarter).size(), 1);
}

TEST(ReportEnginePeriods, Labels)
{
    const QDate july(2024, 7, 1);
    EXPECT_EQ(ReportEngine::periodLabel(july, PeriodGrouping::month), QStringLiteral("Jul '24"));
    EXPECT_EQ(ReportEngine::periodLabel(july, PeriodGrouping::quarter), QStringLiteral("Q3 2024"));
    EXPECT_EQ(ReportEngine::periodLabel(july, PeriodGrouping::year), QStringLiteral("2024"));
    EXPECT_EQ(ReportEngine::periodLabel(QDate(12024, 1, 1), PeriodGrouping::year),
              QStringLiteral("12024"));   // never grouped
    // The short year keeps its leading zero.
    EXPECT_EQ(ReportEngine::monthLabel(QDate(2009, 1, 1)), QStringLiteral("Jan '09"));
}

TEST(ReportEngineShared, ColumnsCellsAndTotalLine)
{
    ReportEngine e = engine({}, ReportMeasure::moneyIn);
    // These five are the figure columns. The name column is left to each report, which is why
    // standardCells below gives six cells.
    const QList<ReportColumn> columns = e.standardColumns();
    ASSERT_EQ(columns.size(), 5);
    // The last title follows the engine's measure, so it must change together with the percentage
    // in the cells.
    EXPECT_EQ(columns.last().title, QStringLiteral("% of Money In"));
    for (const ReportColumn &c : columns)
        EXPECT_TRUE(c.numeric);

    ReportStats st;
    st.count = 1235;
    st.outCount = 1234;
    st.inCount = 1;
    st.spent = dec("1851");
    st.moneyIn = dec("100");
    st.net = dec("-1751");
    // The total differs from st in money in alone. Under any other measure the share would be
    // 100%, so 25.0% (100 of 400) proves that the engine's measure is used.
    ReportStats total = st;
    total.moneyIn = dec("400");
    const QList<ReportCell> cells = e.standardCells("Dining", st, total);
    EXPECT_EQ(test::texts(ReportLine{.cells = cells}),
              QStringList({"Dining", "1,235", "$1,851.00", "$100.00", "-$1,751.00", "25.0%"}));
    // The name is plain text. The figure cells carry their value next to the grouped text, so
    // "1,235" is still 1235 as a number.
    EXPECT_FALSE(cells[0].number.has_value());
    EXPECT_EQ(cells[1].number, dec("1235"));
    EXPECT_EQ(cells[4].number, dec("-1751"));

    const ReportLine line = ReportEngine::totalLine(total, "Total");
    // The total line needs as many cells as the lines above it, so the share column gets an empty
    // cell without a number instead of being left out.
    ASSERT_EQ(line.cells.size(), 6);
    EXPECT_EQ(line.style, ReportLine::Style::total);
    EXPECT_EQ(line.cells[5].text, QString());
    EXPECT_FALSE(line.cells[5].number.has_value());
    // A total stands for no single target, so it leads nowhere when opened.
    EXPECT_FALSE(line.drill.has_value());
    EXPECT_FALSE(line.drillDirection.has_value());
}

TEST(ReportEngineShared, NamedChartKeepsFifteenAndSumsTheRest)
{
    const ReportEngine e = engine({}, ReportMeasure::net);
    QList<ReportEngine::NamedTotal> totals;
    // The nets run from -1 down to -20, so the list is already sorted largest first, as grouped()
    // would give it.
    for (int i = 1; i <= 20; ++i) {
        ReportStats st;
        st.count = 1;
        st.net = Decimal(-i);
        totals.append({QStringLiteral("c%1").arg(i), st});
    }
    const ReportChart chart = e.namedChart(totals, 15);
    ASSERT_EQ(chart.points.size(), 16);
    EXPECT_EQ(chart.points[14].label, QStringLiteral("c15"));
    EXPECT_EQ(chart.points[15].label, QStringLiteral("All others"));
    // The last point sums what the first fifteen leave over: 16 + 17 + 18 + 19 + 20 = 90, negative
    // under net.
    EXPECT_DOUBLE_EQ(chart.points[15].value, -(16 + 17 + 18 + 19 + 20));
    EXPECT_EQ(chart.points[0].series, QStringLiteral("Net"));
    EXPECT_EQ(chart.labels.size(), 16);
    EXPECT_EQ(chart.styles, QList<ChartStyle>({ChartStyle::bar, ChartStyle::pie}));
    EXPECT_TRUE(chart.horizontal);
    EXPECT_FALSE(chart.stacked);

    // Exactly fifteen totals fit, so no "All others" point is added, and an empty list gives an
    // empty chart.
    EXPECT_EQ(e.namedChart(totals.mid(0, 15), 15).points.size(), 15);
    EXPECT_EQ(e.namedChart({}, 15).points.size(), 0);
}

TEST(ReportEngineRun, DispatchesToTheKindsReport)
{
    const ReportEngine e = engine({row(jan, "-5", "A")});
    // The column titles tell the reports apart, so they show which report run() picked for a kind.
    const auto columns = [&e](ReportKind kind) {
        QStringList titles;
        for (const ReportColumn &c : e.run(kind).table.columns)
            titles.append(c.title);
        return titles.join(u',');
    };
    EXPECT_EQ(columns(ReportKind::summary),
              QStringLiteral("Where the Money Went,Transactions,Spent,% of Spending"));
    EXPECT_EQ(columns(ReportKind::category),
              QStringLiteral("Category,Transactions,Spent,Money In,Net,% of Spent"));
    EXPECT_EQ(columns(ReportKind::merchant),
              QStringLiteral("Merchant,Transactions,Spent,Money In,Net,% of Spent"));
    EXPECT_EQ(columns(ReportKind::account),
              QStringLiteral("Account,Transactions,Spent,Money In,Net,% of Spent"));
    EXPECT_EQ(columns(ReportKind::overTime),
              QStringLiteral("Month,Transactions,Spent,Money In,Net,% of Spent"));
    // This report has a column for each period, so its titles depend on the date of the row.
    EXPECT_EQ(columns(ReportKind::categoryOverTime), QStringLiteral("Category,Jan '24,Total"));
    EXPECT_EQ(columns(ReportKind::incomeExpense),
              QStringLiteral("Category,Transactions,Amount,% of Section"));
}

// An engine can be limited to some of its rows by their positions. Each report must then give what
// it gives for a list holding just those rows.
TEST(ReportEngineRun, PositionsCoverTheSameRowsAsACopyOfThem)
{
    const QDate feb(2024, 2, 3);
    QList<Row> rows = {
        row(jan, "-5", "A", "SHOP"),          row(feb, "-12.50", "B", "CAFE"),
        refund(feb, "4", "A"),                row(jan, "900", "Income & Deposits", "PAY"),
        row(jan.addMonths(1), "-7", "A", "SHOP"), row(jan.addMonths(2), "-7", "A", "SHOP"),
        row(jan.addYears(-1), "-30", "C", "RENT"), row(feb, "-1", "B", "CAFE"),
    };
    // Leaves out rows 1 and 7, the two with category B and merchant CAFE. A report that reads the
    // rows without going through the positions would show them.
    const QList<qsizetype> positions = {0, 2, 3, 4, 5, 6};
    QList<Row> copied;
    for (const qsizetype i : positions)
        copied.append(rows[i]);

    // Compares what a reader sees and not the line ids, since two runs make different ones.
    const auto shown = [](const ReportOutput &out) {
        QStringList lines;
        for (const ReportLine &l : out.table.lines)
            lines.append(texts(l).join(u'|') + (l.drill ? u'>' + l.drill->text() : QString()));
        for (const ReportKPI &k : out.kpis)
            lines.append(k.title + u'=' + k.value);
        if (out.chart) {
            for (const ReportChartPoint &p : out.chart->points)
                lines.append(p.label + u'/' + p.series + u'=' + QString::number(p.value));
        }
        return lines;
    };
    // Goes through each kind under each measure, so a new report or measure is covered without a
    // change here.
    for (const ReportMeasure measure : allCases<ReportMeasure>()) {
        ReportEngine byPositions = engine(rows, measure);
        byPositions.positions = positions;
        const ReportEngine byCopy = engine(copied, measure);
        for (const ReportKind kind : allCases<ReportKind>()) {
            SCOPED_TRACE(rawValue(kind).toStdString() + " " + rawValue(measure).toStdString());
            const QStringList expected = shown(byCopy.run(kind));
            EXPECT_EQ(shown(byPositions.run(kind)), expected);
            // Two empty outputs would be equal too, so the comparison proves something only if
            // there is output.
            EXPECT_FALSE(expected.isEmpty());
        }
    }
}
