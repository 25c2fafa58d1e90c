// Start-up to the first window shown, as the user waits for it: the application is started as a
// process of its own, offscreen, on a workspace of 100,000 transactions, and timed from launching
// the process until its main window has been painted once (goal < 500 ms). The process reports
// that paint and ends at once; its tear-down is not counted.
//
// The timed process is this program again with "--child FOLDER": it starts the application as
// main() does, on the data folder and settings prepared in FOLDER, as a returning user (the
// welcome window accepted). The day's backup is made by a warm-up start before the timed ones,
// as on every start of a day but the first.

#include "support/SyntheticWorkspace.h"
#include "support/StoreAccess.h"

#include "app/application/Application.h"
#include "app/widgets/Symbols.h"
#include "app/window/MainWindow.h"

#include "store/Store.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

using namespace bw;
using namespace Qt::StringLiterals;

namespace {

constexpr int transactionCount = 100'000;
constexpr char paintedLine[] = "painted\n";

QString settingsPath(const QString &folder)
{
    return folder + u"/settings.ini"_s;
}

QString dataFolder(const QString &folder)
{
    return folder + u"/Brindlewick"_s;
}

// Reports the first paint of any widget of the window on standard output and ends the process.
class FirstPaint final : public QObject
{
public:
    explicit FirstPaint(QWidget *window) : m_window(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == m_window) {
            m_seen = true;
            // Queued: the paint that is starting finishes first.
            QMetaObject::invokeMethod(
                this,
                [] {
                    std::fputs(paintedLine, stdout);
                    std::fflush(stdout);
                    std::_Exit(0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget *m_window;
    bool m_seen = false;
};

int runChild(int argc, char **argv, const QString &folder)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QApplication::setOrganizationName(u"Brindlewick"_s);
    QApplication::setApplicationName(u"Brindlewick"_s);
    QApplication::setApplicationDisplayName(u"Brindlewick"_s);
    QApplication::setWindowIcon(applicationIcon());

    QSettings settings(settingsPath(folder), QSettings::IniFormat);
    StoreEnvironment environment;
    environment.dataFolder = dataFolder(folder);
    environment.settings = &settings;
    environment.arguments = QApplication::arguments();
    Application app(std::move(environment));
    MainWindow *window = app.newMainWindow();
    FirstPaint firstPaint(window);
    qapp.installEventFilter(&firstPaint);
    return QApplication::exec();
}

// A data folder whose only workspace holds the generated transactions.
void prepare(const QString &folder)
{
    QSettings settings(settingsPath(folder), QSettings::IniFormat);
    StoreEnvironment environment;
    environment.dataFolder = dataFolder(folder);
    environment.settings = &settings;
    Store store(std::move(environment));
    store.start();
    // In the order a file the application wrote keeps them (by date, then statement), which the
    // start-up's passes over the transactions rely on to look a statement's account up once.
    bw::testing::StoreAccess::setState(store, testing::storedSyntheticWorkspace(transactionCount));
    store.save();
    // A returning user: the welcome window has been accepted and does not open.
    settings.setValue(u"acceptedTerms"_s, true);
    settings.sync();
}

bool startOnce(const QString &folder, qint64 *elapsedNs)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.setReadChannel(QProcess::StandardOutput);
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), {u"--child"_s, folder});
    // Timed to the child's report of its first paint: taking a process of a gigabyte apart
    // afterwards costs the kernel a tenth of a second that no user waits for.
    QByteArray out;
    qint64 painted = -1;
    while (painted < 0 && child.waitForReadyRead(60'000)) {
        out += child.readAllStandardOutput();
        if (out.contains(paintedLine))
            painted = timer.nsecsElapsed();
    }
    if (!child.waitForFinished(60'000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0
        || painted < 0)
        return false;
    *elapsedNs = painted;
    return true;
}

void startUpToFirstWindow(benchmark::State &state, const QString &folder)
{
    for (auto _ : state) {
        qint64 ns = 0;
        if (!startOnce(folder, &ns)) {
            state.SkipWithError("the application did not start and paint its window");
            return;
        }
        state.SetIterationTime(double(ns) / 1e9);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv, QString::fromLocal8Bit(argv[2]));
    // Leaves a prepared folder behind, to profile "--child FOLDER" on its own.
    if (argc >= 3 && qstrcmp(argv[1], "--prepare") == 0) {
        QCoreApplication app(argc, argv);
        prepare(QString::fromLocal8Bit(argv[2]));
        return 0;
    }

    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString folder = dir.path();
    prepare(folder);
    qint64 warmUp = 0;
    if (!startOnce(folder, &warmUp)) {
        std::fprintf(stderr, "the application did not start on the prepared workspace\n");
        return 1;
    }

    benchmark::RegisterBenchmark("startUpToFirstWindow/100000", startUpToFirstWindow, folder)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(3)
        ->Repetitions(3);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
