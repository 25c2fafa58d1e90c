#pragma once

#include "BankCSVParser.h"
#include "Transaction.h"

#include <QString>

#include <functional>
#include <optional>

namespace bw {

// Stands between the import and the statement readers: picks the reader for a file and marks
// every transaction with its institution. Keeps no state; safe to call from any thread.
namespace StatementParser {

// True for a ".csv" file of UTF-8 text that is no Venmo statement and has a bank export
// heading row among its first ten rows: it needs an institution and account from the user.
bool needsLabel(const QString &path);

// Whether the file is read as a PDF statement: any file but a ".csv" one.
bool readsAsPdf(const QString &path);

// How a PDF statement is read: readPdfStatement() in this process when none is given. The
// import gives a reading in a helper process (PdfReaderSession).
using PdfReader = std::function<ParsedStatement(const QString &path)>;

// Reads one statement file. `sourceName` is the name under which a bank export is kept; the
// other readers always get the file's own name. Never fails: a file that cannot be read or
// recognized gives no transactions and a warning.
ParsedStatement parse(const QString &path, const std::optional<BankCSVLabel> &label = std::nullopt,
                      const std::optional<QString> &sourceName = std::nullopt, const PdfReader &readPdf = {});

} // namespace StatementParser
} // namespace bw
