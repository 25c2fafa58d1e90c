#include "PdfReaderProcess.h"

#include "PdfReaderHelper.h"
#include "StatementWire.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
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

// Runs in the helper between fork and exec, so it makes system calls only. A limit that cannot
// be set keeps the helper from running at all: it never runs without one.
void prepareHelper(rlim_t memoryLimit, pid_t parent, int socket)
{
    // The helper's end of the socket is the one descriptor it inherits.
    if (fcntl(socket, F_SETFD, 0) != 0)
        _exit(2);
#ifndef __SANITIZE_ADDRESS__
    rlimit space{};
    if (getrlimit(RLIMIT_AS, &space) != 0)
        _exit(2);
    space.rlim_cur = std::min(memoryLimit, space.rlim_max);
    space.rlim_max = space.rlim_cur;
    if (setrlimit(RLIMIT_AS, &space) != 0)
        _exit(2);
#else
    // AddressSanitizer reserves terabytes of address space for its shadow memory and cannot
    // start under any limit: a sanitized build reads without one.
    Q_UNUSED(memoryLimit);
#endif
    // A crash would otherwise write a core file the size of everything the PDF made it take.
    const rlimit noCore{0, 0};
    if (setrlimit(RLIMIT_CORE, &noCore) != 0)
        _exit(2);
#ifdef Q_OS_LINUX
    // Killed when the thread that started it ends (it waits for the batch to be read) or the
    // application with it. A parent already gone before the signal was asked for is caught by
    // the check after.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
        _exit(2);
#else
    Q_UNUSED(parent);
#endif
}

// Hands the helper a path and the write end of the pipe its reading answers on.
bool sendRequest(int socket, const QByteArray &path, int output)
{
    iovec part{const_cast<char *>(path.constData()), size_t(path.size())};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr *passed = CMSG_FIRSTHDR(&message);
    passed->cmsg_level = SOL_SOCKET;
    passed->cmsg_type = SCM_RIGHTS;
    passed->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(passed), &output, sizeof(int));
    for (;;) {
        const ssize_t n = sendmsg(socket, &message, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        return n == path.size();
    }
}

// Everything the reading writes, until it closes the pipe (true) or the deadline passes (false).
bool readUntilEnd(int fd, const QDeadlineTimer &deadline, QByteArray *out)
{
    char chunk[64 * 1024];
    for (;;) {
        const qint64 remaining = deadline.remainingTime();
        if (remaining == 0)
            return false;
        pollfd wait{fd, POLLIN, 0};
        const int ready = poll(&wait, 1, remaining < 0 ? -1 : int(std::min<qint64>(remaining, INT_MAX)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            return false;
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return true;
        out->append(chunk, n);
    }
}

} // namespace

ParsedStatement PdfReaderProcess::read(const QString &path) const
{
    return PdfReaderSession(*this).read(path);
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

PdfReaderSession::PdfReaderSession(PdfReaderProcess settings)
    : m_settings(std::move(settings))
{
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0)
        return;
    const int helperEnd = sockets[1];
    m_helper = std::make_unique<QProcess>();
    m_helper->setProgram(m_settings.program.isEmpty() ? PdfReaderProcess::defaultProgram() : m_settings.program);
    m_helper->setArguments({QString::number(helperEnd)});
    m_helper->setStandardInputFile(QProcess::nullDevice());
    m_helper->setStandardOutputFile(QProcess::nullDevice());
    // Poppler's complaints about a damaged file go where they went when it was read here.
    m_helper->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const auto limit = rlim_t(m_settings.memoryLimit > 0 ? m_settings.memoryLimit
                                                         : PdfReaderProcess::standardMemoryLimit());
    m_helper->setChildProcessModifier(
        [limit, parent = getpid(), helperEnd] { prepareHelper(limit, parent, helperEnd); });
    m_helper->start();
    const bool started = m_helper->waitForStarted();
    close(helperEnd);
    if (started)
        m_socket = sockets[0];
    else
        close(sockets[0]);
}

PdfReaderSession::~PdfReaderSession()
{
    // A closed socket ends the helper; the process object kills it if it has not ended soon.
    if (m_socket >= 0) {
        close(m_socket);
        m_helper->waitForFinished(2000);
    }
}

ParsedStatement PdfReaderSession::read(const QString &path) const
{
    const QString fileName = QFileInfo(path).fileName();
    const auto failed = [&fileName](const QString &why) { return ParsedStatement::withWarning(fileName, why); };
    if (m_socket < 0)
        return failed(couldNotStart);

    const QDeadlineTimer deadline(m_settings.timeLimit);
    int pipe[2];
    if (pipe2(pipe, O_CLOEXEC) != 0)
        return failed(stoppedUnexpectedly);
    const bool sent = sendRequest(m_socket, QFile::encodeName(path), pipe[1]);
    close(pipe[1]);
    QByteArray output;
    const bool ended = sent && readUntilEnd(pipe[0], deadline, &output);
    // The reading's process id, then its outcome.
    qint32 pid = 0;
    if (output.size() >= qsizetype(sizeof pid))
        std::memcpy(&pid, output.constData(), sizeof pid);
    // A reading that has not closed its pipe is still there to be killed.
    if (sent && !ended && pid > 0)
        ::kill(pid, SIGKILL);
    close(pipe[0]);
    if (!sent)
        return failed(stoppedUnexpectedly);
    if (!ended)
        return failed(tookTooLong);
    const QByteArrayView outcome = QByteArrayView(output).sliced(std::min(output.size(), qsizetype(sizeof pid)));
    if (outcome.startsWith(PdfReaderHelper::OutOfMemory))
        return failed(needsTooMuchMemory);
    if (!outcome.startsWith(PdfReaderHelper::Statement))
        return failed(stoppedUnexpectedly);
    auto statement = StatementWire::decode(outcome.sliced(1));
    if (!statement)
        return failed(stoppedUnexpectedly);
    return std::move(*statement);
}

} // namespace bw
