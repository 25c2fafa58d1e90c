#include "RowSort.h"

#include "kit/NameOrder.h"

#include <algorithm>
#include <utility>

namespace bw {

SortOrder defaultSortOrder()
{
    return {SortKey{SortColumn::Date, Qt::DescendingOrder}};
}

namespace {

// <0, 0, >0 in ascending order of the column.
int compareBy(SortColumn column, const Row &a, const Row &b)
{
    switch (column) {
    case SortColumn::Date:
        return a.date() < b.date() ? -1 : (b.date() < a.date() ? 1 : 0);
    case SortColumn::Description:
        return NameOrder::compare(a.merchant(), b.merchant());
    case SortColumn::Category:
        return NameOrder::compare(a.category, b.category);
    case SortColumn::Account:
        return NameOrder::compare(a.account(), b.account());
    case SortColumn::Amount:
        return a.amount() < b.amount() ? -1 : (b.amount() < a.amount() ? 1 : 0);
    }
    return 0;
}

} // namespace

void sortRows(QList<Row> &rows, const SortOrder &order)
{
    if (order.isEmpty())
        return;
    std::stable_sort(rows.begin(), rows.end(), [&order](const Row &a, const Row &b) {
        for (const SortKey &key : order) {
            const int c = compareBy(key.column, a, b);
            if (c != 0)
                return key.order == Qt::AscendingOrder ? c < 0 : c > 0;
        }
        return false;
    });
}

void sortPositions(QList<qsizetype> &positions, const std::vector<PositionKey> &keys)
{
    // A table of 100,000 rows is sorted at start-up and on every change of what it shows, so
    // this is a radix sort: stable passes over 16-bit digits of each key's distance from its
    // lowest (or, descending, from its highest) value, the last key's lowest digit first.
    // Only the digits the values differ in are sorted (a single pass for dates, for instance).
    const qsizetype n = positions.size();
    if (n < 2 || keys.empty())
        return;
    QList<qsizetype> other(n);
    std::vector<quint32> counts(size_t(1) << 16);
    for (auto key = keys.crbegin(); key != keys.crend(); ++key) {
        const std::vector<qint64> &values = *key->values;
        qint64 lowest = values[size_t(positions[0])];
        qint64 highest = lowest;
        for (const qsizetype position : std::as_const(positions)) {
            lowest = std::min(lowest, values[size_t(position)]);
            highest = std::max(highest, values[size_t(position)]);
        }
        const quint64 range = quint64(highest) - quint64(lowest);
        const auto ordinal = [&](qsizetype position) {
            const quint64 value = quint64(values[size_t(position)]);
            return key->descending ? quint64(highest) - value : value - quint64(lowest);
        };
        for (int shift = 0; shift < 64 && (range >> shift) != 0; shift += 16) {
            std::fill(counts.begin(), counts.end(), 0);
            for (const qsizetype position : std::as_const(positions))
                ++counts[(ordinal(position) >> shift) & 0xFFFF];
            quint32 total = 0;
            for (quint32 &count : counts)
                total += std::exchange(count, total);
            for (const qsizetype position : std::as_const(positions))
                other[counts[(ordinal(position) >> shift) & 0xFFFF]++] = position;
            positions.swap(other);
        }
    }
}

} // namespace bw
