#pragma once

#include "app/widgets/DeferredRefresh.h"

#include "store/RowFigures.h"

#include <QObject>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace bw {

class Store;

// A main window's table selection: the ids of the selected transactions. The set is the
// window's own, not the table's, so it outlives every rebuild of the table (a new sort order, a
// new filter) and may name transactions the table does not show at the moment; whoever reads
// it looks the ids up in the store's rows and ignores the ones no row carries.
//
// It is pruned in one situation only: when the list of ids the table shows (the store's
// filtered rows, in order) has changed since the last look, the ids that are no longer shown
// are dropped; when every selected id is still shown, the set stays as it is. The list the
// window starts with is taken when the selection is made, so nothing is dropped at first.
class TransactionSelection final : public QObject
{
    Q_OBJECT

public:
    explicit TransactionSelection(Store *store, QObject *parent = nullptr);

    const QSet<QString> &ids() const { return m_ids; }
    bool isEmpty() const { return m_ids.isEmpty(); }
    qsizetype count() const { return m_ids.size(); }
    bool contains(const QString &id) const { return m_ids.contains(id); }

    // Notifies only when the set differs.
    void setIds(const QSet<QString> &ids);
    void clear() { setIds({}); }

    // Runs a pending prune now instead of when control is back in the event loop.
    void pruneNow();
    // The positions in the store's rows of the selected ids, ascending, whatever the filters:
    // found once per selection and version of the rows for every view of the window.
    const QList<qsizetype> &positions() const;
    // The selected rows added up, with the check marks and the filters as they are now: made
    // once for every view of the window until the selection, the rows, the check marks or the
    // shown rows change.
    const SelectionTotals &totals() const;

Q_SIGNALS:
    void changed();

private:
    // The hashes of the shown ids, in order: enough to tell whether the shown list changed,
    // without copying 100,000 strings at every filter change.
    QList<size_t> shownKeys(const QList<qsizetype> &positions) const;

    Store *m_store;
    QSet<QString> m_ids;
    QList<size_t> m_lastShown;
    // The shown list changed while nothing was selected, or was never read; m_lastShown is
    // read when something is selected. Not at start: that is a pass over every row before the
    // first window is shown.
    bool m_baselineStale = true;
    // The store's filtered positions m_lastShown was made from, while no row has changed
    // since but in its category (which moves no id).
    std::optional<QList<qsizetype>> m_lastPositions;
    mutable std::optional<QList<qsizetype>> m_positions;
    // The totals, with what they were made from (held, so that a change detaches from them).
    struct Totals
    {
        QList<qsizetype> positions;
        QSet<QString> checked;
        QList<qsizetype> shown;
        SelectionTotals totals;
    };
    mutable std::optional<Totals> m_totals;
    DeferredRefresh m_prune{this, [this] { pruneNow(); }};
};

} // namespace bw
