/*
 * Checks the report on merchants that charge again and again, from which charges count to the
 * yearly estimate and the guess at a subscription. Helpers build a merchant's rows from dates and
 * amounts, an engine runs the report, and the expectations read its table, figures and chart. The
 * rules build on one another: charges in at least three different months make a merchant
 * recurring, the span of months turns its total into an estimate, and the estimate orders the
 * lines, which a limit then cuts.
 */
#include "ReportRows.h"

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::test;

namespace {

const QString note = QStringLiteral("Transfers are left out. \u201cEst. per Year\u201d is the total "
                                    "spread over the months from first to last charge, times 12.");

// Charges of one merchant, one per listed date.
QList<Row> charges(const char *merchant, const QList<std::pair<QDate, const char *>> &list,
                   const char *category = "Subscriptions")
{
    QList<Row> rows;
    for (const auto &[date, amount] : list)
        rows.append(row(date, amount, category, merchant));
    return rows;
}

// One charge on the 5th of each month from January 2024, one per amount. The index becomes the
// month, so more than 12 amounts would give invalid dates.
QList<Row> monthly(const char *merchant, const QStringList &amounts)
{
    QList<Row> rows;
    for (qsizetype i = 0; i < amounts.size(); ++i) {
        rows.append(makeRow({.date = QDate(2024, int(i) + 1, 5),
                             .amount = amounts[i],
                             .category = QStringLiteral("Subscriptions"),
                             .merchant = QString::fromUtf8(merchant)}));
    }
    return rows;
}

// Reads the first line only, so it suits a report on a single merchant. Too few lines or cells
// give an empty string, which fails the comparison instead of reading out of range.
QString patternOf(const ReportOutput &out)
{
    return out.table.lines.isEmpty() || out.table.lines[0].cells.size() < 8
        ? QString()
        : out.table.lines[0].cells[7].text;
}

} // namespace

TEST(RecurringReport, NothingRecurring)
{
    // Three charges, but in two months only.
    const ReportOutput out =
        engine(charges("GYM", {{QDate(2024, 1, 2), "-10"}, {QDate(2024, 1, 20), "-10"},
                               {QDate(2024, 2, 2), "-10"}}))
            .run(ReportKind::recurring);
    // The total line stays, with zeros, and so do the three figures and the note.
    ASSERT_EQ(out.table.lines.size(), 1);
    EXPECT_EQ(texts(out.table.lines[0]),
              QStringList({"Total", "", "", "", "$0.00", "$0.00", "", ""}));
    EXPECT_EQ(out.table.lines[0].style, ReportLine::Style::total);
    EXPECT_TRUE(out.chart->points.isEmpty());
    EXPECT_EQ(kpiTitles(out),
              QStringList({"Recurring Merchants", "Est. per Year (shown)", "Likely Subscriptions"}));
    EXPECT_EQ(kpi(out, "Recurring Merchants"), QStringLiteral("0"));
    EXPECT_EQ(kpi(out, "Est. per Year (shown)"), QStringLiteral("$0.00"));
    EXPECT_EQ(kpi(out, "Likely Subscriptions"), QStringLiteral("0 \u00b7 $0.00/yr"));
    EXPECT_EQ(out.note, note);
}

