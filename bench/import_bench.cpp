// An import of 120 statement files (60 Apple Card PDFs, 60 labelled bank exports) into a
// workspace that already holds 100,000 transactions. The reading runs off the main thread and
// must use the machine's cores: a batch read in parallel should take at most a fifth of reading
// its files one after another. The merge runs on the main thread, where anything much over
// 150 ms is felt as a frozen window; it is measured alone and with what follows it there
// (rebuilding the rows, saving the workspace file).
//
//   readOneFile        one file read and fingerprinted (the average over the batch), PDFs in
//                      this process
//   readBatchSerial    the batch read one file after another on one thread
//   readBatchParallel  the batch read as the import reads it: each PDF in a process of its own,
//                      forked by the batch's PDF reader helper
//   readBatchParallelInProcess  the same with the PDFs read in this process, as before they
//                      were read in helpers (the helpers should add at most 30%)
//   mergeOnly          mergeReadings of the batch's results into the workspace, and its messages
//   mainThreadFinish   the import's whole main-thread part: finding the files, the label
//                      test, the merge, rebuilding the rows and saving (reading excluded)
//   wholeImport        from importURLs() until the batch is merged
//   mainThreadAtEnd    the main thread's time once the batch is read: the events it handles
//                      until the import has ended (the merge and the rows are made on a
//                      worker; the swap-in, the custom range, the account choice and the save
//                      stay on the main thread). `...WithoutWriting` leaves the save out.
//   largeExportIntoWorkspace  one bank export of 100,000 rows imported into the workspace,
//                      from importURLs() until the import has landed: merged, its rows
//                      indexed for the search and the workspace file written (goal: 1 s).
//                      Counters: merged_s (the import no longer busy), searched_s (a search
//                      of the new rows answered), longest_ms (the main
//                      thread's longest stretch of processor time handling events meanwhile).

#include "store/DataFolder.h"
#include "store/Store.h"
#include "support/StoreAccess.h"

#include "kit/StatementParser.h"
#include "support/PdfReading.h"
#include "support/LargeBankExport.h"
#include "support/StatementPdf.h"
#include "support/SyntheticWorkspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <ctime>

using namespace bw;

