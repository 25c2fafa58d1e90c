#pragma once

#include "Decimal.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace bw {

// The whole file as UTF-8 text; nothing when it cannot be opened or is not valid UTF-8
// (a binary file, another encoding, a multi-byte character cut off at the end). A leading
// byte-order mark is dropped.
std::optional<QString> readUtf8File(const QString &path);

// The CSV splitter lets a quote that never closes run to the end of the text, so one stray
// quote silently swallows every later row into a single field. This gives the warning that
// says so, naming the row where it happened, or nothing when every quote closes.
std::optional<QString> unclosedQuoteWarning(QStringView text, const QList<QStringList> &rows);

// The text of a cell without white space around it; empty for a column the row does not have
// (a negative one included).
QString trimmedCell(const QStringList &row, qsizetype column);

// "Row 7: unreadable date “…”", for the row at 0-based index `rowIndex` and its date as given.
QString unreadableDateWarning(qsizetype rowIndex, const QString &dateText);

// Whether "(15.00)" is an amount (-15) or no number at all.
enum class Parentheses { Negative, NotANumber };

// An amount as a statement CSV gives it: blanks, "$" and "," are dropped wherever they stand,
// then text in parentheses is negated (when they count), then a leading "+" is dropped. Nothing
// when nothing is left or what is left does not start with a number.
std::optional<Decimal> csvAmount(QStringView text, Parentheses parentheses);

} // namespace bw
