/*
 * Runs the year-over-year report on small hand-made row sets and compares the table, chart and
 * note it returns. Each test passes its rows through engine(...).run(...) and reads cells mostly
 * as text, which checks rounding, signs and the set of columns at once. The year columns follow
 * the rows: a year that holds none gets no column. Tests that name no measure expect amounts
 * spent, shown as positive figures; the others ask for spent or net by name.
 */
#include "ReportRows.h"

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::test;

namespace {

// Shared by the tests whose rows span fewer than two years. The comparison is exact, so the curly
// quotes have to match the report's wording too.
const QString oneYearNote = QStringLiteral(
    "Only one year is in the current filters. Set Dates to \u201cAll Dates\u201d to compare years.");

// A date in the middle of the year, for rows where only the year matters.
QDate in(int year)
{
    return QDate(year, 6, 15);
}

QStringList columnTitles(const ReportOutput &out)
{
    QStringList titles;
    for (const ReportColumn &c : out.table.columns)
        titles.append(c.title);
    return titles;
}

// Finds a line by the text of its first cell. The result refers into out, so out has to outlive
// it.
const ReportLine &lineNamed(const ReportOutput &out, const QString &name)
{
    for (const ReportLine &l : out.table.lines) {
        if (!l.cells.isEmpty() && l.cells.first().text == name)
            return l;
    }
    // Static because a reference to it is returned. ADD_FAILURE records the miss but does not
    // leave the calling test, which goes on with this line that has no cells.
    static const ReportLine none;
    ADD_FAILURE() << "no line " << name.toStdString();
    return none;
}

} // namespace

TEST(YearOverYearReport, Empty)
{
    // Without rows there are no years and so no year columns, yet the total line stays and the
    // chart is present with no points.
    const ReportOutput out = engine({}).run(ReportKind::yearOverYear);
    EXPECT_EQ(columnTitles(out), QStringList({"Category"}));
    ASSERT_EQ(out.table.lines.size(), 1);
    EXPECT_EQ(texts(out.table.lines[0]), QStringList({"Total"}));
    EXPECT_EQ(out.table.lines[0].style, ReportLine::Style::total);
    ASSERT_TRUE(out.chart.has_value());
    EXPECT_TRUE(out.chart->points.isEmpty());
    EXPECT_EQ(out.chart->styles, QList<ChartStyle>({ChartStyle::bar}));
    EXPECT_TRUE(out.chart->horizontal);
    EXPECT_TRUE(out.kpis.isEmpty());
    EXPECT_EQ(out.note, oneYearNote);
}

TEST(YearOverYearReport, OneYearHasNoChangeColumns)
{
    // The second row falls on the last day of 2024 and still counts there: 40 + 2 = $42.00 in one
    // column.
    const ReportOutput out =
        engine({row(in(2024), "-40", "Dining"), row(QDate(2024, 12, 31), "-2", "Dining")})
            .run(ReportKind::yearOverYear);
    EXPECT_EQ(columnTitles(out), QStringList({"Category", "2024"}));
    EXPECT_EQ(texts(out.table.lines[0]), QStringList({"Dining", "$42.00"}));
    EXPECT_EQ(texts(out.table.lines[1]), QStringList({"Total", "$42.00"}));
    EXPECT_EQ(out.note, oneYearNote);
}

TEST(YearOverYearReport, LatestAgainstThePreviousYearWithRows)
{
    // 2023 holds nothing: the change runs from 2022 to 2024.
    const QList<Row> rows{
        row(in(2021), "-30", "Gifts"),         // no rows in either of the last two years
        row(in(2022), "-100", "Rent"),
        row(in(2024), "-150", "Rent"),
        row(in(2024), "-80", "Software"),      // new this year
        row(in(2022), "-60", "Dining"),        // gone this year
        row(in(2024), "40", "Dining"),         // money in: no part of spent
    };
    const ReportOutput out = engine(rows).run(ReportKind::yearOverYear);
    EXPECT_EQ(columnTitles(out),
              QStringList({"Category", "2021", "2022", "2024", "Change", "Change %"}));
    // Largest latest value first; zeros of the latest year by name.
    EXPECT_EQ(firstCells(out.table), QStringList({"Rent", "Software", "Dining", "Gifts", "Total"}));

    EXPECT_EQ(texts(lineNamed(out, "Rent")),
              QStringList({"Rent", "$0.00", "$100.00", "$150.00", "$50.00", "50.0%"}));
    EXPECT_EQ(lineNamed(out, "Rent").cells[5].number, dec("50.0"));
    EXPECT_EQ(lineNamed(out, "Rent").drill, ReportDrill::category("Rent"));

    const ReportLine &software = lineNamed(out, "Software");
    EXPECT_EQ(texts(software), QStringList({"Software", "$0.00", "$0.00", "$80.00", "$80.00", "new"}));
    // A rise from zero has no percentage. The cell says "new" and carries no number.
    EXPECT_FALSE(software.cells[5].number.has_value());

    EXPECT_EQ(texts(lineNamed(out, "Dining")),
              QStringList({"Dining", "$0.00", "$60.00", "$0.00", "-$60.00", "-100.0%"}));

    const ReportLine &gifts = lineNamed(out, "Gifts");
    // Zero in both compared years gives a real change of 0 but an empty percentage; the $30.00 of
    // 2021 plays no part.
    EXPECT_EQ(texts(gifts), QStringList({"Gifts", "$30.00", "$0.00", "$0.00", "$0.00", ""}));
    EXPECT_FALSE(gifts.cells[5].number.has_value());
    EXPECT_EQ(gifts.cells[4].number, dec("0"));

    const ReportLine &total = out.table.lines.last();
    // The total compares the sums, not the categories' percentages: 100 + 60 = 160 and 150 + 80 =
    // 230, so the change is 70, and 70 / 160 = 43.75% shows as 43.8%.
    EXPECT_EQ(texts(total), QStringList({"Total", "$30.00", "$160.00", "$230.00", "$70.00", "43.8%"}));
    EXPECT_EQ(total.style, ReportLine::Style::total);
    EXPECT_FALSE(total.drill.has_value());
    EXPECT_FALSE(out.note.has_value());
    EXPECT_TRUE(out.kpis.isEmpty());

    ASSERT_TRUE(out.chart.has_value());
    EXPECT_EQ(out.chart->labels, QStringList({"Rent", "Software", "Dining", "Gifts"}));
    // Four categories times three years. The points run through the years of one category first,
    // so index 1 is Rent in 2022.
    ASSERT_EQ(out.chart->points.size(), 12);
    EXPECT_EQ(out.chart->points[1].label, QStringLiteral("Rent"));
    EXPECT_EQ(out.chart->points[1].series, QStringLiteral("2022"));
    EXPECT_EQ(out.chart->points[1].value, 100.0);
}

