/*
 * Checks the summary, category, merchant and account reports by running an engine over a few
 * handmade rows and comparing table lines, KPIs and charts with hand-computed figures. The four
 * reports share the engine but differ in what they list, what they chart and whether the chosen
 * measure matters, and the tests pin those differences. Each test builds its own rows, so they can
 * run in any order. Where a date or merchant is not given, the defaults of RowFields apply.
 */
#include "ReportRows.h"

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::test;

namespace {

// No row is dated in March, and the summary test skips February as well, which leaves a gap
// between its first and last month.
const QDate jan(2024, 1, 10);
const QDate feb(2024, 2, 10);
const QDate apr(2024, 4, 30);

// n spending categories "cat 1" .. "cat n", category i spending i dollars.
QList<Row> spendingCategories(int n)
{
    // The amounts all differ, so sorting by spending has no ties: the highest number comes first
    // and "cat 1" is the first to fall off a limited list.
    QList<Row> rows;
    for (int i = 1; i <= n; ++i) {
        rows.append(makeRow({.amount = QString::number(-i),
                             .category = QStringLiteral("cat %1").arg(i)}));
    }
    return rows;
}

} // namespace

TEST(SummaryReport, Empty)
{
    const ReportOutput out = engine({}).run(ReportKind::summary);
    EXPECT_EQ(kpiTitles(out),
              QStringList({"Spent", "Money In", "Net", "Transactions", "Avg. Spent / Month",
                           "Top Category", "Top Merchant"}));
    for (const char *money : {"Spent", "Money In", "Net", "Avg. Spent / Month"})
        EXPECT_EQ(kpi(out, money), QStringLiteral("$0.00"));
    EXPECT_EQ(kpi(out, "Transactions"), QStringLiteral("0"));
    // With no rows there is no leading category or merchant, and an en dash stands in for the
    // name.
    EXPECT_EQ(kpi(out, "Top Category"), QStringLiteral("\u2013"));
    EXPECT_EQ(kpi(out, "Top Merchant"), QStringLiteral("\u2013"));
    ASSERT_TRUE(out.chart.has_value());
    EXPECT_TRUE(out.chart->points.isEmpty());
    EXPECT_TRUE(out.chart->labels.isEmpty());
    EXPECT_EQ(out.chart->styles, QList<ChartStyle>({ChartStyle::bar, ChartStyle::line}));
    // The total line stays even with nothing to add up, and its percentage cell is blank.
    ASSERT_EQ(out.table.lines.size(), 1);
    EXPECT_EQ(texts(out.table.lines[0]), QStringList({"Total Spent", "0", "$0.00", ""}));
    EXPECT_EQ(out.table.lines[0].style, ReportLine::Style::total);
    EXPECT_FALSE(out.note.has_value());
}

