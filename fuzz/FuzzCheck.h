#pragma once

// Shared by the fuzz targets: the entry point every target defines, and the check that turns a
// broken invariant into a crash, which libFuzzer keeps as a reproducer and the corpus replay
// reports as a failed test.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace bw::fuzz {

[[noreturn]] inline void fail(const char *condition, const char *file, int line, const QString &detail)
{
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n%s\n", file, line, condition, qPrintable(detail));
    std::fflush(stderr);
    std::abort();
}

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// For readers that take a path: the input as the file of that name in a folder kept for the
// whole run (each input replaces the one before). Returns its path.
inline QString inputFile(const QString &fileName, const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail("temporary file opens", __FILE__, __LINE__, file.errorString());
    if (file.write(bytes(data, size)) != qint64(size))
        fail("temporary file takes the whole input", __FILE__, __LINE__, file.errorString());
    return path;
}

} // namespace bw::fuzz

// Checks an invariant; the detail (a QString expression) is only built when it fails.
#define FUZZ_CHECK(condition, detail)                                                        \
    do {                                                                                     \
        if (!(condition))                                                                    \
            ::bw::fuzz::fail(#condition, __FILE__, __LINE__, (detail));                      \
    } while (false)
