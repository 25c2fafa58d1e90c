#pragma once

#include "store/Row.h"

#include <QList>
#include <QString>

namespace bw {

// The transactions CSV file that "Export CSV" writes: a header line, one line per row in
// the order given, and a total line, separated by line feeds with none after the last.
namespace TransactionsCsv {

inline constexpr QStringView header = u"Date,Description,Category,Account,Amount,Type,Details,Statement";
inline constexpr QStringView detailsSeparator = u" | ";

// A text cell: in double quotes with inner quotes doubled. A text that a spreadsheet would
// take for a formula (it begins with "=", "+", "-", "@", a tab or a carriage return) gets a
// leading apostrophe first, so opening the file never runs what a statement happened to hold.
QString textCell(const QString &text);

QString line(const Row &row);
QString text(const QList<Row> &rows);

// Writes the text as UTF-8 without a byte-order mark, atomically: the file at the path is
// either the old one or the whole new one. False, with the reason, when it could not be written.
bool write(const QString &path, const QString &text, QString *error = nullptr);

} // namespace TransactionsCsv
} // namespace bw