TEST(YearOverYearReport, ChangeIsAgainstTheMagnitudeOfThePreviousYear)
{
    // Under net, a category that went further into the red fell, so its change is negative.
    const QList<Row> rows{row(in(2023), "-100", "Rent"), row(in(2024), "-150", "Rent"),
                          row(in(2023), "200", "Pay"), row(in(2024), "-20", "Refunds Out"),
                          row(in(2023), "20", "Refunds Out")};
    const ReportOutput out = engine(rows, ReportMeasure::net).run(ReportKind::yearOverYear);
    // The change is -150 - (-100) = -50, divided by the magnitude 100. Dividing by -100 would turn
    // the fall into +50%.
    EXPECT_EQ(texts(lineNamed(out, "Rent")),
              QStringList({"Rent", "-$100.00", "-$150.00", "-$50.00", "-50.0%"}));
    // From 20 to -20 is a change of -40 on 20, so a fall can go past -100%.
    EXPECT_EQ(texts(lineNamed(out, "Refunds Out")),
              QStringList({"Refunds Out", "$20.00", "-$20.00", "-$40.00", "-200.0%"}));
    // A total that was zero gives an empty percentage, never "new".
    const QList<Row> fromNothing{row(in(2023), "-50", "A"), row(in(2023), "50", "B"),
                                 row(in(2024), "-70", "A")};
    // Copied by value: the report output is a temporary that is gone after this statement.
    const ReportLine total =
        engine(fromNothing, ReportMeasure::net).run(ReportKind::yearOverYear).table.lines.last();
    // In 2023 the -50 and the 50 cancel out, so the total starts from $0.00 although that year has
    // rows.
    EXPECT_EQ(texts(total), QStringList({"Total", "$0.00", "-$70.00", "-$70.00", ""}));
}

TEST(YearOverYearReport, ListedCategoriesDependOnTheMeasure)
{
    // Under net a zero latest value sits after the positive ones and before the negative ones.
    const QList<Row> rows{row(in(2023), "-10", "Spending"), row(in(2024), "-10", "Spending"),
                          row(in(2023), "500", "Pay"),      row(in(2024), "500", "Pay"),
                          row(in(2023), "5", "Cashback"),   row(in(2024), "0", "Even")};
    // Pay, Cashback and Even have no money going out, so under spent they are not listed.
    EXPECT_EQ(firstCells(engine(rows, ReportMeasure::spent).run(ReportKind::yearOverYear).table),
              QStringList({"Spending", "Total"}));
    // The 2024 values are 500, 0, 0 and -10. Cashback and Even tie at zero and fall back to name
    // order.
    EXPECT_EQ(firstCells(engine(rows, ReportMeasure::net).run(ReportKind::yearOverYear).table),
              QStringList({"Pay", "Cashback", "Even", "Spending", "Total"}));
}

TEST(YearOverYearReport, ChartsTheFirstTenCategories)
{
    QList<Row> rows;
    for (int i = 1; i <= 11; ++i) {
        // C1 spends 1 and C11 spends 11 in both years, so C11 leads and C1 is the one the chart
        // drops.
        const QString amount = QString::number(-i);
        rows.append(makeRow({.date = in(2023), .amount = amount, .category = QStringLiteral("C%1").arg(i)}));
        rows.append(makeRow({.date = in(2024), .amount = amount, .category = QStringLiteral("C%1").arg(i)}));
    }
    const ReportOutput out = engine(rows).run(ReportKind::yearOverYear);
    // The limit of ten is the chart's alone: the table keeps 11 categories and the total.
    EXPECT_EQ(out.table.lines.size(), 12);
    EXPECT_EQ(out.chart->labels.size(), 10);
    EXPECT_EQ(out.chart->labels.first(), QStringLiteral("C11"));
    EXPECT_EQ(out.chart->points.size(), 20);
    EXPECT_EQ(out.chart->seriesCount(), 2);
}
