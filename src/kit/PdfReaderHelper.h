#pragma once

#include "Transaction.h"

#include <QString>

#include <functional>

namespace bw {

// The helper's side of PdfReaderProcess, for the helper program's main().
//
// The helper is started once for a batch of files, with a socket to the application as its one
// argument (a file descriptor number), and the memory limit already set on it. Each request on
// the socket is one file's path with the write end of a pipe; for each, the helper forks a
// reader of its own, which holds everything loaded and set up once, reads that file alone and
// ends. The reader writes to its pipe its process id (4 bytes), then either
// ReaderOutcome::Statement and the statement in StatementWire's form, or
// ReaderOutcome::OutOfMemory when it reached the memory limit; a reader that crashes or is
// killed leaves the pipe without either. Readers die with the helper, and the helper with the
// application. The helper ends when the socket is closed.
namespace PdfReaderHelper {

enum ReaderOutcome : char { Statement = 'S', OutOfMemory = 'M' };

// Serves the requests until the socket is closed; gives the program's exit code. `read` stands
// for readPdfStatement, which a test replaces with readings that fail in chosen ways.
int serve(int argc, char **argv, const std::function<ParsedStatement(const QString &path)> &read);

} // namespace PdfReaderHelper
} // namespace bw
