// The reports that add up their rows in chunks on the thread pool must give exactly what one pass
// over the rows gives: the same figures, names, order and drills, also when amounts have finer
// places than cents or their sums overflow.

#include "ReportRows.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::test;

namespace {

// Everything a reader of the output sees, one text per item.
QStringList flattened(const ReportOutput &out)
{
    QStringList all;
    for (const ReportKPI &k : out.kpis)
        all.append(QStringLiteral("kpi ") + k.title + u'=' + k.value);
    if (out.chart) {
        all.append(QStringLiteral("labels ") + out.chart->labels.join(u'|'));
        for (const ReportChartPoint &p : out.chart->points)
            all.append(QStringLiteral("point %1|%2|%3").arg(p.label, p.series).arg(p.value, 0, 'g', 17));
    }
    for (const ReportLine &line : out.table.lines) {
        QString text = QStringLiteral("line %1 ").arg(int(line.style));
        if (line.drill)
            text += QStringLiteral("drill %1:%2 ").arg(int(line.drill->kind())).arg(line.drill->text());
        if (line.drillDirection)
            text += QStringLiteral("direction %1 ").arg(int(*line.drillDirection));
        for (const ReportCell &c : line.cells)
            text += u'[' + c.text + u'#' + (c.number ? c.number->toString() : QString()) + u']';
        all.append(text);
    }
    if (out.note)
        all.append(QStringLiteral("note ") + *out.note);
    return all;
}

enum class Amounts {
    cents,      // at most two places: the sums in whole cents
    finer,      // some with four places: exact decimal sums, merged
    overflow,   // sums past what a Decimal holds: not a number, as one pass gives it
};

// A few thousand rows over two years: 40 merchants, 12 categories with transfers among them, card
// refunds, zero amounts, accounts at two institutions and none, and an account renamed (the
// same number under two names) with rows on its newest day in different chunks.
QList<Row> generated(Amounts amounts)
{
    QRandomGenerator random(17);
    const QStringList categories{"Groceries",   "Dining",      "Fuel",          "Rent",
                                 "Software",    "Travel",      "Owner Draws",   "Income & Deposits",
                                 "Transfers \u2013 between my accounts",
                                 "Transfers \u2013 to/from others", "Uncategorized", "Utilities"};
    const QStringList accounts{"Checking (1001)", "Card (2002)", "Main Checking (1001)"};
    QList<Row> rows;
    for (int i = 0; i < 3000; ++i) {
        const int kind = random.bounded(20);
        QString amount = QStringLiteral("%1.%2")
                             .arg(random.bounded(400))
                             .arg(random.bounded(100), 2, 10, QLatin1Char('0'));
        if (kind == 0)
            amount = QStringLiteral("0");
        else if (kind < 15)
            amount.prepend(u'-');
        if (amounts == Amounts::finer && i % 7 == 0)
            amount += QStringLiteral("37");
        const bool huge = amounts == Amounts::overflow && (i == 250 || i == 1250 || i == 1260);
        if (huge) {
            // In one pass the first two overflow and stay not a number; in chunks of 97 rows the
            // last two cancel out before they meet the first.
            amount = QStringLiteral("90000000000000000000000000000000000000");
            if (i == 1260)
                amount.prepend(u'-');
        }
        rows.append(makeRow({
            .date = huge ? QDate(2023, 3, 5)
                         : QDate(2023, 1, 1).addDays(i == 1503 || i == 2999 ? 720 : random.bounded(700)),
            .amount = amount,
            .category = huge ? QStringLiteral("Rent") : categories[random.bounded(categories.size())],
            .merchant = huge ? QStringLiteral("BIG") : QStringLiteral("MERCHANT %1").arg(random.bounded(40)),
            .account = accounts[i % 3],
            .type = kind == 16 ? QStringLiteral("Credit Voucher") : QStringLiteral("Purchase"),
            .institution = i % 5 == 0 ? std::nullopt : std::optional<QString>(i % 2 ? "MACU" : "Chase"),
        }));
    }
    return rows;
}

struct Case
{
    Amounts amounts;
    ReportMeasure measure;
    bool somePositions;
};

class ChunkedReports : public testing::TestWithParam<Case>
{
};

} // namespace

TEST_P(ChunkedReports, GiveWhatOnePassGives)
{
    const Case c = GetParam();
    ReportEngine e = engine(generated(c.amounts), c.measure, PeriodGrouping::quarter, 0);
    if (c.somePositions) {
        QList<qsizetype> positions;
        for (qsizetype i = 0; i < e.rows.size(); i += 2)
            positions.append(i);
        e.positions = positions;
    }
    for (const ReportKind kind : {ReportKind::summary, ReportKind::category, ReportKind::merchant,
                                  ReportKind::account, ReportKind::incomeExpense, ReportKind::recurring}) {
        SCOPED_TRACE(rawValue(kind).toStdString());
        e.rowsPerChunk = qsizetype(1) << 40;
        const QStringList onePass = flattened(e.run(kind));
        e.rowsPerChunk = 97;
        const QStringList chunked = flattened(e.run(kind));
        ASSERT_EQ(chunked, onePass);
        if (c.amounts == Amounts::overflow && kind != ReportKind::recurring) {
            // A figure or a chart value that is not a number.
            const QString text = onePass.join(u'\n');
            EXPECT_TRUE(text.contains(u"NaN") || text.contains(u"|nan")) << "the sums should overflow";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, ChunkedReports,
    testing::Values(Case{Amounts::cents, ReportMeasure::spent, false},
                    Case{Amounts::cents, ReportMeasure::net, true},
                    Case{Amounts::finer, ReportMeasure::moneyIn, false},
                    Case{Amounts::finer, ReportMeasure::spent, true},
                    Case{Amounts::overflow, ReportMeasure::net, false},
                    Case{Amounts::overflow, ReportMeasure::spent, true}));
