/*
 * Checks the two reports that split rows by calendar period: one line per period, and a grid of
 * categories against periods. Rows go into an engine with a measure and a grouping, and the table,
 * chart and figures it returns are compared with sums small enough to work out by hand. Much turns
 * on the difference between having no rows and having rows that come to zero, which decides
 * whether a period gets a line and whether a grid cell is blank.
 */
#include "ReportRows.h"

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::test;

namespace {

QDate day(int month, int d = 10)
{
    return QDate(2024, month, d);
}

// Spending of 30 in January, March and May; nothing in February; money in only in April.
QList<Row> spendingWithGaps()
{
    // Rows on the 31st sit at the very end of their month, so a boundary off by one day would move
    // the 20 out of January.
    return {row(day(1), "-10", "A"),  row(day(1, 31), "-20", "A"), row(day(3, 31), "-30", "B"),
            row(day(4), "100", "Pay"), row(day(5), "-30", "A")};
}

} // namespace

TEST(OverTimeReport, MonthsWithRows)
{
    const ReportOutput out = engine(spendingWithGaps()).run(ReportKind::overTime);
    EXPECT_EQ(out.table.columns.first().title, QStringLiteral("Month"));
    EXPECT_EQ(out.table.columns.first().width, 140);
    EXPECT_EQ(firstCells(out.table),
              QStringList({"Jan '24", "Mar '24", "Apr '24", "May '24", "Total"}));
    // January's 10 + 20 is a third of the 90 spent in all, hence 33.3%; the total line leaves that
    // share blank.
    EXPECT_EQ(texts(out.table.lines[0]),
              QStringList({"Jan '24", "2", "$30.00", "$0.00", "-$30.00", "33.3%"}));
    EXPECT_EQ(out.table.lines[0].drill, ReportDrill::period(day(1, 1), PeriodGrouping::month));
    EXPECT_FALSE(out.table.lines[0].drillDirection.has_value());
    EXPECT_EQ(texts(out.table.lines[4]),
              QStringList({"Total", "5", "$90.00", "$100.00", "$10.00", ""}));

    EXPECT_EQ(kpiTitles(out), QStringList({"Spent", "Average per Month", "Highest", "Lowest"}));
    EXPECT_EQ(kpi(out, "Spent"), QStringLiteral("$90.00"));
    // Divided by the four months that hold rows, not by the five the dates span.
    EXPECT_EQ(kpi(out, "Average per Month"), QStringLiteral("$22.50"));
    // Three months tie at 30: the oldest is named.
    EXPECT_EQ(kpi(out, "Highest"), QStringLiteral("$30.00  (Jan '24)"));
    // April qualifies with 0 because it holds a row, though only money in. February, older and
    // also without spending, has no rows and so is no candidate.
    EXPECT_EQ(kpi(out, "Lowest"), QStringLiteral("$0.00  (Apr '24)"));

    ASSERT_TRUE(out.chart.has_value());
    EXPECT_EQ(out.chart->labels, QStringList({"Jan '24", "Mar '24", "Apr '24", "May '24"}));
    EXPECT_EQ(out.chart->points.size(), 4);
    EXPECT_EQ(out.chart->points[0].series, QStringLiteral("Spent"));
    EXPECT_DOUBLE_EQ(out.chart->points[2].value, 0);
    EXPECT_EQ(out.chart->styles, QList<ChartStyle>({ChartStyle::bar, ChartStyle::line}));
    EXPECT_FALSE(out.chart->stacked);
    EXPECT_FALSE(out.chart->horizontal);
    EXPECT_FALSE(out.note.has_value());
}

TEST(OverTimeReport, QuartersAndYears)
{
    // Net per quarter is -10 - 20 - 30 = -60 and 100 - 30 = 70, together 10. That makes the
    // average 5 over two quarters and the first quarter's share -60 / 10 = -600%: shares of a net
    // total can leave the range 0 to 100.
    const ReportOutput quarters =
        engine(spendingWithGaps(), ReportMeasure::net, PeriodGrouping::quarter)
            .run(ReportKind::overTime);
    EXPECT_EQ(quarters.table.columns.first().title, QStringLiteral("Quarter"));
    EXPECT_EQ(firstCells(quarters.table), QStringList({"Q1 2024", "Q2 2024", "Total"}));
    EXPECT_EQ(quarters.table.lines[1].drill,
              ReportDrill::period(day(4, 1), PeriodGrouping::quarter));
    EXPECT_EQ(kpi(quarters, "Average per Quarter"), QStringLiteral("$5.00"));
    EXPECT_EQ(kpi(quarters, "Highest"), QStringLiteral("$70.00  (Q2 2024)"));
    EXPECT_EQ(kpi(quarters, "Lowest"), QStringLiteral("-$60.00  (Q1 2024)"));
    EXPECT_EQ(quarters.table.lines[0].cells[5].text, QStringLiteral("-600.0%"));

    const ReportOutput year =
        engine(spendingWithGaps(), ReportMeasure::spent, PeriodGrouping::year)
            .run(ReportKind::overTime);
    EXPECT_EQ(firstCells(year.table), QStringList({"2024", "Total"}));
    // A single period is both the highest and the lowest.
    EXPECT_EQ(kpi(year, "Highest"), kpi(year, "Lowest"));
    EXPECT_EQ(kpi(year, "Highest"), QStringLiteral("$90.00  (2024)"));
}