TEST(SummaryReport, FiguresChartAndLines)
{
    const QList<Row> rows{
        row(jan, "-30", "Groceries", "KROGER"),     row(jan, "-10", "Dining", "CAFE"),
        row(apr, "-20", "Groceries", "KROGER"),     row(apr, "1000", "Income & Deposits", "ACME"),
        refund(apr, "5", "Dining"),                 row(apr, "50", "Gifts", "SHOP"),
        refund(apr, "7", "Returns"),
    };
    // Whatever the engine's measure and grouping, the summary adds up spending by month.
    const ReportOutput out =
        engine(rows, ReportMeasure::net, PeriodGrouping::year, 1).run(ReportKind::summary);

    EXPECT_EQ(kpi(out, "Spent"), QStringLiteral("$48.00"));   // 30 + 10 + 20 - 5 - 7
    EXPECT_EQ(kpi(out, "Money In"), QStringLiteral("$1,050.00"));
    // 1,050 in less 48 spent. The refunds are already inside the 48 and are not counted as money
    // in again.
    EXPECT_EQ(kpi(out, "Net"), QStringLiteral("$1,002.00"));
    EXPECT_EQ(kpi(out, "Transactions"), QStringLiteral("7"));
    // Two months hold rows; February and March do not count.
    EXPECT_EQ(kpi(out, "Avg. Spent / Month"), QStringLiteral("$24.00"));
    // Groceries spent 50, while Dining is down to 5 after its refund.
    EXPECT_EQ(kpi(out, "Top Category"), QStringLiteral("Groceries"));
    EXPECT_EQ(kpi(out, "Top Merchant"), QStringLiteral("KROGER"));

    ASSERT_TRUE(out.chart.has_value());
    // Months without rows get no label, so January and April stand side by side.
    EXPECT_EQ(out.chart->labels, QStringList({"Jan '24", "Apr '24"}));
    // Each month has two points, Spent and then Money In, which puts April's pair at indexes 2 and
    // 3.
    ASSERT_EQ(out.chart->points.size(), 4);
    EXPECT_EQ(out.chart->points[2].series, QStringLiteral("Spent"));
    EXPECT_DOUBLE_EQ(out.chart->points[2].value, 8);   // 20 - 5 - 7
    EXPECT_EQ(out.chart->points[3].series, QStringLiteral("Money In"));
    EXPECT_DOUBLE_EQ(out.chart->points[3].value, 1050);

    // A category whose refunds outweigh its spending, and money-in categories, are not spending.
    ASSERT_EQ(out.table.lines.size(), 3);
    // Shares are taken of the net total: 50 / 48 = 104.2%. This can pass 100% because Returns, at
    // -7, lowers the total but has no line of its own.
    EXPECT_EQ(texts(out.table.lines[0]), QStringList({"Groceries", "2", "$50.00", "104.2%"}));
    EXPECT_EQ(texts(out.table.lines[1]), QStringList({"Dining", "2", "$5.00", "10.4%"}));
    EXPECT_EQ(out.table.lines[1].drill, ReportDrill::category("Dining"));
    EXPECT_EQ(out.table.lines[1].drillDirection, Direction::Out);
    // The cell's number is the share already rounded to one decimal; 5 / 48 is 10.4166... before
    // that.
    EXPECT_EQ(out.table.lines[1].cells[3].number, dec("10.4"));
    // The count of 5 covers three purchases and two refunds. The lines above add up to 4, as the
    // refund in Returns is not listed.
    EXPECT_EQ(texts(out.table.lines[2]), QStringList({"Total Spent", "5", "$48.00", ""}));
}

// The summary lists at most fifteen categories. With exactly fifteen there are 16 lines including
// the total; a sixteenth category adds one line for the rest, which gives 17.
TEST(SummaryReport, FifteenCategoriesThenTheRest)
{
    const ReportOutput fifteen = engine(spendingCategories(15)).run(ReportKind::summary);
    EXPECT_EQ(fifteen.table.lines.size(), 16);
    EXPECT_EQ(firstCells(fifteen.table).last(), QStringLiteral("Total Spent"));

    const ReportOutput sixteen = engine(spendingCategories(16)).run(ReportKind::summary);
    ASSERT_EQ(sixteen.table.lines.size(), 17);
    // 1 / 136 is 0.735%, shown as 0.7%. The rest line stands for a group of categories and so
    // carries no drill.
    const ReportLine &rest = sixteen.table.lines[15];
    // Total spent 1 + ... + 16 = 136; the rest is "cat 1" alone.
    EXPECT_EQ(texts(rest), QStringList({"All other categories", "1", "$1.00", "0.7%"}));
    EXPECT_FALSE(rest.drill.has_value());
    EXPECT_FALSE(rest.drillDirection.has_value());
    EXPECT_EQ(rest.style, ReportLine::Style::normal);
    EXPECT_EQ(firstCells(sixteen.table).first(), QStringLiteral("cat 16"));
}

TEST(SummaryReport, PercentagesWhenTotalSpentIsZeroOrNegative)
{
    const ReportOutput zero =
        engine({row(jan, "-10", "Dining"), refund(jan, "10", "Fuel")}).run(ReportKind::summary);
    // 10 - 10 leaves a total of zero, which no share can be divided by, so the cell has neither
    // text nor number. Fuel nets to -10 and gets no line, leaving Dining and the total.
    ASSERT_EQ(zero.table.lines.size(), 2);
    EXPECT_EQ(zero.table.lines[0].cells[3].text, QString());
    EXPECT_FALSE(zero.table.lines[0].cells[3].number.has_value());

    const ReportOutput negative =
        engine({row(jan, "-10", "Dining"), refund(jan, "20", "Fuel")}).run(ReportKind::summary);
    // The total is 10 - 20 = -10, and 10 / -10 gives a negative share; it is not blanked as for
    // zero.
    EXPECT_EQ(negative.table.lines[0].cells[3].text, QStringLiteral("-100.0%"));
    EXPECT_EQ(kpi(negative, "Spent"), QStringLiteral("-$10.00"));
}

