// The figures the windows draw from the rows: computed afresh, and kept by category.

#include "RowFigures.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

namespace bw {

namespace {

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

ShownTotals FreshFigures::shown(const QList<Row> &rows, const QList<qsizetype> &positions)
{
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

void CategoryFigures::addUp(const QList<Row> &rows, int slot)
{
    const Category &category = m_categories.at(slot);
    if (category.positions.isEmpty()) {
        m_totals.remove(category.name);
        return;
    }
    CategoryTotal total;
    total.count = category.positions.size();
    for (qsizetype i : category.positions)
        total.sum += rows.at(i).amount();
    m_totals.insert(category.name, total);
}

void CategoryFigures::reset(const QList<Row> &rows, const QList<qsizetype> &positions)
{
    m_slotAt.assign(size_t(rows.size()), -1);
    m_categories.clear();
    m_slots.clear();
    m_totals.clear();
    // Rows of one category share its text, so the category is usually found by the address
    // of the text met just before.
    const QChar *lastText = nullptr;
    int lastSlot = -1;
    for (qsizetype i : positions) {
        const QString &category = rows.at(i).category;
        int slot = lastSlot;
        if (category.constData() != lastText || lastText == nullptr) {
            slot = slotOf(category);
            lastText = category.constData();
            lastSlot = slot;
        }
        m_slotAt[size_t(i)] = slot;
        m_categories[slot].positions.append(i);
    }
    // Each category is added up in row order on its own; the categories side by side.
    QList<int> slots(m_categories.size());
    std::iota(slots.begin(), slots.end(), 0);
    QList<CategoryTotal> totals(m_categories.size());
    const auto sum = [&](const int &slot) {
        const Category &category = m_categories.at(slot);
        CategoryTotal &total = totals[slot];
        total.count = category.positions.size();
        for (qsizetype i : category.positions)
            total.sum += rows.at(i).amount();
    };
    if (positions.size() >= 16384)
        QtConcurrent::blockingMap(slots, sum);
    else
        std::for_each(slots.cbegin(), slots.cend(), sum);
    m_totals.reserve(m_categories.size());
    for (int slot = 0; slot < m_categories.size(); ++slot)
        m_totals.insert(m_categories.at(slot).name, totals.at(slot));
}

void CategoryFigures::recategorize(const QList<Row> &rows, const QList<qsizetype> &positions,
                                   const QList<qsizetype> &changed)
{
    if (m_slotAt.size() != size_t(rows.size())) {
        reset(rows, positions);
        return;
    }
    QSet<int> touched;
    for (qsizetype i : changed) {
        int &slot = m_slotAt[size_t(i)];
        if (slot >= 0) {
            QList<qsizetype> &list = m_categories[slot].positions;
            const auto at = std::lower_bound(list.begin(), list.end(), i);
            if (at != list.end() && *at == i)
                list.erase(at);
            touched.insert(slot);
            slot = -1;
        }
        if (std::binary_search(positions.cbegin(), positions.cend(), i)) {
            slot = slotOf(rows.at(i).category);
            QList<qsizetype> &list = m_categories[slot].positions;
            list.insert(std::lower_bound(list.begin(), list.end(), i), i);
            touched.insert(slot);
        }
    }
    for (int slot : std::as_const(touched))
        addUp(rows, slot);
}

} // namespace bw
