#pragma once

// Adding up the rows of one report in chunks on the thread pool; only the engine's own files use
// it. Each chunk adds its rows, in order, into its own part; the parts are then merged in chunk
// order, so keys keep the order in which a single pass would first see them and every total is
// the one a single pass gives.

#include "ReportEngine.h"
#include "StatsSum.h"

#include <QHash>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <type_traits>
#include <vector>

namespace bw {

// Totals per key, in order of first sight.
template<typename Key>
struct KeyedSums
{
    QHash<Key, qsizetype> indexOf;
    QList<Key> keys;
    std::vector<StatsSum> sums;

    qsizetype size() const { return keys.size(); }
    // The position of a key, added after the others when new.
    qsizetype index(const Key &key)
    {
        if constexpr (std::is_same_v<Key, QStringView>)
            return textIndex(key);
        else
            return hashedIndex(key);
    }
    StatsSum &operator[](const Key &key) { return sums[size_t(index(key))]; }

    // Adds the totals of the rows that came after this part's.
    void merge(const KeyedSums &later)
    {
        for (qsizetype i = 0; i < later.keys.size(); ++i)
            (*this)[later.keys[i]] += later.sums[size_t(i)];
    }

private:
    qsizetype hashedIndex(const Key &key)
    {
        auto it = indexOf.constFind(key);
        if (it == indexOf.constEnd()) {
            it = indexOf.insert(key, keys.size());
            keys.append(key);
            sums.emplace_back();
        }
        return *it;
    }

    // Rows share the text of a category or merchant key (the store hands out one string per
    // key), so the text's address finds a key without hashing and comparing its characters.
    // Equal addresses and sizes are the same characters. A table open by address, half full
    // at most; an address not in it takes the hash of the text.
    struct Seen
    {
        const QChar *data = nullptr;
        qsizetype size = -1;   // none: no view has a negative size
        qsizetype index = 0;
    };
    std::vector<Seen> m_seen;
    size_t m_seenCount = 0;

    static size_t slotOf(const QChar *data, size_t mask)
    {
        return size_t(((quint64(quintptr(data)) >> 3) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    }

    qsizetype textIndex(QStringView key)
    {
        if (2 * (m_seenCount + 1) > m_seen.size())
            growSeen();
        const size_t mask = m_seen.size() - 1;
        for (size_t slot = slotOf(key.data(), mask);; slot = (slot + 1) & mask) {
            Seen &seen = m_seen[slot];
            if (seen.data == key.data() && seen.size == key.size())
                return seen.index;
            if (seen.size < 0) {
                const qsizetype index = hashedIndex(key);
                seen = {key.data(), key.size(), index};
                ++m_seenCount;
                return index;
            }
        }
    }

    void growSeen()
    {
        std::vector<Seen> old(std::max<size_t>(256, 2 * m_seen.size()));
        old.swap(m_seen);
        const size_t mask = m_seen.size() - 1;
        for (const Seen &seen : old) {
            if (seen.size < 0)
                continue;
            size_t slot = slotOf(seen.data, mask);
            while (m_seen[slot].size >= 0)
                slot = (slot + 1) & mask;
            m_seen[slot] = seen;
        }
    }
};

// What every part keeps besides its totals: the size of the amounts it added. While the amounts'
// magnitudes add up inside MoneySum's fast range, so does every partial sum of any of them, in
// any order; then every sum is exact integer arithmetic and merging parts gives what a single
// pass gives. Otherwise (amounts near the limit of what a Decimal holds) the report is added up
// again in one pass, so that rounding and the not-a-number rule apply as they always did.
struct ChunkBound
{
    MoneySum magnitude;

    void add(const Decimal &amount)
    {
        if (amount.isNegative())
            magnitude.subtract(amount);
        else
            magnitude.add(amount);
    }
    void merge(const ChunkBound &later) { magnitude += later.magnitude; }
    bool exact() const { return magnitude.stayedFast(); }
};

// Part needs: default construction, merge(const Part &later) and bound (a ChunkBound that
// addRow feeds with every amount it adds). addRow(part, row) adds one row.
template<typename Part, typename AddRow>
Part ReportEngine::addUpInChunks(AddRow addRow) const
{
    const qsizetype covered = positions ? positions->size() : rows.size();
    const auto addUp = [&](qsizetype chunkRows) {
        const qsizetype count = std::max<qsizetype>(1, (covered + chunkRows - 1) / chunkRows);
        std::vector<Part> parts(static_cast<size_t>(count));
        const auto addChunk = [&](Part &part) {
            const qsizetype begin = qsizetype(&part - parts.data()) * chunkRows;
            const qsizetype end = std::min(covered, begin + chunkRows);
            if (positions) {
                for (qsizetype i = begin; i < end; ++i)
                    addRow(part, rows.at(positions->at(i)));
            } else {
                for (qsizetype i = begin; i < end; ++i)
                    addRow(part, rows.at(i));
            }
        };
        if (count == 1)
            addChunk(parts.front());
        else
            QtConcurrent::blockingMap(parts, addChunk);
        for (size_t c = 1; c < parts.size(); ++c)
            parts.front().merge(parts[c]);
        return std::pair{std::move(parts.front()), count};
    };
    auto [total, count] = addUp(std::max<qsizetype>(1, rowsPerChunk));
    if (count > 1 && !total.bound.exact())
        return addUp(std::max<qsizetype>(1, covered)).first;
    return std::move(total);
}

// Totals per period start (a day number), oldest first.
inline QList<ReportEngine::PeriodTotal> periodTotals(const KeyedSums<qint64> &periods)
{
    std::vector<qsizetype> order(size_t(periods.size()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = qsizetype(i);
    std::sort(order.begin(), order.end(),
              [&periods](qsizetype a, qsizetype b) { return periods.keys[a] < periods.keys[b]; });
    QList<ReportEngine::PeriodTotal> out;
    out.reserve(periods.size());
    for (const qsizetype i : order)
        out.append({QDate::fromJulianDay(periods.keys[i]), periods.sums[size_t(i)].stats()});
    return out;
}

template<typename Key>
QList<ReportEngine::NamedTotal> ReportEngine::namedTotals(const QList<Key> &names,
                                                          const std::vector<StatsSum> &sums,
                                                          std::optional<ReportMeasure> sortBy) const
{
    QList<NamedTotal> groups;
    groups.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i)
        groups.append(NamedTotal{QStringView(names[i]).toString(), sums[size_t(i)].stats()});
    sortGroups(groups, sortBy.value_or(measure));
    return groups;
}

} // namespace bw
