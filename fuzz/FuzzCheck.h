#pragma once

// Shared by the fuzz targets: the entry point every target defines, and the check that turns a
// broken invariant into a crash, which libFuzzer keeps as a reproducer and the corpus replay
// reports as a failed test.

#include <QByteArray>
#include <QString>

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

} // namespace bw::fuzz

// Checks an invariant; the detail (a QString expression) is only built when it fails.
#define FUZZ_CHECK(condition, detail)                                                        \
    do {                                                                                     \
        if (!(condition))                                                                    \
            ::bw::fuzz::fail(#condition, __FILE__, __LINE__, (detail));                      \
    } while (false)
