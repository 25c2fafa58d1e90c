/*
 * Converts days and instants to and from seconds counted from the start of 2001-01-01 UTC. Days
 * use Julian day numbers, so no time zone enters; instants use millisecond differences between UTC
 * date-times.
 */
#include "UtcCalendar.h"

#include <QTimeZone>

#include <cmath>

namespace bw::UtcCalendar {

namespace {
constexpr double secondsPerDay = 86400.0;
// QDate::fromJulianDay of 2001-01-01.
const qint64 referenceJulianDay = QDate(2001, 1, 1).toJulianDay();
}

QDate referenceDate()
{
    return QDate(2001, 1, 1);
}

double secondsSinceReference(QDate day)
{
    return double(day.toJulianDay() - referenceJulianDay) * secondsPerDay;
}

std::optional<QDate> dayFromSecondsSinceReference(double seconds)
{
    // The limit also keeps the day count small enough for the cast to qint64; NaN and infinity
    // would have no day.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e13)
        return std::nullopt;
    // Rounding down keeps instants before the reference in their own day: -1 second gives day -1,
    // 2000-12-31, where truncation would give 2001-01-01.
    const double days = std::floor(seconds / secondsPerDay);
    const QDate day = QDate::fromJulianDay(referenceJulianDay + qint64(days));
    if (!day.isValid())
        return std::nullopt;
    return day;
}

double secondsSinceReference(const QDateTime &instant)
{
    const QDateTime reference(referenceDate(), QTime(0, 0), QTimeZone::utc());
    return double(reference.msecsTo(instant)) / 1000.0;
}

QDateTime instantFromSecondsSinceReference(double seconds)
{
    const QDateTime reference(referenceDate(), QTime(0, 0), QTimeZone::utc());
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e13)
        return {};
    return reference.addMSecs(qint64(std::llround(seconds * 1000.0)));
}

std::optional<QDate> makeDay(int year, int month, int day)
{
    if (!QDate::isValid(year, month, day))
        return std::nullopt;
    return QDate(year, month, day);
}

} // namespace bw::UtcCalendar