namespace {

constexpr int workspaceSize = 100000;
constexpr int pdfFiles = 60;
constexpr int csvFiles = 60;
constexpr int pdfPages = 2;
constexpr int rowsPerPage = 30;
constexpr int csvRows = 80;

const char16_t *const merchants[] = {
    u"SQ *BLUE MOOSE CAFE", u"STARBUCKS STORE 1234", u"SHELL OIL 57442", u"MAVERIK #412", u"WAL-MART #3021",
    u"AMZN Mktp US*2K4LM9X1", u"TARGET 00021", u"COSTCO WHSE #0412", u"TRADER JOE'S #118", u"CHEVRON 0203",
    u"DOORDASH*PANDA", u"UBER *TRIP", u"APPLE.COM/BILL", u"NETFLIX.COM", u"ROCKY MOUNTAIN POWER",
};

// One Apple Card statement of a month: the header the reader recognizes, then two pages of
// purchases dated within the month.
QByteArray appleCardPdf(int file)
{
    const QDate month = QDate(2021, 1, 1).addMonths(file);
    test::StatementPdfBuilder pdf;
    pdf.lines(40, 50, {QStringLiteral("Apple Card Customer"), QStringLiteral("JANE Q DOE, 1 MAIN ST, SPRINGFIELD"),
                       month.toString(u"MMM 1 - MMM 28, yyyy"), QStringLiteral("Previous Total Balance $1,500.00"),
                       QStringLiteral("Total Balance $9,999.99"), QStringLiteral("Interest charge $0.00")});
    int n = 0;
    for (int p = 0; p < pdfPages; ++p) {
        if (p > 0)
            pdf.page();
        pdf.text(40, 40, QStringLiteral("Transactions by Jane Doe"));
        for (int r = 0; r < rowsPerPage; ++r, ++n) {
            const double y = 130 + r * 14;
            pdf.text(40, y, month.addDays(n % 28).toString(u"MM/dd/yyyy"));
            pdf.text(100, y, QStringLiteral("%1 SPRINGFIELD USA").arg(QString::fromUtf16(merchants[n % std::size(merchants)])));
            pdf.text(400, y, QStringLiteral("2%"));
            pdf.text(440, y, QStringLiteral("$0.%1").arg(10 + n % 89));
            pdf.text(520, y, QStringLiteral("$%1.%2").arg(10 + (n * 7 + file) % 300).arg(10 + n % 89));
        }
        pdf.text(40, 130 + rowsPerPage * 14, QStringLiteral("Total charges, credits and returns $1,234.56"));
    }
    return pdf.data();
}

// A bank export of one month with a running balance that checks out.
QByteArray bankExport(int file)
{
    const QDate month = QDate(2021, 1, 1).addMonths(file);
    QByteArray text = "Date,Description,Amount,Balance\n";
    qint64 balanceCents = 500000;
    for (int r = 0; r < csvRows; ++r) {
        const qint64 cents = r % 10 == 0 ? 250000 : -(100 + (r * 37 + file) % 9000);
        balanceCents += cents;
        const auto money = [](qint64 c) {
            return QStringLiteral("%1%2.%3").arg(c < 0 ? u"-"_qs : QString()).arg(qAbs(c) / 100).arg(qAbs(c) % 100, 2, 10, QLatin1Char('0'));
        };
        text += QStringLiteral("%1,%2,%3,%4\n")
                    .arg(month.addDays(r % 28).toString(u"M/d/yyyy"),
                         QString::fromUtf16(merchants[(r + file) % std::size(merchants)]), money(cents),
                         money(balanceCents))
                    .toUtf8();
    }
    return text;
}

struct Fixture
{
    QTemporaryDir dir;
    QSettings settings{dir.filePath(u"settings.ini"_qs), QSettings::IniFormat};
    const QString id = u"6F9619FF-8B86-D011-B42D-00C04FC96401"_qs;
    QString folder = dir.filePath(u"Statements"_qs);
    QStringList paths;
    SavedState workspace = testing::importedWorkspace(workspaceSize);
    QMap<QString, BankCSVLabel> labels;
    QHash<QString, QString> names;

    Fixture()
    {
        QDir().mkpath(folder);
        for (int f = 0; f < pdfFiles + csvFiles; ++f) {
            const bool pdf = f < pdfFiles;
            const QString path = folder + (pdf ? u"/card-%1.pdf"_qs : u"/export-%1.csv"_qs).arg(f, 3, 10, QLatin1Char('0'));
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(pdf ? appleCardPdf(f) : bankExport(f));
            paths.append(path);
            if (!pdf) {
                labels.insert(path, BankCSVLabel{u"Harbor CU"_qs, u"Checking (0042)"_qs});
                names.insert(path, QFileInfo(path).fileName());
            }
        }
        workspace.bankCSVLabels = labels;
    }

    // The import's own reader: CSV files here, PDFs in the helper the build made.
    static StatementReader importReader()
    {
        StatementReader reader;
        reader.pdfReader = testing::builtPdfReader();
        return reader;
    }

    StoreEnvironment environment(bool synchronous, StatementReader reader = importReader())
    {
        StoreEnvironment env;
        env.dataFolder = dir.filePath(u"Brindlewick"_qs);
        env.settings = &settings;
        env.synchronousReading = synchronous;
        env.reader = std::move(reader);
        return env;
    }

