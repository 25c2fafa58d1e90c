// The period filter with its custom range, and the search filter.

#include "Store.h"


#include <QTimeZone>

#include <algorithm>

namespace bw {

QStringList Store::periods() const
{
    return m_workspaceRows.periods(m_state);
}

void Store::resetCustomRange()
{
    QDate first;
    QDate last;
    for (const Transaction &t : std::as_const(m_state.transactions)) {
        if (!t.date.isValid())
            continue;
        if (!first.isValid() || t.date < first)
            first = t.date;
        if (!last.isValid() || t.date > last)
            last = t.date;
    }
    if (!first.isValid()) {
        const QDateTime moment = now();
        setCustomFrom(moment);
        setCustomTo(moment);
        return;
    }
    setCustomFrom(QDateTime(first, QTime(0, 0), QTimeZone::utc()));
    setCustomTo(QDateTime(last, QTime(0, 0), QTimeZone::utc()));
}

std::optional<DateRange> Store::dateRange() const
{
    if (m_period == PeriodLabel::allDates)
        return std::nullopt;
    if (m_period == PeriodLabel::customRange) {
        const QDate a = m_customFrom.toTimeZone(QTimeZone::utc()).date();
        const QDate b = m_customTo.toTimeZone(QTimeZone::utc()).date();
        if (!a.isValid() || !b.isValid())
            return std::nullopt;
        return DateRange{std::min(a, b), std::max(a, b)};
    }
    return PeriodLabel::range(m_period);
}

} // namespace bw
