/*
 * Adds up transaction rows into totals per name, per calendar period and per category and period,
 * and supplies the ordering, labels, cells and chart that report builders share. run() picks a
 * builder by kind. scope() walks the covered rows once and records each row's amount, category,
 * day number and refund answer; byPeriod() and categoryGrid() then add up that record in StatsSum
 * objects. Periods stay Julian day numbers while rows are added up and become dates only in the
 * results.
 */
#include "ReportEngine.h"

#include "ReportScope.h"
#include "ReportText.h"
#include "kit/NameOrder.h"
#include "store/ContentIds.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace bw {

// A value outside the enumeration matches no case and gives an empty output.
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
        return yearOverYear();
    case ReportKind::largest:
        return largest();
    case ReportKind::recurring:
        return recurring();
    case ReportKind::scheduleC:
        return scheduleC();
    }
    return {};
}

// The scope points at the engine's own rows and their category text instead of copying them, so it
// must not outlive `rows` or be used after they change.
ReportEngine::Scope ReportEngine::scope() const
{
    Scope s;
    const qsizetype covered = positions ? positions->size() : rows.size();
    s.rows.reserve(covered);
    s.entries.reserve(size_t(covered));
    forEachRow([&](const Row &row) {
        s.rows.append(&row);
        s.entries.push_back({row.txn.amount, row.category, row.txn.date.toJulianDay(), isRefundRow(row)});
    });
    return s;
}

// Adds up exactly the rows passed in: `rows` and `positions` play no part, only the engine's
// refund test does.
ReportStats ReportEngine::stats(const QList<Row> &someRows) const
{
    StatsSum sum;
    for (const Row &row : someRows)
        sum.add(row.txn.amount, isRefundRow(row));
    return sum.stats();
}

QList<ReportEngine::NamedTotal> ReportEngine::grouped(const KeyFunction &key,
                                                      std::optional<ReportMeasure> sortBy) const
{
    const Scope all = scope();
    QList<QString> keys;
    keys.reserve(all.size());
    for (qsizetype i = 0; i < all.size(); ++i)
        keys.append(key(all.at(i)));
    // The key function returns its strings by value, so they are kept in `keys` first: the views
    // handed to groupedBy() point into that list, which must stay alive and unchanged until the
    // call returns.
    return groupedBy(all, [&keys](qsizetype i) { return QStringView(keys[i]); }, sortBy);
}

bool ReportEngine::largerFirst(const Decimal &a, const Decimal &b)
{
    if (a.isNaN() || b.isNaN())
        return a.isNaN() && !b.isNaN();
    return a > b;
}

// For doubles every > against NaN is false, so a plain a > b would rank NaN equal to both 1 and 2,
// which is no valid order for a sort. Here (NaN, 5) gives true, while (5, NaN) and (NaN, NaN) give
// false.
bool ReportEngine::largerFirst(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && !std::isnan(b);
    return a > b;
}

void ReportEngine::sortGroups(QList<NamedTotal> &groups, ReportMeasure by)
{
    std::stable_sort(groups.begin(), groups.end(), [by](const NamedTotal &a, const NamedTotal &b) {
        if (largerFirst(a.st.value(by), b.st.value(by)))
            return true;
        // Asked the other way round too, because a false first answer means either smaller or
        // equal; only equal figures may go on to the name comparison.
        if (largerFirst(b.st.value(by), a.st.value(by)))
            return false;
        return NameOrder::lessThan(a.name, b.name);
    });
}

