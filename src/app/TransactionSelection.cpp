#include "TransactionSelection.h"

#include "store/Store.h"

#include <QMetaObject>

namespace bw {

TransactionSelection::TransactionSelection(Store *store, QObject *parent)
    : QObject(parent), m_store(store), m_lastShown(shownIds())
{
    // Every property the filtered rows depend on. One operation can change several of them in
    // turn, so the prune waits until control is back in the event loop.
    const auto later = [this] { schedulePrune(); };
    connect(store, &Store::rowsChanged, this, later);
    connect(store, &Store::searchChanged, this, later);
    connect(store, &Store::directionChanged, this, later);
    connect(store, &Store::hideOwnTransfersChanged, this, later);
    connect(store, &Store::institutionChanged, this, later);
    connect(store, &Store::accountChanged, this, later);
    connect(store, &Store::periodChanged, this, later);
    connect(store, &Store::customFromChanged, this, later);
    connect(store, &Store::customToChanged, this, later);
    connect(store, &Store::viewCategoriesChanged, this, later);
    connect(store, &Store::workspaceIDChanged, this, later);
}

void TransactionSelection::setIds(const QSet<QString> &ids)
{
    if (ids == m_ids)
        return;
    m_ids = ids;
    Q_EMIT changed();
}

void TransactionSelection::schedulePrune()
{
    if (m_prunePending)
        return;
    m_prunePending = true;
    QMetaObject::invokeMethod(this, &TransactionSelection::pruneNow, Qt::QueuedConnection);
}

QStringList TransactionSelection::shownIds() const
{
    const QList<Row> &rows = m_store->rows();
    const QList<qsizetype> positions = m_store->filteredPositions();
    QStringList ids;
    ids.reserve(positions.size());
    for (const qsizetype position : positions)
        ids.append(rows[position].id());
    return ids;
}

void TransactionSelection::pruneNow()
{
    m_prunePending = false;
    QStringList shown = shownIds();
    if (shown == m_lastShown)
        return;
    m_lastShown = std::move(shown);
    if (m_ids.isEmpty())
        return;
    // Walk the shown ids against the (usually much smaller) selection rather than hash them all.
    QSet<QString> kept;
    kept.reserve(m_ids.size());
    for (const QString &id : std::as_const(m_lastShown)) {
        if (m_ids.contains(id))
            kept.insert(id);
    }
    if (kept.size() != m_ids.size())
        setIds(kept);
}

} // namespace bw
