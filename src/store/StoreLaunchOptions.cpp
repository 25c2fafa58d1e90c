// The launch options, applied once at start after the remembered workspace has loaded.

#include "LaunchOptions.h"
#include "Store.h"

#include <algorithm>

namespace bw {

void Store::applyLaunchOptions()
{
    applyLaunchOptions(LaunchOptions::parse(m_env.arguments));
}

// The workspace step comes first, so a reread or import asked for in the same launch starts after
// the switch.
void Store::applyLaunchOptions(const LaunchOptions &options)
{

    if (options.workspace) {
        const QString wanted = *options.workspace;
        // Case is ignored: with “Main” in the list, “main” switches to it instead of creating
        // another; among names differing only in case, the first listed wins.
        const auto match = std::find_if(m_workspaces.cbegin(), m_workspaces.cend(), [&](const Workspace &w) {
            return w.name.compare(wanted, Qt::CaseInsensitive) == 0;
        });
        if (match != m_workspaces.cend())
            switchWorkspace(match->id);
        else
            createWorkspace(wanted);
    }
    if (options.reread)
        reloadAll();
    if (options.importPaths)
        importURLs(*options.importPaths, options.label, false);
}

} // namespace bw
