#pragma once

// What only the store itself does, reached by tests and benchmarks to put a store in a given
// state without going through files or imports.

#include "store/Store.h"

namespace bw::testing {

struct StoreAccess
{
    static void setImporting(Store &store, bool importing) { store.setImporting(importing); }
    // An edit of the tests' own making, through the path every named edit takes.
    static void edit(Store &store, const QString &actionName, const Store::Change &change)
    {
        store.edit(actionName, change);
    }
    // Puts the state in place as loading does: no undo step, no save, no rebuild.
    static void setState(Store &store, SavedState state) { store.setState(std::move(state)); }
    // Builds the rows of the state again, as loading does after putting it in place.
    static void rebuild(Store &store) { store.rebuild(); }
    static std::optional<QString> workspaceFilePath(const Store &store, const QString &id)
    {
        return store.workspaceFilePath(id);
    }
    static int batchesReading(const Store &store) { return store.m_batchesReading; }
    static void makeDailyBackup(Store &store) { store.makeDailyBackup(); }
    static void clearUndoSteps(Store &store) { store.clearUndoSteps(); }
    static void normalizeAccountSelection(Store &store) { store.normalizeAccountSelection(); }
    static void restoreRememberedSelection(Store &store) { store.restoreRememberedSelection(); }
    static void applyLaunchOptions(Store &store) { store.applyLaunchOptions(); }
    static const QStringList &pendingImport(const Store &store) { return store.pendingImport(); }
    static QUndoStack *undoStack(const Store &store) { return store.undoStack(); }
    static const QSet<QString> &otherWorkspaceCategories(const Store &store) { return store.otherWorkspaceCategories(); }
    static void resetCustomRange(Store &store) { store.resetCustomRange(); }
};

// Copies of the rows the filters let through, for tests that compare rows.
inline QList<Row> shownRows(const Store &store)
{
    return rowsAt(store.rows(), store.filteredPositions());
}
inline QList<Row> rowsPassing(const Store &store, Direction direction)
{
    return rowsAt(store.rows(), store.positionsFiltered(direction, false));
}
// Every checked row, whatever the filters.
inline QList<Row> checkedRowsOf(const Store &store)
{
    return rowsAt(store.rows(), store.positionsOf(store.state().checked));
}

} // namespace bw::testing
