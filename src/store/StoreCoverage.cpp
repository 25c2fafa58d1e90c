// Which months the statements of the workspace cover, account by account.

#include "Store.h"

namespace bw {

QList<AccountCoverage> Store::coverage() const
{
    return m_workspaceRows.coverage(m_state);
}

bool Store::statementsNeedAttention() const
{
    return m_workspaceRows.statementsNeedAttention(m_state);
}

} // namespace bw
