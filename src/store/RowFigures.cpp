// The figures the windows draw from the rows: computed afresh, and kept by category.

#include "RowFigures.h"

#include "KeyIndex.h"
#include "PoolRanges.h"


#include <algorithm>
#include <numeric>
#include <tuple>

namespace bw {

namespace {

// Whether adding up amounts that each pass this test stays exact in any order: their sums
// never reach the 38 digits past which the lowest places are rounded, so sums of ranges added
// together give what one pass in row order gives, to the last digit.
bool isSmallAmount(const Decimal &amount)
{
    constexpr __int128 bound = __int128(10'000'000'000'000'000LL);   // 10^16
    return !amount.isNaN() && amount.scale() <= 2 && amount.coefficient() < bound && amount.coefficient() > -bound;
}

// Exactly the same value and representation; a not-a-number sum is the same as another.
bool same(const Decimal &a, const Decimal &b)
{
    return a.isNaN() == b.isNaN() && a.coefficient() == b.coefficient() && a.scale() == b.scale();
}

} // namespace

bool CategoryTotal::operator==(const CategoryTotal &other) const
{
    return count == other.count && same(sum, other.sum);
}

bool ShownTotals::operator==(const ShownTotals &other) const
{
    return count == other.count && positives == other.positives && same(sum, other.sum) && same(out, other.out)
        && same(in, other.in);
}

bool CheckedTotals::operator==(const CheckedTotals &other) const
{
    return count == other.count && hidden == other.hidden && same(sum, other.sum);
}

CategoryTotals FreshFigures::byCategory(const QList<Row> &rows, const QList<qsizetype> &positions)
{
    CategoryTotals byCategory;
    for (qsizetype i : positions) {
        const Row &row = rows.at(i);
        CategoryTotal &total = byCategory[row.category];
        ++total.count;
        total.sum += row.amount();
    }
    return byCategory;
}

ShownTotals FreshFigures::shown(const QList<Row> &rows, const QList<qsizetype> &positions, qsizetype rangeSize)
{
    // Ranges added up on the pool's threads give the same figures while every amount is small
    // (above); else one pass decides.
    if (positions.size() >= 3 * rangeSize) {
        struct Part
        {
            ShownTotals totals;
            bool small = true;
        };
        std::vector<Part> parts(size_t(poolRangeCount(positions.size(), rangeSize)));
        inPoolRanges(positions.size(), rangeSize, [&](qsizetype range, qsizetype begin, qsizetype end) {
            Part &part = parts[size_t(range)];
            for (qsizetype k = begin; k < end; ++k) {
                const Decimal &amount = rows.at(positions.at(k)).amount();
                part.small = part.small && isSmallAmount(amount);
                part.totals.sum += amount;
                if (amount.isNegative()) {
                    part.totals.out -= amount;
                } else if (amount.isPositive()) {
                    part.totals.in += amount;
                    ++part.totals.positives;
                }
            }
        });
        if (std::all_of(parts.cbegin(), parts.cend(), [](const Part &part) { return part.small; })) {
            ShownTotals totals;
            totals.count = positions.size();
            for (const Part &part : parts) {
                totals.sum += part.totals.sum;
                totals.out += part.totals.out;
                totals.in += part.totals.in;
                totals.positives += part.totals.positives;
            }
            return totals;
        }
    }

    ShownTotals totals;
    totals.count = positions.size();
    for (qsizetype at : positions) {
        const Decimal &amount = rows.at(at).amount();
        totals.sum += amount;
        if (amount.isNegative()) {
            totals.out -= amount;
        } else if (amount.isPositive()) {
            totals.in += amount;
            ++totals.positives;
        }
    }
    return totals;
}

CheckedTotals FreshFigures::checked(const QList<Row> &rows, const QSet<QString> &checked, const QList<qsizetype> &shown)
{
    CheckedTotals totals;
    if (checked.isEmpty())
        return totals;
    auto next = shown.cbegin();
    for (qsizetype at = 0; at < rows.size(); ++at) {
        const Row &row = rows.at(at);
        if (!checked.contains(row.id()))
            continue;
        ++totals.count;
        totals.sum += row.amount();
        next = std::lower_bound(next, shown.cend(), at);
        if (next == shown.cend() || *next != at)
            ++totals.hidden;
    }
    return totals;
}

bool SelectionTotals::operator==(const SelectionTotals &other) const
{
    return count == other.count && shownCount == other.shownCount && same(sum, other.sum)
        && same(shownSum, other.shownSum) && merchantKey == other.merchantKey && allChecked == other.allChecked
        && anyChecked == other.anyChecked;
}

SelectionTotals FreshFigures::selectionSums(const QList<Row> &rows, const QList<qsizetype> &selected,
                                            const QList<qsizetype> &shown, qsizetype rangeSize)
{
    SelectionTotals totals;
    if (selected.isEmpty())
        return totals;
    // Both lists ascend: the shown ones among the selected are found in one walk.
    QList<qsizetype> selectedShown;
    selectedShown.reserve(std::min(selected.size(), shown.size()));
    std::set_intersection(selected.cbegin(), selected.cend(), shown.cbegin(), shown.cend(),
                          std::back_inserter(selectedShown));
    totals.count = selected.size();
    totals.sum = FreshFigures::shown(rows, selected, rangeSize).sum;
    totals.shownCount = selectedShown.size();
    totals.shownSum = FreshFigures::shown(rows, selectedShown, rangeSize).sum;

    // Whether every row shares the first one's merchant key: the same answer whatever order
    // the ranges are read in. Rows share the text of a merchant key, so the same text is
    // usually found at the same address at once.
    const QString &firstKey = rows.at(selected.constFirst()).merchantKey;
    std::vector<char> oneKey(size_t(poolRangeCount(selected.size(), rangeSize)), 1);
    inPoolRanges(selected.size(), rangeSize, [&](qsizetype range, qsizetype begin, qsizetype end) {
        for (qsizetype k = begin; k < end && oneKey[size_t(range)]; ++k)
            oneKey[size_t(range)] = rows.at(selected.at(k)).merchantKey == firstKey;
    });
    if (std::all_of(oneKey.cbegin(), oneKey.cend(), [](char one) { return one != 0; }))
        totals.merchantKey = firstKey;
    return totals;
}

std::pair<bool, bool> FreshFigures::selectionChecks(const QList<Row> &rows, const QList<qsizetype> &selected,
                                                    const QSet<QString> &checked, qsizetype rangeSize)
{
    struct Part
    {
        bool all = true;
        bool any = false;
    };
    std::vector<Part> parts(size_t(poolRangeCount(selected.size(), rangeSize)));
    inPoolRanges(selected.size(), rangeSize, [&](qsizetype range, qsizetype begin, qsizetype end) {
        Part &part = parts[size_t(range)];
        for (qsizetype k = begin; k < end; ++k) {
            const bool isChecked = checked.contains(rows.at(selected.at(k)).id());
            part.all = part.all && isChecked;
            part.any = part.any || isChecked;
        }
    });
    const bool all = !selected.isEmpty() && std::all_of(parts.cbegin(), parts.cend(), [](const Part &p) { return p.all; });
    const bool any = std::any_of(parts.cbegin(), parts.cend(), [](const Part &p) { return p.any; });
    return {all, any};
}

SelectionTotals FreshFigures::selection(const QList<Row> &rows, const QList<qsizetype> &selected,
                                        const QSet<QString> &checked, const QList<qsizetype> &shown, qsizetype rangeSize)
{
    SelectionTotals totals = selectionSums(rows, selected, shown, rangeSize);
    std::tie(totals.allChecked, totals.anyChecked) = selectionChecks(rows, selected, checked, rangeSize);
    return totals;
}

int CategoryFigures::slotOf(const QString &category)
{
    const auto it = m_slots.constFind(category);
    if (it != m_slots.cend())
        return *it;
    const int slot = int(m_categories.size());
    m_categories.append({category, {}});
    m_slots.insert(category, slot);
    return slot;
}

void CategoryFigures::addUp(const QList<Row> &rows, int slot, qsizetype rangeSize)
{
    const Category &category = m_categories.at(slot);
    if (category.positions.isEmpty()) {
        m_totals.remove(category.name);
        return;
    }
    // The sum a pass in row order gives, in ranges on the pool for a large category.
    m_totals.insert(category.name,
                    CategoryTotal{category.positions.size(), FreshFigures::shown(rows, category.positions, rangeSize).sum});
}

void CategoryFigures::reset(const QList<Row> &rows, const QList<qsizetype> &positions, qsizetype rangeSize)
{
    // Each range of positions is sorted by category on a pool thread, with its sums; the ranges
    // are then put together in order, so every category's positions ascend.
    struct Part
    {
        QList<QString> names;
        QList<QList<qsizetype>> positions;
        QList<Decimal> sums;
        bool small = true;
    };
    std::vector<Part> parts(size_t(poolRangeCount(positions.size(), rangeSize)));
    inPoolRanges(positions.size(), rangeSize, [&](qsizetype range, qsizetype begin, qsizetype end) {
        Part &part = parts[size_t(range)];
        KeyIndex<QStringView> categories;
        for (qsizetype k = begin; k < end; ++k) {
            const qsizetype i = positions.at(k);
            const Row &row = rows.at(i);
            const qsizetype slot = categories.index(row.category);
            if (slot == part.names.size()) {
                part.names.append(row.category);
                part.positions.append(QList<qsizetype>());
                part.sums.append(Decimal());
            }
            part.positions[slot].append(i);
            const Decimal &amount = row.amount();
            part.small = part.small && isSmallAmount(amount);
            part.sums[slot] += amount;
        }
    });

    m_slotAt.assign(size_t(rows.size()), -1);
    m_categories.clear();
    m_slots.clear();
    m_totals.clear();
    bool small = true;
    QList<Decimal> sums;
    for (const Part &part : parts) {
        small = small && part.small;
        for (qsizetype local = 0; local < part.names.size(); ++local) {
            const int slot = slotOf(part.names.at(local));
            if (slot >= sums.size())
                sums.resize(slot + 1);
            m_categories[slot].positions.append(part.positions.at(local));
            sums[slot] += part.sums.at(local);
        }
    }
    int *const slotAt = m_slotAt.data();
    const auto markSlot = [&](const int &slot) {
        for (qsizetype i : m_categories.at(slot).positions)
            slotAt[i] = slot;
    };
    QList<int> slots(m_categories.size());
    std::iota(slots.begin(), slots.end(), 0);
    if (parts.size() > 1)
        forEachInPool(slots, markSlot);
    else
        std::for_each(slots.cbegin(), slots.cend(), markSlot);
    if (!small) {
        // Some amount is large or fine enough for the order of the additions to matter.
        for (int slot = 0; slot < m_categories.size(); ++slot)
            addUp(rows, slot, rangeSize);
        return;
    }
    m_totals.reserve(m_categories.size());
    for (int slot = 0; slot < m_categories.size(); ++slot)
        m_totals.insert(m_categories.at(slot).name, CategoryTotal{m_categories.at(slot).positions.size(), sums.at(slot)});
}

void CategoryFigures::recategorize(const QList<Row> &rows, const QList<qsizetype> &positions,
                                   const QList<qsizetype> &changed, qsizetype rangeSize)
{
    // Moving many rows one by one costs more than sorting them all again.
    if (m_slotAt.size() != size_t(rows.size()) || changed.size() > positions.size() / 16 + 64) {
        reset(rows, positions, rangeSize);
        return;
    }
    // The positions leaving and joining each category, ascending as `changed` is; each
    // category's list is then made again in one walk, however many of its rows moved.
    QHash<int, QList<qsizetype>> leaving;
    QHash<int, QList<qsizetype>> joining;
    for (qsizetype i : changed) {
        int &slot = m_slotAt[size_t(i)];
        if (slot >= 0)
            leaving[slot].append(i);
        slot = -1;
        if (std::binary_search(positions.cbegin(), positions.cend(), i)) {
            const int to = slotOf(rows.at(i).category);
            m_slotAt[size_t(i)] = to;
            joining[to].append(i);
        }
    }
    QSet<int> touched;
    for (auto it = leaving.cbegin(); it != leaving.cend(); ++it) {
        QList<qsizetype> &list = m_categories[it.key()].positions;
        QList<qsizetype> kept;
        kept.reserve(list.size());
        std::set_difference(list.cbegin(), list.cend(), it->cbegin(), it->cend(), std::back_inserter(kept));
        list = std::move(kept);
        touched.insert(it.key());
    }
    for (auto it = joining.cbegin(); it != joining.cend(); ++it) {
        QList<qsizetype> &list = m_categories[it.key()].positions;
        QList<qsizetype> merged;
        merged.reserve(list.size() + it->size());
        std::merge(list.cbegin(), list.cend(), it->cbegin(), it->cend(), std::back_inserter(merged));
        list = std::move(merged);
        touched.insert(it.key());
    }
    for (int slot : std::as_const(touched))
        addUp(rows, slot, rangeSize);
}

} // namespace bw