namespace {

// Calendar arithmetic on day numbers (proleptic Gregorian, as QDate counts from year 1 on),
// after Howard Hinnant's days-from-civil algorithms: the period of every row is found
// without QDate's general calendar machinery, which dominates a pass over many rows.
constexpr qint64 unixEpochJulianDay = 2440588;   // 1970-01-01
// Earlier days are left to QDate, which has no year 0: the year before 1 is -1 there, while the
// arithmetic below would number it 0.
constexpr qint64 yearOneJulianDay = 1721426;     // 0001-01-01

// Takes days since 1970-01-01. Years are counted from 1 March inside, so that a leap day is the
// last day of its year. For 2024-02-29, days is 19782: era 5, dayOfEra 8765, yearOfEra 23,
// dayOfYear 365, mp 11, hence month 2 and year 23 + 2000 + 1 = 2024.
void civilFromDays(qint64 days, qint64 &year, int &month)
{
    days += 719468;
    // Integer division truncates toward zero, so negative days are lowered first to round down: -1
    // belongs to era -1, not 0.
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 mp = (5 * dayOfYear + 2) / 153;
    month = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February close the March-based year that began in the calendar year before,
    // hence the extra 1.
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

// The inverse of civilFromDays(), with the same March-based years. 2024-07-01 gives era 5,
// yearOfEra 24, dayOfYear 122 and dayOfEra 8888, so 730485 + 8888 - 719468 = 19905.
qint64 daysFromCivil(qint64 year, int month, int day)
{
    year -= month <= 2 ? 1 : 0;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

int firstMonthOfPeriod(int month, PeriodGrouping grouping)
{
    switch (grouping) {
    case PeriodGrouping::month:
        break;
    case PeriodGrouping::quarter:
        // The integer division drops the month's place within its quarter: August gives 7 / 3 * 3
        // + 1 = 7, November 10 / 3 * 3 + 1 = 10.
        return (month - 1) / 3 * 3 + 1;
    case PeriodGrouping::year:
        return 1;
    }
    return month;
}

} // namespace

qint64 ReportEngine::periodStartDay(qint64 julianDay, PeriodGrouping grouping)
{
    // A row with an invalid date comes this way too, as its day number lies far below year 1. The
    // result is invalid again, so such rows share one period that sorts before the others.
    if (julianDay < yearOneJulianDay) {
        const QDate date = QDate::fromJulianDay(julianDay);
        return QDate(date.year(), firstMonthOfPeriod(date.month(), grouping), 1).toJulianDay();
    }
    qint64 year = 0;
    int month = 0;
    civilFromDays(julianDay - unixEpochJulianDay, year, month);
    return daysFromCivil(year, firstMonthOfPeriod(month, grouping), 1) + unixEpochJulianDay;
}

QDate ReportEngine::periodStart(QDate date, PeriodGrouping periodGrouping)
{
    if (!date.isValid())
        return {};
    return QDate::fromJulianDay(periodStartDay(date.toJulianDay(), periodGrouping));
}

// Builds a fresh scope on each call, asking the refund test again for every row; code that already
// holds a scope can pass it to the static overload.
QList<ReportEngine::PeriodTotal> ReportEngine::byPeriod(PeriodGrouping periodGrouping) const
{
    return byPeriod(scope(), periodGrouping);
}

QList<ReportEngine::PeriodTotal> ReportEngine::byPeriod(const Scope &s, PeriodGrouping periodGrouping)
{
    // Holds positions, not pointers, because `sums` may reallocate as periods are added.
    QHash<qint64, qsizetype> indexOf;   // period start (day number) -> sums
    std::vector<StatsSum> sums;
    QList<qint64> starts;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const qint64 start = periodStartDay(s.entry(i).day, periodGrouping);
        auto it = indexOf.constFind(start);
        if (it == indexOf.constEnd()) {
            it = indexOf.insert(start, qsizetype(sums.size()));
            sums.emplace_back();
            starts.append(start);
        }
        s.addTo(sums[*it], i);
    }
    // Only the starts are sorted; the sums stay in order of first sight and are found again
    // through the hash. Periods without rows do not appear.
    std::sort(starts.begin(), starts.end());
    QList<PeriodTotal> out;
    out.reserve(starts.size());
    for (const qint64 start : std::as_const(starts))
        out.append(PeriodTotal{QDate::fromJulianDay(start), sums[indexOf.value(start)].stats()});
    return out;
}

// Categories keep the order in which the rows first show them, while periods come out oldest
// first. Columns can only be placed once every period is known, so sums are gathered by order of
// first sight and rearranged at the end.
ReportEngine::CategoryGrid ReportEngine::categoryGrid(const Scope &s, PeriodGrouping periodGrouping)
{
    // The keys are views of the scope's category text; the grid gets its own copies.
    QHash<QStringView, qsizetype> categoryIndex;
    QHash<qint64, qsizetype> periodIndex;
    QList<qint64> seen;   // period starts in order of first sight
    std::vector<std::vector<StatsSum>> bySight;   // [category][period in order of first sight]
    CategoryGrid grid;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const Scope::Entry &e = s.entry(i);
        auto c = categoryIndex.constFind(e.category);
        if (c == categoryIndex.constEnd()) {
            c = categoryIndex.insert(e.category, grid.categories.size());
            grid.categories.append(e.category.toString());
            bySight.emplace_back();
        }
        const qint64 start = periodStartDay(e.day, periodGrouping);
        auto p = periodIndex.constFind(start);
        if (p == periodIndex.constEnd()) {
            p = periodIndex.insert(start, seen.size());
            seen.append(start);
        }
        std::vector<StatsSum> &line = bySight[size_t(*c)];
        // A line grows only as far as the periods its category reaches, so lines differ in length
        // until the rearrangement.
        if (line.size() <= size_t(*p))
            line.resize(size_t(*p) + 1);
        s.addTo(line[size_t(*p)], i);
    }