TEST(CategoryReport, EveryGroupListedNonZeroCharted)
{
    const QList<Row> rows{row(jan, "-30", "Groceries"), row(jan, "20", "Income & Deposits"),
                          row(feb, "-1234.5", "Rent"), row(feb, "0", "Fees")};
    const ReportOutput out = engine(rows).run(ReportKind::category);
    // Ordered by spent, largest first; Fees and Income & Deposits tie at zero. Unlike the summary,
    // this report lists money-in categories too.
    EXPECT_EQ(firstCells(out.table),
              QStringList({"Rent", "Groceries", "Fees", "Income & Deposits", "Total"}));
    // 1,234.50 / 1,264.50 = 97.6% of the total spent.
    EXPECT_EQ(texts(out.table.lines[0]),
              QStringList({"Rent", "1", "$1,234.50", "$0.00", "-$1,234.50", "97.6%"}));
    EXPECT_EQ(out.table.lines[0].drill, ReportDrill::category("Rent"));
    // The line shows money in as well as spent, and its drill sets no direction, whereas a summary
    // line's drill is limited to money out.
    EXPECT_FALSE(out.table.lines[0].drillDirection.has_value());
    EXPECT_EQ(texts(out.table.lines.last()),
              QStringList({"Total", "4", "$1,264.50", "$20.00", "-$1,244.50", ""}));
    EXPECT_EQ(kpi(out, "Spent"), QStringLiteral("$1,264.50"));
    EXPECT_EQ(kpi(out, "Categories"), QStringLiteral("4"));
    ASSERT_TRUE(out.chart.has_value());
    // By spent, the two categories at zero are in the table but not in the chart.
    EXPECT_EQ(out.chart->labels, QStringList({"Rent", "Groceries"}));

    const ReportOutput net = engine(rows, ReportMeasure::net).run(ReportKind::category);
    // Under net the order runs from 20 through 0 and -30 to -1,234.50, and Fees is charted
    // although it is zero. The first KPI takes the measure's name, so it is looked up as "Net"
    // below.
    EXPECT_EQ(net.chart->labels, QStringList({"Income & Deposits", "Fees", "Groceries", "Rent"}));
    EXPECT_EQ(kpi(net, "Net"), QStringLiteral("-$1,244.50"));
}

TEST(CategoryReport, Empty)
{
    const ReportOutput out = engine({}).run(ReportKind::category);
    EXPECT_EQ(firstCells(out.table), QStringList({"Total"}));
    EXPECT_EQ(kpi(out, "Categories"), QStringLiteral("0"));
}

TEST(MerchantReport, LimitAndRestLine)
{
    QList<Row> rows;
    for (int i = 1; i <= 4; ++i)
        rows.append(makeRow({.amount = QString::number(-10 * i),
                             .merchant = QStringLiteral("M%1").arg(i)}));
    rows.append(row(jan, "15", "Income", "M9"));   // money in only: not spent, so left out

    // The engine takes its rows by value, so the list captured by reference stays intact and each
    // call starts from the same data.
    const auto lineNames = [&rows](int topN) {
        return firstCells(engine(rows, ReportMeasure::spent, PeriodGrouping::month, topN)
                              .run(ReportKind::merchant)
                              .table);
    };
    EXPECT_EQ(lineNames(0), QStringList({"M4", "M3", "M2", "M1", "Total"}));
    // Zero and negative limits both mean no limit, and a limit equal to the number of merchants
    // adds no rest line.
    EXPECT_EQ(lineNames(-1), lineNames(0));
    EXPECT_EQ(lineNames(4), lineNames(0));
    EXPECT_EQ(lineNames(3), QStringList({"M4", "M3", "M2", "All others (1 merchants)", "Total"}));

    const ReportOutput two =
        engine(rows, ReportMeasure::spent, PeriodGrouping::month, 2).run(ReportKind::merchant);
    const ReportLine &rest = two.table.lines[2];
    // M1 and M2 spent 10 + 20 = 30 out of 100, so the rest line shows 30.0%.
    EXPECT_EQ(texts(rest),
              QStringList({"All others (2 merchants)", "2", "$30.00", "$0.00", "-$30.00", "30.0%"}));
    EXPECT_FALSE(rest.drill.has_value());
    EXPECT_EQ(two.table.lines[0].drill, ReportDrill::merchant("M4"));
    // The KPI ignores the limit of 2 and counts every merchant with spending; M9 is not among
    // them.
    EXPECT_EQ(kpi(two, "Merchants"), QStringLiteral("4"));
    // The chart covers every merchant, not only the listed ones.
    EXPECT_EQ(two.chart->points.size(), 4);
}

