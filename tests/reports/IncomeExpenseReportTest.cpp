/*
 * Runs the income and expense report over small in-memory sets of rows and checks the table, the
 * headline figures, the chart and the note it returns. Each test hands its rows to an engine, runs
 * the same report kind and reads the output by position, so a change in row order or in the number
 * of lines shifts the indexes used. The cases cover no rows, a full mix, transfers and owner money
 * alone, and spending larger than income.
 */
#include "ReportRows.h"

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::test;

namespace {

const QDate jan(2024, 1, 10);
const QDate feb(2024, 2, 10);
// Holds U+2212, the true minus sign, not a hyphen; the title is compared as exact text.
const QString netTitle = QStringLiteral("NET (Income \u2212 Expenses)");
const QString transferHeading = QStringLiteral("TRANSFERS & OWNER DRAWS (not counted above)");

} // namespace

TEST(IncomeExpenseReport, Empty)
{
    const ReportOutput out = engine({}).run(ReportKind::incomeExpense);
    // With no rows the headings and totals still appear, but the transfer heading does not.
    EXPECT_EQ(firstCells(out.table), QStringList({"INCOME", "Total Income", "EXPENSES",
                                                  "Total Expenses", netTitle}));
    EXPECT_EQ(texts(out.table.lines[1]), QStringList({"Total Income", "0", "$0.00", ""}));
    EXPECT_EQ(texts(out.table.lines[4]), QStringList({netTitle, "", "$0.00", ""}));
    EXPECT_EQ(out.table.lines[0].cells.size(), 1);
    EXPECT_EQ(out.table.lines[0].style, ReportLine::Style::section);
    // "Kept of Income" is a share of income, so it is absent when income is zero.
    EXPECT_EQ(kpiTitles(out), QStringList({"Income", "Expenses", "Net"}));
    EXPECT_TRUE(out.chart->points.isEmpty());
    EXPECT_FALSE(out.note.has_value());
}

TEST(IncomeExpenseReport, SectionsTotalsAndMoneyMoved)
{
    const QList<Row> rows{
        row(jan, "3000", "Income & Deposits"),
        row(jan, "1000", "Consulting"),
        row(feb, "-800", "Rent"),
        row(feb, "-200", "Consulting"),   // both money in and spending: in both sections
        row(jan, "-50", "Groceries"),
        refund(feb, "50", "Groceries"),   // returned spending takes Groceries out of expenses
        row(jan, "-500", "Transfers \u2013 between my accounts"),
        row(jan, "500", "Transfers \u2013 between my accounts"),
        row(feb, "-300", "Owner Draws"),
        row(feb, "-40", "transfers to mom"),     // lower case: an ordinary expense
        row(feb, "-60", "Owner draws"),          // differs in case: an ordinary expense
        row(feb, "-70", "Transfers to savings"), // any name beginning with "Transfers"
    };
    const ReportOutput out = engine(rows).run(ReportKind::incomeExpense);
    // Expenses run from largest to smallest: 800, 200, 60, 40. The moved-money section sorts by
    // signed amount instead: 0, -70, -300. Groceries nets to zero and gets no line.
    EXPECT_EQ(firstCells(out.table),
              QStringList({"INCOME", "Income & Deposits", "Consulting", "Total Income",
                           "EXPENSES", "Rent", "Consulting", "Owner draws", "transfers to mom",
                           "Total Expenses", netTitle, transferHeading,
                           "Transfers \u2013 between my accounts", "Transfers to savings",
                           "Owner Draws"}));
    // 3000 of 4000 income is 75.0%.
    EXPECT_EQ(texts(out.table.lines[1]),
              QStringList({"Income & Deposits", "1", "$3,000.00", "75.0%"}));
    EXPECT_EQ(out.table.lines[1].drill, ReportDrill::category("Income & Deposits"));
    // Consulting stands in both sections, so the category alone can't tell its lines apart; the
    // direction limits the drill to one side.
    EXPECT_EQ(out.table.lines[1].drillDirection, Direction::Inflow);
    EXPECT_EQ(texts(out.table.lines[3]), QStringList({"Total Income", "2", "$4,000.00", ""}));
    EXPECT_EQ(texts(out.table.lines[5]), QStringList({"Rent", "1", "$800.00", "72.7%"}));
    EXPECT_EQ(out.table.lines[5].drillDirection, Direction::Out);
    // The cell's number is the percentage rounded to one place, as shown: 800 / 1100 gives 72.7,
    // not 0.727.
    EXPECT_EQ(out.table.lines[5].cells[3].number, dec("72.7"));
    // Groceries: 50 out, 50 returned; counted twice as money out in the total.
    EXPECT_EQ(texts(out.table.lines[9]), QStringList({"Total Expenses", "6", "$1,100.00", ""}));
    EXPECT_EQ(texts(out.table.lines[10]), QStringList({netTitle, "", "$2,900.00", ""}));
    EXPECT_EQ(out.table.lines[10].cells[2].number, dec("2900"));
    // A transfer category whose rows cancel is still listed, with its count.
    EXPECT_EQ(texts(out.table.lines[12]),
              QStringList({"Transfers \u2013 between my accounts", "2", "$0.00", ""}));
    EXPECT_EQ(out.table.lines[12].drillDirection, Direction::Both);
    // Moved money keeps its sign, while expense lines show spending as a positive amount.
    EXPECT_EQ(out.table.lines[14].cells[2].text, QStringLiteral("-$300.00"));

    EXPECT_EQ(kpi(out, "Income"), QStringLiteral("$4,000.00"));
    EXPECT_EQ(kpi(out, "Expenses"), QStringLiteral("$1,100.00"));
    EXPECT_EQ(kpi(out, "Net"), QStringLiteral("$2,900.00"));
    // Net over income: 2900 / 4000.
    EXPECT_EQ(kpi(out, "Kept of Income"), QStringLiteral("72.5%"));
    EXPECT_EQ(out.note, QStringLiteral("Transfers and owner draws/contributions are listed "
                                       "separately and left out of income and expenses."));

    // Transfer rows have no part in the chart.
    ASSERT_TRUE(out.chart.has_value());
    EXPECT_EQ(out.chart->labels, QStringList({"Jan '24", "Feb '24"}));
    // Two months of three points each, in the order income, expenses, net, so February starts at
    // index 3. The assertion stops the test before the indexing below can run past the end.
    ASSERT_EQ(out.chart->points.size(), 6);
    EXPECT_EQ(out.chart->points[3].series, QStringLiteral("Income"));
    EXPECT_DOUBLE_EQ(out.chart->points[4].value, 1050);   // 800 + 200 + 40 + 60 - 50
    EXPECT_EQ(out.chart->points[5].series, QStringLiteral("Net"));
    // February has no income, so its net is 0 - 1050.
    EXPECT_DOUBLE_EQ(out.chart->points[5].value, -1050);
}

