#include "PdfReaderProcess.h"

#include "StatementWire.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace bw {

namespace {

const QString needsTooMuchMemory = QStringLiteral("This PDF couldn't be read: it needs more memory than a statement should.");
const QString tookTooLong = QStringLiteral("This PDF took too long to read.");
const QString stoppedUnexpectedly = QStringLiteral("This PDF couldn't be read: reading it stopped unexpectedly.");
const QString couldNotStart = QStringLiteral("This PDF couldn't be read: the PDF reader couldn't be started.");

int remainingMs(const QDeadlineTimer &deadline)
{
    return int(std::clamp<qint64>(deadline.remainingTime(), 0, std::numeric_limits<int>::max()));
}

// Runs in the helper between fork and exec, so it makes system calls only. A limit that cannot
// be set keeps the helper from running at all: it is never run without one.
void limitHelper(rlim_t memoryLimit, pid_t parent)
{
    rlimit space{};
    if (getrlimit(RLIMIT_AS, &space) != 0)
        _exit(PdfReaderProcess::Unusable);
    space.rlim_cur = std::min(memoryLimit, space.rlim_max);
    space.rlim_max = space.rlim_cur;
    // A crash would otherwise write a core file the size of everything the PDF made it take.
    const rlimit noCore{0, 0};
    if (setrlimit(RLIMIT_AS, &space) != 0 || setrlimit(RLIMIT_CORE, &noCore) != 0)
        _exit(PdfReaderProcess::Unusable);
#ifdef Q_OS_LINUX
    // Killed when the thread that started it ends, which waits for it, or the application with
    // it. A parent already gone before the signal was asked for is caught by the check after.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
        _exit(PdfReaderProcess::Unusable);
#else
    Q_UNUSED(parent);
#endif
}

} // namespace

ParsedStatement PdfReaderProcess::read(const QString &path) const
{
    const QString fileName = QFileInfo(path).fileName();
    const auto failed = [&fileName](const QString &why) { return ParsedStatement::withWarning(fileName, why); };

    QProcess helper;
    helper.setProgram(program.isEmpty() ? defaultProgram() : program);
    helper.setArguments({path});
    helper.setStandardInputFile(QProcess::nullDevice());
    // Poppler's complaints about a damaged file go where they went when it was read here.
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const auto limit = rlim_t(memoryLimit > 0 ? memoryLimit : standardMemoryLimit());
    helper.setChildProcessModifier([limit, parent = getpid()] { limitHelper(limit, parent); });

    const QDeadlineTimer deadline(timeLimit);
    helper.start(QIODevice::ReadOnly);
    if (!helper.waitForStarted(remainingMs(deadline)) && helper.state() == QProcess::NotRunning)
        return failed(couldNotStart);
    if (!helper.waitForFinished(remainingMs(deadline)) && helper.state() != QProcess::NotRunning) {
        helper.kill();
        helper.waitForFinished(-1);
        return failed(tookTooLong);
    }
    if (helper.exitStatus() == QProcess::NormalExit && helper.exitCode() == OutOfMemory)
        return failed(needsTooMuchMemory);
    if (helper.exitStatus() != QProcess::NormalExit || helper.exitCode() != 0)
        return failed(stoppedUnexpectedly);
    auto statement = StatementWire::decode(helper.readAllStandardOutput());
    if (!statement)
        return failed(stoppedUnexpectedly);
    return std::move(*statement);
}

QString PdfReaderProcess::defaultProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/brindlewick-pdf-reader");
}

qint64 PdfReaderProcess::standardMemoryLimit()
{
    constexpr qint64 oneGiB = qint64(1) << 30;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return oneGiB;
    return std::min(oneGiB, qint64(pages) * pageSize / 4);
}

} // namespace bw
