/*
 * Checks the values a report is made of, apart from the engine that fills them: percentage cells,
 * the enums and their texts, drill targets, pie slices and table lines. Most tests build a value
 * by hand and compare its text, number or identity. The last ones give ReportLines a source that
 * counts its calls, to show that lines are made when first read, are then kept, and are shared
 * between copies until one of them is changed.
 */
#include "ReportRows.h"

#include "reports/ReportModel.h"
#include "reports/ReportText.h"

#include <QLocale>

#include <limits>

#include <gtest/gtest.h>

using namespace bw;
using bw::test::dec;

// The number in a percentage cell is the rounded one that the text shows, not the full quotient: 1
// of 3 gives 33.3 and not 33.333. Otherwise the two would disagree wherever both are used.
TEST(ReportCell, PercentTextAndNumberAgree)
{
    struct Case
    {
        const char *value, *base, *text, *number;
    };
    // The 1/400 and 3/400 cases are the ties 0.25 and 0.75. Rounding to even takes the first down
    // to 0.2 and the second up to 0.8, so always rounding up or always down fails one of them.
    const Case cases[] = {
        {"1", "3", "33.3%", "33.3"},
        {"50", "200", "25.0%", "25"},
        {"-5", "20", "-25.0%", "-25"},
        {"2", "3", "66.7%", "66.7"},
        // 0.25 is exact in binary; printf's rule rounds the tie to even.
        {"1", "400", "0.2%", "0.2"},
        {"3", "400", "0.8%", "0.8"},
        {"5", "-20", "-25.0%", "-25"},   // a negative base flips the sign
        {"12345", "100", "12345.0%", "12345"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const ReportCell cell = ReportCell::percent(dec(c.value), dec(c.base));
        EXPECT_EQ(cell.text, QString::fromLatin1(c.text));
        ASSERT_TRUE(cell.number.has_value());
        EXPECT_EQ(*cell.number, dec(c.number));
    }
}

// There is no share of nothing, so the cell is blank instead of showing 0% or an error. The base
// is written 0.00 because a zero with decimal places must count as zero too.
TEST(ReportCell, PercentOfZeroBaseIsEmpty)
{
    const ReportCell cell = ReportCell::percent(dec("5"), dec("0.00"));
    EXPECT_EQ(cell.text, QString());
    EXPECT_FALSE(cell.number.has_value());
}

// -1 of 3000 is about -0.03%, which rounds to zero at one place. The number must drop the minus
// sign, or a cell with no share would count as negative.
TEST(ReportCell, TinyNegativeShareReadsBackAsZero)
{
    const ReportCell cell = ReportCell::percent(dec("-1"), dec("3000"));
    ASSERT_TRUE(cell.number.has_value());
    EXPECT_TRUE(cell.number->isZero());
    EXPECT_FALSE(cell.number->isNegative());
}

TEST(ReportCell, PercentIgnoresTheLocaleButCountsFollowIt)
{
    // Holds the default locale so that it can be put back. The default is shared by the whole
    // process, so a German one left behind would change the texts other tests expect.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const ReportCell cell = ReportCell::percent(dec("1"), dec("400"));
    const QString count = ReportText::groupedCount(1234);
    // Put back before the checks, which therefore compare texts made earlier under the German
    // locale. The groupedCount call further down runs under the restored one.
    QLocale::setDefault(saved);
    EXPECT_EQ(cell.text, QStringLiteral("0.2%"));
    EXPECT_EQ(count, QStringLiteral("1.234"));
    EXPECT_EQ(ReportText::groupedCount(1234), QStringLiteral("1,234"));
    // plainCount leaves the separators out, for places where a number must not be grouped.
    EXPECT_EQ(ReportText::plainCount(1234), QStringLiteral("1234"));
}

// Goes through all cases of an enum and checks that each text leads back to its own case. The
// match must be exact: lower case or one extra space gives no value.
template<typename E>
void expectExactRawValues(const QStringList &titles)
{
    QStringList seen;
    for (E value : allCases<E>()) {
        seen.append(rawValue(value));
        EXPECT_EQ(fromRawValue<E>(rawValue(value)), value);
        EXPECT_FALSE(fromRawValue<E>(rawValue(value).toLower()).has_value());
        EXPECT_FALSE(fromRawValue<E>(rawValue(value) + u' ').has_value());
    }
    // Compares the whole list at once, so a missing case, an extra one or a changed order fails as
    // well as a changed title.
    EXPECT_EQ(seen, titles);
}

// These texts are the titles shown and also the values read back by fromRawValue, so changing one
// changes both. A new case must be added here at its place in the enum.
TEST(ReportEnums, RawValuesAreTitlesInCaseOrder)
{
    expectExactRawValues<ReportKind>(
        {"Summary", "By Category", "By Merchant", "Over Time", "Category Over Time", "By Account",
         "Income vs. Expenses", "Year over Year", "Largest Transactions", "Recurring Charges",
         "Schedule C"});
    expectExactRawValues<ChartStyle>({"Bar", "Line", "Pie"});
    expectExactRawValues<ReportSource>(
        {"Shown Transactions", "Selected Transactions", "Checked Transactions"});
    expectExactRawValues<ReportMeasure>({"Spent", "Money In", "Net"});
    expectExactRawValues<PeriodGrouping>({"Month", "Quarter", "Year"});
    // Empty text must give no value, not the first case.
    EXPECT_FALSE(fromRawValue<ReportKind>(u"").has_value());
}

TEST(ReportEnums, KindsHaveIconsAndBlurbs)
{
    EXPECT_EQ(icon(ReportKind::merchant), QStringLiteral("storefront"));
    EXPECT_EQ(icon(ReportKind::categoryOverTime), QStringLiteral("chart.bar.doc.horizontal"));
    EXPECT_EQ(blurb(ReportKind::incomeExpense),
              QStringLiteral("Income and expenses by category, and what's left (profit & loss)."));
    QSet<QString> icons;
    for (ReportKind kind : allCases<ReportKind>()) {
        EXPECT_FALSE(blurb(kind).isEmpty());
        icons.insert(icon(kind));
    }
    // The set drops duplicates, so eleven icons for the eleven kinds means that no two kinds share
    // one. A new kind raises this number.
    EXPECT_EQ(icons.size(), 11);
}

TEST(ReportDrill, EqualityAndHash)
{
    const QDate july(2024, 7, 1);
    // The same start date can open a month, a quarter or a year, so the grouping is part of what
    // the drill points at.
    EXPECT_NE(ReportDrill::period(july, PeriodGrouping::month),
              ReportDrill::period(july, PeriodGrouping::quarter));
    EXPECT_EQ(ReportDrill::period(july, PeriodGrouping::quarter),
              ReportDrill::period(july, PeriodGrouping::quarter));

    // The categories form a set: their order does not count, but leaving one out does.
    const ReportDrill ab = ReportDrill::categories({"Fuel", "Dining", "Groceries"});
    const ReportDrill ba = ReportDrill::categories({"Groceries", "Fuel", "Dining"});
    EXPECT_EQ(ab, ba);
    // Equal drills must hash alike, or a hash container would miss one stored with its categories
    // in another order.
    EXPECT_EQ(qHash(ab), qHash(ba));
    EXPECT_NE(ab, ReportDrill::categories({"Fuel", "Dining"}));

    // Same text, different case: different targets.
    EXPECT_NE(ReportDrill::category("Fuel"), ReportDrill::merchant("Fuel"));
    // A hash is not required to differ here, but this one should take in the kind as well as the
    // text, so that equal names of different kinds spread out.
    EXPECT_NE(qHash(ReportDrill::category("Fuel")), qHash(ReportDrill::merchant("Fuel")));
    EXPECT_NE(ReportDrill::account("Checking"), ReportDrill::account("checking"));
    EXPECT_EQ(ReportDrill::transaction("t1").kind(), ReportDrill::Kind::transaction);
}

TEST(ReportModel, LinesAndPointsGetFreshIdsAndSeriesAreCounted)
{
    // Both lines get the same cells, so nothing but the id can tell them apart.
    const QList<ReportCell> cells{ReportCell("A"), ReportCell("$1.00", dec("1"))};
    const ReportLine a{.cells = cells};
    const ReportLine b{.cells = cells};
    EXPECT_NE(a.id, b.id);
    EXPECT_FALSE(a.id.isNull());

    ReportChart chart;
    EXPECT_EQ(chart.seriesCount(), 0);
    for (const char *series : {"Spent", "Money In", "Spent"})
        chart.points.append({.label = "Jan", .series = series, .value = 1});
    // Counts different names and not points: "Spent" appears twice but is one series.
    EXPECT_EQ(chart.seriesCount(), 2);
    // These two points have the same label, series and value, and still need ids of their own.
    EXPECT_NE(chart.points[0].id, chart.points[2].id);
}

namespace {

// Builds a chart from labels and values alone, with the series left empty.
ReportChart pie(std::initializer_list<std::pair<const char *, double>> points)
{
    ReportChart chart;
    for (const auto &[label, value] : points)
        chart.points << ReportChartPoint{{}, QString::fromUtf8(label), {}, value};
    return chart;
}

// Writes each slice as "label=value" in the order given, so one comparison covers the choice,
// order and size of slices.
QStringList slicesOf(const ReportChart &chart)
{
    QStringList slices;
    for (const ReportChartPoint &p : chart.pieSlices())
        slices << p.label + u'=' + QString::number(p.value);
    return slices;
}

} // namespace

TEST(ReportChart, PieSlicesArePositiveLargestFirstWithAllOthersLast)
{
    // A slice cannot show a zero or negative share, so b and c are dropped and the rest is sorted
    // by size.
    EXPECT_EQ(slicesOf(pie({{"a", 5}, {"b", -3}, {"c", 0}, {"d", 7}})), QStringList({"d=7", "a=5"}));
    // With nothing positive left there are no slices at all, not an empty "All others".
    EXPECT_TRUE(slicesOf(pie({{"a", 0}, {"b", -1}})).isEmpty());

    // The engine's "All others" goes last whatever its size; a look-alike label is a slice.
    EXPECT_EQ(slicesOf(pie({{"All others", 50}, {"a", 1}, {"All others 2", 2}, {"b", 3}, {"c", 3}})),
              QStringList({"b=3", "c=3", "All others 2=2", "a=1", "All others=50"}));

    // Twelve points are more than a pie shows. The nine largest, 12 down to 4, keep their own
    // slices, and 3 + 2 + 1 = 6 go into "All others".
    ReportChart twelve;
    for (int i = 1; i <= 12; ++i)
        twelve.points << ReportChartPoint{{}, QString::number(i), {}, double(i)};
    EXPECT_EQ(slicesOf(twelve), QStringList({"12=12", "11=11", "10=10", "9=9", "8=8", "7=7", "6=6", "5=5", "4=4",
                                             "All others=6"}));
    // Ten points: the tenth alone becomes "All others", so the pie never has an eleventh slice.
    twelve.points.resize(10);
    EXPECT_EQ(slicesOf(twelve).constLast(), u"All others=1");
}

// A sum outside the exact range reaches the chart as not-a-number: it is no slice, and it must
// not poison the "All others" slice it would otherwise be added to.
TEST(ReportChart, PieSlicesLeaveNotANumberOut)
{
    // Comparisons with not-a-number are false, so a sort by size could not place such a value, and
    // adding it to a sum would make the whole sum not a number.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(slicesOf(pie({{"a", nan}, {"b", 2}})), QStringList({"b=2"}));
    // Here the engine's own "All others" is the bad value, so that slice is left out and the good
    // one stays.
    EXPECT_EQ(slicesOf(pie({{"a", 4}, {"All others", nan}})), QStringList({"a=4"}));
    EXPECT_EQ(slicesOf(pie({{"All others", 3}, {"x", nan}})), QStringList({"All others=3"}));

    // Eleven good points and one bad one: nine keep their slices, 11 down to 3, and the last slice
    // sums 2 and 1. If the bad point were added, the slice would be not a number instead of 3.
    ReportChart many;
    for (int i = 1; i <= 11; ++i)
        many.points << ReportChartPoint{{}, QString::number(i), {}, double(i)};
    many.points << ReportChartPoint{{}, QStringLiteral("overflowed"), {}, nan};
    const QList<ReportChartPoint> slices = many.pieSlices();
    ASSERT_EQ(slices.size(), 10);
    EXPECT_EQ(slices.constLast().label, u"All others");
    EXPECT_EQ(slices.constLast().value, 1 + 2);
}

namespace {

// Lines "L0", "L1", ... with every seventh a section, counting the lines it was asked to make.
struct CountingSource final : ReportLineSource
{
    explicit CountingSource(qsizetype lines) : lines(lines) {}

    qsizetype count() const override { return lines; }
    // Worked out from the index without calling line(), so asking for a style leaves the counter
    // alone.
    ReportLine::Style style(qsizetype i) const override
    {
        return i % 7 == 0 ? ReportLine::Style::section : ReportLine::Style::normal;
    }
    // Each call counts, even for an index made before. A list that did not keep its lines would
    // therefore push the counter past count().
    ReportLine line(qsizetype i) const override
    {
        ++made;
        return {.cells = {ReportCell(QStringLiteral("L%1").arg(i))}, .style = style(i)};
    }

    qsizetype lines;
    // Mutable because line() is const, and atomic so that the count stays right even if lines are
    // made on several threads.
    mutable std::atomic<int> made{0};
};

} // namespace

TEST(ReportLines, MadeOnDemandFollowedByAppendedLines)
{
    // The test keeps its own pointer to the source, so it can read the counter after the list has
    // taken it over.
    auto source = std::make_shared<CountingSource>(300);
    ReportLines lines{std::shared_ptr<const ReportLineSource>(source)};
    lines.append({.cells = {ReportCell("Total")}, .style = ReportLine::Style::total});
    ASSERT_EQ(lines.size(), 301);
    const ReportLines &read = lines;   // reading through a non-const list would change it

    // Styles are read without making any line: the view sizes its rows from them.
    for (qsizetype i = 0; i < 300; ++i)
        ASSERT_EQ(lines.styleAt(i), i % 7 == 0 ? ReportLine::Style::section : ReportLine::Style::normal);
    // Index 300 lies one past the source's last line, so this style comes from the appended line.
    EXPECT_EQ(lines.styleAt(300), ReportLine::Style::total);
    EXPECT_EQ(source->made, 0);

    EXPECT_EQ(read[250].cells[0].text, "L250");
    // The limit is loose on purpose: the list may make some neighbours along with the line it was
    // asked for.
    EXPECT_LT(source->made, 300);   // one line read does not make them all
    EXPECT_EQ(read.last().cells[0].text, "Total");

    QStringList seen;
    for (const ReportLine &line : read)
        seen.append(line.cells[0].text);
    // The loop crosses from made lines to the appended one, so the total must come right after
    // L299, with no gap and no repeat.
    ASSERT_EQ(seen.size(), 301);
    EXPECT_EQ(seen[0], "L0");
    EXPECT_EQ(seen[129], "L129");
    EXPECT_EQ(seen[299], "L299");
    EXPECT_EQ(seen[300], "Total");
    EXPECT_EQ(source->made, 300);   // each made once, however often it is read
    // The part from 298 on takes the last two lines of the source and the appended total, so mid()
    // has to span both.
    EXPECT_EQ(lines.mid(298).size(), 3);
    EXPECT_EQ(lines.mid(298, 1)[0].cells[0].text, "L298");
}

// An id must stay the same for as long as its table lives, however often a line is read, or
// whoever remembers a line by its id would lose it.
TEST(ReportLines, MadeLinesKeepTheirIdentityInCopiesAndChangesStayWithTheirList)
{
    auto source = std::make_shared<CountingSource>(200);
    const ReportLines lines{std::shared_ptr<const ReportLineSource>(source)};
    const ReportItemID first = lines[5].id;
    EXPECT_FALSE(first.isNull());
    EXPECT_EQ(lines[5].id, first);
    EXPECT_NE(lines[6].id, first);
    EXPECT_NE(lines[150].id, first);

    ReportLines copy = lines;
    EXPECT_EQ(std::as_const(copy)[5].id, first);
    // The same address means that the copy reads the very line already made. as_const matters
    // here, because the plain operator[] would give the copy lines of its own.
    EXPECT_EQ(&std::as_const(copy)[5], &lines[5]);   // shared, not made twice
    const ReportLines again{std::shared_ptr<const ReportLineSource>(source)};
    // Ids belong to the list and not to the source, so a second list over the same source does not
    // reuse them.
    EXPECT_NE(again[5].id, first);    // a new table's lines are new

    // Writing through the non-const operator[] separates the copy from the original. From here on
    // the copy has its own text and 201 lines, while the original keeps "L5" and 200.
    copy[5].cells[0].text = QStringLiteral("changed");
    copy.append({.cells = {ReportCell("Total")}});
    EXPECT_EQ(copy.size(), 201);
    EXPECT_EQ(copy[5].cells[0].text, "changed");
    // Changing a line's text does not make it a new line, so its id stays.
    EXPECT_EQ(copy[5].id, first);
    // This line was not read before the change, so it must still come out right in a list that has
    // been separated.
    EXPECT_EQ(copy[199].cells[0].text, "L199");
    EXPECT_EQ(lines[5].cells[0].text, "L5");
    EXPECT_EQ(lines.size(), 200);
}
