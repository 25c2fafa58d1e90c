#pragma once

#include <QDate>
#include <QDateTime>

#include <optional>

namespace bw {

// Statement dates are calendar days: a QDate stands for midnight UTC of that day. Every
// conversion to and from instants goes through here, in UTC, never the system time zone.
namespace UtcCalendar {

// 2001-01-01 00:00:00 UTC: the reference instant of the stored date numbers.
QDate referenceDate();

// Seconds (with fraction) from the reference instant to midnight UTC of the day.
double secondsSinceReference(QDate day);
// The UTC day of an instant given as seconds since the reference; nothing when out of range.
std::optional<QDate> dayFromSecondsSinceReference(double seconds);

double secondsSinceReference(const QDateTime &instant);
QDateTime instantFromSecondsSinceReference(double seconds);

// A day from year, month and day numbers; nothing when they form no calendar day.
std::optional<QDate> makeDay(int year, int month, int day);

// Month index: year * 12 + month - 1.
inline int monthIndex(QDate day) { return day.year() * 12 + day.month() - 1; }
inline QDate firstDayOfMonthIndex(int index) { return QDate(index / 12, index % 12 + 1, 1); }

} // namespace UtcCalendar
} // namespace bw
