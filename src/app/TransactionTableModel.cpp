/*
 * Presents the store's filtered transactions to Qt views as a sorted table. Store signals set bits
 * in m_pending and queue one refresh; refreshNow then looks for the smallest change that turns the
 * old rows into the new ones: check marks, new values in place, a move, removals or insertions,
 * with a full reset as the last resort. m_order holds positions in the store's row list and m_ids
 * the ids found there at the last refresh, so the two lists must keep the same length and change
 * together. Cell reads go through rowAt, which compares the ids to notice a store that has moved
 * on before the refresh ran.
 */
#include "TransactionTableModel.h"

#include "TableStyle.h"

#include "store/Fmt.h"
#include "store/Store.h"

#include "kit/Categorizer.h"
#include "kit/NameOrder.h"

#include <QGuiApplication>
#include <QHash>
#include <QMetaObject>
#include <QSet>

#include <algorithm>
#include <vector>

namespace bw {

namespace {

// The rank of each row's text among the distinct texts of the rows being sorted, in the
// file-browser order. A workspace repeats a few thousand merchants, categories and accounts
// over its transactions, so the expensive comparison runs over those few and the sort itself
// compares integers.
template<typename Text>
std::vector<int> textRanks(const QList<Row> &rows, const QList<qsizetype> &positions, Text text)
{
    // Works in three passes: number the distinct texts in the order they are met, sort those
    // numbers by text, then replace each row's number by its rank. The texts "b", "a", "b" are
    // first numbered 0, 1, 0; byName is sorted to 1, 0; the ranks come out as 1, 0, 1.
    QHash<QString, int> index;
    QList<QString> distinct;
    // Sized for all the store's rows, not just the filtered ones, so that a store position can
    // index it directly. Entries for rows outside `positions` stay 0 and carry no meaning.
    std::vector<int> ofPosition(rows.size(), 0);
    for (const qsizetype position : positions) {
        const QString &value = text(rows[position]);
        auto it = index.constFind(value);
        if (it == index.cend()) {
            // The size is read before the append, so the number is the text's index in `distinct`.
            // insert() returns the new entry's iterator, which makes `it` valid below in both
            // cases.
            it = index.insert(value, int(distinct.size()));
            distinct.append(value);
        }
        ofPosition[size_t(position)] = *it;
    }
    std::vector<int> byName(distinct.size());
    for (size_t i = 0; i < byName.size(); ++i)
        byName[i] = int(i);
    // Different texts get different ranks even where lessThan puts neither first, so a later sort
    // key is asked only about rows with the very same text.
    std::sort(byName.begin(), byName.end(),
              [&distinct](int a, int b) { return NameOrder::lessThan(distinct[a], distinct[b]); });
    std::vector<int> rankOfDistinct(distinct.size());
    for (size_t rank = 0; rank < byName.size(); ++rank)
        rankOfDistinct[size_t(byName[rank])] = int(rank);
    // Rewrites the vector in place, so a position must occur only once in `positions`: a second
    // visit would take a rank for a text number.
    for (const qsizetype position : positions)
        ofPosition[size_t(position)] = rankOfDistinct[size_t(ofPosition[size_t(position)])];
    return ofPosition;
}

// One sort key ready for comparing two positions: <0, 0, >0 in the key's own order.
struct PreparedKey
{
    SortColumn column;
    bool descending;
    // Indexed by store position. Empty for date and amount, which are compared straight from the
    // rows.
    std::vector<int> ranks;   // the text columns
};

QString checkToolTip(bool checked)
{
    return checked ? QStringLiteral("Checked — click to remove from the Checked total")
                   : QStringLiteral("Click to add to the Checked total");
}

QString statementText(const Transaction &t)
{
    // The type makes the first line and each detail a line of its own, so two details give three
    // lines.
    QStringList lines;
    lines.reserve(t.details.size() + 1);
    lines.append(t.type);
    lines.append(t.details);
    return lines.join(u'\n');
}

} // namespace

TransactionTableModel::TransactionTableModel(Store *store, QObject *parent)
    : QAbstractTableModel(parent), m_store(store)
{
    // The filter settings ask for a rebuild of the whole table. rowsChanged asks for less, since
    // refreshNow can often express it as a few moved, removed or inserted rows, and stateChanged
    // touches only the check column.
    const auto table = [this] { schedule(Pending::Table); };
    connect(store, &Store::searchChanged, this, table);
    connect(store, &Store::directionChanged, this, table);
    connect(store, &Store::hideOwnTransfersChanged, this, table);
    connect(store, &Store::institutionChanged, this, table);
    connect(store, &Store::accountChanged, this, table);
    connect(store, &Store::periodChanged, this, table);
    connect(store, &Store::customFromChanged, this, table);
    connect(store, &Store::customToChanged, this, table);
    connect(store, &Store::viewCategoriesChanged, this, table);
    connect(store, &Store::workspaceIDChanged, this, table);
    connect(store, &Store::rowsChanged, this, [this] { schedule(Pending::Rows); });
    connect(store, &Store::stateChanged, this, [this] { schedule(Pending::Checks); });

    // Filled directly, without reset signals: no view can be attached while the model is still
    // being constructed.
    m_order = sortedPositions();
    const QList<Row> &rows = m_store->rows();
    m_ids.reserve(m_order.size());
    for (const qsizetype position : std::as_const(m_order))
        m_ids.append(rows[position].id());
}

int TransactionTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_order.size());
}

int TransactionTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

const Row *TransactionTableModel::rowAt(int row) const
{
    // Returns null for a row outside the table and for one whose store position no longer holds
    // the recorded id. The pointer is for immediate use, since a change to the store's rows can
    // leave it dangling.
    if (row < 0 || row >= m_order.size())
        return nullptr;
    const QList<Row> &rows = m_store->rows();
    const qsizetype position = m_order[row];
    // Between a store change and its refresh the positions may point elsewhere.
    if (position >= rows.size() || rows[position].id() != m_ids[row])
        return nullptr;
    return &rows[position];
}

QVariant TransactionTableModel::data(const QModelIndex &index, int role) const
{
    // Refuses indexes that are invalid, out of range, from another model or below a parent. When
    // rowAt finds a stale position the cell reads as empty until the refresh, rather than showing
    // another transaction's values.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row *row = rowAt(index.row());
    if (!row)
        return {};
    const Transaction &t = row->txn;

    switch (role) {
    case IdRole:
        return row->id();
    case CheckedRole:
        return m_store->state().checked.contains(row->id());
    // A standard Qt delegate draws a check box wherever this role has a value, so the other
    // columns must return an empty one.
    case Qt::CheckStateRole:
        if (index.column() == CheckColumn)
            return m_store->state().checked.contains(row->id()) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::DisplayRole:
        switch (index.column()) {
        case DateColumn:
            return Fmt::date(t.date);
        case DescriptionColumn:
            return t.merchant;
        case CategoryColumn:
            return row->category;
        case AccountColumn:
            return t.account;
        case AmountColumn:
            return Fmt::currency(t.amount);
        default:
            return {};
        }
    case Qt::ToolTipRole:
        switch (index.column()) {
        case CheckColumn:
            return checkToolTip(m_store->state().checked.contains(row->id()));
        case DescriptionColumn:
            return statementText(t);
        case CategoryColumn:
            return QStringLiteral("Click to change the category");
        default:
            return {};
        }
    case Qt::ForegroundRole:
        if (index.column() == CategoryColumn && row->category == Categorizer::uncategorized)
            return TableStyle::orange(QGuiApplication::palette());
        if (index.column() == AmountColumn && !t.amount.isNegative())
            return TableStyle::green(QGuiApplication::palette());
        // An empty value leaves the text in the view's normal colour.
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == AmountColumn)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (index.column() == CheckColumn)
            return QVariant::fromValue(Qt::AlignCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TransactionTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole) {
        // The titles stand in the order of the column numbers, and the range check above keeps
        // `section` inside the array.
        static const char16_t *const titles[ColumnCount] = {u"✓", u"Date", u"Description", u"Category", u"Account",
                                                            u"Amount"};
        return QString::fromUtf16(titles[section]);
    }
    // The same alignments as for the cells in data(), so that a title sits over its values; change
    // the two together.
    if (role == Qt::TextAlignmentRole) {
        if (section == AmountColumn)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (section == CheckColumn)
            return QVariant::fromValue(Qt::AlignCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

Qt::ItemFlags TransactionTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Not user-checkable: the view handles the check box itself, so that clicking it never
    // touches the selection.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// ---- sort order ---------------------------------------------------------------------------------

std::optional<SortColumn> TransactionTableModel::sortColumn(int column)
{
    // The check column has no sort key. It and any unknown number, such as the -1 that Qt uses for
    // no sort column, give nullopt, and sort() then leaves the order alone.
    switch (column) {
    case DateColumn:
        return SortColumn::Date;
    case DescriptionColumn:
        return SortColumn::Description;
    case CategoryColumn:
        return SortColumn::Category;
    case AccountColumn:
        return SortColumn::Account;
    case AmountColumn:
        return SortColumn::Amount;
    default:
        return std::nullopt;
    }
}

int TransactionTableModel::columnOf(SortColumn column)
{
    // The inverse of sortColumn. With no default case, compilers can warn when a new SortColumn
    // value is not handled here.
    switch (column) {
    case SortColumn::Date:
        return DateColumn;
    case SortColumn::Description:
        return DescriptionColumn;
    case SortColumn::Category:
        return CategoryColumn;
    case SortColumn::Account:
        return AccountColumn;
    case SortColumn::Amount:
        return AmountColumn;
    }
    return DateColumn;
}

SortOrder TransactionTableModel::clickedHeader(SortOrder order, SortColumn column)
{
    // Clicking the leading column flips its direction; clicking another moves it to the front,
    // ascending, and the older keys go on to break ties. From Date ascending, a click on Amount
    // gives Amount ascending, then Date; a second click gives Amount descending, then Date. Only
    // the copy passed in is changed, so the result takes effect once it is given to setSortOrder.
    if (!order.isEmpty() && order.first().column == column) {
        SortKey &first = order.first();
        first.order = first.order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        return order;
    }
    // Dropping the column's old key first keeps it from appearing twice in the order.
    order.removeIf([column](const SortKey &key) { return key.column == column; });
    order.prepend(SortKey{column, Qt::AscendingOrder});
    return order;
}

void TransactionTableModel::sort(int column, Qt::SortOrder order)
{
    // Unlike clickedHeader, this takes the direction as given and does not toggle it. The new
    // order is built in a copy so that setSortOrder can compare it with the current one and do
    // nothing when they are equal.
    const std::optional<SortColumn> key = sortColumn(column);
    if (!key)
        return;
    SortOrder sorted = m_sortOrder;
    sorted.removeIf([&key](const SortKey &k) { return k.column == *key; });
    sorted.prepend(SortKey{*key, order});
    setSortOrder(sorted);
}

void TransactionTableModel::setSortOrder(const SortOrder &order)
{
    if (order == m_sortOrder)
        return;
    m_sortOrder = order;
    // Refreshes at once instead of through schedule(), so the rows already stand in the new order
    // when sortOrderChanged goes out. Bits set earlier are dealt with in the same pass, and a
    // refresh still in the queue then finds nothing pending.
    m_pending |= int(Pending::Table);
    refreshNow();
    Q_EMIT sortOrderChanged();
}

QList<qsizetype> TransactionTableModel::sortedPositions() const
{
    // Without sort keys the rows keep the order in which the store lists them.
    QList<qsizetype> positions = m_store->filteredPositions();
    if (m_sortOrder.isEmpty() || positions.size() < 2)
        return positions;
    const QList<Row> &rows = m_store->rows();

    std::vector<PreparedKey> keys;
    keys.reserve(size_t(m_sortOrder.size()));
    for (const SortKey &key : m_sortOrder) {
        PreparedKey prepared{key.column, key.order == Qt::DescendingOrder, {}};
        switch (key.column) {
        case SortColumn::Description:
            // The explicit return type matters in these lambdas: without it each call would return
            // a copy of the text instead of a reference.
            prepared.ranks = textRanks(rows, positions, [](const Row &r) -> const QString & { return r.merchant(); });
            break;
        case SortColumn::Category:
            prepared.ranks = textRanks(rows, positions, [](const Row &r) -> const QString & { return r.category; });
            break;
        case SortColumn::Account:
            prepared.ranks = textRanks(rows, positions, [](const Row &r) -> const QString & { return r.account(); });
            break;
        case SortColumn::Date:
        case SortColumn::Amount:
            break;
        }
        keys.push_back(std::move(prepared));
    }

    // Gives the ascending result for a single key. The direction is applied in the sort below, and
    // 0 hands the decision to the next key.
    const auto compare = [&rows](const PreparedKey &key, qsizetype a, qsizetype b) -> int {
        switch (key.column) {
        case SortColumn::Date: {
            const qint64 da = rows[a].date().toJulianDay();
            const qint64 db = rows[b].date().toJulianDay();
            return da < db ? -1 : (db < da ? 1 : 0);
        }
        case SortColumn::Amount: {
            const Decimal &ma = rows[a].amount();
            const Decimal &mb = rows[b].amount();
            return ma < mb ? -1 : (mb < ma ? 1 : 0);
        }
        case SortColumn::Description:
        case SortColumn::Category:
        case SortColumn::Account: {
            const int ra = key.ranks[size_t(a)];
            const int rb = key.ranks[size_t(b)];
            return ra < rb ? -1 : (rb < ra ? 1 : 0);
        }
        }
        return 0;
    };
    // Stable: rows that every key finds equal stay in the store's order.
    std::stable_sort(positions.begin(), positions.end(), [&](qsizetype a, qsizetype b) {
        // The first key that tells the rows apart decides. For amounts 9 and 5, compare gives 1; a
        // descending key turns that into true, so 9 comes first.
        for (const PreparedKey &key : keys) {
            const int c = compare(key, a, b);
            if (c != 0)
                return key.descending ? c > 0 : c < 0;
        }
        // Equal rows must give false both ways round, as the sort requires a strict ordering.
        return false;
    });
    return positions;
}

// ---- following the store ------------------------------------------------------------------------

void TransactionTableModel::schedule(Pending what)
{
    // Bits gather until the queued refresh runs, so an operation that sends rowsChanged and then
    // stateChanged costs one refresh with both bits set. Queuing also lets the store finish its
    // changes before the rows are read.
    m_pending |= int(what);
    if (m_scheduled)
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &TransactionTableModel::refreshNow, Qt::QueuedConnection);
}

void TransactionTableModel::refreshNow()
{
    // Both members are cleared before the work starts. A slot that answers one of the signals
    // below by changing the store again then queues a new refresh, and its bit is not lost.
    m_scheduled = false;
    const int pending = std::exchange(m_pending, 0);
    if (pending == 0)
        return;

    if (!(pending & (int(Pending::Rows) | int(Pending::Table)))) {
        // Only the saved state: check marks (or nothing the table shows) changed.
        if (!m_order.isEmpty())
            Q_EMIT dataChanged(index(0, CheckColumn), index(int(m_order.size()) - 1, CheckColumn));
        return;
    }

    QList<qsizetype> order = sortedPositions();
    const QList<Row> &rows = m_store->rows();
    QStringList ids;
    ids.reserve(order.size());
    for (const qsizetype position : std::as_const(order))
        ids.append(rows[position].id());

    // Table takes precedence over Rows. The reset makes views drop their selection and current
    // cell, and rebuilt() goes out once the new rows are in place.
    if (pending & int(Pending::Table)) {
        resetTo(std::move(order), std::move(ids));
        Q_EMIT rebuilt();
        return;
    }
    // Equal ids do not mean equal positions: rows added elsewhere in the store's list may have
    // shifted these, so m_order is replaced as well.
    if (ids == m_ids) {
        // The same transactions in the same order; their categories (and with them any
        // column) may have changed.
        m_order = std::move(order);
        if (!m_order.isEmpty())
            Q_EMIT dataChanged(index(0, 0), index(int(m_order.size()) - 1, ColumnCount - 1));
        return;
    }
    // Each helper first tests whether its case applies and returns false with the model untouched,
    // so the next one can try. A refresh that both drops and adds transactions fits none of them
    // and ends in the reset.
    if (moveRows(order, ids) || removeMissing(order, ids) || insertNew(order, ids))
        return;
    resetTo(std::move(order), std::move(ids));
}

void TransactionTableModel::resetTo(QList<qsizetype> order, QStringList ids)
{
    // Both lists are replaced between the two calls, so no view sees the new row count with the
    // old ids.
    beginResetModel();
    m_order = std::move(order);
    m_ids = std::move(ids);
    endResetModel();
}

bool TransactionTableModel::moveRows(const QList<qsizetype> &order, const QStringList &ids)
{
    // The caller has already dealt with equal lists, so lists that get past this test have at
    // least one row and the dataChanged at the end has real corner cells.
    if (ids.size() != m_ids.size())
        return false;
    QHash<QString, int> newRow;
    newRow.reserve(ids.size());
    for (int row = 0; row < ids.size(); ++row)
        newRow.insert(ids[row], row);
    // A repeated id makes the hash smaller than the list. Such an id could not say which row it
    // moved to, so the move is refused.
    if (newRow.size() != ids.size())
        return false;
    for (const QString &id : std::as_const(m_ids)) {
        if (!newRow.contains(id))
            return false;
    }

    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Read after layoutAboutToBeChanged, because views and selection models may create persistent
    // indexes in answer to it, and before m_ids changes, because the old ids translate the rows.
    // With a, b, c becoming c, a, b, an index on row 0 finds a at row 1.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before)
        after.append(this->index(newRow.value(m_ids[index.row()]), index.column()));
    m_order = order;
    m_ids = ids;
    // Must come before layoutChanged, so that selection and current cell already point at the
    // moved transactions when the views look again.
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    // Moved rows may also show new values.
    Q_EMIT dataChanged(index(0, 0), index(int(m_order.size()) - 1, ColumnCount - 1));
    return true;
}

namespace {

// Rows removed or inserted one run at a time: past this many runs a reset is cheaper.
constexpr int maxRuns = 64;

// The runs [first, last] of `longer` that are missing from `shorter`, when `shorter` is
// `longer` with some entries left out; nothing otherwise.
std::optional<QList<std::pair<int, int>>> missingRuns(const QStringList &longer, const QStringList &shorter)
{
    // Walks both lists together: a match advances j, anything else counts as missing. For a b c d
    // e against a d, the runs are [1, 2] and [4, 4].
    QList<std::pair<int, int>> runs;
    qsizetype j = 0;
    for (qsizetype i = 0; i < longer.size(); ++i) {
        if (j < shorter.size() && longer[i] == shorter[j]) {
            ++j;
            continue;
        }
        // An entry right after a missing one extends its run. The limit applies only when a new
        // run would start, so the 64th may still grow while a 65th gives up.
        if (!runs.isEmpty() && runs.last().second == i - 1)
            runs.last().second = int(i);
        else if (runs.size() == maxRuns)
            return std::nullopt;
        else
            runs.append({int(i), int(i)});
    }
    // Something in `shorter` found no partner, because it is new or stands in another order. For a
    // b c against c a, only c is matched and j stops at 1.
    if (j != shorter.size())
        return std::nullopt;
    return runs;
}

} // namespace

bool TransactionTableModel::removeMissing(const QList<qsizetype> &order, const QStringList &ids)
{
    // The old rows are the longer list here. Being strictly longer, they have at least one run to
    // remove.
    if (ids.size() >= m_ids.size())
        return false;
    const auto runs = missingRuns(m_ids, ids);
    if (!runs)
        return false;
    // From the bottom up, so that the earlier runs keep their row numbers.
    for (auto run = runs->crbegin(); run != runs->crend(); ++run) {
        // Runs include both ends, hence the + 1: [1, 2] removes two rows. Were it removed before
        // [4, 4], the row numbered 4 would by then be row 2.
        beginRemoveRows({}, run->first, run->second);
        m_order.remove(run->first, run->second - run->first + 1);
        m_ids.remove(run->first, run->second - run->first + 1);
        endRemoveRows();
    }
    // The rows that stayed may have moved in the store's list.
    m_order = order;
    // Until m_order was replaced, the kept rows had their old positions and could read as empty,
    // so all of them are announced again. A table left empty has no cells to name.
    if (!m_order.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(int(m_order.size()) - 1, ColumnCount - 1));
    return true;
}

bool TransactionTableModel::insertNew(const QList<qsizetype> &order, const QStringList &ids)
{
    // The roles are swapped compared with removeMissing: the new ids are the longer list and the
    // runs are the rows to add.
    if (ids.size() <= m_ids.size())
        return false;
    const auto runs = missingRuns(ids, m_ids);
    if (!runs)
        return false;
    // From the top down: each run's rows are at their final numbers once the runs above are in.
    for (const auto &run : *runs) {
        const int count = run.second - run.first + 1;
        beginInsertRows({}, run.first, run.second);
        // Makes room with placeholders, which are overwritten before endInsertRows lets the views
        // read them. Growing a d into a b c d e first fills rows 1 and 2, after which row 4 is the
        // end of the list.
        m_order.insert(run.first, count, 0);
        m_ids.insert(run.first, count, QString());
        for (int row = run.first; row <= run.second; ++row) {
            m_order[row] = order[row];
            m_ids[row] = ids[row];
        }
        endInsertRows();
    }
    // The rows that were already there still have positions from the earlier refresh; the full
    // list corrects them.
    m_order = order;
    if (!m_order.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(int(m_order.size()) - 1, ColumnCount - 1));
    return true;
}

} // namespace bw
