#include "TransactionTableModel.h"

#include "IdKey.h"
#include "TableStyle.h"
#include "app/widgets/PlainText.h"

#include "store/Fmt.h"
#include "store/PoolRanges.h"
#include "store/Store.h"

#include "kit/Categorizer.h"
#include "kit/NameOrder.h"

#include <QGuiApplication>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>
#include <vector>

namespace bw {

namespace {

// A sort key for every row position, compared as integers: a column's values are turned into
// numbers once, before the sort, so that the sort itself never formats, collates or aligns
// decimals. Entries of positions that are not being sorted stay 0.
using PositionKeys = std::vector<qint64>;

// The rank of each row's text among the distinct texts of the rows being sorted, in the
// file-browser order. A workspace repeats a few thousand merchants, categories and accounts
// over its transactions, so the expensive comparison runs over those few.
template<typename Text>
PositionKeys textRanks(const QList<Row> &rows, const QList<qsizetype> &positions, Text text)
{
    QHash<QString, qint64> index;
    QList<QString> distinct;
    PositionKeys ofPosition(size_t(rows.size()), 0);
    for (const qsizetype position : positions) {
        const QString &value = text(rows[position]);
        auto it = index.constFind(value);
        if (it == index.cend()) {
            it = index.insert(value, distinct.size());
            distinct.append(value);
        }
        ofPosition[size_t(position)] = *it;
    }
    std::vector<qint64> byName(size_t(distinct.size()));
    for (size_t i = 0; i < byName.size(); ++i)
        byName[i] = qint64(i);
    std::sort(byName.begin(), byName.end(),
              [&distinct](qint64 a, qint64 b) { return NameOrder::lessThan(distinct[a], distinct[b]); });
    std::vector<qint64> rankOfDistinct(byName.size());
    for (size_t rank = 0; rank < byName.size(); ++rank)
        rankOfDistinct[size_t(byName[rank])] = qint64(rank);
    for (const qsizetype position : positions)
        ofPosition[size_t(position)] = rankOfDistinct[size_t(ofPosition[size_t(position)])];
    return ofPosition;
}

PositionKeys dayNumbers(const QList<Row> &rows, const QList<qsizetype> &positions)
{
    PositionKeys keys(size_t(rows.size()), 0);
    for (const qsizetype position : positions)
        keys[size_t(position)] = rows[position].date().toJulianDay();
    return keys;
}

// Amounts as whole numbers of their smallest common unit (cents, as a rule). An amount with
// more places or digits than a 64-bit number holds at that unit makes the amounts ranked by
// exact decimal comparison instead.
PositionKeys amountKeys(const QList<Row> &rows, const QList<qsizetype> &positions)
{
    PositionKeys keys(size_t(rows.size()), 0);
    int scale = 0;
    for (const qsizetype position : positions)
        scale = std::max(scale, rows[position].amount().scale());
    bool fits = scale <= 18;
    if (fits) {
        __int128 power[19];
        power[0] = 1;
        for (int i = 1; i <= 18; ++i)
            power[i] = power[i - 1] * 10;
        constexpr __int128 limit = std::numeric_limits<qint64>::max();
        for (const qsizetype position : positions) {
            const Decimal &amount = rows[position].amount();
            const __int128 coefficient = amount.coefficient();
            const __int128 factor = power[scale - amount.scale()];
            const __int128 magnitude = coefficient < 0 ? -coefficient : coefficient;
            if (amount.isNaN() || magnitude > limit / factor) {
                fits = false;
                break;
            }
            keys[size_t(position)] = qint64(coefficient * factor);
        }
    }
    if (fits)
        return keys;

    QList<qsizetype> byAmount = positions;
    std::stable_sort(byAmount.begin(), byAmount.end(),
                     [&rows](qsizetype a, qsizetype b) { return rows[a].amount() < rows[b].amount(); });
    qint64 rank = 0;
    for (qsizetype i = 0; i < byAmount.size(); ++i) {
        if (i > 0 && rows[byAmount[i - 1]].amount() < rows[byAmount[i]].amount())
            ++rank;
        keys[size_t(byAmount[i])] = rank;
    }
    return keys;
}

struct PreparedKey
{
    bool descending;
    PositionKeys keys;
};

QString checkToolTip(bool checked)
{
    return checked ? QStringLiteral("Checked — click to remove from the Checked total")
                   : QStringLiteral("Click to add to the Checked total");
}

QString statementText(const Transaction &t)
{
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
    connect(store, &Store::shownRowsChanged, this, [this] { schedule(Pending::Shown); });
    connect(store, &Store::rowsChanged, this,
            [this](const RowsChange &change) {
                if (!change.isWhole())
                    m_recategorized.append(*change.recategorizedAt);
                schedule(change.isWhole() ? Pending::Rows : Pending::Categories);
            });
    connect(store, &Store::stateChanged, this, [this] { schedule(Pending::Checks); });

    Shown shown = shownRows();
    m_order = std::move(shown.order);
    m_keys = std::move(shown.keys);
    m_filtered = std::move(shown.filtered);
    m_checked = store->state().checked;
}

int TransactionTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_order.size());
}

int TransactionTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

const Row *TransactionTableModel::rowAt(int row) const
{
    if (row < 0 || row >= m_order.size())
        return nullptr;
    const QList<Row> &rows = m_store->rows();
    const qsizetype position = m_order[row];
    // Between a store change and its refresh the positions may point elsewhere.
    if (position >= rows.size() || idKey(rows[position].id()) != m_keys[row])
        return nullptr;
    return &rows[position];
}

QString TransactionTableModel::idAt(int row) const
{
    const Row *shown = rowAt(row);
    return shown ? shown->id() : QString();
}

QList<std::pair<int, int>> TransactionTableModel::rowRuns(const QSet<QString> &ids) const
{
    QList<std::pair<int, int>> runs;
    if (ids.isEmpty())
        return runs;
    int start = -1;
    const int count = int(m_order.size());
    for (int row = 0; row <= count; ++row) {
        const Row *shown = row < count ? rowAt(row) : nullptr;
        const bool held = shown && ids.contains(shown->id());
        if (held && start < 0) {
            start = row;
        } else if (!held && start >= 0) {
            runs.append({start, row - 1});
            start = -1;
        }
    }
    return runs;
}

QStringList TransactionTableModel::ids() const
{
    QStringList list;
    list.reserve(m_order.size());
    for (int row = 0; row < m_order.size(); ++row)
        list.append(idAt(row));
    return list;
}

QVariant TransactionTableModel::data(const QModelIndex &index, int role) const
{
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
    case Qt::CheckStateRole:
        if (index.column() == CheckColumn)
            return m_store->state().checked.contains(row->id()) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::DisplayRole:
        switch (index.column()) {
        case DateColumn:
            return Fmt::date(t.date);
        // Text from files is shown from a bounded prefix: the view lays out all of it.
        case DescriptionColumn:
            return PlainText::shown(t.merchant);
        case CategoryColumn:
            return PlainText::shown(row->category);
        case AccountColumn:
            return PlainText::shown(t.account);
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
            return PlainText::shown(statementText(t));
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
        static const char16_t *const titles[ColumnCount] = {u"✓", u"Date", u"Description", u"Category", u"Account",
                                                            u"Amount"};
        return QString::fromUtf16(titles[section]);
    }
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
    if (!order.isEmpty() && order.first().column == column) {
        SortKey &first = order.first();
        first.order = first.order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        return order;
    }
    order.removeIf([column](const SortKey &key) { return key.column == column; });
    order.prepend(SortKey{column, Qt::AscendingOrder});
    return order;
}

void TransactionTableModel::sort(int column, Qt::SortOrder order)
{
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
    m_pending |= int(Pending::Table);
    refreshNow();
    Q_EMIT sortOrderChanged();
}

