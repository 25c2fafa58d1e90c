// Start-up: what runs once before any window shows the store.

#include "Store.h"

#include <QFile>
#include <QSettings>

namespace bw {

void Store::start()
{
    setWorkspaceID(settings().value(QStringLiteral("workspace")).toString());

    if (const auto path = workspaceFilePath(m_workspaceID)) {
        QFile file(*path);
        if (file.open(QIODevice::ReadOnly)) {
            QString reason;
            if (auto state = SavedState::fromJson(file.readAll(), &reason))
                setState(std::move(*state));
            else {
                // Until the file is set aside, it is the only copy of that workspace's data.
                m_unreadableFile = *path;
                setStorageProblem(QStringLiteral("The workspace file couldn't be read (%1).").arg(reason));
            }
        }
    }
    rebuild();
    applyLaunchOptions();
}

} // namespace bw
