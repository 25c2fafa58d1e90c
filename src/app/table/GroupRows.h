#pragma once

#include "store/Row.h"

#include "kit/Decimal.h"

#include <QList>
#include <QString>
#include <Qt>

namespace bw {

// One line of the merchant or month summary: the rows the filters let through that share a
// merchant key or a month.
struct GroupRow
{
    QString id;        // the merchant key, or the month key ("2024-03  March")
    int count = 0;
    Decimal total;     // signed: spending is negative

    Decimal absTotal() const { return total.abs(); }

    bool operator==(const GroupRow &other) const = default;
};

// The merchant summary's sortable columns.
enum class GroupColumn { Name, Count, Total };

struct GroupSortKey
{
    GroupColumn column = GroupColumn::Total;
    Qt::SortOrder order = Qt::DescendingOrder;

    bool operator==(const GroupSortKey &other) const = default;
};

using GroupSortOrder = QList<GroupSortKey>;

namespace GroupRows {

// The largest amounts first, whether spent or received.
GroupSortOrder defaultSortOrder();

// One line per merchant key, in no particular order.
QList<GroupRow> byMerchant(const QList<Row> &rows);
// One line per month that has rows, oldest first: the key starts with the ISO year and month,
// so its plain character order is the calendar's, in any language.
QList<GroupRow> byMonth(const QList<Row> &rows);
// The same for the rows at the positions (ascending), without copying them.
QList<GroupRow> byMerchant(const QList<Row> &rows, const QList<qsizetype> &positions);
QList<GroupRow> byMonth(const QList<Row> &rows, const QList<qsizetype> &positions);

// Sorts by each key in turn: names in the file-browser order (numbers inside by value),
// counts, and totals by magnitude.
void sort(QList<GroupRow> &lines, const GroupSortOrder &order);

// A header click: the clicked column becomes the first key, ascending; clicking the column
// that is first already turns its direction round.
GroupSortOrder clickedHeader(GroupSortOrder order, GroupColumn column);

// The month's name alone: the key without its year, month number and the two blanks. The
// same month of two years therefore reads the same; the order tells them apart.
QString monthLabel(const QString &monthKey);

} // namespace GroupRows
} // namespace bw