    QList<qint64> sorted = seen;
    std::sort(sorted.begin(), sorted.end());
    for (const qint64 start : std::as_const(sorted))
        grid.starts.append(QDate::fromJulianDay(start));
    grid.sums.resize(bySight.size());
    for (size_t c = 0; c < bySight.size(); ++c) {
        std::vector<StatsSum> &line = grid.sums[c];
        line.resize(size_t(sorted.size()));
        for (qsizetype col = 0; col < sorted.size(); ++col) {
            // With March seen before January, column 0 is January and reads position 1. A position
            // beyond the end of a short line means the category has no rows there, and the padded
            // empty sum stays.
            const size_t p = size_t(periodIndex.value(sorted[col]));
            if (p < bySight[c].size())
                line[size_t(col)] = bySight[c][p];
        }
    }
    return grid;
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
        // April gives (4 - 1) / 3 + 1 = 2, so "Q2".
        return u'Q' + QString::number((start.month() - 1) / 3 + 1) + u' '
            + QString::number(start.year());
    case PeriodGrouping::year:
        break;
    }
    return QString::number(start.year());
}

// The name column is not included: standardCells() begins with a name cell, so a table must put
// its own title column in front for cells and columns to line up.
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

// Keeps the six-cell layout of standardCells(), with no share in the last cell.
ReportLine ReportEngine::totalLine(const ReportStats &st, const QString &label)
{
    return ReportLine{
        .cells = {ReportCell(label), ReportText::groupedCountCell(st.count),
                  ReportText::moneyCell(st.spent), ReportText::moneyCell(st.moneyIn),
                  ReportText::moneyCell(st.net), ReportText::emptyCell()},
        .style = ReportLine::Style::total,
    };
}

// Takes the totals in the order given, so they should arrive sorted. A limit of 0 or less puts
// everything into "All others"; one at or above the number of totals leaves that point out.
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
        // ReportChart::pieSlices() recognises this point by its label, so both texts must stay the
        // same.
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

QString ReportEngine::accountKey(const Row &row)
{
    // Qualified because the member of the same name hides the namespace function here.
    return bw::accountKey(row.txn);
}

// The first test is a case-sensitive prefix match, so any category beginning with "Transfers"
// counts; the two owner categories must match in full.
bool ReportEngine::isMoneyMoved(const QString &category)
{
    return category.startsWith(u"Transfers") || category == u"Owner Draws"
        || category == u"Owner Contributions";
}

} // namespace bw
