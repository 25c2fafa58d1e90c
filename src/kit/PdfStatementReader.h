#pragma once

#include "Transaction.h"

#include <QString>

namespace bw {

// Reads one PDF statement (or a file of any extension other than .csv) with the reader of its
// layout and stamps every transaction with that reader's institution: Self Visa first, then
// Apple Card, and everything else (files that do not open as a PDF included) the MACU reader.
// The result's file name is the last component of the path. Never fails: a file that cannot be
// read or recognized gives no transactions and a warning.
ParsedStatement readPdfStatement(const QString &path);

} // namespace bw
