/*
 * Runs the report on the largest transactions over small lists of made-up rows and checks its
 * table, chart, figures and note together. Rows come first, an engine is made from them with a
 * measure, a grouping and a limit, and the output of its run is what the expectations read. A
 * line's drill carries the id of its transaction, so drilledIds turns a table back into the rows
 * behind it, and one comparison covers both selection and order. Calls that name no measure expect
 * the results of spent.
 */
#include "ReportRows.h"

#include "reports/ReportText.h"
#include "store/Fmt.h"

#include <algorithm>

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::test;

namespace {

// The shared date keeps dates from deciding the order of rows with equal amounts.
const QDate jan(2024, 1, 15);

// The transactions the table's lines lead back to, in line order.
QStringList drilledIds(const ReportOutput &out)
{
    // Lines without a drill, such as the closing total, are skipped, so only transaction lines are
    // compared.
    QStringList ids;
    for (const ReportLine &l : out.table.lines) {
        if (l.drill)
            ids.append(l.drill->text());
    }
    return ids;
}

} // namespace

// The one row is money in, which is no candidate under spent: there are rows, but nothing to list.
// The total line and an empty chart still come out, while Share of All is left out altogether.
TEST(LargestReport, Empty)
{
    const ReportOutput out = engine({row(jan, "25", "Pay")}).run(ReportKind::largest);
    ASSERT_EQ(out.table.lines.size(), 1);
    EXPECT_EQ(texts(out.table.lines[0]), QStringList({"Total of 0", "", "", "", "$0.00"}));
    EXPECT_EQ(out.table.lines[0].style, ReportLine::Style::total);
    ASSERT_TRUE(out.chart.has_value());
    EXPECT_TRUE(out.chart->points.isEmpty());
    EXPECT_EQ(kpiTitles(out), QStringList({"Shown", "Their Total"}));
    EXPECT_EQ(kpi(out, "Shown"), QStringLiteral("0 of 0"));
    EXPECT_EQ(kpi(out, "Their Total"), QStringLiteral("$0.00"));
    EXPECT_FALSE(out.note.has_value());
}

TEST(LargestReport, SpentListsPaymentsLargestFirstTiesInRowOrder)
{
    // The refund of 40 is neither listed nor set against the spending: 120 + 120 + 5 gives 245,
    // not 205.
    const QList<Row> rows{row(jan, "-5", "Dining", "CAFE"), row(jan, "-120", "Rent", "LANDLORD"),
                          refund(jan, "40", "Dining"), row(jan, "-120", "Fuel", "GAS")};
    const QString firstTie = rows[1].id(), secondTie = rows[3].id();

    const ReportOutput all = engine(rows).run(ReportKind::largest);
    EXPECT_EQ(drilledIds(all), QStringList({firstTie, secondTie, rows[0].id()}));
    const ReportLine &top = all.table.lines[0];
    EXPECT_EQ(texts(top), QStringList({"Jan 15, 2024", "LANDLORD", "Rent", "Checking (0773)", "-$120.00"}));
    // The table keeps the sign of the amount, while Their Total shows spending as a positive
    // figure.
    EXPECT_EQ(top.cells[4].number, dec("-120"));
    EXPECT_FALSE(top.cells[0].number.has_value());
    EXPECT_EQ(top.drill, ReportDrill::transaction(firstTie));
    EXPECT_EQ(top.drillDirection, Direction::Both);
    EXPECT_EQ(texts(all.table.lines.last()), QStringList({"Total of 3", "", "", "", "-$245.00"}));
    EXPECT_EQ(kpi(all, "Shown"), QStringLiteral("3 of 3"));
    EXPECT_EQ(kpi(all, "Their Total"), QStringLiteral("$245.00"));
    EXPECT_EQ(kpi(all, "Share of All"), QStringLiteral("100.0%"));

    // A limit keeps the first in row order among equal amounts, also when it cuts between them.
    const ReportOutput one = engine(rows, ReportMeasure::spent, PeriodGrouping::month, 1)
                                 .run(ReportKind::largest);
    EXPECT_EQ(drilledIds(one), QStringList({firstTie}));
    const ReportOutput two = engine(rows, ReportMeasure::spent, PeriodGrouping::month, 2)
                                 .run(ReportKind::largest);
    EXPECT_EQ(drilledIds(two), QStringList({firstTie, secondTie}));
    EXPECT_EQ(kpi(two, "Shown"), QStringLiteral("2 of 3"));
    EXPECT_EQ(kpi(two, "Share of All"), QStringLiteral("98.0%"));   // 240 of 245

    // With a limit above the number of candidates, Shown counts the 3 there are, not the 10 asked
    // for.
    const ReportOutput many = engine(rows, ReportMeasure::spent, PeriodGrouping::month, 10)
                                  .run(ReportKind::largest);
    EXPECT_EQ(kpi(many, "Shown"), QStringLiteral("3 of 3"));
}

