// brindlewick-pdf-reader FILE: reads one PDF statement the way the application would read it
// itself (readPdfStatement) and writes the statement to standard output in the form
// StatementWire decodes. Started by PdfReaderProcess, which sets its memory limit and ends it
// when it takes too long.
//
// Exit codes: 0 the statement was written; PdfReaderProcess::OutOfMemory when the memory limit
// was reached; PdfReaderProcess::Unusable when started wrongly or the output could not be
// written. A crash of any other kind ends it by its signal.

#include "kit/PdfReaderProcess.h"
#include "kit/PdfStatementReader.h"
#include "kit/StatementWire.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <exception>
#include <new>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using bw::PdfReaderProcess;

long pageSize = 4096;

[[noreturn]] void outOfMemory()
{
    _exit(PdfReaderProcess::OutOfMemory);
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

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    pageSize = sysconf(_SC_PAGESIZE);
    std::set_new_handler(outOfMemory);
    std::set_terminate(terminated);
    handleCrashes();

    if (argc != 2)
        return PdfReaderProcess::Unusable;
    // The statement has standard output to itself: anything else printed while reading goes to
    // standard error.
    const int out = dup(STDOUT_FILENO);
    if (out < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return PdfReaderProcess::Unusable;

    const QString path = QFile::decodeName(argv[1]);
    // The application object sets up the process as the application's own does (its locale),
    // so that the file reads as it would there.
    QCoreApplication app(argc, argv);
    const QByteArray statement = bw::StatementWire::encode(bw::readPdfStatement(path));
    if (!writeAll(out, statement) || close(out) != 0)
        return PdfReaderProcess::Unusable;
    return 0;
}
