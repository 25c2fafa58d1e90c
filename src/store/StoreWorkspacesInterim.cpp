// Stand-ins for switching and creating workspaces until the workspace operations land.

#include "Store.h"

#include <QFile>
#include <QUuid>

#include <algorithm>

namespace bw {

void Store::switchWorkspace(const QString &id)
{
    if (id == m_workspaceID || m_isImporting)
        return;
    if (std::none_of(m_workspaces.cbegin(), m_workspaces.cend(), [&](const Workspace &w) { return w.id == id; }))
        return;
    // This has to come before setWorkspaceID(): save() takes its path from m_workspaceID, so
    // afterwards the old state would go to the new workspace's file.
    save();
    clearUndoSteps();
    setWorkspaceID(id);
    // Stays empty for a workspace that has no file yet.
    SavedState loaded;
    if (const auto path = workspaceFilePath(id)) {
        QFile file(*path);
        if (file.open(QIODevice::ReadOnly)) {
            if (auto state = SavedState::fromJson(file.readAll()))
                loaded = std::move(*state);
        }
    }
    setState(std::move(loaded));
    // Builds the rows from m_state, so it follows setState().
    rebuild();
}

void Store::createWorkspace(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || m_isImporting)
        return;
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    SavedState fresh;
    // A new workspace takes over the current rules but no transactions.
    fresh.rules = m_state.rules;
    write(fresh, *workspaceFilePath(id));
    QList<Workspace> list = m_workspaces;
    list.append(Workspace{id, trimmed});
    // The list must hold the new id first, because switchWorkspace() ignores ids it doesn't find
    // there.
    setWorkspaces(std::move(list));
    switchWorkspace(id);
}

} // namespace bw