TEST(IncomeExpenseReport, OnlyMoneyMoved)
{
    const QList<Row> rows{row(jan, "-100", "Transfers \u2013 to/from others"),
                          row(feb, "250", "Owner Contributions")};
    const ReportOutput out = engine(rows).run(ReportKind::incomeExpense);
    // Here too the signed order holds: 250 comes before -100.
    EXPECT_EQ(firstCells(out.table),
              QStringList({"INCOME", "Total Income", "EXPENSES", "Total Expenses", netTitle,
                           transferHeading, "Owner Contributions",
                           "Transfers \u2013 to/from others"}));
    EXPECT_EQ(kpiTitles(out), QStringList({"Income", "Expenses", "Net"}));
    EXPECT_EQ(kpi(out, "Net"), QStringLiteral("$0.00"));
    // Both months have rows, yet moved money alone yields no chart points.
    EXPECT_TRUE(out.chart->points.isEmpty());
    EXPECT_TRUE(out.note.has_value());
}

TEST(IncomeExpenseReport, SpendingAboveIncome)
{
    const QList<Row> rows{row(jan, "100", "Pay"), row(jan, "-250", "Rent"),
                          row(feb, "-0.5", "Fees")};
    const ReportOutput out = engine(rows).run(ReportKind::incomeExpense);
    EXPECT_EQ(kpi(out, "Net"), QStringLiteral("-$150.50"));
    // Expenses are 250.50 against 100 of income, so the share is -150.50 / 100; it is not held at
    // zero.
    EXPECT_EQ(kpi(out, "Kept of Income"), QStringLiteral("-150.5%"));
    // Without moved money there is no section after the net line, which makes it the last.
    EXPECT_EQ(texts(out.table.lines[out.table.lines.size() - 1]),
              QStringList({netTitle, "", "-$150.50", ""}));
    // A period of spending alone still gets its three points.
    EXPECT_EQ(out.chart->points.size(), 6);
}
