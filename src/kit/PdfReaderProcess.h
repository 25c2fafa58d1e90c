#pragma once

#include "Transaction.h"

#include <QString>

#include <chrono>

namespace bw {

// Reads PDF statements in a helper process (the program "brindlewick-pdf-reader", beside the
// application), so that a PDF which would take all the memory there is, never finish, or crash
// poppler costs its own reading only: the helper runs with an address-space limit and a time
// limit, is killed when it takes too long, and dies with the process that started it.
//
// A value type; read() keeps no state and may run on several threads at once, one helper each.
struct PdfReaderProcess
{
    // The helper's exit codes besides 0 (the statement was written to its output).
    enum ExitCode { Unusable = 2, OutOfMemory = 3 };

    // The helper program. Empty: defaultProgram().
    QString program;
    // The helper's address space in bytes. 0: standardMemoryLimit().
    qint64 memoryLimit = 0;
    std::chrono::milliseconds timeLimit = std::chrono::seconds(60);

    // What readPdfStatement(path) gives, read by the helper. When the helper cannot give it,
    // the statement holds nothing but a warning saying why.
    ParsedStatement read(const QString &path) const;

    // The helper beside the running program.
    static QString defaultProgram();
    // 1 GiB, or a quarter of the machine's memory when that is less.
    static qint64 standardMemoryLimit();
};

} // namespace bw
