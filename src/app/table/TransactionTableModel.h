#pragma once

#include "RowSort.h"
#include "app/widgets/DeferredRefresh.h"

#include "store/Row.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

#include <optional>

namespace bw {

class Store;

// The transaction table's rows: the store's filtered rows in the window's sort order.
//
// The model holds positions into Store::rows() and the ids shown at them, nothing else, and
// follows the store's signals, each time doing as little as the change needs:
//  - a new sort order, filter, search or workspace builds the table anew (a model reset);
//  - new check marks repaint the check box column;
//  - new rows (an edit, an undo) repaint the rows in place when the same transactions are
//    shown in the same order, move them when only the order changed, and remove or insert
//    the rows that left or joined the filter, so the view keeps its scroll position.
// Store changes are taken up once control is back in the event loop (refreshNow() does it at
// once), since one store operation emits several signals in turn.
class TransactionTableModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { CheckColumn, DateColumn, DescriptionColumn, CategoryColumn, AccountColumn, AmountColumn, ColumnCount };

    enum Role {
        IdRole = Qt::UserRole + 1,   // the transaction id (String)
        CheckedRole,                  // in the checked set (Bool)
    };

    explicit TransactionTableModel(Store *store, QObject *parent = nullptr);

    Store *store() const { return m_store; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Makes the column the first sort key (see clickedHeader()).
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    const SortOrder &sortOrder() const { return m_sortOrder; }
    // Builds the table anew in the given order; nothing when it is the current one.
    void setSortOrder(const SortOrder &order);

    // The sort key of a table column; nothing for the check box column.
    static std::optional<SortColumn> sortColumn(int column);
    static int columnOf(SortColumn column);
    // A click on a sortable column's header: the column becomes the first key, ascending, and
    // leaves its old place in the list; when it is the first key already, its order reverses.
    static SortOrder clickedHeader(SortOrder order, SortColumn column);

    // The row shown, or null outside the table or while a store change is not taken up yet.
    const Row *rowAt(int row) const;
    // The transaction id shown in a row; empty where rowAt() gives null.
    QString idAt(int row) const;
    // Every id shown, in the table's order (a copy: for tests and small tables).
    QStringList ids() const;
    // The runs of consecutive rows [first, last] whose ids the set holds, top to bottom.
    QList<std::pair<int, int>> rowRuns(const QSet<QString> &ids) const;

    // Takes up pending store changes now.
    void refreshNow();

Q_SIGNALS:
    void sortOrderChanged();
    // The table was built anew for a new sort order, filter or workspace (after the reset).
    void rebuilt();

private:
    // A row's identity: the fingerprint of its transaction id (idKey()). Ids are held so because copying
    // 100,000 strings in the table's order would cost more than the rest of a rebuild; a
    // collision could at worst repaint a row in place where it would otherwise be re-inserted,
    // since what a row shows is always read from the store.
    using IdKeys = QList<size_t>;

    struct Shown
    {
        QList<qsizetype> order;   // display row -> position in Store::rows()
        IdKeys keys;              // display row -> id key
        QList<qsizetype> filtered;   // the store's filtered positions the order was made from
    };

    // Categories: only the categories of some rows changed (the same transactions).
    enum class Pending { None = 0, Checks = 1, Rows = 2, Table = 4, Categories = 8, Shown = 16 };
    void schedule(Pending what);
    // The store's filtered rows in the sort order.
    Shown shownRows() const;
    void resetTo(Shown shown);
    // In-place updates after new rows; false when only a reset will do.
    bool moveRows(const Shown &shown);
    bool removeMissing(const Shown &shown);
    bool insertNew(const Shown &shown);
    void repaintAll();
    // Repaints the rows at these store positions, or every row when they are many.
    void repaintPositions(const QList<qsizetype> &positions);
    // Repaints the check boxes whose mark changed since the last time, or all of them.
    void repaintChecks();

    Store *m_store;
    SortOrder m_sortOrder = defaultSortOrder();
    QList<qsizetype> m_order;   // display row -> position in Store::rows()
    IdKeys m_keys;              // display row -> id key
    QList<qsizetype> m_filtered;
    // Positions whose categories changed since the last refresh.
    QList<qsizetype> m_recategorized;
    // The check marks as last painted: a change repaints the check boxes of the ids it moved.
    QSet<QString> m_checked;
    int m_pending = 0;
    DeferredRefresh m_refresh{this, [this] { refreshNow(); }};
};

} // namespace bw