TEST(LargestReport, MoneyInLeavesOutSpendingReturned)
{
    // The 300 returned to Dining would be the largest line if it counted. Only 100 + 50 remain,
    // the 150 below.
    const QList<Row> rows{row(jan, "100", "Pay"), refund(jan, "300", "Dining"),
                          refund(jan, "50", "Income & Deposits"),   // not spending returned
                          row(jan, "-400", "Rent")};
    const ReportOutput out = engine(rows, ReportMeasure::moneyIn).run(ReportKind::largest);
    EXPECT_EQ(drilledIds(out), QStringList({rows[0].id(), rows[2].id()}));
    EXPECT_EQ(kpi(out, "Their Total"), QStringLiteral("$150.00"));
}

TEST(LargestReport, NetTiesKeepRowOrderAndCancel)
{
    // Under net, order goes by size without the sign: 300 and -300 tie and keep their row order,
    // and 0 comes last although it stands between them here.
    const QList<Row> rows{row(jan, "300", "Pay"), row(jan, "0", "Other"), row(jan, "-300", "Rent")};
    // 0 means no limit, so all three rows are listed; 2 drops just the zero row. The amounts
    // cancel either way, and the share then reads 0.0% instead of being left out.
    for (const int limit : {0, 2}) {
        const ReportOutput out =
            engine(rows, ReportMeasure::net, PeriodGrouping::month, limit).run(ReportKind::largest);
        EXPECT_EQ(drilledIds(out).mid(0, 2), QStringList({rows[0].id(), rows[2].id()})) << limit;
        EXPECT_EQ(kpi(out, "Shown"), limit == 0 ? QStringLiteral("3 of 3") : QStringLiteral("2 of 3"));
        EXPECT_EQ(kpi(out, "Their Total"), QStringLiteral("$0.00"));
        EXPECT_EQ(kpi(out, "Share of All"), QStringLiteral("0.0%"));
        EXPECT_EQ(out.table.lines.last().cells[4].number, dec("0"));
    }
}

TEST(LargestReport, ChartsFifteenWithShortenedNames)
{
    QList<Row> rows;
    for (int i = 1; i <= 40; ++i) {
        rows.append(makeRow({.amount = QString::number(-i),
                             .merchant = QStringLiteral("MERCHANT WITH A RATHER LONG NAME %1").arg(i)}));
    }
    const ReportOutput out = engine(rows).run(ReportKind::largest);
    EXPECT_EQ(out.table.lines.size(), 41);
    ASSERT_EQ(out.chart->points.size(), 15);
    // The largest is the last row, 40, plotted without its sign. Cutting the name to 30 characters
    // drops the number that tells the merchants apart, so the rank in front is what keeps the
    // labels distinct.
    EXPECT_EQ(out.chart->points[0].label, QStringLiteral("1. MERCHANT WITH A RATHER LONG NA"));
    EXPECT_EQ(out.chart->points[0].value, 40.0);
    EXPECT_EQ(out.chart->points[0].series, QStringLiteral("Amount"));
    EXPECT_EQ(out.chart->points[14].label.left(4), QStringLiteral("15. "));
    EXPECT_EQ(out.chart->labels.size(), 15);
    EXPECT_EQ(out.chart->styles, QList<ChartStyle>({ChartStyle::bar}));
    EXPECT_TRUE(out.chart->horizontal);
    EXPECT_FALSE(out.chart->stacked);
}

