/*
 * Compares sortPositions with a reference built on std::stable_sort, over random columns and
 * several key orders. Keys point to columns that hold a value for each position of the store,
 * while the positions sorted are a subset of them. The generator has a fixed seed, so a failure
 * comes back with the same data on each run.
 */
#include "app/table/RowSort.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace bw;

namespace {

// What sortPositions must give: the keys compared in turn, ties left in the order given.
QList<qsizetype> stableSorted(QList<qsizetype> positions, const std::vector<PositionKey> &keys)
{
    std::stable_sort(positions.begin(), positions.end(), [&](qsizetype a, qsizetype b) {
        for (const PositionKey &key : keys) {
            const qint64 ka = (*key.values)[size_t(a)];
            const qint64 kb = (*key.values)[size_t(b)];
            // Descending swaps the comparison and not the result, so equal keys stay in the order
            // given instead of being reversed.
            if (ka != kb)
                return key.descending ? ka > kb : ka < kb;
        }
        return false;
    });
    return positions;
}

} // namespace

TEST(RowSort, PositionsSortLikeAStableSortOfTheirKeys)
{
    QRandomGenerator random(7);
    constexpr qint64 low = std::numeric_limits<qint64>::min();
    constexpr qint64 high = std::numeric_limits<qint64>::max();
    const int rows = 3000;
    // Key values drawn from a few spreads: many ties (one digit), days, cents over several
    // digits, and the extremes of 64 bits.
    const auto column = [&](int spread) {
        std::vector<qint64> values(rows);
        for (qint64 &v : values) {
            switch (spread) {
            case 0: v = random.bounded(3); break;
            case 1: v = 738000 + random.bounded(1100); break;
            // Widened before the multiplication, since 3 times nearly 2000000000 would overflow a
            // 32-bit int. Values run from -3000000000 to 2999999997.
            case 2: v = qint64(random.bounded(2000000000)) * 3 - 3000000000; break;
            // high - low does not fit in 64 bits, so a sort that orders keys by their difference
            // fails here.
            default: v = std::array{low, high, qint64(0), low + 1, high - 1, qint64(-1)}[random.bounded(6)]; break;
            }
        }
        return values;
    };
    std::vector<std::vector<qint64>> columns;
    for (int spread = 0; spread < 4; ++spread)
        columns.push_back(column(spread));
    const std::vector<qint64> same(rows, 42);

    QList<qsizetype> shown;   // a filtered subset, in the store's order
    for (qsizetype p = 0; p < rows; ++p) {
        if (random.bounded(4) != 0)
            shown.append(p);
    }
    // Pointers into columns are taken only now, as a later push_back could move its elements and
    // leave them dangling.
    const std::vector<std::vector<PositionKey>> orders = {
        {{&columns[1], true}},
        {{&columns[1], false}},
        {{&columns[0], false}, {&columns[2], true}},
        {{&columns[0], true}, {&same, false}, {&columns[1], false}},
        {{&columns[3], true}, {&columns[0], false}},
        {{&columns[3], false}},
        {{&columns[2], false}},
        {{&same, true}},
    };
    for (size_t i = 0; i < orders.size(); ++i) {
        QList<qsizetype> positions = shown;
        sortPositions(positions, orders[i]);
        EXPECT_EQ(positions, stableSorted(shown, orders[i])) << "order " << i;
    }
}
