#pragma once

#include "store/Row.h"

#include <QList>
#include <Qt>

#include <vector>

namespace bw {

// The sortable columns of the transaction table.
enum class SortColumn { Date, Description, Category, Account, Amount };

struct SortKey
{
    SortColumn column = SortColumn::Date;
    Qt::SortOrder order = Qt::DescendingOrder;

    bool operator==(const SortKey &other) const = default;
};

// A main window's sort order: the first key decides, each later one only orders the rows
// that all earlier keys find equal.
using SortOrder = QList<SortKey>;

// The order a new window starts with: newest first.
SortOrder defaultSortOrder();

// Sorts in place. Dates as days, amounts as exact decimals, texts in the file-browser order;
// rows that every key finds equal keep the order they came in.
void sortRows(QList<Row> &rows, const SortOrder &order);

// One sort key as whole numbers, indexed by row position; descending reverses its order.
struct PositionKey
{
    const std::vector<qint64> *values = nullptr;
    bool descending = false;
};

// Sorts row positions by the keys, the first deciding and each later one ordering only what
// all earlier ones find equal; positions that every key finds equal keep the order they came
// in (as std::stable_sort would leave them).
void sortPositions(QList<qsizetype> &positions, const std::vector<PositionKey> &keys);

} // namespace bw
