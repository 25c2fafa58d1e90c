// Figures too large to hold, in every report: each is shown as "–" in its place, and nothing
// is left out so that the rest would read as the whole.

#include "ReportRows.h"

#include "reports/TaxLine.h"

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::test;

namespace {

const QString dash = QStringLiteral("\u2013");
const char *const huge = "-40000000000000000000000000000000000000";   // three add up past 38 digits

// The merchant HUGE, of the category Huge and the account Big (9999), is charged a huge amount
// in each of three months: its sums cannot be held. March also holds a second huge charge
// (YACHT, Big Ticket), so March's sum cannot be held either. Around them, ordinary rows.
QList<Row> rowsWithUnheldSums()
{
    const auto hugeRow = [](QDate date) {
        return makeRow({.date = date, .amount = QString::fromLatin1(huge), .category = u"Huge"_qs,
                        .merchant = u"HUGE"_qs, .account = u"Big (9999)"_qs});
    };
    return {
        row(QDate(2023, 12, 5), "-20", "Groceries", "KROGER"),
        row(QDate(2024, 1, 5), "-30", "Groceries", "KROGER"),
        row(QDate(2024, 2, 5), "-10", "Dining", "CAFE"),
        row(QDate(2024, 2, 6), "1000", "Income & Deposits", "ACME"),
        makeRow({.date = QDate(2024, 3, 9), .amount = u"-70000000000000000000000000000000000000"_qs,
                 .category = u"Big Ticket"_qs, .merchant = u"YACHT"_qs}),
        hugeRow(QDate(2024, 1, 20)),
        hugeRow(QDate(2024, 2, 20)),
        hugeRow(QDate(2024, 3, 20)),
    };
}

bool looksBroken(const QString &text)
{
    return text.contains(u"NaN"_qs, Qt::CaseInsensitive) || text.contains(u"inf"_qs);
}

} // namespace

TEST(NotANumberReports, EveryReportShowsADashInPlaceAndLeavesNothingOut)
{
    struct Case
    {
        ReportKind kind;
        QStringList listed;   // first cells that must be there
        // Shows only the measure's groups and figures: under money in, which holds no huge
        // figure here, nothing is a dash and the spending groups are rightly not listed.
        bool measureOnly = false;
    };
    const Case cases[] = {
        {ReportKind::summary, {u"Huge"_qs, u"Big Ticket"_qs, u"Groceries"_qs, u"Dining"_qs}},
        {ReportKind::category, {u"Huge"_qs, u"Big Ticket"_qs, u"Groceries"_qs}},
        {ReportKind::merchant, {u"HUGE"_qs, u"YACHT"_qs, u"KROGER"_qs}, true},
        {ReportKind::overTime, {u"Jan '24"_qs, u"Feb '24"_qs, u"Mar '24"_qs}},
        {ReportKind::categoryOverTime, {u"Huge"_qs, u"Big Ticket"_qs, u"Groceries"_qs}, true},
        {ReportKind::account, {u"MACU \u00b7 Big (9999)"_qs, u"MACU \u00b7 Checking (0773)"_qs}},
        {ReportKind::incomeExpense, {u"Huge"_qs, u"Big Ticket"_qs, u"Income & Deposits"_qs}},
        {ReportKind::yearOverYear, {u"Huge"_qs, u"Big Ticket"_qs, u"Groceries"_qs}, true},
        {ReportKind::largest, {}, true},   // single amounts are held; their total is not
        {ReportKind::recurring, {u"HUGE"_qs}},
        {ReportKind::scheduleC, {u"Line 28 \u00b7 Total expenses"_qs}},
    };
    static_assert(std::size(cases) == std::size(allCases<ReportKind>()));
    for (const ReportMeasure measure : allCases<ReportMeasure>()) {
        for (const Case &c : cases) {
            SCOPED_TRACE(rawValue(c.kind).toStdString() + " by " + rawValue(measure).toStdString());
            ReportEngine e = engine(rowsWithUnheldSums(), measure);
            e.rowsPerChunk = 2;   // the sums meet across chunks too
            const ReportOutput out = e.run(c.kind);

            int dashes = 0;
            for (const ReportLine &line : out.table.lines) {
                for (const ReportCell &cell : line.cells) {
                    EXPECT_FALSE(looksBroken(cell.text)) << cell.text.toStdString();
                    if (cell.number && cell.number->isNaN())
                        EXPECT_EQ(cell.text, dash);
                    dashes += cell.text == dash;
                }
            }
            const bool measureOnly = c.measureOnly && measure == ReportMeasure::moneyIn;
            if (!measureOnly)
                EXPECT_GT(dashes, 0) << "a sum that cannot be held shows as a dash somewhere";
            for (const ReportKPI &k : out.kpis)
                EXPECT_FALSE(looksBroken(k.value)) << k.title.toStdString() << ": " << k.value.toStdString();

            const QStringList first = firstCells(out.table);
            for (const QString &name : measureOnly ? QStringList() : c.listed)
                EXPECT_TRUE(first.contains(name) || first.contains(u"    "_qs + name)) << name.toStdString() << " in " << first.join(u" | "_qs).toStdString();
        }
    }
}

