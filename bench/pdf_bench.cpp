// Reading an Apple Card statement against the bare cost of getting its words out of poppler:
// the row building and matching should add at most half again to the extraction. The
// application reads a statement file in a helper process (started for the import, as for a
// batch of one file), which should add at most a fifth to reading it here
// (readStatementFileInHelper against readStatementFile).
//
// expandingPdf reads decompression bombs of 98 KB, 196 KB and 3 MB through the helper: each
// should end with the memory warning within 15 s, and this process (the application's side)
// should stay under 400 MB at its peak (app_peak_MB). The readings' own peaks are not counted:
// the helper never waits for them, so their use does not reach this process's accounts.
// They are not read here: any of them would take this process past 10 GB.
#include "kit/AppleCardParser.h"
#include "kit/PdfReaderProcess.h"
#include "kit/PdfStatementReader.h"
#include "support/ExpandingPdf.h"
#include "support/PdfReading.h"
#include "support/StatementPdf.h"

#include <poppler-qt6.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

#include <sys/resource.h>

namespace {

constexpr int pageCount = 20;
constexpr int rowsPerPage = 45;

QByteArray statementPdf()
{
    static const QByteArray bytes = [] {
        bw::test::StatementPdfBuilder pdf;
        pdf.lines(40, 50, {"Apple Card Customer", "JANE Q DOE, 1 MAIN ST, SPRINGFIELD", "Dec 15 - Jan 14, 2024",
                           "Previous Total Balance $1,500.00", "Total Balance $9,999.99", "Interest charge $12.34"});
        int n = 0;
        for (int p = 0; p < pageCount; ++p) {
            if (p > 0)
                pdf.page();
            pdf.text(40, 40, p == 0 ? "Payments made by Jane Doe" : "Transactions by Jane Doe");
            for (int r = 0; r < rowsPerPage; ++r, ++n) {
                const int day = 1 + n % 28;
                const QString date = QStringLiteral("01/%1/2024").arg(day, 2, 10, QLatin1Char('0'));
                const double y = 130 + r * 14;
                if (p == 0 && r < 3) {
                    pdf.text(40, y, date + QStringLiteral(" ACH Deposit Internet transfer from account ending in 1234"));
                    pdf.text(520, y, QStringLiteral("-$250.00"));
                    continue;
                }
                // Columns as the statement draws them: date, merchant, Daily Cash, amount.
                pdf.text(40, y, date);
                pdf.text(100, y, QStringLiteral("MERCHANT %1 1234 MAIN ST SPRINGFIELD USA").arg(n));
                pdf.text(400, y, QStringLiteral("2%"));
                pdf.text(440, y, QStringLiteral("$%1.%2").arg(n % 9).arg(10 + n % 90));
                pdf.text(520, y, QStringLiteral("$%1.%2").arg(10 + n % 300).arg(10 + n % 89));
            }
            pdf.text(40, 130 + rowsPerPage * 14, QStringLiteral("Total charges, credits and returns $1,234.56"));
        }
        return pdf.data();
    }();
    return bytes;
}

void extractText(benchmark::State &state)
{
    const QByteArray bytes = statementPdf();
    for (auto _ : state) {
        const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
        size_t words = 0;
        for (int i = 0; i < document->numPages(); ++i) {
            const std::unique_ptr<Poppler::Page> page = document->page(i);
            words += page->textList().size();
        }
        benchmark::DoNotOptimize(words);
    }
    state.counters["pages"] = pageCount;
}

void parseAppleCard(benchmark::State &state)
{
    const QByteArray bytes = statementPdf();
    for (auto _ : state) {
        const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
        const bw::ParsedStatement result = bw::AppleCardParser::parse(*document, QStringLiteral("apple.pdf"));
        if (result.transactions.size() != pageCount * rowsPerPage + 1)
            state.SkipWithError("the statement did not read completely");
        benchmark::DoNotOptimize(result);
    }
    state.counters["pages"] = pageCount;
}

// The whole road from a file: opening it, the Self Visa and Apple Card tests, and the parse.
void readStatementFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("apple.pdf"));
    bw::test::StatementPdfBuilder::writeFile(path, statementPdf());
    for (auto _ : state) {
        const bw::ParsedStatement result = bw::readPdfStatement(path);
        benchmark::DoNotOptimize(result);
    }
    state.counters["pages"] = pageCount;
}

void readStatementFileInHelper(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("apple.pdf"));
    bw::test::StatementPdfBuilder::writeFile(path, statementPdf());
    const bw::PdfReaderProcess helper = bw::testing::builtPdfReader();
    for (auto _ : state) {
        const bw::ParsedStatement result = helper.read(path);
        if (result.transactions.size() != pageCount * rowsPerPage + 1)
            state.SkipWithError("the statement did not read completely");
        benchmark::DoNotOptimize(result);
    }
    state.counters["pages"] = pageCount;
}

double peakMegabytes(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_maxrss) / 1024;   // kilobytes on Linux
}

void expandingPdf(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bomb.pdf"));
    const QByteArray bytes = bw::test::expandingStreamPdf(qsizetype(state.range(0)));
    bw::test::StatementPdfBuilder::writeFile(path, bytes);
    const bw::PdfReaderProcess helper = bw::testing::builtPdfReader();
    for (auto _ : state) {
        const bw::ParsedStatement result = helper.read(path);
        if (result.warnings != QStringList{u"This PDF couldn't be read: it needs more memory than a statement should."_qs})
            state.SkipWithError("the file did not end with the memory warning");
    }
    state.counters["file_KB"] = double(bytes.size()) / 1024;
    state.counters["expands_to_MB"] = double(bw::test::expandedContentSize(qsizetype(state.range(0)))) / (1 << 20);
    state.counters["app_peak_MB"] = peakMegabytes(RUSAGE_SELF);
}

} // namespace

// On a busy machine the fastest of several repetitions is the figure to compare
// (--benchmark_repetitions=10 --benchmark_report_aggregates_only=true).
double fastest(const std::vector<double> &times)
{
    return times.empty() ? 0 : *std::min_element(times.begin(), times.end());
}

BENCHMARK(extractText)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(parseAppleCard)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(readStatementFile)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(readStatementFileInHelper)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(expandingPdf)->Arg(100'000)->Arg(200'000)->Arg(3'000'000)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

int main(int argc, char **argv)
{
    // QPdfWriter needs an application object for its fonts.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
