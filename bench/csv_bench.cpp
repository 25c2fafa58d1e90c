// Reading large statement CSV files, beside a naive reading of the same file timed in the same
// run (bench/naive_csv_read.py: Python's csv module, dates parsed, Decimal amounts, the balance
// checked; run it by hand on any file the same way).
//
//   BankExport/100000     a bank export of 100,000 rows: 13 columns, newest first, a running
//                         balance, about 15 MB
//   BankExport/1000000    the same with 1,000,000 rows
//   Venmo/100000          a Venmo statement of 100,000 activities
//   ...Before             the reading as it stood before it worked on views (kept as the tests'
//                         oracle), for before-and-after figures
//
// `csv_bench --write bank|venmo ROWS FILE` writes one of the files, for reading by hand
// (`csv_bench --read now|before bank|venmo FILE` is the reading process).
//
// Every iteration reads the file through StatementParser::parse in a fresh process of this
// program, so that the peak memory is the reading's own, then runs the script on it. The time
// is the reading's own (the process start left out, as the script leaves out the interpreter's).
// Counters: peak_MB (the reading process's peak resident memory), naive_s and naive_peak_MB
// (the script's), times_faster (naive_s over the reading's time) and memory_ratio (peak_MB over
// naive_peak_MB). Three repetitions, with their min and max.
//
// Goals: at 100,000 rows (bank export and Venmo alike) at least 4 times faster than the script
// and at most twice its peak memory; 1,000,000 rows in at most 1.5 s and 800 MB.

#include "kit/StatementParser.h"
#include "reference/ReferenceCsvReading.h"
#include "support/LargeBankExport.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

extern char **environ;

using namespace bw;

namespace {

const BankCSVLabel label{QStringLiteral("Harbor CU"), QStringLiteral("Checking")};
std::string program;   // this program, for the reading processes

// ---------------------------------------------------------------------------------------------
// The files

class Random
{
public:
    quint32 next()
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return quint32(m_state >> 33);
    }
    int below(int n) { return int(next() % quint32(n)); }

private:
    quint64 m_state = 42;
};

const char *const merchants[] = {
    "SQ *BLUE MOOSE CAFE", "STARBUCKS STORE 1234", "SHELL OIL 57442", "MAVERIK #412", "WAL-MART #3021",
    "AMZN Mktp US*2K4LM9X1", "TARGET 00021", "COSTCO WHSE #0412", "TRADER JOE'S #118", "CHEVRON 0203",
    "DOORDASH*PANDA", "UBER *TRIP", "APPLE.COM/BILL", "NETFLIX.COM", "ROCKY MOUNTAIN POWER",
};
QByteArray money(qint64 cents)
{
    const qint64 magnitude = cents < 0 ? -cents : cents;
    return (cents < 0 ? "-" : "") + QByteArray::number(magnitude / 100) + '.'
        + QByteArray::number(magnitude % 100).rightJustified(2, '0');
}

// A credit union's export, newest row first, about three rows a day.
void writeBankExport(const QString &path, int rows)
{
    testing::writeLargeBankExport(path, {rows});
}