TransactionTableModel::Shown TransactionTableModel::shownRows() const
{
    QList<qsizetype> positions = m_store->filteredPositions();
    const QList<Row> &rows = m_store->rows();
    // The id keys in the store's order, where reading the ids goes through memory in order.
    // Reading 100,000 ids waits on memory more than it computes: a long list is read in
    // chunks on the pool's threads, each writing its own keys.
    std::vector<size_t> keyAt(size_t(rows.size()), 0);
    inPoolRanges(positions.size(), 8192, [&](qsizetype, qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end; ++i) {
            // at(), never []: the list shares its data with the store's last filter pass.
            const qsizetype position = positions.at(i);
            keyAt[size_t(position)] = idKey(rows[position].id());
        }
    });
    const auto gatherKeys = [&keyAt](const QList<qsizetype> &order) {
        IdKeys keys;
        keys.reserve(order.size());
        for (const qsizetype position : order)
            keys.append(keyAt[size_t(position)]);
        return keys;
    };
    const QList<qsizetype> filtered = positions;
    if (m_sortOrder.isEmpty() || positions.size() < 2) {
        IdKeys keys = gatherKeys(positions);
        return {std::move(positions), std::move(keys), filtered};
    }

    std::vector<PreparedKey> sortKeys;
    sortKeys.reserve(size_t(m_sortOrder.size()));
    for (const SortKey &key : m_sortOrder) {
        PreparedKey prepared{key.order == Qt::DescendingOrder, {}};
        switch (key.column) {
        case SortColumn::Date:
            prepared.keys = dayNumbers(rows, positions);
            break;
        case SortColumn::Amount:
            prepared.keys = amountKeys(rows, positions);
            break;
        case SortColumn::Description:
            prepared.keys = textRanks(rows, positions, [](const Row &r) -> const QString & { return r.merchant(); });
            break;
        case SortColumn::Category:
            prepared.keys = textRanks(rows, positions, [](const Row &r) -> const QString & { return r.category; });
            break;
        case SortColumn::Account:
            prepared.keys = textRanks(rows, positions, [](const Row &r) -> const QString & { return r.account(); });
            break;
        }
        sortKeys.push_back(std::move(prepared));
    }

    // Stable: rows that every key finds equal stay in the store's order.
    std::vector<PositionKey> byKeys;
    for (const PreparedKey &key : sortKeys)
        byKeys.push_back({&key.keys, key.descending});
    sortPositions(positions, byKeys);
    IdKeys keys = gatherKeys(positions);
    return {std::move(positions), std::move(keys), filtered};
}

// ---- following the store ------------------------------------------------------------------------

void TransactionTableModel::schedule(Pending what)
{
    m_pending |= int(what);
    m_refresh.schedule();
}

void TransactionTableModel::refreshNow()
{
    int pending = std::exchange(m_pending, 0);
    const QList<qsizetype> recategorized = std::exchange(m_recategorized, {});
    if (pending == 0)
        return;
    if (pending & int(Pending::Shown)) {
        pending &= ~int(Pending::Shown);
        // Something the shown rows read changed. With the rows themselves unchanged, the table
        // starts over only when other rows pass the filters now; changed rows are followed
        // below, row by row where that will do.
        if (!(pending & (int(Pending::Rows) | int(Pending::Categories) | int(Pending::Table)))) {
            const QList<qsizetype> filtered = m_store->filteredPositions();
            if (!(filtered.isSharedWith(m_filtered) || filtered == m_filtered))
                pending |= int(Pending::Table);
        }
        if (pending == 0)
            return;
    }

    if (!(pending & (int(Pending::Rows) | int(Pending::Table)))) {
        if (pending & int(Pending::Categories)) {
            // The same transactions with other categories: the table keeps its rows and their
            // order unless the filters now let other rows through or the order reads categories.
            const QList<qsizetype> filtered = m_store->filteredPositions();
            const bool byCategory = std::any_of(m_sortOrder.cbegin(), m_sortOrder.cend(),
                                                [](const SortKey &key) { return key.column == SortColumn::Category; });
            if (!byCategory && (filtered.isSharedWith(m_filtered) || filtered == m_filtered)) {
                m_filtered = filtered;
                repaintPositions(recategorized);
                if (pending & int(Pending::Checks))
                    repaintChecks();
                return;
            }
        } else {
            // Only the saved state: check marks (or nothing the table shows) changed.
            repaintChecks();
            return;
        }
    }

    if (pending & int(Pending::Checks))
        repaintChecks();
    Shown shown = shownRows();
    m_filtered = shown.filtered;
    if (pending & int(Pending::Table)) {
        resetTo(std::move(shown));
        Q_EMIT rebuilt();
        return;
    }
    if (shown.keys == m_keys) {
        // The same transactions in the same order; their categories (and with them any
        // column) may have changed.
        m_order = std::move(shown.order);
        repaintAll();
        return;
    }
    if (moveRows(shown) || removeMissing(shown) || insertNew(shown))
        return;
    resetTo(std::move(shown));
}

void TransactionTableModel::repaintAll()
{
    if (!m_order.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(int(m_order.size()) - 1, ColumnCount - 1));
}

void TransactionTableModel::repaintPositions(const QList<qsizetype> &positions)
{
    // Finding a few rows among 100,000 costs less than painting every visible row again; a
    // large edit paints them all.
    // A change of one cell repaints that cell; a change of a range repaints the whole view.
    if (positions.size() > 256) {
        repaintAll();
        return;
    }
    const QSet<qsizetype> wanted(positions.cbegin(), positions.cend());
    for (int row = 0; row < m_order.size(); ++row) {
        if (!wanted.contains(m_order.at(row)))
            continue;
        for (int column = 0; column < ColumnCount; ++column)
            Q_EMIT dataChanged(index(row, column), index(row, column));
    }
}