TEST(OverTimeReport, Empty)
{
    const ReportOutput out = engine({}).run(ReportKind::overTime);
    ASSERT_EQ(out.table.lines.size(), 1);
    EXPECT_EQ(texts(out.table.lines[0]),
              QStringList({"Total", "0", "$0.00", "$0.00", "$0.00", ""}));
    // Without a period there are no figures at all, not even zeros, though the total line and the
    // chart remain.
    EXPECT_TRUE(out.kpis.isEmpty());
    ASSERT_TRUE(out.chart.has_value());
    EXPECT_TRUE(out.chart->points.isEmpty());
    EXPECT_TRUE(out.chart->labels.isEmpty());
}

TEST(CategoryOverTimeReport, GridCellsAndTotals)
{
    const QList<Row> rows{row(day(1), "-40", "A"), row(day(1), "-10", "B"),
                          refund(day(1), "10", "B"), row(day(2), "-5", "B"),
                          row(day(2), "100", "Pay")};
    const ReportOutput out = engine(rows).run(ReportKind::categoryOverTime);
    QStringList columns;
    // Each column becomes one string of title, width and an n when numeric, so one comparison
    // covers all three and the column order.
    for (const ReportColumn &c : out.table.columns)
        columns.append(c.title + u'/' + QString::number(c.width) + (c.numeric ? "n" : ""));
    EXPECT_EQ(columns, QStringList({"Category/230", "Jan '24/105n", "Feb '24/105n", "Total/115n"}));

    // Money in only: not a line under spent.
    ASSERT_EQ(out.table.lines.size(), 3);
    EXPECT_EQ(texts(out.table.lines[0]), QStringList({"A", "$40.00", "", "$40.00"}));
    // A has no rows in February, so the cell is blank and holds no number, unlike B in January,
    // where 10 spent and 10 returned cancel.
    EXPECT_FALSE(out.table.lines[0].cells[2].number.has_value());
    // Rows that cancel out still show their zero.
    EXPECT_EQ(texts(out.table.lines[1]), QStringList({"B", "$0.00", "$5.00", "$5.00"}));
    EXPECT_EQ(out.table.lines[1].cells[1].number, Decimal(0));
    EXPECT_EQ(out.table.lines[1].drill, ReportDrill::category("B"));
    EXPECT_EQ(texts(out.table.lines[2]), QStringList({"Total", "$40.00", "$5.00", "$45.00"}));
    EXPECT_EQ(out.table.lines[2].style, ReportLine::Style::total);
    EXPECT_TRUE(out.kpis.isEmpty());

    ASSERT_TRUE(out.chart.has_value());
    EXPECT_TRUE(out.chart->stacked);
    EXPECT_EQ(out.chart->labels, QStringList({"Jan '24", "Feb '24"}));
    QStringList points;
    for (const ReportChartPoint &p : out.chart->points)
        points.append(p.label + u'/' + p.series + u'/' + QString::number(p.value));
    // Points run month by month, then in table order. The cell left blank for A is still plotted,
    // as 0.
    EXPECT_EQ(points,
              QStringList({"Jan '24/A/40", "Jan '24/B/0", "Feb '24/A/0", "Feb '24/B/5"}));

    // Net brings in Pay and sorts by signed value: 100, then -5 for B, then -40 for A.
    const ReportOutput net = engine(rows, ReportMeasure::net).run(ReportKind::categoryOverTime);
    EXPECT_EQ(firstCells(net.table), QStringList({"Pay", "B", "A", "Total"}));
    EXPECT_EQ(texts(net.table.lines[3]), QStringList({"Total", "-$40.00", "$95.00", "$55.00"}));
}

TEST(CategoryOverTimeReport, NinthCategoryGoesToOther)
{
    QList<Row> rows;
    for (int k = 1; k <= 8; ++k) {
        // k1 spends 90 a month and k8 spends 20, so the names are already in order of size; eight
        // series over two months make 16 points.
        for (int month : {1, 2})
            rows.append(makeRow({.date = day(month), .amount = QString::number(-10 * (10 - k)),
                                 .category = QStringLiteral("k%1").arg(k)}));
    }
    const ReportOutput eight = engine(rows).run(ReportKind::categoryOverTime);
    EXPECT_EQ(eight.chart->seriesCount(), 8);
    EXPECT_EQ(eight.chart->points.size(), 16);

    // The smallest total, so this is the one that goes into Other. It has a row in January only,
    // but February gets a point of 0 too: 9 x 2 = 18 points, with Other last in each month, at 8
    // and 17.
    rows.append(makeRow({.date = day(1), .amount = "-0.5", .category = "k9"}));
    const ReportOutput nine = engine(rows).run(ReportKind::categoryOverTime);
    EXPECT_EQ(nine.table.lines.size(), 10);   // every category keeps its line
    EXPECT_EQ(nine.chart->seriesCount(), 9);
    ASSERT_EQ(nine.chart->points.size(), 18);
    EXPECT_EQ(nine.chart->points[8].series, QStringLiteral("Other"));
    EXPECT_DOUBLE_EQ(nine.chart->points[8].value, 0.5);
    EXPECT_EQ(nine.chart->points[17].series, QStringLiteral("Other"));
    EXPECT_DOUBLE_EQ(nine.chart->points[17].value, 0);
}

TEST(CategoryOverTimeReport, Empty)
{
    const ReportOutput out = engine({}).run(ReportKind::categoryOverTime);
    // Without periods only the category and total columns are left.
    ASSERT_EQ(out.table.columns.size(), 2);
    EXPECT_EQ(out.table.columns[1].title, QStringLiteral("Total"));
    ASSERT_EQ(out.table.lines.size(), 1);
    EXPECT_EQ(texts(out.table.lines[0]), QStringList({"Total", "$0.00"}));
    EXPECT_TRUE(out.chart->points.isEmpty());
}
