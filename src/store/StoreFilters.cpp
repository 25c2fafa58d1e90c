// The row filters, the institution and account choices and the lists the windows pick from.

#include "Store.h"

#include "ContentIds.h"

#include "kit/NameOrder.h"

#include <QSettings>

#include <algorithm>

namespace bw {

namespace {

bool isAtInstitution(const Transaction &t, const QString &institution)
{
    return t.institution ? *t.institution == institution : t.bank() == institution;
}

QStringList sortedByName(const QSet<QString> &names)
{
    QStringList list(names.cbegin(), names.cend());
    std::sort(list.begin(), list.end(), NameOrder::lessThan);
    return list;
}

} // namespace

bool Store::isSpendingRefund(const Row &row)
{
    static const QString paymentApps = QStringLiteral("Venmo / Cash App / Apple Cash");
    if (!row.txn.isCardRefund())
        return false;
    const QString &c = row.category;
    return c != Categorizer::income && c != Categorizer::uncategorized && c != Categorizer::ownTransfer
        && c != Categorizer::otherTransfer && c != paymentApps;
}

QList<qsizetype> Store::positionsPassing(Direction direction, bool viewedOnly) const
{
    // The view categories narrow nothing when empty: questions that differ only there are one.
    viewedOnly = viewedOnly && !m_viewCategories.isEmpty();
    PositionsQuestion question{m_rowsGeneration, m_rows.constData(), m_rows.size(), direction, viewedOnly,
                               m_hideOwnTransfers, m_institution, m_account, m_search, dateRange(),
                               viewedOnly ? m_viewCategories : QSet<QString>()};
    if (m_lastPositions && m_lastPositions->first == question)
        return m_lastPositions->second;
    QList<qsizetype> positions = computePositionsPassing(direction, viewedOnly, question.range);
    m_lastPositions.emplace(std::move(question), positions);
    return positions;
}

QList<qsizetype> Store::computePositionsPassing(Direction direction, bool viewedOnly,
                                                const std::optional<DateRange> &range) const
{
    const std::optional<SearchMatcher> matcher = searchMatcher();
    // The search index outlives searches: the next search is usually the same text with one
    // more letter, and an edit in between changes no transaction's search text.
    const RowSearchIndex *index = matcher ? &searchIndex() : nullptr;
    const bool anyInstitution = m_institution == allInstitutions;
    const bool anyAccount = m_account == allAccounts;
    const QStringView wantedAccountID = accountIDView(m_account);
    viewedOnly = viewedOnly && !m_viewCategories.isEmpty();

    QList<qsizetype> positions;
    positions.reserve(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const Row &row = m_rows[i];
        const Transaction &t = row.txn;
        if (m_hideOwnTransfers && row.category == Categorizer::ownTransfer)
            continue;
        switch (direction) {
        case Direction::Out:
            if (!t.amount.isNegative() && !isSpendingRefund(row))
                continue;
            break;
        case Direction::Inflow:
            if (!t.amount.isPositive())
                continue;
            break;
        case Direction::Both:
            break;
        }
        if (!anyInstitution && !isAtInstitution(t, m_institution))
            continue;
        if (!anyAccount && accountIDView(t.account) != wantedAccountID)
            continue;
        if (range && !range->contains(t.date))
            continue;
        if (matcher && !index->matches(*matcher, i, t.amount))
            continue;
        if (viewedOnly && !m_viewCategories.contains(row.category))
            continue;
        positions.append(i);
    }
    return positions;
}

QList<Row> Store::rowsAt(const QList<qsizetype> &positions) const
{
    // Reserved up front: a growing list of rows copies every row at each step.
    QList<Row> rows;
    rows.reserve(positions.size());
    for (qsizetype i : positions)
        rows.append(m_rows[i]);
    return rows;
}

QList<Row> Store::filteredRows(Direction direction) const
{
    return rowsAt(positionsPassing(direction, false));
}

const QList<Store::ChangeSignal> &Store::filteredRowsSignals()
{
    static const QList<ChangeSignal> signals_{
        &Store::rowsChanged,       &Store::searchChanged,     &Store::directionChanged,
        &Store::hideOwnTransfersChanged, &Store::institutionChanged, &Store::accountChanged,
        &Store::periodChanged,     &Store::customFromChanged, &Store::customToChanged,
        &Store::viewCategoriesChanged, &Store::workspaceIDChanged,
    };
    return signals_;
}

QList<Row> Store::filtered() const
{
    return rowsAt(positionsPassing(m_direction, true));
}

QList<qsizetype> Store::filteredPositions() const
{
    return positionsPassing(m_direction, true);
}

QList<Row> Store::checkedRows() const
{
    QList<Row> out;
    if (m_state.checked.isEmpty())
        return out;
    for (const Row &row : m_rows) {
        if (m_state.checked.contains(row.id()))
            out.append(row);
    }
    return out;
}

QStringList Store::institutions() const
{
    QSet<QString> banks;
    // A statement's transactions follow each other with one account and institution, and so
    // one bank: it is looked up again only when those change.
    const Transaction *previous = nullptr;
    for (const Transaction &t : m_state.transactions) {
        if (previous && t.account == previous->account && t.institution == previous->institution)
            continue;
        previous = &t;
        banks.insert(t.bank());
    }
    QStringList list = sortedByName(banks);
    list.prepend(allInstitutions);
    return list;
}

QStringList Store::accounts() const
{
    struct Newest
    {
        QString name;
        QDate date;
    };
    const bool anyInstitution = m_institution == allInstitutions;
    QHash<QString, Newest> byKey;
    // A statement's transactions follow each other with one account name and institution, and
    // so one key: it is made again only when those change, not for each of 100,000 transactions.
    const Transaction *previous = nullptr;
    QHash<QString, Newest>::iterator it;
    AccountKeys accountKeys;
    for (const Transaction &t : m_state.transactions) {
        if (!anyInstitution && !isAtInstitution(t, m_institution))
            continue;
        const bool sameKey = previous && t.account == previous->account && t.institution == previous->institution;
        previous = &t;
        if (!sameKey) {
            const QString &key = accountKeys.of(t);
            it = byKey.find(key);
            if (it == byKey.end()) {
                it = byKey.insert(key, {t.account, t.date});
                continue;
            }
        }
        if (t.date >= it->date)   // a later transaction of the same day wins too
            *it = {t.account, t.date};
    }

    QStringList keys = byKey.keys();
    std::sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) {
        const qsizetype ia = a.indexOf(u'|');
        const qsizetype ib = b.indexOf(u'|');
        const QString bankA = ia < 0 ? a : a.first(ia);
        const QString bankB = ib < 0 ? b : b.first(ib);
        if (bankA == bankB) {
            // Within one institution, the highest account id first.
            return NameOrder::lessThan(ib < 0 ? QString() : b.sliced(ib + 1),
                                       ia < 0 ? QString() : a.sliced(ia + 1));
        }
        return NameOrder::lessThan(bankA, bankB);
    });

    QStringList list;
    list.reserve(keys.size() + 1);
    list.append(allAccounts);
    for (const QString &key : std::as_const(keys))
        list.append(byKey.value(key).name);
    return list;
}

void Store::normalizeAccountSelection()
{
    if (m_account == allAccounts)
        return;
    const QStringView id = accountIDView(m_account);
    const QStringList offered = accounts();
    for (const QString &name : offered) {
        if (accountIDView(name) == id) {
            setAccount(name);
            return;
        }
    }
    setAccount(allAccounts);
}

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
    for (const QString &category : m_state.overrides)
        names.insert(category);
    return sortedByName(names);
}

void Store::restoreRememberedSelection()
{
    // Read both before assigning either: a changed institution normalizes the account still
    // chosen in the previous workspace and stores the result under this workspace's key.
    const QString institution =
        settings().value(QStringLiteral("institution.") + m_workspaceID, allInstitutions).toString();
    const QString account = settings().value(QStringLiteral("account.") + m_workspaceID, allAccounts).toString();

    setInstitution(institution);
    if (!institutions().contains(institution))
        setInstitution(allInstitutions);
    setAccount(account);
    normalizeAccountSelection();
}

} // namespace bw
