// Start-up: what runs once before any window shows the store.

#include "Store.h"

#include <QSettings>

#include <algorithm>

namespace bw {

void Store::start()
{
    // The day's backup comes first, so that it holds the files as they were before this run
    // read (and possibly migrated) anything.
    makeDailyBackup();
    loadWorkspaceIndex();

    const QString remembered = settings().value(QStringLiteral("workspace")).toString();
    const bool listed = std::any_of(m_workspaces.cbegin(), m_workspaces.cend(),
                                    [&](const Workspace &w) { return w.id == remembered; });
    setWorkspaceID(listed ? remembered : m_workspaces.constFirst().id);
    loadWorkspaceData();
    applyLaunchOptions();
}

} // namespace bw