TEST(MerchantReport, ZeroMerchantsOnlyUnderNet)
{
    const QList<Row> rows{row(jan, "-10", "A", "EVEN"), row(jan, "10", "A", "EVEN"),
                          row(jan, "-5", "A", "CAFE")};
    const ReportOutput spent = engine(rows, ReportMeasure::moneyIn).run(ReportKind::merchant);
    // Measured by money in, EVEN has 10 and CAFE has nothing, so CAFE is left out.
    EXPECT_EQ(firstCells(spent.table), QStringList({"EVEN", "Total"}));
    const ReportOutput net = engine(rows, ReportMeasure::net).run(ReportKind::merchant);
    // Under net, EVEN is 10 - 10 = 0 and still listed, ahead of CAFE at -5.
    EXPECT_EQ(firstCells(net.table), QStringList({"EVEN", "CAFE", "Total"}));
    EXPECT_EQ(kpi(net, "Merchants"), QStringLiteral("2"));

    QList<Row> many;
    for (int i = 0; i < 1000; ++i)
        many.append(makeRow({.merchant = QStringLiteral("M%1").arg(i)}));
    // A thousand merchants make the thousands separator visible in the count. The same rows share
    // the default category, so the category report counts just one.
    EXPECT_EQ(kpi(engine(many).run(ReportKind::merchant), "Merchants"), QStringLiteral("1,000"));
    EXPECT_EQ(kpi(engine(many, ReportMeasure::net).run(ReportKind::category), "Categories"),
              QStringLiteral("1"));
}

TEST(AccountReport, RenamedAccountIsOneLineUnderItsLatestName)
{
    const QList<Row> rows{
        makeRow({.date = feb, .amount = "-20", .account = "Business Checking (0773)"}),
        makeRow({.date = jan, .amount = "-10", .account = "Checking (0773)"}),
        // Same latest day: the later row names the account.
        makeRow({.date = feb, .amount = "-5", .account = "Biz Checking (0773)"}),
        makeRow({.date = feb, .amount = "-1", .account = "Checking (0773)", .institution = "Chase"}),
        makeRow({.date = jan, .amount = "-100", .account = "Apple Card"}),
    };
    const ReportOutput out = engine(rows).run(ReportKind::account);
    // The first three rows merge despite their three names, while the fourth has the same account
    // text as the second but another institution and stays separate. Lines run by spent: 100, 35,
    // 1.
    EXPECT_EQ(firstCells(out.table),
              QStringList({"Apple Card \u00b7 Apple Card", "MACU \u00b7 Biz Checking (0773)",
                           "Chase \u00b7 Checking (0773)", "Total"}));
    // 20 + 10 + 5 = 35, and 35 / 136 = 25.7%.
    EXPECT_EQ(texts(out.table.lines[1]),
              QStringList({"MACU \u00b7 Biz Checking (0773)", "3", "$35.00", "$0.00", "-$35.00",
                           "25.7%"}));
    EXPECT_EQ(out.table.lines[1].drill, ReportDrill::account("Biz Checking (0773)"));
    EXPECT_EQ(out.table.lines[2].drill, ReportDrill::account("Checking (0773)"));
    EXPECT_TRUE(out.kpis.isEmpty());
    ASSERT_TRUE(out.chart.has_value());
    EXPECT_EQ(out.chart->labels.at(1), QStringLiteral("MACU \u00b7 Biz Checking (0773)"));
}

TEST(AccountReport, ZeroAccountsAreCharted)
{
    const QList<Row> rows{makeRow({.amount = "40", .account = "Savings"}),
                          makeRow({.amount = "-5", .account = "Checking"})};
    const ReportOutput out = engine(rows).run(ReportKind::account);
    EXPECT_EQ(out.table.lines.size(), 3);
    // Savings spent nothing but still has a point, whereas the category chart leaves out zeros
    // under the same measure.
    EXPECT_EQ(out.chart->points.size(), 2);
    EXPECT_EQ(firstCells(engine({}).run(ReportKind::account).table), QStringList({"Total"}));
}
