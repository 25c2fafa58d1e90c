#include "PdfReaderHelper.h"

#include "StatementWire.h"

#include <QCoreApplication>
#include <QFile>

#include <poppler-qt6.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <new>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace bw::PdfReaderHelper {

namespace {

// The pipe of the file being read, in a reader; -1 in the helper itself.
int outputFd = -1;
long pageSize = 4096;

bool writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

[[noreturn]] void outOfMemory()
{
    const char outcome = OutOfMemory;
    if (outputFd >= 0)
        writeAll(outputFd, &outcome, 1);
    _exit(3);
}

[[noreturn]] void terminated()
{
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::bad_alloc &) {
            outOfMemory();
        } catch (...) {
        }
    }
    std::abort();
}

// Whether the address space in use is within an eighth of the limit. Signal-safe: system
// calls and arithmetic only.
bool nearAddressSpaceLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return false;
    const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char text[64];
    const ssize_t n = read(fd, text, sizeof text);
    close(fd);
    unsigned long long pages = 0;
    for (ssize_t i = 0; i < n && text[i] >= '0' && text[i] <= '9'; ++i)
        pages = pages * 10 + unsigned(text[i] - '0');
    return pages * unsigned(pageSize) + limit.rlim_cur / 8 >= limit.rlim_cur;
}

// Poppler gives up on a failed allocation by aborting (after "Out of memory" on standard error),
// and a stack that cannot grow ends in a segmentation fault. Either, when an allocation has
// just failed or the address space is all but used up, is the memory limit being reached;
// anything else stays the crash it is.
void crashed(int sig)
{
    if (errno == ENOMEM || nearAddressSpaceLimit())
        outOfMemory();
    signal(sig, SIG_DFL);
    raise(sig);
}

// The crash handler runs on a stack of its own: a fault may be the stack failing to grow.
void handleCrashes()
{
    static char crashStack[64 * 1024];
    stack_t stack{};
    stack.ss_sp = crashStack;
    stack.ss_size = sizeof crashStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action{};
    action.sa_handler = crashed;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int sig : {SIGABRT, SIGSEGV, SIGBUS})
        sigaction(sig, &action, nullptr);
}

// The next request: a path and the pipe for its reading. False once the socket is closed.
bool receive(int socket, QByteArray *path, int *output)
{
    for (;;) {
        QByteArray buffer(64 * 1024, Qt::Uninitialized);
        iovec part{buffer.data(), size_t(buffer.size())};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t n = recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        const cmsghdr *passed = CMSG_FIRSTHDR(&message);
        if (!passed || passed->cmsg_level != SOL_SOCKET || passed->cmsg_type != SCM_RIGHTS)
            continue;
        std::memcpy(output, CMSG_DATA(passed), sizeof(int));
        buffer.truncate(n);
        *path = std::move(buffer);
        return true;
    }
}

// In the forked reader: reads the one file and ends.
[[noreturn]] void readOne(const QString &path, int output, pid_t helper,
                          const std::function<ParsedStatement(const QString &)> &read)
{
    outputFd = output;
#ifdef Q_OS_LINUX
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != helper)
        _exit(2);
#else
    Q_UNUSED(helper);
#endif
    const qint32 pid = getpid();
    if (!writeAll(output, reinterpret_cast<const char *>(&pid), sizeof pid))
        _exit(2);
    const QByteArray statement = StatementWire::encode(read(path));
    const char outcome = Statement;
    if (!writeAll(output, &outcome, 1) || !writeAll(output, statement.constData(), statement.size()))
        _exit(2);
    // Closed before the process is taken down, which takes a while and which the application
    // need not wait for. Nothing of the helper's is torn down: it goes on serving other files.
    close(output);
    _exit(0);
}

} // namespace

int serve(int argc, char **argv, const std::function<ParsedStatement(const QString &path)> &read)
{
    pageSize = sysconf(_SC_PAGESIZE);
    std::set_new_handler(outOfMemory);
    std::set_terminate(terminated);
    handleCrashes();

    bool ok = false;
    const int socket = argc == 2 ? QByteArray(argv[1]).toInt(&ok) : -1;
    if (!ok || fcntl(socket, F_SETFD, FD_CLOEXEC) != 0)
        return 2;
    // Standard output belongs to nobody: anything printed while reading goes to standard error.
    if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return 2;
    // The application object sets up the process as the application's own does (its locale),
    // so that a file reads as it would there.
    QCoreApplication app(argc, argv);
    // Readers are never waited for: they report through their pipes.
    signal(SIGCHLD, SIG_IGN);
    // Poppler sets itself up (its fonts and encodings) while any document is open: one open
    // for good spares every reading doing so.
    const std::unique_ptr<Poppler::Document> keptOpen = Poppler::Document::loadFromData(
        "%PDF-1.1\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
        "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 10 10]>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n");

    const pid_t helper = getpid();
    QByteArray path;
    int output = -1;
    while (receive(socket, &path, &output)) {
        if (fork() == 0) {
            close(socket);
            readOne(QFile::decodeName(path), output, helper, read);
        }
        // A fork that failed leaves the pipe closed without an outcome: that file was not read.
        close(output);
    }
    return 0;
}

} // namespace bw::PdfReaderHelper