TEST(RecurringReport, SpreadsTheTotalOverTheSpanOfMonths)
{
    // April is the third month with a charge; March is empty but inside the span.
    QList<Row> rows = charges("STREAMFLIX", {{QDate(2024, 1, 15), "-9.99"},
                                             {QDate(2024, 2, 15), "-9.99"},
                                             {QDate(2024, 4, 15), "-9.99"}});
    // Dated in the empty March, so counting it would show: four months with a charge instead of
    // three, or a total of 19.98 instead of 29.97.
    rows.append(makeRow({.date = QDate(2024, 3, 1), .amount = QStringLiteral("9.99"),
                         .category = QStringLiteral("Subscriptions"),
                         .merchant = QStringLiteral("STREAMFLIX"),
                         .type = QStringLiteral("Credit Voucher")}));   // a refund: ignored
    const ReportOutput out = engine(rows).run(ReportKind::recurring);
    ASSERT_EQ(out.table.lines.size(), 2);
    const ReportLine &line = out.table.lines[0];
    // 29.97 over the four months January to April, times 12, is 89.91. Dividing by the three
    // months with charges would give 119.88.
    EXPECT_EQ(texts(line), QStringList({"STREAMFLIX", "3", "3", "$9.99", "$29.97", "$89.91",
                                        "Apr 15, 2024", "Same amount (subscription?)"}));
    EXPECT_EQ(line.cells[5].number, dec("89.91"));
    EXPECT_EQ(line.cells[1].number, dec("3"));
    EXPECT_FALSE(line.cells[6].number.has_value());
    EXPECT_EQ(line.drill, ReportDrill::merchant("STREAMFLIX"));
    EXPECT_EQ(line.drillDirection, Direction::Out);
    EXPECT_EQ(texts(out.table.lines[1]),
              QStringList({"Total", "", "", "", "$29.97", "$89.91", "", ""}));
    EXPECT_EQ(kpi(out, "Likely Subscriptions"), QStringLiteral("1 \u00b7 $89.91/yr"));
    ASSERT_EQ(out.chart->points.size(), 1);
    EXPECT_EQ(out.chart->points[0].label, QStringLiteral("STREAMFLIX"));
    EXPECT_EQ(out.chart->points[0].series, QStringLiteral("Est. per Year"));
    EXPECT_EQ(out.chart->styles, QList<ChartStyle>({ChartStyle::bar}));
    EXPECT_TRUE(out.chart->horizontal);
}

TEST(RecurringReport, YearlyEstimateDividesFirstAtFullPrecision)
{
    // 100 over three months: a third first, then twelve of them; multiplying first would give
    // exactly 400.
    const ReportOutput out =
        engine(monthly("POWER CO", {"-30", "-30", "-40"})).run(ReportKind::recurring);
    const ReportCell &yearly = out.table.lines[0].cells[5];
    ASSERT_TRUE(yearly.number.has_value());
    // The quotient 33.33... ends at the precision of the decimal type, and twelve times it falls
    // just short of 400, as 12 x 33.33 = 399.96 does. The text is rounded to cents, so the
    // difference shows only in the number.
    EXPECT_EQ(yearly.number->toString(), QStringLiteral("399.99999999999999999999999999999996"));
    EXPECT_EQ(yearly.text, QStringLiteral("$400.00"));
    // The average charge is an exact division too.
    EXPECT_EQ(out.table.lines[0].cells[3].number->toString(),
              QStringLiteral("33.33333333333333333333333333333333"));
}

TEST(RecurringReport, SteadyChargesLookLikeASubscription)
{
    // The deviation divides by the number of charges: for 10, 10 and 13 the mean is 11, the
    // variance (1 + 1 + 4) / 3 = 2, and 1.414 / 11 = 0.129. The cases place the limit somewhere
    // between 0.088 and 0.129.
    const struct
    {
        QStringList amounts;
        const char *pattern;
    } cases[] = {
        {{"-10", "-10", "-12"}, "Same amount (subscription?)"},   // sd / mean = 0.088
        {{"-10", "-10", "-13"}, "Varies"},                        // 0.129
        {{"-10", "-10", "-10", "-10"}, "Same amount (subscription?)"},
    };
    for (const auto &c : cases) {
        const ReportOutput out = engine(monthly("GYM", c.amounts)).run(ReportKind::recurring);
        EXPECT_EQ(patternOf(out), QString::fromUtf8(c.pattern)) << c.amounts.join(u' ').toStdString();
    }

    // Equal amounts, but six charges in three months are more than a subscription's.
    QList<Row> twice;
    for (int month = 1; month <= 3; ++month) {
        twice.append(row(QDate(2024, month, 1), "-5", "Coffee", "CAFE"));
        twice.append(row(QDate(2024, month, 20), "-5", "Coffee", "CAFE"));
    }
    const ReportOutput six = engine(twice).run(ReportKind::recurring);
    EXPECT_EQ(patternOf(six), QStringLiteral("Varies"));
    EXPECT_EQ(texts(six.table.lines[0]).mid(1, 2), QStringList({"6", "3"}));
    // Four charges in three months are still steady.
    twice.remove(5);
    // Index 5 was removed first, so 3 still means 20 February. Left are two charges in January and
    // one each in February and March.
    twice.remove(3);
    EXPECT_EQ(patternOf(engine(twice).run(ReportKind::recurring)),
              QStringLiteral("Same amount (subscription?)"));
}