TEST(LargestReport, NamesAreCutBetweenCharacters)
{
    // 29 letters, then characters of two code units (an emoji) and of two code points (an
    // accent that combines with its letter): the 30th character is kept whole.
    const QString letters(29, u'A');
    const QString emoji = QStringLiteral("\U0001F355");
    const QString accented = QStringLiteral("e\u0301");
    // The emoji makes 31 code units of these 30 characters; a cut at 30 units would leave half of
    // it.
    EXPECT_EQ(ReportText::firstCharacters(letters + emoji + QStringLiteral("BC"), 30), letters + emoji);
    EXPECT_EQ(ReportText::firstCharacters(letters + accented + QStringLiteral("BC"), 30), letters + accented);
    EXPECT_EQ(ReportText::firstCharacters(letters + emoji, 30), letters + emoji);
    EXPECT_EQ(ReportText::firstCharacters(QStringLiteral("SHORT"), 30), QStringLiteral("SHORT"));

    const Row r = makeRow({.merchant = letters + emoji + QStringLiteral("BC")});
    const ReportOutput out = engine({r}).run(ReportKind::largest);
    EXPECT_EQ(out.chart->points[0].label, QStringLiteral("1. ") + letters + emoji);
}

TEST(LargestReport, AllListsEveryCandidateInOrderOverManyLines)
{
    // Enough lines that they are made in several parts; sizes repeat, so ties are many.
    QList<Row> rows;
    for (int i = 0; i < 700; ++i) {
        // Sizes run from 1.25 to 97.25 and return every 97 rows: rows 0 and 97 are both -1.25.
        // Dates return every 40 rows, so row order among ties is not date order: row 194 is 34
        // days after the start, row 291 only 11.
        rows.append(makeRow({.date = jan.addDays(i % 40),
                             .amount = QString::number(-((i * 37) % 97) - 1) + QStringLiteral(".25"),
                             .merchant = QStringLiteral("M%1").arg(i)}));
    }
    rows.append(refund(jan, "30", "Groceries"));   // never a candidate under spent
    QList<Row> expected = rows.mid(0, 700);
    // All amounts are negative, so ascending order puts the largest spending first, and the stable
    // sort keeps ties in row order.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Row &a, const Row &b) { return a.txn.amount < b.txn.amount; });

    const ReportOutput out = engine(rows).run(ReportKind::largest);
    ASSERT_EQ(out.table.lines.size(), 701);
    QStringList expectedIds;
    for (const Row &r : expected)
        expectedIds.append(r.txn.id);
    EXPECT_EQ(drilledIds(out), expectedIds);
    for (const qsizetype k : {qsizetype(0), qsizetype(127), qsizetype(128), qsizetype(699)}) {
        const Row &r = expected[k];
        const ReportLine &line = out.table.lines[k];
        EXPECT_EQ(texts(line), QStringList({Fmt::date(r.txn.date), r.txn.merchant, r.category,
                                            r.txn.account, ReportText::money(r.txn.amount)}));
        EXPECT_EQ(line.cells[4].number, r.txn.amount);
        EXPECT_EQ(line.drillDirection, Direction::Both);
        EXPECT_EQ(line.style, ReportLine::Style::normal);
    }
    EXPECT_EQ(texts(out.table.lines.last())[0], QStringLiteral("Total of 700"));
    EXPECT_EQ(kpi(out, QStringLiteral("Shown")), QStringLiteral("700 of 700"));

    // The lines outlive the engine and the rows handed to it.
    ReportTable kept;
    {
        // Limit 3 gives three transaction lines and the total, hence the 4 below.
        const ReportEngine e = engine(rows, ReportMeasure::spent, PeriodGrouping::month, 3);
        kept = e.run(ReportKind::largest).table;
        rows.clear();
    }
    ASSERT_EQ(kept.lines.size(), 4);
    EXPECT_EQ(kept.lines[2].drill->text(), expectedIds[2]);
}
