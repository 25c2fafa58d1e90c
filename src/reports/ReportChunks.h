#pragma once

// Adding up the rows of one report in chunks on the thread pool; only the engine's own files use
// it. Each chunk adds its rows, in order, into its own part; the parts are then merged in chunk
// order, so keys keep the order in which a single pass would first see them and every total is
// the one a single pass gives.

#include "ReportEngine.h"
#include "StatsSum.h"

#include "store/KeyIndex.h"

#include <QHash>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <optional>
#include <type_traits>
#include <vector>

namespace bw {

// Totals per key, in order of first sight.
template<typename Key, typename Sum = StatsSum>
struct KeyedSums
{
    KeyIndex<Key> index;
    std::vector<Sum> sums;

    qsizetype size() const { return index.keys().size(); }
    const QList<Key> &keys() const { return index.keys(); }
    // The position of a key, added after the others when new.
    qsizetype at(const Key &key)
    {
        const qsizetype i = index.index(key);
        if (size_t(i) == sums.size())
            sums.emplace_back();
        return i;
    }
    Sum &operator[](const Key &key) { return sums[size_t(at(key))]; }

    // Adds the totals of the rows that came after this part's.
    void merge(const KeyedSums &later)
    {
        for (qsizetype i = 0; i < later.size(); ++i)
            (*this)[later.keys()[i]] += later.sums[size_t(i)];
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

    // The amount as the sums take it.
    const Decimal &add(const Decimal &amount)
    {
        if (amount.isNegative())
            magnitude.subtract(amount);
        else
            magnitude.add(amount);
        return amount;
    }
    void merge(const ChunkBound &later) { magnitude += later.magnitude; }
    // Whether merged parts give what one pass gives.
    bool exact() const { return magnitude.stayedFast(); }
};

// Amounts in whole cents whose magnitudes add up to less than this: every partial sum of them
// is an exact 64-bit integer.
struct CentsBound
{
    static constexpr qint64 limit = qint64(1) << 62;
    qint64 magnitude = 0;
    bool inCents = true;

    // The amount in cents; zero, and no longer exact, when it has finer places, is not a
    // number, or takes the magnitudes past the limit.
    qint64 add(const Decimal &amount)
    {
        if (!inCents)
            return 0;
        const __int128 coefficient = amount.coefficient();
        const int scale = amount.scale();
        if (amount.isNaN() || scale < 0 || scale > 2 || coefficient >= limit / 100
            || coefficient <= -limit / 100) {
            inCents = false;
            return 0;
        }
        const qint64 cents = qint64(coefficient) * (scale == 2 ? 1 : scale == 1 ? 10 : 100);
        magnitude += cents < 0 ? -cents : cents;   // both below 2^62: no overflow
        if (magnitude >= limit)
            inCents = false;
        return inCents ? cents : 0;
    }
    void merge(const CentsBound &later)
    {
        inCents = inCents && later.inCents;
        if (!inCents)
            return;
        magnitude += later.magnitude;   // both below 2^62: no overflow
        if (magnitude >= limit)
            inCents = false;
    }
    bool exact() const { return inCents; }
};

// StatsSum for amounts in whole cents that stay within CentsBound: six integers in place of
// three exact decimals, so a sum per key takes a fifth of the memory and an addition a few
// instructions. Its stats() are exactly StatsSum's for the same amounts.
struct CentsSum
{
    using Bound = CentsBound;

    int count = 0;
    int outCount = 0;
    int inCount = 0;
    qint64 spent = 0;
    qint64 moneyIn = 0;
    qint64 net = 0;

    // StatsSum::add's sign rule.
    void add(qint64 cents, bool isRefund)
    {
        ++count;
        net += cents;
        if (isRefund || cents < 0) {
            spent -= cents;
            ++outCount;
        } else if (cents > 0) {
            moneyIn += cents;
            ++inCount;
        }
    }
    CentsSum &operator+=(const CentsSum &other)
    {
        count += other.count;
        outCount += other.outCount;
        inCount += other.inCount;
        spent += other.spent;
        moneyIn += other.moneyIn;
        net += other.net;
        return *this;
    }
    ReportStats stats() const
    {
        static const Decimal hundredth = *Decimal::fromString(u"0.01");
        ReportStats st;
        st.count = count;
        st.outCount = outCount;
        st.inCount = inCount;
        st.spent = spent == 0 ? Decimal() : Decimal(static_cast<long long>(spent)) * hundredth;
        st.moneyIn = moneyIn == 0 ? Decimal() : Decimal(static_cast<long long>(moneyIn)) * hundredth;
        st.net = net == 0 ? Decimal() : Decimal(static_cast<long long>(net)) * hundredth;
        return st;
    }
};

template<typename Sum>
struct BoundOf
{
    using type = typename Sum::Bound;
};
template<>
struct BoundOf<StatsSum>
{
    using type = ChunkBound;
};
template<typename Sum>
using BoundFor = typename BoundOf<Sum>::type;

// Part needs: default construction, merge(Part &&later) (or from a const Part &) and bound (a
// ChunkBound or CentsBound through which addRow takes every amount it adds). addRow(part, row)
// adds one row. Gives nothing when the parts are in cents and an amount does not fit them.
template<typename Part, typename AddRow>
std::optional<Part> ReportEngine::addUpInChunks(AddRow addRow) const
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
            parts.front().merge(std::move(parts[c]));
        return std::pair{std::move(parts.front()), count};
    };
    auto [total, count] = addUp(std::max<qsizetype>(1, rowsPerChunk));
    if (total.bound.exact())
        return std::move(total);
    if constexpr (std::is_same_v<decltype(total.bound), CentsBound>)
        return std::nullopt;
    else if (count > 1)
        return addUp(std::max<qsizetype>(1, covered)).first;
    else
        return std::move(total);
}

// Adds up the rows into Part<CentsSum> when every amount fits it, else into Part<StatsSum>,
// and gives what finish makes of the merged part.
template<template<typename> class Part, typename AddRow, typename Finish>
auto ReportEngine::addUp(AddRow addRow, Finish finish) const
{
    if (const std::optional<Part<CentsSum>> cents = addUpInChunks<Part<CentsSum>>(addRow))
        return finish(*cents);
    return finish(*addUpInChunks<Part<StatsSum>>(addRow));
}

// Totals per period start (a day number), oldest first.
template<typename Sum>
QList<ReportEngine::PeriodTotal> periodTotals(const KeyedSums<qint64, Sum> &periods)
{
    std::vector<qsizetype> order(size_t(periods.size()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = qsizetype(i);
    std::sort(order.begin(), order.end(),
              [&periods](qsizetype a, qsizetype b) { return periods.keys()[a] < periods.keys()[b]; });
    QList<ReportEngine::PeriodTotal> out;
    out.reserve(periods.size());
    for (const qsizetype i : order)
        out.append({QDate::fromJulianDay(periods.keys()[i]), periods.sums[size_t(i)].stats()});
    return out;
}

template<typename Key, typename Sum>
QList<ReportEngine::NamedTotal> ReportEngine::namedTotals(const QList<Key> &names,
                                                          const std::vector<Sum> &sums,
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
