// The PDF reader helper with readings that fail on purpose, for the tests of what the
// application makes of each failure. The first line of a file says what its reading does:
//   crash      a segmentation fault            abort    an abort, memory to spare
//   exit       ends without an outcome          hang     writes its process id to FILE.pid, waits for good
//   memory     allocates until the limit stops it (through operator new)
//   malloc     a failed malloc followed by an abort, as poppler gives up
//   limits     a statement whose one warning gives its address-space and core-file limits
// Any other file is read as the helper reads it.

#include "kit/PdfReaderHelper.h"
#include "kit/PdfStatementReader.h"

#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

bw::ParsedStatement readOrFail(const QString &path)
{
    QFile file(path);
    const QByteArray what = file.open(QIODevice::ReadOnly) ? file.readLine().trimmed() : QByteArray();
    if (what == "crash")
        raise(SIGSEGV);
    if (what == "abort")
        std::abort();
    if (what == "exit")
        _exit(1);
    if (what == "hang") {
        QFile pid(path + QStringLiteral(".pid"));
        if (pid.open(QIODevice::WriteOnly))
            pid.write(QByteArray::number(qint64(getpid())));
        pid.close();
        for (;;)
            pause();
    }
    if (what == "memory") {
        std::vector<std::unique_ptr<char[]>> kept;
        for (;;) {
            kept.emplace_back(new char[16 << 20]);
            std::memset(kept.back().get(), 1, 16 << 20);
        }
    }
    if (what == "malloc") {
        if (!std::malloc(size_t(1) << 46)) {
            std::fputs("Out of memory\n", stderr);
            std::abort();
        }
    }
    if (what == "limits") {
        rlimit space{}, core{};
        getrlimit(RLIMIT_AS, &space);
        getrlimit(RLIMIT_CORE, &core);
        return bw::ParsedStatement::withWarning(QFileInfo(path).fileName(),
                                                QStringLiteral("%1 %2").arg(space.rlim_cur).arg(core.rlim_cur));
    }
    return bw::readPdfStatement(path);
}

} // namespace

int main(int argc, char **argv)
{
    return bw::PdfReaderHelper::serve(argc, argv, readOrFail);
}
