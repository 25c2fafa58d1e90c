/*
 * Sorts table rows by a list of keys, the first key deciding and later ones breaking ties. Without
 * keys the rows keep their order.
 */
#include "RowSort.h"

#include "kit/NameOrder.h"

#include <algorithm>

namespace bw {

// Newest first.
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
            // Descending order flips the test, not the comparison: for amounts 20 and 10, c is 1,
            // so 20 goes first.
            if (c != 0)
                return key.order == Qt::AscendingOrder ? c < 0 : c > 0;
        }
        // Equal under the whole key list: false both ways, as the sort requires, and stable_sort
        // keeps their present order.
        return false;
    });
}

} // namespace bw
