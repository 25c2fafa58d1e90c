/*
 * Checks the Schedule C report from start to end: rows go through scheduleEngine, the report runs,
 * and the table, KPIs, chart and note are compared with figures worked out by hand. Most table
 * checks use fixed line positions, so each test first pins the sequence of first cells or looks a
 * heading up by its text. The tests together cover the empty form, a full worksheet, categories
 * that net to zero, and the order of lines within sections.
 */
#include "ReportRows.h"

#include "reports/TaxLine.h"

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::test;

namespace {

const QDate day(2024, 3, 5);
const QString grossIncome = QStringLiteral("Line 7 \u00b7 Gross income");
const QString totalExpenses = QStringLiteral("Line 28 \u00b7 Total expenses");
const QString netProfit =
    QStringLiteral("Line 31 \u00b7 Net profit (before home office & depreciation)");

// Expected first cell of a category line. The six leading spaces are part of the cell's text, so
// they must match the report's own indentation exactly.
QString detail(const char *name)
{
    return QStringLiteral("      ") + QString::fromUtf8(name);
}

// Without a mapping the engine keeps its own default for taxLine, so such tests also cover that
// default. With one, the lambda holds a copy of the map, and the returned engine does not depend
// on the caller's argument staying alive.
ReportEngine scheduleEngine(QList<Row> rows, const QMap<QString, QString> &mapping = {})
{
    ReportEngine e = engine(std::move(rows));
    if (!mapping.isEmpty())
        e.taxLine = [mapping](const QString &category) { return taxLineFor(category, mapping); };
    return e;
}

} // namespace

TEST(ScheduleCReport, Empty)
{
    const ReportOutput out = scheduleEngine({}).run(ReportKind::scheduleC);
    // With no rows both headings and the three totals remain, while the review, money-in, personal
    // and not-on-form sections are left out.
    EXPECT_EQ(firstCells(out.table),
              QStringList({"PART I \u00b7 INCOME", grossIncome, "PART II \u00b7 EXPENSES",
                           totalExpenses, netProfit}));
    // The four cells are name, row count, amount and deductible or counted figure. Totals fill in
    // just the last.
    EXPECT_EQ(texts(out.table.lines[1]), QStringList({grossIncome, "", "", "$0.00"}));
    EXPECT_EQ(out.table.lines[0].style, ReportLine::Style::section);
    EXPECT_EQ(out.table.lines[4].style, ReportLine::Style::total);
    EXPECT_EQ(kpiTitles(out),
              QStringList({"Gross Income", "Total Expenses", "Net Profit", "Needs Review"}));
    EXPECT_EQ(kpi(out, "Net Profit"), QStringLiteral("$0.00"));
    EXPECT_EQ(kpi(out, "Needs Review"), QStringLiteral("None"));
    ASSERT_TRUE(out.chart.has_value());
    EXPECT_TRUE(out.chart->points.isEmpty());
    EXPECT_EQ(out.chart->styles, QList<ChartStyle>({ChartStyle::bar, ChartStyle::pie}));
    EXPECT_TRUE(out.chart->horizontal);
    ASSERT_TRUE(out.note.has_value());
    EXPECT_TRUE(out.note->startsWith(u"A worksheet for preparing Schedule C, not tax advice."));
    EXPECT_TRUE(out.note->endsWith(u"Health insurance goes on Schedule 1."));
    // Together with the start and end checks, the length in UTF-16 units catches a change in the
    // middle of the note without repeating its whole text.
    EXPECT_EQ(out.note->size(), 300);
}

