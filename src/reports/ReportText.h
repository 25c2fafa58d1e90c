#pragma once

#include "ReportModel.h"

#include <QString>

namespace bw {

// The number texts of report cells and headline figures, in one place so that every report
// writes amounts, counts and percentages alike.
namespace ReportText {

// The currency text of an amount ("-$1,234.50"); the plain decimal text when it has none.
QString money(const Decimal &amount);
// A count with the digit grouping of the user's locale ("1,234").
QString groupedCount(qint64 count);
// A count in plain digits ("1234"), for the places that ask for it.
QString plainCount(qint64 count);
// The value with one digit after the point, rounded from the binary double as printf's "%.1f"
// does, and "." as the point whatever the locale; empty for a value that is not finite.
QString oneDecimal(double value);
// oneDecimal followed by "%".
QString percent(double value);

// The first `count` characters of a text as a reader sees them (grapheme clusters): an accent
// stays with its letter, and an emoji or a surrogate pair is never cut in two.
QString firstCharacters(const QString &text, int count);

ReportCell moneyCell(const Decimal &amount);
ReportCell groupedCountCell(qint64 count);
// A cell shown empty: no text and no number.
inline ReportCell emptyCell() { return ReportCell(QString()); }

} // namespace ReportText
} // namespace bw
