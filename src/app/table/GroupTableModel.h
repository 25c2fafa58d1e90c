#pragma once

#include "GroupRows.h"

#include <QAbstractTableModel>
#include <QList>

namespace bw {

// The lines of a merchant or month summary in three columns: the merchant key or the month's
// name, the number of transactions and the signed total. The lines are handed in whole; the
// merchant summary's lines are kept in its sort order.
class GroupTableModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum class Kind { Merchants, Months };
    enum Column { NameColumn, CountColumn, TotalColumn, ColumnCount };
    // The line's id (merchant key or month key), for every column.
    static constexpr int IdRole = Qt::UserRole + 1;

    explicit GroupTableModel(Kind kind, QObject *parent = nullptr);

    Kind kind() const { return m_kind; }
    const QList<GroupRow> &lines() const { return m_lines; }
    // Months come in calendar order already; merchant lines are sorted here.
    void setLines(QList<GroupRow> lines);

    const GroupSortOrder &sortOrder() const { return m_sortOrder; }
    void setSortOrder(const GroupSortOrder &order);

    static GroupColumn sortColumn(int column);
    static int columnOf(GroupColumn column);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

Q_SIGNALS:
    void sortOrderChanged();

private:
    Kind m_kind;
    QList<GroupRow> m_lines;
    GroupSortOrder m_sortOrder = GroupRows::defaultSortOrder();
};

} // namespace bw
