/*
 * Classifies month indexes between first and last, letting a statement outrank bank coverage, and
 * turns an index into a name.
 */
#include "AccountCoverage.h"

#include "Fmt.h"

namespace bw {

AccountCoverage::Month AccountCoverage::status(int month) const
{
    if (month < first || month > last)
        return Month::Outside;
    if (covered.contains(month))
        return Month::Statement;
    if (bankCovered.contains(month))
        return Month::NoActivity;
    return Month::Missing;
}

QList<int> AccountCoverage::missing() const
{
    QList<int> months;
    // The 64-bit counter can pass last even when that is the largest int.
    for (qint64 m = first; m <= last; ++m) {
        if (!covered.contains(int(m)) && !bankCovered.contains(int(m)))
            months.append(int(m));
    }
    return months;
}

QString AccountCoverage::monthName(int monthIndex)
{
    int year = monthIndex / 12;
    int month = monthIndex % 12;
    // Division truncates towards zero: -1 gives year 0 and month -1, corrected to year -1 and
    // month 11.
    if (month < 0) {
        month += 12;
        --year;
    }
    return Fmt::shortMonthSymbol(month + 1) + u' ' + QString::number(year);
}

} // namespace bw