TEST(ScheduleCReport, WorksheetLinesSectionsAndFigures)
{
    const QList<Row> rows{
        row(day, "1000", "Income & Deposits"),
        row(day, "-50", "Sales Returns"),            // spending on an income line lowers it
        row(day, "200", "Consulting"),                // mapped to other income
        row(day, "-30", "Software"),
        row(day, "0", "Office Zero"),                 // nothing to add, still in the drill
        row(day, "-85.49", "Meals & Entertainment"),
        refund(day, "5", "Bank Fees"),                // a line that nets below zero
        row(day, "75", "Advertising"),                // money in under an expense line
        row(day, "-30", "Venmo / Cash App / Apple Cash"),
        row(day, "10", "Uncategorized"),
        row(day, "-10", "Uncategorized"),
        row(day, "-40", "Groceries"),
        row(day, "-500", "Transfers \u2013 between my accounts"),
    };
    const ReportOutput out =
        scheduleEngine(rows, {{"Consulting", "6"}}).run(ReportKind::scheduleC);
    const auto &lines = out.table.lines;
    // Office Zero and Uncategorized have no line of their own here, since both net to nothing.
    // Advertising took in 75 and spent nothing, so it moves out of Part II into the section for
    // other deposits.
    EXPECT_EQ(firstCells(out.table),
              QStringList({
                  "PART I \u00b7 INCOME",
                  "Line 1 \u00b7 Gross receipts or sales",
                  detail("Income & Deposits"),
                  detail("Sales Returns"),
                  "Line 6 \u00b7 Other income",
                  detail("Consulting"),
                  grossIncome,
                  "PART II \u00b7 EXPENSES",
                  "Line 18 \u00b7 Office expense",
                  detail("Software"),
                  "Line 24b \u00b7 Deductible meals (50%)",
                  detail("Meals & Entertainment"),
                  "Line 27a \u00b7 Other expenses",
                  detail("Bank Fees"),
                  totalExpenses,
                  netProfit,
                  "NEEDS REVIEW \u00b7 choose a line with Map Categories",
                  detail("Venmo / Cash App / Apple Cash"),
                  "MONEY IN UNDER EXPENSE CATEGORIES \u00b7 refunds are already netted; these "
                  "are other deposits",
                  detail("Advertising"),
                  "PERSONAL \u00b7 not deductible",
                  detail("Groceries"),
                  "NOT ON SCHEDULE C \u00b7 transfers, owner draws, loan payments",
                  detail("Transfers \u2013 between my accounts"),
              }));

    // Income lines add up the net of all their categories.
    EXPECT_EQ(texts(lines[1]).mid(1), QStringList({"2", "$950.00", "$950.00"}));
    EXPECT_EQ(lines[1].drill,
              ReportDrill::categories({"Income & Deposits", "Sales Returns"}));
    // Sales Returns is money out on an income line, so a drill limited to money in would miss part
    // of the 950.
    EXPECT_EQ(lines[1].drillDirection, Direction::Both);
    // A category line shows its net in the third cell and leaves the fourth empty; the figure that
    // counts stands on the form line above it.
    EXPECT_EQ(texts(lines[3]).mid(1), QStringList({"1", "-$50.00", ""}));
    EXPECT_EQ(lines[3].style, ReportLine::Style::detail);
    EXPECT_EQ(lines[3].drill, ReportDrill::category("Sales Returns"));
    EXPECT_EQ(texts(lines[6]), QStringList({grossIncome, "", "", "$1,150.00"}));

    // The office line's drill also covers its category that added nothing.
    EXPECT_EQ(lines[8].drill, ReportDrill::categories({"Software", "Office Zero"}));
    EXPECT_EQ(lines[8].drillDirection, Direction::Out);

    // Half of 85.49 is kept exact; the shown cents round halves away from zero.
    EXPECT_EQ(texts(lines[10]).mid(1), QStringList({"1", "$85.49", "$42.75"}));
    EXPECT_EQ(lines[10].cells[3].number, dec("42.745"));
    // The refund of 5 has no spending to offset, so the line becomes -5 and lowers total expenses.
    EXPECT_EQ(texts(lines[12]).mid(1), QStringList({"1", "-$5.00", "-$5.00"}));
    // 30 + 42.745 - 5, and 1150 less that.
    EXPECT_EQ(lines[14].cells[3].number, dec("67.745"));
    EXPECT_EQ(lines[14].cells[3].text, QStringLiteral("$67.75"));
    EXPECT_EQ(lines[15].cells[3].number, dec("1082.255"));
    // Each figure is rounded from its exact value, not from other rounded ones: 1150 - 67.745 =
    // 1082.255 shows as 1,082.26, although the displayed 1,150.00 less 67.75 would give 1,082.25.
    EXPECT_EQ(lines[15].cells[3].text, QStringLiteral("$1,082.26"));

    // What the form does not count says so, and leads to both directions of money.
    EXPECT_EQ(texts(lines[17]).mid(1), QStringList({"1", "-$30.00", "not counted"}));
    EXPECT_EQ(lines[17].drillDirection, Direction::Both);
    EXPECT_EQ(texts(lines[19]).mid(1), QStringList({"1", "$75.00", "not counted"}));
    EXPECT_EQ(texts(lines[23]).mid(1), QStringList({"1", "-$500.00", "not counted"}));

    EXPECT_EQ(kpi(out, "Gross Income"), QStringLiteral("$1,150.00"));
    EXPECT_EQ(kpi(out, "Total Expenses"), QStringLiteral("$67.75"));
    EXPECT_EQ(kpi(out, "Net Profit"), QStringLiteral("$1,082.26"));
    // Two categories to review, one of which nets to nothing.
    EXPECT_EQ(kpi(out, "Needs Review"), QStringLiteral("$30.00 in 2"));

    // The chart by deductible amount: the line below zero comes last.
    EXPECT_EQ(out.chart->labels,
              QStringList({"24b \u00b7 Deductible meals (50%)", "18 \u00b7 Office expense",
                           "27a \u00b7 Other expenses"}));
    // The chart gets the exact half, not the 42.75 shown in the table.
    EXPECT_EQ(out.chart->points[0].value, 42.745);
    EXPECT_EQ(out.chart->points[0].series, QStringLiteral("Deductible"));
    EXPECT_EQ(out.chart->points[2].value, -5.0);
}