// A Venmo statement: the title block, the heading, the beginning balance, the activities oldest
// first, all from and to the Venmo balance, and the ending balance.
void writeVenmo(const QString &path, int rows)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray out = "Account Statement - (@demo-user) ,,,,,,,,,,,,,,,,,,,,,\r\n"
                     "Account Activity,,,,,,,,,,,,,,,,,,,,,\r\n"
                     ",ID,Datetime,Type,Status,Note,From,To,Amount (total),Amount (tip),Amount (tax),"
                     "Amount (fee),Tax Rate,Tax Exempt,Funding Source,Destination,Beginning Balance,"
                     "Ending Balance,Statement Period Venmo Fees,Terminal Location,Year to Date Venmo Fees,Disclaimer\r\n";
    const qint64 beginning = 50'000;
    out += ",,,,,,,,,,,,,,,,$" + money(beginning) + ",,,,,\r\n";
    static const char *const people[] = {"Pat Smith", "Sam Lee", "Alex Kim", "Jordan Diaz", "Riley Chen", "Casey Park"};
    static const char *const notes[] = {"Lunch", "Rent", "Groceries 🛒", "Concert tickets", "Dinner", "Utilities"};
    Random random;
    QDateTime when(QDate(2025, 1, 1), QTime(8, 0), QTimeZone::utc());
    qint64 running = beginning;
    for (int r = 0; r < rows; ++r) {
        when = when.addSecs(60 + random.below(600));
        const int kind = random.below(20);
        const char *person = people[random.below(6)];
        QByteArray type, from = "Demo User", to = person, funding = "Venmo balance", destination, note = notes[random.below(6)];
        qint64 cents = 0;
        if (kind < 12) {            // a payment, out or in
            type = "Payment";
            cents = random.below(2) ? -(500 + random.below(10'000)) : 500 + random.below(10'000);
            if (cents > 0)
                std::swap(from, to);
        } else if (kind < 16) {     // a request paid to the holder
            type = "Charge";
            cents = 500 + random.below(10'000);
            std::swap(from, to);
        } else if (kind < 19) {     // a card purchase
            type = "Merchant Transaction";
            to = merchants[random.below(15)];
            cents = -(200 + random.below(5'000));
            note.clear();
        } else {                    // out to the bank
            type = "Standard Transfer";
            to.clear();
            destination = "Chase Checking x1234";
            funding.clear();
            cents = -(1'000 + random.below(5'000));
            note.clear();
        }
        if (running + cents < 0)
            cents = -cents;
        running += cents;
        const QByteArray amount = (cents < 0 ? "- $" : "+ $") + money(cents < 0 ? -cents : cents);
        out += ',' + QByteArray::number(3'900'000'000'000LL + r) + ',' + when.toString(Qt::ISODate).left(19).toLatin1() + ','
            + type + ",Complete," + note + ',' + from + ',' + to + ',' + amount + ",,,,0,," + funding + ',' + destination
            + ",,,,Venmo,,\r\n";
        if (out.size() > (1 << 20)) {
            file.write(out);
            out.clear();
        }
    }
    out += ",,,,,,,,,,,,,,,,,$" + money(running) + ",$0.00,,$0.00,\r\n";
    file.write(out);
}

struct Files
{
    QTemporaryDir dir;
    QString bank(int rows) { return made(QStringLiteral("bank-%1.csv").arg(rows), rows, writeBankExport); }
    QString venmo(int rows) { return made(QStringLiteral("venmo-%1.csv").arg(rows), rows, writeVenmo); }

private:
    QString made(const QString &name, int rows, void (*write)(const QString &, int))
    {
        const QString path = dir.filePath(name);
        if (!QFile::exists(path))
            write(path, rows);
        return path;
    }
};

Files &files()
{
    static Files instance;
    return instance;
}

// ---------------------------------------------------------------------------------------------
// The processes

struct Run
{
    double seconds = 0;
    double peakMB = 0;
    qint64 kept = 0;
    bool ok = false;
};

// Runs a program with its standard output in a pipe, and reads "<seconds> <kept> ..." from it.
Run runProcess(const std::vector<std::string> &args)
{
    Run run;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<char *> argv;
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string output;
    char buffer[256];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, size_t(n));
    close(pipeEnds[0]);
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return run;
#ifdef __APPLE__
    run.peakMB = double(usage.ru_maxrss) / (1024.0 * 1024.0);
#else
    run.peakMB = double(usage.ru_maxrss) / 1024.0;
#endif
    long long kept = 0;
    run.ok = std::sscanf(output.c_str(), "%lf %lld", &run.seconds, &kept) == 2;
    run.kept = kept;
    return run;
}

// In the reading process: reads the file once and prints the time and the transactions kept.
int readInThisProcess(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool before = QByteArray(argv[2]) == "before";
    const bool bank = QByteArray(argv[3]) == "bank";
    const QString path = QString::fromLocal8Bit(argv[4]);
    QElapsedTimer timer;
    timer.start();
    const std::optional<BankCSVLabel> given = bank ? std::optional(label) : std::nullopt;
    const ParsedStatement statement = before ? reference::parseStatement(path, given) : StatementParser::parse(path, given);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("%.6f %lld %lld\n", seconds, static_cast<long long>(statement.transactions.size()),
                static_cast<long long>(statement.warnings.size()));
    return 0;
}

void read(benchmark::State &state, bool bank, bool before)
{
    const int rows = int(state.range(0));
    const QString path = bank ? files().bank(rows) : files().venmo(rows);
    const std::string file = path.toStdString();
    const std::string kind = bank ? "bank" : "venmo";
    Run ours, naive;
    for (auto _ : state) {
        ours = runProcess({program, "--read", before ? "before" : "now", kind, file});
        naive = runProcess({"python3", BW_NAIVE_CSV_READ, kind, file});
        if (!ours.ok || !naive.ok) {
            state.SkipWithError("a reading failed");
            return;
        }
        state.SetIterationTime(ours.seconds);
    }
    state.counters["peak_MB"] = ours.peakMB;
    state.counters["naive_s"] = naive.seconds;
    state.counters["naive_peak_MB"] = naive.peakMB;
    state.counters["times_faster"] = naive.seconds / ours.seconds;
    state.counters["memory_ratio"] = ours.peakMB / naive.peakMB;
    state.counters["transactions"] = double(ours.kept);
    state.counters["file_MB"] = double(QFile(path).size()) / 1e6;
}

void configure(benchmark::internal::Benchmark *b)
{
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3)
        ->ComputeStatistics("min", [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics("max", [](const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); })
        ->DisplayAggregatesOnly(true);
}

} // namespace

BENCHMARK_CAPTURE(read, BankExport, true, false)->Arg(100'000)->Arg(1'000'000)->Apply(configure);
BENCHMARK_CAPTURE(read, Venmo, false, false)->Arg(100'000)->Apply(configure);
BENCHMARK_CAPTURE(read, BankExportBefore, true, true)->Arg(100'000)->Arg(1'000'000)->Apply(configure);
BENCHMARK_CAPTURE(read, VenmoBefore, false, true)->Arg(100'000)->Apply(configure);

int main(int argc, char **argv)
{
    program = argv[0];
    if (argc == 5 && std::string(argv[1]) == "--read")
        return readInThisProcess(argc, argv);
    if (argc == 5 && std::string(argv[1]) == "--write") {
        // csv_bench --write bank|venmo ROWS FILE: one of the files, to read by hand.
        (std::string(argv[2]) == "bank" ? writeBankExport : writeVenmo)(QString::fromLocal8Bit(argv[4]), std::atoi(argv[3]));
        return 0;
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