TEST(RecurringReport, TransfersAndIncomeAreNoCharges)
{
    QList<Row> rows = monthly("SAVINGS", {"-100", "-100", "-100"});
    // Monthly and equal, these rows would count as recurring by date and amount; the category
    // alone rules them out, as the sign does for EMPLOYER.
    for (Row &r : rows)
        r.category = QStringLiteral("Transfers \u2013 between my accounts");
    QList<Row> others = monthly("MOM", {"-50", "-50", "-50"});
    for (Row &r : others)
        r.category = QStringLiteral("Transfers \u2013 to/from others");
    rows += others;
    rows += monthly("EMPLOYER", {"2000", "2000", "2000"});
    EXPECT_EQ(kpi(engine(rows).run(ReportKind::recurring), "Recurring Merchants"), QStringLiteral("0"));
}

TEST(RecurringReport, LimitAndEqualEstimatesInMerchantOrder)
{
    // Equal estimates come in merchant-key order whatever order the rows came in.
    QList<Row> rows = monthly("ZETA", {"-10", "-10", "-10"});
    rows += monthly("alpha", {"-10", "-10", "-10"});
    rows += monthly("Beta", {"-10", "-10", "-10"});
    rows += monthly("BIG", {"-50", "-70", "-90"});   // varies
    const ReportOutput all = engine(rows).run(ReportKind::recurring);
    // Three merchants at 30 / 3 x 12 = 120 tie below BIG at 210 / 3 x 12 = 840. Merchant order
    // ignores case: by character code, Beta and ZETA would come before alpha.
    EXPECT_EQ(firstCells(all.table), QStringList({"BIG", "alpha", "Beta", "ZETA", "Total"}));
    EXPECT_EQ(kpi(all, "Likely Subscriptions"), QStringLiteral("3 \u00b7 $360.00/yr"));

    const ReportOutput two =
        engine(rows, ReportMeasure::spent, PeriodGrouping::month, 2).run(ReportKind::recurring);
    EXPECT_EQ(firstCells(two.table), QStringList({"BIG", "alpha", "Total"}));
    // The total line covers the lines shown: 210 + 30 = 240 and 840 + 120 = 960.
    EXPECT_EQ(texts(two.table.lines.last()).mid(4, 2), QStringList({"$240.00", "$960.00"}));
    EXPECT_EQ(kpi(two, "Recurring Merchants"), QStringLiteral("4"));
    EXPECT_EQ(kpi(two, "Est. per Year (shown)"), QStringLiteral("$960.00"));
    // Counted over every recurring merchant, not only those shown.
    EXPECT_EQ(kpi(two, "Likely Subscriptions"), QStringLiteral("3 \u00b7 $360.00/yr"));
    EXPECT_EQ(two.chart->points.size(), 2);
}

TEST(RecurringReport, EstimatesTooCloseForDoublesAreOrderedExactly)
{
    // As doubles both are 120; as decimals the second is larger and comes first.
    QList<Row> rows = monthly("AAA", {"-10", "-10", "-10"});
    // The estimates are 120 for AAA and 120.000000000000000012 for ZZZ. Taken as equal they would
    // fall back to merchant order, with AAA first, so a comparison in doubles would show.
    rows += monthly("ZZZ", {"-10", "-10", "-10.000000000000000003"});
    EXPECT_EQ(firstCells(engine(rows).run(ReportKind::recurring).table),
              QStringList({"ZZZ", "AAA", "Total"}));
}
