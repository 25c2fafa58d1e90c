#include "ReportEngine.h"

#include "ReportText.h"
#include "kit/NameOrder.h"

#include <QHash>
#include <QLocale>
#include <QMap>

#include <algorithm>

namespace bw {

ReportOutput ReportEngine::run(ReportKind kind) const
{
    switch (kind) {
    case ReportKind::summary:
        return summary();
    case ReportKind::category:
        return byCategory();
    case ReportKind::merchant:
        return byMerchant();
    case ReportKind::overTime:
        return overTime();
    case ReportKind::categoryOverTime:
        return categoryOverTime();
    case ReportKind::account:
        return byAccount();
    case ReportKind::incomeExpense:
        return incomeExpense();
    case ReportKind::yearOverYear:
    case ReportKind::largest:
    case ReportKind::recurring:
    case ReportKind::scheduleC:
        // Not built yet: these kinds come with the year-over-year, largest, recurring and
        // Schedule C reports. Until then they give an empty report rather than a wrong one.
        break;
    }
    return {};
}

ReportStats ReportEngine::stats(const QList<Row> &someRows) const
{
    ReportStats st;
    for (const Row &row : someRows)
        st.add(row.txn.amount, isRefundRow(row));
    return st;
}

QList<ReportEngine::NamedTotal> ReportEngine::grouped(const KeyFunction &key,
                                                      std::optional<ReportMeasure> sortBy) const
{
    QList<NamedTotal> groups;
    QHash<QString, qsizetype> indexOf;
    for (const Row &row : rows) {
        QString name = key(row);
        auto it = indexOf.constFind(name);
        if (it == indexOf.constEnd()) {
            it = indexOf.insert(name, groups.size());
            groups.append(NamedTotal{std::move(name), {}});
        }
        groups[*it].st.add(row.txn.amount, isRefundRow(row));
    }
    const ReportMeasure m = sortBy.value_or(measure);
    std::stable_sort(groups.begin(), groups.end(), [m](const NamedTotal &a, const NamedTotal &b) {
        const std::partial_ordering c = a.st.value(m) <=> b.st.value(m);
        if (c != 0)
            return c > 0;
        return NameOrder::lessThan(a.name, b.name);
    });
    return groups;
}

QDate ReportEngine::periodStart(QDate date, PeriodGrouping periodGrouping)
{
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    switch (periodGrouping) {
    case PeriodGrouping::month:
        break;
    case PeriodGrouping::quarter:
        month = (month - 1) / 3 * 3 + 1;
        break;
    case PeriodGrouping::year:
        month = 1;
        break;
    }
    return QDate(year, month, 1);
}

QList<ReportEngine::PeriodTotal> ReportEngine::byPeriod(PeriodGrouping periodGrouping) const
{
    // Keyed by the day number of the period's start, so the map is already oldest first.
    QMap<qint64, ReportStats> periods;
    for (const Row &row : rows) {
        const qint64 start = periodStart(row.txn.date, periodGrouping).toJulianDay();
        periods[start].add(row.txn.amount, isRefundRow(row));
    }
    QList<PeriodTotal> out;
    out.reserve(periods.size());
    for (auto it = periods.cbegin(); it != periods.cend(); ++it)
        out.append(PeriodTotal{QDate::fromJulianDay(it.key()), it.value()});
    return out;
}

QString ReportEngine::monthLabel(QDate date)
{
    // Two single quotes are a literal apostrophe in a date pattern.
    return QLocale().toString(date, u"MMM ''yy");
}

QString ReportEngine::periodLabel(QDate start, PeriodGrouping periodGrouping)
{
    switch (periodGrouping) {
    case PeriodGrouping::month:
        return monthLabel(start);
    case PeriodGrouping::quarter:
        return u'Q' + QString::number((start.month() - 1) / 3 + 1) + u' '
            + QString::number(start.year());
    case PeriodGrouping::year:
        break;
    }
    return QString::number(start.year());
}

QList<ReportColumn> ReportEngine::standardColumns() const
{
    return {
        {QStringLiteral("Transactions"), true, 95},
        {QStringLiteral("Spent"), true, 110},
        {QStringLiteral("Money In"), true, 110},
        {QStringLiteral("Net"), true, 110},
        {QStringLiteral("% of ") + rawValue(measure), true, 95},
    };
}

QList<ReportCell> ReportEngine::standardCells(const QString &name, const ReportStats &st,
                                              const ReportStats &total) const
{
    return {
        ReportCell(name),
        ReportText::groupedCountCell(st.count),
        ReportText::moneyCell(st.spent),
        ReportText::moneyCell(st.moneyIn),
        ReportText::moneyCell(st.net),
        ReportCell::percent(measured(st), measured(total)),
    };
}

ReportLine ReportEngine::totalLine(const ReportStats &st, const QString &label)
{
    return ReportLine{
        .cells = {ReportCell(label), ReportText::groupedCountCell(st.count),
                  ReportText::moneyCell(st.spent), ReportText::moneyCell(st.moneyIn),
                  ReportText::moneyCell(st.net), ReportText::emptyCell()},
        .style = ReportLine::Style::total,
    };
}

ReportChart ReportEngine::namedChart(const QList<NamedTotal> &totals, int limit) const
{
    const QString series = rawValue(measure);
    const qsizetype named = std::clamp<qsizetype>(limit, 0, totals.size());
    ReportChart chart;
    for (qsizetype i = 0; i < named; ++i) {
        chart.points.append(
            {.label = totals[i].name, .series = series, .value = measured(totals[i].st).toDouble()});
    }
    if (totals.size() > named) {
        ReportStats rest;
        for (qsizetype i = named; i < totals.size(); ++i)
            rest += totals[i].st;
        chart.points.append({.label = QStringLiteral("All others"),
                             .series = series,
                             .value = measured(rest).toDouble()});
    }
    for (const ReportChartPoint &p : std::as_const(chart.points))
        chart.labels.append(p.label);
    chart.styles = {ChartStyle::bar, ChartStyle::pie};
    chart.horizontal = true;
    return chart;
}

QString ReportEngine::accountID(const QString &accountName)
{
    const qsizetype open = accountName.lastIndexOf(u'(');
    const qsizetype close = accountName.lastIndexOf(u')');
    if (open >= 0 && close > open)
        return accountName.mid(open + 1, close - open - 1);
    return accountName;
}

QString ReportEngine::accountKey(const Row &row)
{
    return row.txn.bank() + u'|' + accountID(row.txn.account);
}

bool ReportEngine::isMoneyMoved(const QString &category)
{
    return category.startsWith(u"Transfers") || category == u"Owner Draws"
        || category == u"Owner Contributions";
}

} // namespace bw
