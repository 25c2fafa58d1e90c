#include "TransactionSelection.h"

#include "IdKey.h"

#include "store/Store.h"

#include <tuple>


namespace bw {

TransactionSelection::TransactionSelection(Store *store, QObject *parent)
    : QObject(parent), m_store(store)
{
    // One operation can change several of the properties the shown rows depend on, so the prune
    // waits until control is back in the event loop.
    connect(store, &Store::shownRowsChanged, this, [this] { m_prune.schedule(); });
    connect(store, &Store::rowsChanged, this, [this](const RowsChange &change) {
        if (change.isWhole()) {
            m_positions.reset();
            m_lastPositions.reset();
        }
    });
}

const QList<qsizetype> &TransactionSelection::positions() const
{
    if (!m_positions)
        m_positions = m_ids.isEmpty() ? QList<qsizetype>() : m_store->positionsOf(m_ids);
    return *m_positions;
}

const SelectionTotals &TransactionSelection::totals() const
{
    const QList<qsizetype> &selected = positions();
    const QSet<QString> &checked = m_store->state().checked;
    const QList<qsizetype> shown = m_store->filteredPositions();
    const auto same = [](const QList<qsizetype> &a, const QList<qsizetype> &b) { return a.isSharedWith(b) || a == b; };
    // The sums stand while the same rows are selected and shown; the check marks are read
    // again alone (Space on every selected row changes nothing else).
    if (!m_totals || !same(m_totals->positions, selected) || !same(m_totals->shown, shown)) {
        m_totals = Totals{selected, checked, shown, FreshFigures::selectionSums(m_store->rows(), selected, shown)};
        std::tie(m_totals->totals.allChecked, m_totals->totals.anyChecked) =
            FreshFigures::selectionChecks(m_store->rows(), selected, checked);
    } else if (m_totals->checked != checked) {   // sets compare their sizes first
        m_totals->checked = checked;
        std::tie(m_totals->totals.allChecked, m_totals->totals.anyChecked) =
            FreshFigures::selectionChecks(m_store->rows(), selected, checked);
    }
    return m_totals->totals;
}

void TransactionSelection::setIds(const QSet<QString> &ids)
{
    if (ids == m_ids)
        return;
    if (m_ids.isEmpty() && m_baselineStale) {
        // The shown list as it is now is the one the new selection is made in.
        m_lastPositions = m_store->filteredPositions();
        m_lastShown = shownKeys(*m_lastPositions);
        m_baselineStale = false;
    }
    m_ids = ids;
    m_positions.reset();
    Q_EMIT changed();
}

QList<size_t> TransactionSelection::shownKeys(const QList<qsizetype> &positions) const
{
    const QList<Row> &rows = m_store->rows();
    QList<size_t> keys;
    keys.reserve(positions.size());
    for (const qsizetype position : positions)
        keys.append(idKey(rows[position].id()));
    return keys;
}

void TransactionSelection::pruneNow()
{
    if (m_ids.isEmpty()) {
        // Nothing to drop. Reading the shown list is left until something is selected again.
        m_baselineStale = true;
        return;
    }
    const QList<qsizetype> positions = m_store->filteredPositions();
    // The same positions of rows that changed only in categories: the same ids are shown.
    if (m_lastPositions && (m_lastPositions->isSharedWith(positions) || *m_lastPositions == positions))
        return;
    m_lastPositions = positions;
    QList<size_t> shown = shownKeys(positions);
    if (shown == m_lastShown)
        return;
    m_lastShown = std::move(shown);
    // Walk the shown ids against the (usually much smaller) selection rather than hash them all.
    const QList<Row> &rows = m_store->rows();
    QSet<QString> kept;
    kept.reserve(m_ids.size());
    for (const qsizetype position : positions) {
        if (m_ids.contains(rows[position].id()))
            kept.insert(rows[position].id());
    }
    if (kept.size() != m_ids.size())
        setIds(kept);
}

} // namespace bw
