#include "GroupRows.h"

#include "store/Fmt.h"
#include "store/KeyIndex.h"

#include "kit/NameOrder.h"

#include <QHash>

#include <algorithm>
#include <numeric>

namespace bw::GroupRows {

namespace {

// The rows at the positions, grouped by key in the order their keys are first met. Rows share
// the text of their merchant key (and of a month, made once per day below), which the index
// finds by its address.
template<typename KeyOf>
QList<GroupRow> grouped(const QList<Row> &rows, const QList<qsizetype> &positions, KeyOf keyOf)
{
    KeyIndex<QStringView> index;
    QList<GroupRow> lines;
    for (qsizetype at : positions) {
        const Row &row = rows.at(at);
        const QString &key = keyOf(row);
        const qsizetype slot = index.index(key);
        if (slot == lines.size())
            lines.append(GroupRow{key, 0, Decimal()});
        GroupRow &line = lines[slot];
        ++line.count;
        line.total += row.amount();
    }
    return lines;
}

QList<qsizetype> allOf(const QList<Row> &rows)
{
    QList<qsizetype> positions(rows.size());
    std::iota(positions.begin(), positions.end(), qsizetype(0));
    return positions;
}

int compareBy(GroupColumn column, const GroupRow &a, const GroupRow &b)
{
    switch (column) {
    case GroupColumn::Name:
        return NameOrder::compare(a.id, b.id);
    case GroupColumn::Count:
        return a.count < b.count ? -1 : (b.count < a.count ? 1 : 0);
    case GroupColumn::Total: {
        const Decimal x = a.absTotal();
        const Decimal y = b.absTotal();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    }
    return 0;
}

} // namespace

GroupSortOrder defaultSortOrder()
{
    return {GroupSortKey{GroupColumn::Total, Qt::DescendingOrder}};
}

QList<GroupRow> byMerchant(const QList<Row> &rows)
{
    return byMerchant(rows, allOf(rows));
}

QList<GroupRow> byMonth(const QList<Row> &rows)
{
    return byMonth(rows, allOf(rows));
}

QList<GroupRow> byMerchant(const QList<Row> &rows, const QList<qsizetype> &positions)
{
    return grouped(rows, positions, [](const Row &row) -> const QString & { return row.merchantKey; });
}

QList<GroupRow> byMonth(const QList<Row> &rows, const QList<qsizetype> &positions)
{
    // A workspace has a few hundred days at most per year: format each day once. The texts
    // stay in this map while the rows are grouped, so an address stands for one text.
    QHash<QDate, QString> keys;
    QList<GroupRow> lines = grouped(rows, positions, [&keys](const Row &row) -> const QString & {
        auto it = keys.constFind(row.date());
        if (it == keys.cend())
            it = keys.insert(row.date(), Fmt::month(row.date()));
        return *it;
    });
    std::sort(lines.begin(), lines.end(), [](const GroupRow &a, const GroupRow &b) { return a.id < b.id; });
    return lines;
}

void sort(QList<GroupRow> &lines, const GroupSortOrder &order)
{
    if (order.isEmpty())
        return;
    std::stable_sort(lines.begin(), lines.end(), [&order](const GroupRow &a, const GroupRow &b) {
        for (const GroupSortKey &key : order) {
            const int c = compareBy(key.column, a, b);
            if (c != 0)
                return key.order == Qt::AscendingOrder ? c < 0 : c > 0;
        }
        return false;
    });
}

GroupSortOrder clickedHeader(GroupSortOrder order, GroupColumn column)
{
    if (!order.isEmpty() && order.first().column == column) {
        GroupSortKey &first = order.first();
        first.order = first.order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        return order;
    }
    order.removeIf([column](const GroupSortKey &key) { return key.column == column; });
    order.prepend(GroupSortKey{column, Qt::AscendingOrder});
    return order;
}

QString monthLabel(const QString &monthKey)
{
    return monthKey.mid(9);
}

} // namespace bw::GroupRows
