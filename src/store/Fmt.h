#pragma once

#include "kit/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace bw {

// The shared text forms of amounts and dates, so one transaction reads the same in the table,
// the inspector, the statements sheet and every report.
//
// Dates are calendar days (a QDate is midnight UTC of that day); an instant is first taken
// to its UTC day. Month names come from the user's locale (QLocale()); the ISO date and the
// numeric head of the month key are always Gregorian with ASCII digits, because they end up
// in transaction ids, backup folder names and sort keys.
namespace Fmt {

// US dollars from the exact decimal: "-$1,234.50", "$0.05". Never goes through a double.
// A value that is not a number (a sum too large to hold) is never shown as a figure: it
// gives noFigure().
QString currency(const Decimal &amount);
// "–", the text where a figure cannot be given.
QString noFigure();

// "Mar 5, 2024" in the user's locale.
QString date(QDate day);
QString date(const QDateTime &instant);

// "2024-03-05", whatever the locale.
QString isoDate(QDate day);
QString isoDate(const QDateTime &instant);

// "2024-03  March": the ISO year and month sort the keys by month, and the full month name
// (user's locale) after the two blanks is for reading.
QString month(QDate day);

// The calendar's month names in the user's locale, for months 1 to 12 ("March", "Mar").
QString monthSymbol(int month);
QString shortMonthSymbol(int month);

} // namespace Fmt
} // namespace bw
