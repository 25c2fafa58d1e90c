// The row filters, the institution and account choices and the lists the windows pick from.

#include "Store.h"

#include "ContentIds.h"

#include "kit/NameOrder.h"
#include "kit/Transaction.h"

#include <QSettings>

#include <algorithm>
#include <utility>

namespace bw {

// The viewed categories narrow the rows only when viewedOnly is set; otherwise an empty set is
// passed.
RowFilter Store::filterFor(Direction direction, bool viewedOnly) const
{
    return RowFilter{direction, viewedOnly, m_hideOwnTransfers, m_institution, m_account, m_search, dateRange(),
                     viewedOnly ? m_viewCategories : QSet<QString>()};
}

QList<qsizetype> Store::positionsPassing(Direction direction, bool viewedOnly) const
{
    return m_workspaceRows.positionsPassing(filterFor(direction, viewedOnly));
}

QStringList Store::institutions() const
{
    return m_workspaceRows.institutions(m_state);
}

QStringList Store::accounts() const
{
    return m_workspaceRows.accounts(m_state, m_institution);
}

// Matches by id rather than by name, so the choice survives a rename from "Old (42)" to "New
// (42)". The accounts offered depend on the state and the chosen institution, so both must be up
// to date first. An account no longer offered falls back to all accounts.
void Store::normalizeAccountSelection()
{
    if (m_account == allAccounts)
        return;
    const QStringView id = accountIDView(m_account);
    const QStringList offered = accounts();
    for (const QString &name : offered) {
        if (accountIDView(name) == id) {
            // id is only a view, not a copy, so nothing may compare against it once setAccount()
            // has run.
            setAccount(name);
            return;
        }
    }
    setAccount(allAccounts);
}

// A chosen account outranks the institution.
QString Store::scopeLabel() const
{
    if (m_account != allAccounts)
        return m_account;
    if (m_institution == allInstitutions)
        return allAccounts;
    return QStringLiteral("All ") + m_institution + QStringLiteral(" Accounts");
}

QStringList Store::allCategories() const
{
    QSet<QString> names = m_otherWorkspaceCategories;
    for (const CategoryRule &rule : m_state.rules)
        names.insert(rule.category);
    names.insert(Categorizer::ownTransfer);
    names.insert(Categorizer::otherTransfer);
    names.insert(Categorizer::income);
    names.insert(Categorizer::uncategorized);
    // A category chosen by hand stays listed even when no rule names it.
    for (const QString &category : m_state.overrides)
        names.insert(category);
    QStringList list(names.cbegin(), names.cend());
    std::sort(list.begin(), list.end(), NameOrder::lessThan);
    return list;
}

void Store::restoreRememberedSelection()
{
    // Read both before assigning either: a changed institution normalizes the account still
    // chosen in the previous workspace and stores the result under this workspace's key.
    const QString institution =
        settings().value(QStringLiteral("institution.") + m_workspaceID, allInstitutions).toString();
    const QString account = settings().value(QStringLiteral("account.") + m_workspaceID, allAccounts).toString();

    setInstitution(institution);
    // Checked against the state now loaded: a remembered institution it doesn't offer gives way to
    // all institutions.
    if (institution != allInstitutions && !institutions().contains(institution))
        setInstitution(allInstitutions);
    // Set after the institution, which decides the accounts offered, and then normalized because
    // the remembered account may be gone.
    setAccount(account);
    normalizeAccountSelection();
}

// Leaves the viewed categories out of the filter, unlike shownTotals() and checkedTotals().
const CategoryTotals &Store::categoryTotals() const
{
    return m_workspaceRows.categoryTotals(filterFor(m_direction, false));
}

ShownTotals Store::shownTotals() const
{
    return m_workspaceRows.shownTotals(filterFor(m_direction, true));
}

CheckedTotals Store::checkedTotals() const
{
    return m_workspaceRows.checkedTotals(m_state.checked, filterFor(m_direction, true));
}

} // namespace bw