TEST(NotANumberReports, TheSummaryListsTheUnheldCategoryFirstAndNamesNoTopCategory)
{
    const ReportOutput out = engine(rowsWithUnheldSums()).run(ReportKind::summary);
    ASSERT_GE(out.table.lines.size(), 2);
    EXPECT_EQ(texts(out.table.lines[0]), (QStringList{u"Huge"_qs, u"3"_qs, dash, dash}));
    EXPECT_EQ(kpi(out, u"Top Category"_qs), dash);
    EXPECT_EQ(kpi(out, u"Top Merchant"_qs), dash);
    EXPECT_EQ(kpi(out, u"Spent"_qs), dash);

    // The category lines add up to the total line's count: none is missing.
    int listed = 0;
    for (qsizetype i = 0; i + 1 < out.table.lines.size(); ++i)
        listed += out.table.lines[i].cells[1].text.toInt();
    EXPECT_EQ(out.table.lines.last().cells[0].text, u"Total Spent"_qs);
    EXPECT_EQ(out.table.lines.last().cells[1].text.toInt(), listed);

    // Every month keeps its place on the chart, March's spending a figure that is not a number.
    ASSERT_TRUE(out.chart);
    EXPECT_EQ(out.chart->labels, (QStringList{u"Dec '23"_qs, u"Jan '24"_qs, u"Feb '24"_qs, u"Mar '24"_qs}));
}

TEST(NotANumberReports, ARankThatAnUnheldFigureCouldChangeIsNotNamed)
{
    const ReportOutput out = engine(rowsWithUnheldSums()).run(ReportKind::overTime);
    EXPECT_EQ(kpi(out, u"Highest"_qs), dash);
    EXPECT_EQ(kpi(out, u"Lowest"_qs), dash);

    // With ordinary figures only, the ranks are named as ever.
    const ReportOutput plain =
        engine({row(QDate(2024, 1, 5), "-30", "Groceries"), row(QDate(2024, 2, 5), "-10", "Dining")}).run(ReportKind::overTime);
    EXPECT_EQ(kpi(plain, u"Highest"_qs), u"$30.00  (Jan '24)"_qs);
}

TEST(NotANumberReports, FiguresThatAreNotNumbersSortFirstAndAlike)
{
    const Decimal nan = dec("90000000000000000000000000000000000000") * Decimal(10);
    ASSERT_TRUE(nan.isNaN());
    EXPECT_TRUE(ReportEngine::largerFirst(nan, dec("5")));
    EXPECT_FALSE(ReportEngine::largerFirst(dec("5"), nan));
    EXPECT_FALSE(ReportEngine::largerFirst(nan, nan));
    EXPECT_TRUE(ReportEngine::largerFirst(dec("5"), dec("-7")));
    const double dnan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(ReportEngine::largerFirst(dnan, 1e300));
    EXPECT_FALSE(ReportEngine::largerFirst(1e300, dnan));
    EXPECT_FALSE(ReportEngine::largerFirst(dnan, dnan));

    const ReportCell share = ReportCell::percent(nan, dec("10"));
    EXPECT_EQ(share.text, dash);
    EXPECT_TRUE(share.number && share.number->isNaN());
    EXPECT_EQ(ReportCell::percent(dec("1"), nan).text, dash);
    EXPECT_EQ(ReportCell::percent(dec("1"), Decimal()).text, QString()) << "a share of nothing stays blank";
}
