#pragma once

// The engine's private view of the rows one report covers; only the engine's own files use it.

#include "ReportEngine.h"
#include "StatsSum.h"

#include <QHash>
#include <QStringView>

#include <type_traits>

#include <vector>

namespace bw {

struct ReportEngine::Scope
{
    // What the passes read of a row, side by side. A pass over many rows then streams a few
    // megabytes in order instead of touching every transaction's full record; the views point
    // into the rows, which outlive the report.
    struct Entry
    {
        Decimal amount;
        QStringView category;
        qint64 day = 0;   // the date's day number
        bool refund = false;
    };

    QList<const Row *> rows;
    std::vector<Entry> entries;

    qsizetype size() const { return rows.size(); }
    const Row &at(qsizetype i) const { return *rows[i]; }
    const Entry &entry(qsizetype i) const { return entries[size_t(i)]; }
    void addTo(StatsSum &sum, qsizetype i) const
    {
        const Entry &e = entries[size_t(i)];
        sum.add(e.amount, e.refund);
    }

    auto categoryAt() const
    {
        return [this](qsizetype i) { return entries[size_t(i)].category; };
    }
};

// Every row of a scope added into the cell of its category and period, in one pass. The
// category totals, the period columns and the totals of all rows are exact sums of these cells,
// so they are what adding up the rows again would give.
struct ReportEngine::CategoryGrid
{
    QList<QString> categories;   // in order of first sight
    QList<QDate> starts;         // the periods that hold rows, oldest first
    // sums[c][p]: the rows of category c in the p-th period; zero when it has none there.
    std::vector<std::vector<StatsSum>> sums;

    qsizetype periodCount() const { return starts.size(); }
    const StatsSum &at(qsizetype category, qsizetype period) const
    {
        return sums[size_t(category)][size_t(period)];
    }
    // The category's sums over all periods.
    StatsSum total(qsizetype category) const
    {
        StatsSum sum;
        for (const StatsSum &cell : sums[size_t(category)])
            sum += cell;
        return sum;
    }
};

// The totals of all the rows behind a list of named or period totals that together cover
// them: a few exact additions in place of another pass over the rows.
template<typename Totals>
ReportStats sumOf(const QList<Totals> &parts)
{
    ReportStats sum;
    for (const Totals &part : parts)
        sum += part.st;
    return sum;
}

// keyAt(i) gives a view of the i-th row's key, which must stay alive while grouping.
template<typename KeyAt>
QList<ReportEngine::NamedTotal> ReportEngine::groupedBy(const Scope &s, KeyAt keyAt,
                                                        std::optional<ReportMeasure> sortBy) const
{
    static_assert(std::is_same_v<decltype(keyAt(0)), QStringView>,
                  "a key must be a view of text that outlives the grouping");
    QList<QStringView> names;
    std::vector<StatsSum> sums;
    QHash<QStringView, qsizetype> indexOf;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QStringView name = keyAt(i);
        auto it = indexOf.constFind(name);
        if (it == indexOf.constEnd()) {
            it = indexOf.insert(name, qsizetype(sums.size()));
            names.append(name);
            sums.emplace_back();
        }
        s.addTo(sums[size_t(*it)], i);
    }
    QList<NamedTotal> groups;
    groups.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i)
        groups.append(NamedTotal{names[i].toString(), sums[size_t(i)].stats()});
    sortGroups(groups, sortBy.value_or(measure));
    return groups;
}

} // namespace bw
