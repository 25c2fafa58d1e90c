// The reports pane recomputes its report on every change of a filter, so each report kind has
// to stay well inside a frame's patience over a large workspace: 100,000 rows, goal < 50 ms.

#include "reports/ReportEngine.h"
#include "store/Row.h"
#include "store/WorkspaceRows.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QRandomGenerator>
#include <QSet>

#include <benchmark/benchmark.h>

using namespace bw;
using namespace Qt::StringLiterals;

namespace {

constexpr int rowCount = 100'000;

// Three years of a busy household-and-business workspace: 60 categories, 3,000 merchants,
// 8 accounts at 4 institutions, purchases with cents, refunds, pay, transfers, owner draws.
const QList<Row> &generatedRows()
{
    // Built once, on the first call, and kept for the life of the process, so the cases with
    // shared keys all read the same rows.
    static const QList<Row> rows = [] {
        // The fixed seed gives the same rows on every run, so timings can be compared between
        // runs. Adding, removing or reordering a draw below changes the rows generated after it.
        QRandomGenerator random(20240101);
        QStringList categories;
        for (int i = 0; i < 55; ++i)
            categories.append(QStringLiteral("Category %1").arg(i));
        // These follow the 55 numbered ones, so income sits at index 55 and the last four at 56 to
        // 59. The draw for transfers below counts on that order.
        categories << QStringLiteral("Income & Deposits")
                   << QStringLiteral("Transfers \u2013 between my accounts")
                   << QStringLiteral("Transfers \u2013 to/from others") << QStringLiteral("Owner Draws")
                   << QStringLiteral("Uncategorized");
        const QStringList institutions{"MACU", "Chase", "Apple Card", "Self"};
        // As the store does, the rows of one merchant share one key text.
        QHash<QString, QString> merchantKeys;
        QList<Row> out;
        out.reserve(rowCount);
        const QDate first(2022, 1, 1);
        for (int i = 0; i < rowCount; ++i) {
            Transaction t;
            t.id = QStringLiteral("MACU|0773|%1").arg(i);
            // Offsets run from 0 to 1094 days, so the dates go from 1 January 2022 to 30 December
            // 2024.
            t.date = first.addDays(random.bounded(3 * 365));
            // Out of 100: 0 to 7 is income, 8 to 12 a refund, 13 to 17 a transfer, draw or
            // uncategorized row, and the remaining 82 are purchases.
            const int kind = random.bounded(100);
            // From 1.00 to 250.99 once divided by 100; income takes ten times that, 10.00 to
            // 2,509.90.
            const qint64 cents = 100 + random.bounded(25000);
            QString category = categories[random.bounded(55)];
            t.type = QStringLiteral("Purchase");
            if (kind < 8) {
                category = QStringLiteral("Income & Deposits");
                t.amount = Decimal(cents * 10) / Decimal(100);
            } else if (kind < 13) {
                // Keeps the ordinary category drawn above; the positive amount sets it apart from
                // a purchase.
                t.type = QStringLiteral("Card Purchase");   // a card refund
                t.amount = Decimal(cents) / Decimal(100);
            } else if (kind < 18) {
                // Index 56 to 59: the two transfer categories, Owner Draws or Uncategorized, with
                // money going either way.
                category = categories[56 + random.bounded(4)];
                t.amount = Decimal(random.bounded(2) ? cents : -cents) / Decimal(100);
            } else {
                t.amount = Decimal(-cents) / Decimal(100);
            }
            const int account = random.bounded(8);
            // Accounts 0 and 4 both fall to MACU, as Checking (1000) and Card (1004), so each
            // institution has one of either sort.
            t.institution = institutions[account % 4];
            t.account = (account < 4 ? QStringLiteral("Checking (%1)") : QStringLiteral("Card (%1)"))
                            .arg(1000 + account);
            t.merchant = QStringLiteral("MERCHANT %1").arg(random.bounded(3000));
            // The first row of a merchant stores its text, and later rows copy that stored
            // QString, which shares its buffer instead of allocating another.
            auto key = merchantKeys.constFind(t.merchant);
            if (key == merchantKeys.cend())
                key = merchantKeys.insert(t.merchant, t.merchant);
            out.append(Row(t, category, *key));
        }
        return out;
    }();
    return rows;
}

// The same rows, each with its own copy of the merchant key's text: the reports must not rely
// on keys being shared.
const QList<Row> &rowsWithOwnKeys()
{
    static const QList<Row> rows = [] {
        QList<Row> out = generatedRows();
        // Building from pointer and length allocates a new buffer; plain assignment would go on
        // sharing the old one.
        for (Row &row : out)
            row.merchantKey = QString(row.merchantKey.constData(), row.merchantKey.size());
        return out;
    }();
    return rows;
}

// Times one report kind. The engine is filled before the loop, so generating the rows on first use
// is not counted.
void runReport(benchmark::State &state, ReportKind kind, ReportMeasure measure,
               PeriodGrouping grouping, int topN, bool ownKeys)
{
    ReportEngine engine;
    engine.rows = ownKeys ? rowsWithOwnKeys() : generatedRows();
    engine.isRefund = &bw::isSpendingRefund;
    engine.measure = measure;
    engine.grouping = grouping;
    engine.topN = topN;
    for (auto _ : state) {
        ReportOutput out = engine.run(kind);
        benchmark::DoNotOptimize(out);
    }
    // Makes the library print rows per second beside the time.
    state.SetItemsProcessed(state.iterations() * engine.rows.size());
}

// Registers at run time because the names are put together from each case's values. The last three
// cases repeat earlier ones with unshared keys, to be read in pairs.
void registerAll()
{
    struct Case
    {
        ReportKind kind;
        ReportMeasure measure;
        PeriodGrouping grouping;
        int topN = 25;   // the pane's first limit; 0 lists everything
        bool ownKeys = false;
    };
    const Case cases[] = {
        {ReportKind::summary, ReportMeasure::spent, PeriodGrouping::month},
        {ReportKind::category, ReportMeasure::spent, PeriodGrouping::month},
        {ReportKind::merchant, ReportMeasure::spent, PeriodGrouping::month},
        {ReportKind::merchant, ReportMeasure::net, PeriodGrouping::month},
        {ReportKind::account, ReportMeasure::spent, PeriodGrouping::month},
        {ReportKind::overTime, ReportMeasure::spent, PeriodGrouping::month},
        {ReportKind::categoryOverTime, ReportMeasure::spent, PeriodGrouping::month},
        {ReportKind::categoryOverTime, ReportMeasure::net, PeriodGrouping::quarter},
        {ReportKind::incomeExpense, ReportMeasure::spent, PeriodGrouping::month},
        {ReportKind::yearOverYear, ReportMeasure::spent, PeriodGrouping::month},
        {ReportKind::yearOverYear, ReportMeasure::net, PeriodGrouping::month},
        {ReportKind::largest, ReportMeasure::spent, PeriodGrouping::month},
        {ReportKind::largest, ReportMeasure::net, PeriodGrouping::month},
        {ReportKind::largest, ReportMeasure::spent, PeriodGrouping::month, 0},
        {ReportKind::recurring, ReportMeasure::spent, PeriodGrouping::month},
        {ReportKind::recurring, ReportMeasure::spent, PeriodGrouping::month, 0},
        {ReportKind::scheduleC, ReportMeasure::spent, PeriodGrouping::month},
        {ReportKind::summary, ReportMeasure::spent, PeriodGrouping::month, 25, true},
        {ReportKind::merchant, ReportMeasure::spent, PeriodGrouping::month, 25, true},
        {ReportKind::recurring, ReportMeasure::spent, PeriodGrouping::month, 0, true},
    };
    for (const Case &c : cases) {
        // The limit shows as 25 or All, and the key suffix keeps a pair's two names apart.
        const QString name = rawValue(c.kind) + u'/' + rawValue(c.measure) + u'/'
            + rawValue(c.grouping) + u'/' + (c.topN > 0 ? QString::number(c.topN) : u"All"_s)
            + (c.ownKeys ? u"/own key texts"_s : QString());
        benchmark::RegisterBenchmark(name.toStdString().c_str(), runReport, c.kind, c.measure,
                                     c.grouping, c.topN, c.ownKeys)
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Keeps text formatted with the default locale independent of the machine's settings.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Has to come before the run, which only sees benchmarks already registered.
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