TEST(ScheduleCReport, ReviewOfNothingAndEqualLines)
{
    const QList<Row> rows{
        row(day, "10", "Uncategorized"), row(day, "-10", "Uncategorized"),
        row(day, "0", "Income & Deposits"),   // listed though it nets to nothing
        row(day, "-10", "Supplies"),          // equal deductible amounts: form order
        row(day, "-10", "Advertising"),
    };
    const ReportOutput out = scheduleEngine(rows).run(ReportKind::scheduleC);
    // One category with rows is enough to give an amount and a count; "None" appears when there is
    // no category to review at all, as in the empty report.
    EXPECT_EQ(kpi(out, "Needs Review"), QStringLiteral("$0.00 in 1"));
    // The section lists categories with a net other than zero, so here its heading goes too,
    // although the KPI still counts one category.
    EXPECT_FALSE(firstCells(out.table).join(u'|').contains(u"NEEDS REVIEW"));
    EXPECT_EQ(texts(out.table.lines[1]),
              QStringList({"Line 1 \u00b7 Gross receipts or sales", "1", "$0.00", "$0.00"}));
    EXPECT_EQ(out.chart->labels,
              QStringList({"8 \u00b7 Advertising", "22 \u00b7 Supplies"}));
}

TEST(ScheduleCReport, DetailsAndSectionsBySize)
{
    // Expense details by spent, review lines by the size of their net whatever its sign.
    const QList<Row> rows{
        row(day, "-20", "Office Supplies"), row(day, "-90", "Software"),
        row(day, "-5", "Miscellaneous"), row(day, "60", "Odd Jobs"), row(day, "-25", "Stuff"),
    };
    const ReportOutput out = scheduleEngine(rows).run(ReportKind::scheduleC);
    const QStringList cells = firstCells(out.table);
    const qsizetype office = cells.indexOf(u"Line 18 \u00b7 Office expense");
    // indexOf gives -1 for a missing heading, and office + 1 would then silently read from the top
    // of the table, so the test stops here.
    ASSERT_GE(office, 0);
    EXPECT_EQ(cells.mid(office + 1, 2), QStringList({detail("Software"), detail("Office Supplies")}));
    const qsizetype review = cells.indexOf(u"NEEDS REVIEW \u00b7 choose a line with Map Categories");
    ASSERT_GE(review, 0);
    // The nets are 60, -25 and -5, ordered by size as 60, 25, 5. Taking all cells to the end also
    // proves that no other section follows.
    EXPECT_EQ(cells.mid(review + 1),
              QStringList({detail("Odd Jobs"), detail("Stuff"), detail("Miscellaneous")}));
    // The sizes are added without their signs, 60 + 25 + 5 = 90; a signed sum would give 30.
    EXPECT_EQ(kpi(out, "Needs Review"), QStringLiteral("$90.00 in 3"));
}