void TransactionTableModel::repaintChecks()
{
    const QSet<QString> &checked = m_store->state().checked;
    // Many marks moved: every check box is painted again, without working out which.
    if (std::abs(checked.size() - m_checked.size()) > 256) {
        m_checked = checked;
        if (!m_order.isEmpty())
            Q_EMIT dataChanged(index(0, CheckColumn), index(int(m_order.size()) - 1, CheckColumn));
        return;
    }
    if (checked == m_checked)
        return;
    QSet<size_t> moved;
    for (const QString &id : checked) {
        if (!m_checked.contains(id))
            moved.insert(idKey(id));
    }
    for (const QString &id : std::as_const(m_checked)) {
        if (!checked.contains(id))
            moved.insert(idKey(id));
    }
    m_checked = checked;
    if (moved.size() > 256) {
        if (!m_order.isEmpty())
            Q_EMIT dataChanged(index(0, CheckColumn), index(int(m_order.size()) - 1, CheckColumn));
        return;
    }
    for (int row = 0; row < m_keys.size(); ++row) {
        if (moved.contains(m_keys.at(row)))
            Q_EMIT dataChanged(index(row, CheckColumn), index(row, CheckColumn));
    }
}

void TransactionTableModel::resetTo(Shown shown)
{
    beginResetModel();
    m_order = std::move(shown.order);
    m_keys = std::move(shown.keys);
    endResetModel();
}

bool TransactionTableModel::moveRows(const Shown &shown)
{
    if (shown.keys.size() != m_keys.size())
        return false;
    QHash<size_t, int> newRow;
    newRow.reserve(shown.keys.size());
    for (int row = 0; row < shown.keys.size(); ++row)
        newRow.insert(shown.keys[row], row);
    if (newRow.size() != shown.keys.size())
        return false;
    for (const size_t key : std::as_const(m_keys)) {
        if (!newRow.contains(key))
            return false;
    }

    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before)
        after.append(this->index(newRow.value(m_keys[index.row()]), index.column()));
    m_order = shown.order;
    m_keys = shown.keys;
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    // Moved rows may also show new values.
    repaintAll();
    return true;
}

namespace {

// Rows removed or inserted one run at a time: past this many runs a reset is cheaper.
constexpr int maxRuns = 64;

// The runs [first, last] of `longer` that are missing from `shorter`, when `shorter` is
// `longer` with some entries left out; nothing otherwise.
template<typename List>
std::optional<QList<std::pair<int, int>>> missingRuns(const List &longer, const List &shorter)
{
    QList<std::pair<int, int>> runs;
    qsizetype j = 0;
    for (qsizetype i = 0; i < longer.size(); ++i) {
        if (j < shorter.size() && longer[i] == shorter[j]) {
            ++j;
            continue;
        }
        if (!runs.isEmpty() && runs.last().second == i - 1)
            runs.last().second = int(i);
        else if (runs.size() == maxRuns)
            return std::nullopt;
        else
            runs.append({int(i), int(i)});
    }
    if (j != shorter.size())
        return std::nullopt;
    return runs;
}

} // namespace

bool TransactionTableModel::removeMissing(const Shown &shown)
{
    if (shown.keys.size() >= m_keys.size())
        return false;
    const auto runs = missingRuns(m_keys, shown.keys);
    if (!runs)
        return false;
    // From the bottom up, so that the earlier runs keep their row numbers.
    for (auto run = runs->crbegin(); run != runs->crend(); ++run) {
        beginRemoveRows({}, run->first, run->second);
        m_order.remove(run->first, run->second - run->first + 1);
        m_keys.remove(run->first, run->second - run->first + 1);
        endRemoveRows();
    }
    // The rows that stayed may have moved in the store's list.
    m_order = shown.order;
    repaintAll();
    return true;
}

bool TransactionTableModel::insertNew(const Shown &shown)
{
    if (shown.keys.size() <= m_keys.size())
        return false;
    const auto runs = missingRuns(shown.keys, m_keys);
    if (!runs)
        return false;
    // From the top down: each run's rows are at their final numbers once the runs above are in.
    for (const auto &run : *runs) {
        const int count = run.second - run.first + 1;
        beginInsertRows({}, run.first, run.second);
        m_order.insert(run.first, count, 0);
        m_keys.insert(run.first, count, 0);
        for (int row = run.first; row <= run.second; ++row) {
            m_order[row] = shown.order[row];
            m_keys[row] = shown.keys[row];
        }
        endInsertRows();
    }
    m_order = shown.order;
    repaintAll();
    return true;
}

} // namespace bw
