#pragma once

#include "PdfText.h"
#include "Transaction.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace bw {

// The MACU credit union's monthly PDF statement in its older layout: one section per account
// (shares and loans), each a heading "NAME - ID nn", transaction lines with the balance after
// them, indented detail lines and an "Ending Balance" line. Statements in the 2026 layout are
// handed to MACUParser2026. Reading never fails: every problem becomes a warning.
namespace MACUParser {

// Reads the PDF at path; the file name recorded is the last component of the path.
ParsedStatement parse(const QString &path);

// The older layout read from the rows of each page; pages[i] is page i + 1 (an empty list for
// a page that could not be read keeps the numbering).
ParsedStatement parseRows(const QList<QList<Row>> &pages, const QString &fileName);

// The merchant of a transaction from its printed description (type) and its detail lines.
QString merchantName(const QString &type, const QStringList &details);

} // namespace MACUParser
} // namespace bw