    // A store holding the workspace, rows built.
    std::unique_ptr<Store> store(bool synchronous, StatementReader reader = importReader())
    {
        auto s = std::make_unique<Store>(environment(synchronous, std::move(reader)));
        s->setWorkspaceID(id);
        bw::testing::StoreAccess::setState(*s, workspace);
        bw::testing::StoreAccess::rebuild(*s);
        return s;
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

const QList<Store::ReadResult> &readResults()
{
    static const QList<Store::ReadResult> results = [] {
        Fixture &f = fixture();
        return readBatch(f.paths, f.labels, f.names, Fixture::importReader(), true);
    }();
    return results;
}

void readOneFile(benchmark::State &state)
{
    Fixture &f = fixture();
    qsizetype k = 0;
    for (auto _ : state) {
        const QString &path = f.paths[k++ % f.paths.size()];
        const auto label = f.labels.constFind(path);
        ParsedStatement s = StatementParser::parse(path, label != f.labels.cend() ? std::optional(*label) : std::nullopt,
                                                   f.names.value(path));
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(DataFolder::fileHash(path));
    }
}

// Every file read in this process, PDFs included.
StatementReader inProcessReader()
{
    StatementReader reader;
    reader.parse = [](const QString &path, const std::optional<BankCSVLabel> &label,
                      const std::optional<QString> &sourceName) { return StatementParser::parse(path, label, sourceName); };
    return reader;
}

void readBatch(benchmark::State &state, bool parallel, const StatementReader &reader = Fixture::importReader())
{
    Fixture &f = fixture();
    qsizetype transactions = 0;
    for (auto _ : state) {
        const QList<Store::ReadResult> results = readBatch(f.paths, f.labels, f.names, reader, parallel);
        transactions = 0;
        for (const Store::ReadResult &r : results)
            transactions += r.statement.transactions.size();
    }
    if (transactions != pdfFiles * pdfPages * rowsPerPage + csvFiles * csvRows)
        state.SkipWithError("the statements did not read completely");
    state.counters["files"] = double(f.paths.size());
    state.counters["transactions"] = double(transactions);
}

void readBatchSerial(benchmark::State &state)
{
    readBatch(state, false);
}

void readBatchParallel(benchmark::State &state)
{
    readBatch(state, true);
}

void readBatchParallelInProcess(benchmark::State &state)
{
    readBatch(state, true, inProcessReader());
}

void mergeOnly(benchmark::State &state)
{
    Fixture &f = fixture();
    const QList<Store::ReadResult> &results = readResults();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    qsizetype size = 0;
    SavedState s;
    MergeResult merged;
    for (auto _ : state) {
        state.PauseTiming();
        merged = MergeResult();
        s = f.workspace;   // shared, as the undo step shares it with the live state
        state.ResumeTiming();
        merged = mergeReadings(std::move(s), results, false, now);
        const QStringList messages = importMessages(merged.record, u"Main"_qs, true);
        benchmark::DoNotOptimize(messages);
        size = merged.state.transactions.size();
    }
    state.counters["transactions"] = double(size);
}

// Every reading is answered from the results read once, so that only the main thread's part
// of the import is timed.
StatementReader cachedReader()
{
    StatementReader reader;
    reader.parse = [](const QString &path, const std::optional<BankCSVLabel> &, const std::optional<QString> &) {
        for (const Store::ReadResult &r : readResults()) {
            if (r.path == path)
                return r.statement;
        }
        return ParsedStatement();
    };
    return reader;
}

void mainThreadFinish(benchmark::State &state)
{
    Fixture &f = fixture();
    readResults();
    for (auto _ : state) {
        state.PauseTiming();
        auto store = f.store(true, cachedReader());
        state.ResumeTiming();
        store->importURLs({f.folder});
        if (store->state().transactions.size() <= workspaceSize || store->storageProblem())
            state.SkipWithError("the batch was not merged and saved");
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
}

void wholeImport(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        auto store = f.store(false);
        state.ResumeTiming();
        store->importURLs({f.folder});
        while (store->isImporting()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::usleep(200);
        }
        if (store->state().transactions.size() <= workspaceSize)
            state.SkipWithError("the batch was not merged");
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
}

// Runs the event loop until the import has ended and gives the main thread's processor time
// spent handling events (polling with nothing to do is not counted; on a busy machine the
// wall time would count the other processes too), and the longest single stretch.
struct MainThreadTime
{
    qint64 totalNs = 0;
    qint64 longestNs = 0;
};

qint64 threadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

MainThreadTime handleEventsUntilImported(Store &store)
{
    MainThreadTime time;
    QEventLoop loop;
    while (store.isImporting()) {
        const qint64 start = threadCpuNs();
        const bool handled = loop.processEvents(QEventLoop::AllEvents);
        const qint64 ns = threadCpuNs() - start;
        if (handled) {
            time.totalNs += ns;
            time.longestNs = std::max(time.longestNs, ns);
        } else {
            QThread::usleep(100);
        }
    }
    return time;
}

void mainThreadAtEnd(benchmark::State &state, bool writing)
{
    Fixture &f = fixture();
    readResults();
    double longestMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto store = f.store(false, cachedReader());
        if (!writing)
            store->setWorkspaceID(u"not-a-uuid"_qs);   // save() refuses at once
        store->importURLs({f.folder});
        const MainThreadTime time = handleEventsUntilImported(*store);
        state.SetIterationTime(double(time.totalNs) / 1e9);
        longestMs = std::max(longestMs, double(time.longestNs) / 1e6);
        if (store->state().transactions.size() <= workspaceSize || (writing && store->storageProblem()))
            state.SkipWithError("the batch was not merged and saved");
        store.reset();
        state.ResumeTiming();
    }
    state.counters["longest_ms"] = longestMs;
}

// A bank export of 100,000 rows over the last months of the workspace and the months after
// it, so that its transactions fall among the workspace's and not only after them.
const QString &largeExport()
{
    static const QString path = [] {
        const QString p = fixture().dir.filePath(u"Large/export-100k.csv"_qs);
        QDir().mkpath(QFileInfo(p).path());
        testing::writeLargeBankExport(p, {100'000, QDate(2025, 6, 30), 100});
        return p;
    }();
    return path;
}

void largeExportIntoWorkspace(benchmark::State &state)
{
    Fixture &f = fixture();
    const QString path = largeExport();
    const BankCSVLabel label{u"Harbor CU"_qs, u"Checking (0042)"_qs};
    double mergedS = 0;
    double searchedS = 0;
    double longestMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto store = f.store(false);
        state.ResumeTiming();
        QElapsedTimer wall;
        wall.start();
        qint64 longestNs = 0;
        {
            const qint64 start = threadCpuNs();
            store->importURLs({path}, label);
            longestNs = threadCpuNs() - start;
        }
        longestNs = std::max(longestNs, handleEventsUntilImported(*store).longestNs);
        mergedS = double(wall.nsecsElapsed()) / 1e9;
        // A search reads the index of the new rows, waiting for it when it is not made yet.
        store->setSearch(u"STARBUCKS"_qs);
        benchmark::DoNotOptimize(store->filteredPositions());
        searchedS = double(wall.nsecsElapsed()) / 1e9;
        store->waitForSaves();
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
        longestMs = std::max(longestMs, double(longestNs) / 1e6);
        if (store->state().transactions.size() < workspaceSize + 100'000 || store->storageProblem())
            state.SkipWithError("the export was not merged and saved");
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.counters["merged_s"] = mergedS;
    state.counters["searched_s"] = searchedS;
    state.counters["longest_ms"] = longestMs;
}

void mainThreadAtEndOfImport(benchmark::State &state)
{
    mainThreadAtEnd(state, true);
}

void mainThreadAtEndOfImportWithoutWriting(benchmark::State &state)
{
    mainThreadAtEnd(state, false);
}

} // namespace

BENCHMARK(mainThreadAtEndOfImport)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(mainThreadAtEndOfImportWithoutWriting)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(largeExportIntoWorkspace)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);
BENCHMARK(readOneFile)->Unit(benchmark::kMillisecond);
BENCHMARK(readBatchSerial)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(readBatchParallel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(readBatchParallelInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(mergeOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(mainThreadFinish)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(wholeImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);   // the PDF writer draws with fonts
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
