/*
 * Holds the grouped lines for a summary view and serves them as table cells. New lines arrive as a
 * full model reset, while a new sort order is a layout change that carries persistent indexes
 * along, so selection and current line survive it. Sorting applies to merchant lines only; month
 * lines stay as they were handed in. Cells show formatted text, and the unshortened group key is
 * available under a role of its own.
 */
#include "GroupTableModel.h"

#include "app/widgets/PlainText.h"

#include "store/Fmt.h"

#include <QHash>
#include <QStringList>

namespace bw {

GroupTableModel::GroupTableModel(Kind kind, QObject *parent) : QAbstractTableModel(parent), m_kind(kind) {}

void GroupTableModel::setLines(QList<GroupRow> lines)
{
    // Sorted before the reset begins, so views only ever see the lines in their final order.
    if (m_kind == Kind::Merchants)
        GroupRows::sort(lines, m_sortOrder);
    // A reset invalidates persistent indexes, so the views lose their selection here, unlike in
    // setSortOrder().
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
}

void GroupTableModel::setSortOrder(const GroupSortOrder &order)
{
    // An unchanged order emits nothing, which spares the views a needless layout change.
    if (order == m_sortOrder)
        return;
    m_sortOrder = order;
    if (m_kind == Kind::Merchants) {
        // This signal must come before the persistent indexes are read: selection models react to
        // it by turning their ranges into persistent indexes, which then appear in the list.
        Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QModelIndexList before = persistentIndexList();
        // Row numbers mean nothing after the sort, so each index is remembered by its line's id,
        // taken while the old order still stands.
        QStringList ids;
        ids.reserve(before.size());
        for (const QModelIndex &index : before)
            ids.append(m_lines[index.row()].id);
        GroupRows::sort(m_lines, m_sortOrder);
        // The highlighted line stays on its group wherever the new order puts it.
        QHash<QString, int> rowOf;
        for (int row = 0; row < m_lines.size(); ++row)
            rowOf.insert(m_lines[row].id, row);
        // For example, if the line selected at row 4 sorts to row 0, its index (4, 1) is replaced
        // by (0, 1). Both lists must have the same length and sequence, since they are matched
        // pairwise.
        QModelIndexList after;
        after.reserve(before.size());
        for (qsizetype i = 0; i < before.size(); ++i)
            after.append(index(rowOf.value(ids[i]), before[i].column()));
        changePersistentIndexList(before, after);
        Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }
    // Emitted for months too, although their lines have not moved.
    Q_EMIT sortOrderChanged();
}

GroupColumn GroupTableModel::sortColumn(int column)
{
    switch (column) {
    case CountColumn:
        return GroupColumn::Count;
    case TotalColumn:
        return GroupColumn::Total;
    // Covers the name column and also any number that is no column, such as -1.
    default:
        return GroupColumn::Name;
    }
}

int GroupTableModel::columnOf(GroupColumn column)
{
    switch (column) {
    case GroupColumn::Name:
        return NameColumn;
    case GroupColumn::Count:
        return CountColumn;
    case GroupColumn::Total:
        return TotalColumn;
    }
    return NameColumn;
}

int GroupTableModel::rowCount(const QModelIndex &parent) const
{
    // Only the invisible root has rows; a cell has no children.
    return parent.isValid() ? 0 : int(m_lines.size());
}

int GroupTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant GroupTableModel::data(const QModelIndex &index, int role) const
{
    // Also rejects rows past the end and indexes of another model, which the list access below
    // depends on.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const GroupRow &line = m_lines[index.row()];
    switch (role) {
    // Answered without looking at the column, so any cell of a line yields its key.
    case IdRole:
        return line.id;
    case Qt::DisplayRole:
        switch (index.column()) {
        case NameColumn:
            // A merchant key is text from a file: shown from a bounded prefix, kept whole in IdRole.
            return m_kind == Kind::Months ? GroupRows::monthLabel(line.id) : PlainText::shown(line.id);
        case CountColumn:
            return QString::number(line.count);
        case TotalColumn:
            return Fmt::currency(line.total);
        default:
            return {};
        }
    case Qt::TextAlignmentRole:
        if (index.column() == TotalColumn)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant GroupTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers get no text or alignment from here.
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole) {
        switch (section) {
        case NameColumn:
            return m_kind == Kind::Months ? QStringLiteral("Month") : QStringLiteral("Merchant");
        case CountColumn:
            return QStringLiteral("Transactions");
        case TotalColumn:
            return QStringLiteral("Total");
        }
    }
    if (role == Qt::TextAlignmentRole) {
        if (section == TotalColumn)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

Qt::ItemFlags GroupTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

} // namespace bw
