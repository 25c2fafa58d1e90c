#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace bw {

// A closed range of calendar days: both ends belong to it.
struct DateRange
{
    QDate first;
    QDate last;

    bool contains(QDate day) const { return first <= day && day <= last; }
    bool operator==(const DateRange &other) const = default;
};

// The period filter's labels: "All Dates", per year "2024 – Full Year", "2024 – Q1" to "Q4" and
// "2024 – January" to "December", and "Custom Range". The filter bar offers them, the report
// drill builds them for a report period, and the store reads them back into days, so all three
// make them here: a label built anywhere else could name its month differently and then match
// no period.
namespace PeriodLabel {

inline const QString allDates = QStringLiteral("All Dates");
inline const QString customRange = QStringLiteral("Custom Range");
// A blank, an en dash and a blank.
inline constexpr QStringView separator = u" \u2013 ";

// The full month name a label uses for month 1 to 12 (the user's locale, as every month name
// the application shows).
QString monthName(int month);

QString fullYear(int year);
QString quarter(int year, int quarter);   // quarter 1 to 4
QString month(int year, int month);       // month 1 to 12

// The 17 labels of one year in the picker's order: the full year, the four quarters, the
// twelve months.
QStringList yearLabels(int year);

// The days a year, quarter or month label stands for. Nothing for "All Dates", "Custom Range"
// (whose days the store keeps) and any text that is not "<year> – <part>": a year that is not
// a whole number, a hyphen in place of the en dash. A part that is neither a quarter nor a
// month name stands for the whole year.
std::optional<DateRange> range(QStringView label);

} // namespace PeriodLabel
} // namespace bw
