#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace bw::CSV {

// Splits the whole text of a CSV file into rows of fields, exactly as they stand between the
// separators. A double quote anywhere toggles quoting; CR, LF and CR LF each end a row; a
// leading byte-order mark is skipped; a final line end adds no empty row. Never fails.
QList<QStringList> parse(QStringView text);

// The first `maxRows` rows of parse(text), without splitting the rest of the text: what a
// look at a file's heading needs of a file of millions of rows.
QList<QStringList> parseFirstRows(QStringView text, qsizetype maxRows);

} // namespace bw::CSV
