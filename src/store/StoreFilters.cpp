// The row filters, the institution and account choices and the lists the windows pick from.

#include "Store.h"

#include "ContentIds.h"
#include "PoolRanges.h"

#include "kit/NameOrder.h"
#include "kit/Transaction.h"

#include <QSettings>

#include <algorithm>
#include <utility>
#include <vector>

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

// The account names and institutions met in a pass over the transactions, each with a slot
// of the caller's. A workspace has a handful of accounts, and transactions sorted by date
// interleave them: comparing a name with the few met is cheaper than making a key of it.
class AccountsMet
{
public:
    // The slot of an earlier transaction with the same account name and institution, or -1.
    qsizetype find(const Transaction &t) const
    {
        for (const auto &[first, slot] : m_met) {
            if (t.account == first->account && t.institution == first->institution)
                return slot;
        }
        return -1;
    }
    // Past a few dozen names the caller makes its key each time instead.
    void remember(const Transaction &t, qsizetype slot)
    {
        if (m_met.size() < 64)
            m_met.append({&t, slot});
    }

private:
    QList<std::pair<const Transaction *, qsizetype>> m_met;
};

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

Store::PositionsQuestion Store::questionFor(Direction direction, bool viewedOnly) const
{
    // The view categories narrow nothing when empty: questions that differ only there are one.
    viewedOnly = viewedOnly && !m_viewCategories.isEmpty();
    return PositionsQuestion{m_rowsGeneration, m_rows.constData(), m_rows.size(), direction, viewedOnly,
                             m_hideOwnTransfers, m_institution, m_account, m_search, dateRange(),
                             viewedOnly ? m_viewCategories : QSet<QString>()};
}

QList<qsizetype> Store::positionsPassing(Direction direction, bool viewedOnly) const
{
    PositionsQuestion question = questionFor(direction, viewedOnly);
    if (m_lastPositions && m_lastPositions->first == question)
        return m_lastPositions->second;
    QList<qsizetype> positions = computePositionsPassing(question);
    m_lastPositions.emplace(std::move(question), positions);
    return positions;
}

// The filters of one question, ready to test rows with.
class Store::RowTest
{
public:
    RowTest(const Store &store, const PositionsQuestion &question)
        : m_q(question), m_matcher(SearchMatcher::parse(question.search)),
          // The search index outlives searches: the next search is usually the same text with
          // one more letter, and an edit in between changes no transaction's search text. A
          // search never waits for it: until a worker has made it, each row's text is made on
          // the spot (the pass runs in ranges on the pool's threads).
          m_index(m_matcher ? store.readySearchIndex() : nullptr),
          m_anyInstitution(question.institution == allInstitutions), m_anyAccount(question.account == allAccounts),
          m_accountID(accountIDView(question.account))
    {
    }

    bool passes(const Row &row, qsizetype i) const
    {
        const Transaction &t = row.txn;
        // The search first: its index settles most rows from a few bytes per row, without
        // reading the row itself.
        if (m_matcher) {
            if (m_index) {
                if (!m_index->matches(*m_matcher, i, t.amount))
                    return false;
            } else if (!m_matcher->matches(t.searchText(), upperCased(row.category), t.amount)) {
                return false;
            }
        }
        if (m_q.hideOwnTransfers && row.category == Categorizer::ownTransfer)
            return false;
        switch (m_q.direction) {
        case Direction::Out:
            if (!t.amount.isNegative() && !isSpendingRefund(row))
                return false;
            break;
        case Direction::Inflow:
            if (!t.amount.isPositive())
                return false;
            break;
        case Direction::Both:
            break;
        }
        if (!m_anyInstitution && !isAtInstitution(t, m_q.institution))
            return false;
        if (!m_anyAccount && accountIDView(t.account) != m_accountID)
            return false;
        if (m_q.range && !m_q.range->contains(t.date))
            return false;
        if (m_q.viewedOnly && !m_q.viewCategories.contains(row.category))
            return false;
        return true;
    }

private:
    const PositionsQuestion &m_q;
    const std::optional<SearchMatcher> m_matcher;
    const RowSearchIndex *m_index;
    const bool m_anyInstitution;
    const bool m_anyAccount;
    const QStringView m_accountID;
};

QList<qsizetype> Store::computePositionsPassing(const PositionsQuestion &question) const
{
    const RowTest test(*this, question);
    const qsizetype n = m_rows.size();
    // The test only reads the rows and the search index: large lists are tested in chunks on
    // the pool's threads, each chunk's positions ascending.
    return positionsInPoolRanges(n, m_env.rowsPerPoolRange, [&](qsizetype i) { return test.passes(m_rows.at(i), i); });
}

void Store::carryRowCachesOver(quint64 previous, const QList<qsizetype> &changed)
{
    // Only categories changed: every search text stays, only these rows' categories are new.
    if (m_recategorizedSinceIndexing)
        m_recategorizedSinceIndexing->append(changed);   // for the index a worker makes
    adoptIndexedRows();
    if (m_searchIndex.isFor(previous))
        m_searchIndex.recategorize(m_rows, changed, m_rowsGeneration);
    else if (!m_searchIndex.isFor(m_rowsGeneration) && !m_recategorizedSinceIndexing)
        indexRowsForSearch();

    // The last filter pass, with only these rows tested again.
    if (!m_lastPositions || m_lastPositions->first.rowsGeneration != previous)
        return;
    PositionsQuestion &question = m_lastPositions->first;
    question.rowsGeneration = m_rowsGeneration;
    question.rowsData = m_rows.constData();
    question.rowsSize = m_rows.size();
    const RowTest test(*this, question);
    const QList<qsizetype> &before = m_lastPositions->second;
    QList<qsizetype> after;
    after.reserve(before.size() + changed.size());
    // Both lists ascend: merge them, each changed position in or out as it now tests.
    auto kept = before.cbegin();
    for (const qsizetype i : changed) {
        for (; kept != before.cend() && *kept < i; ++kept)
            after.append(*kept);
        if (kept != before.cend() && *kept == i)
            ++kept;
        if (test.passes(m_rows[i], i))
            after.append(i);
    }
    for (; kept != before.cend(); ++kept)
        after.append(*kept);
    m_lastPositions->second = std::move(after);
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
    TransactionLists &lists = transactionLists();
    if (!lists.institutions)
        lists.institutions = computeInstitutions();
    return *lists.institutions;
}

QStringList Store::accounts() const
{
    TransactionLists &lists = transactionLists();
    if (!lists.accounts || lists.institution != m_institution) {
        lists.accounts = computeAccounts();
        lists.institution = m_institution;
    }
    return *lists.accounts;
}

Store::TransactionLists &Store::transactionLists() const
{
    TransactionLists &lists = m_transactionLists;
    // Held copies share the data until the state's lists change, which detaches them: sharing
    // tells that nothing changed, whoever changed what.
    if (!lists.transactions.isSharedWith(m_state.transactions) || !lists.sourceInfo.isSharedWith(m_state.sourceInfo)
        || (m_state.transactions.isEmpty() && !lists.transactions.isEmpty())) {
        lists = TransactionLists();
        lists.transactions = m_state.transactions;
        lists.sourceInfo = m_state.sourceInfo;
    }
    return lists;
}

QStringList Store::computeInstitutions() const
{
    QSet<QString> banks;
    // A statement's transactions follow each other with one account and institution, and so
    // one bank: it is looked up again only when those change, and made only for a new pair.
    AccountsMet met;
    const Transaction *previous = nullptr;
    for (const Transaction &t : m_state.transactions) {
        if (previous && t.account == previous->account && t.institution == previous->institution)
            continue;
        previous = &t;
        if (met.find(t) >= 0)
            continue;
        met.remember(t, 0);
        banks.insert(t.bank());
    }
    QStringList list = sortedByName(banks);
    list.prepend(allInstitutions);
    return list;
}

QStringList Store::computeAccounts() const
{
    struct Newest
    {
        QString name;
        QDate date;
    };
    const bool anyInstitution = m_institution == allInstitutions;
    QHash<QString, qsizetype> slotOfKey;
    QList<Newest> newest;
    // Making a key costs more than all the rest: it is made once per account name and
    // institution met, and a transaction with the same ones as the one before (a statement's)
    // skips even the search among those met.
    AccountsMet met;
    const Transaction *previous = nullptr;
    qsizetype slot = -1;
    for (const Transaction &t : m_state.transactions) {
        if (!anyInstitution && !isAtInstitution(t, m_institution))
            continue;
        const bool sameKey = previous && t.account == previous->account && t.institution == previous->institution;
        previous = &t;
        if (!sameKey) {
            slot = met.find(t);
            if (slot < 0) {
                const QString key = accountKey(t);
                slot = slotOfKey.value(key, -1);
                if (slot < 0) {
                    slot = newest.size();
                    slotOfKey.insert(key, slot);
                    newest.append({t.account, t.date});
                }
                met.remember(t, slot);
            }
        }
        Newest &latest = newest[slot];
        if (t.date >= latest.date)   // a later transaction of the same day wins too
            latest = {t.account, t.date};
    }

    QStringList keys = slotOfKey.keys();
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
        list.append(newest.at(slotOfKey.value(key)).name);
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
    if (institution != allInstitutions && !institutions().contains(institution))
        setInstitution(allInstitutions);
    setAccount(account);
    normalizeAccountSelection();
}

} // namespace bw

namespace bw {

const CategoryTotals &Store::categoryTotals() const
{
    const QList<qsizetype> base = positionsPassing(m_direction, false);
    const PositionsQuestion question = questionFor(m_direction, false);
    if (m_categoryFiguresQuestion && *m_categoryFiguresQuestion == question) {
        if (!m_recategorizedSinceFigures.isEmpty()) {
            QList<qsizetype> changed = std::exchange(m_recategorizedSinceFigures, {});
            std::sort(changed.begin(), changed.end());
            changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
            m_categoryFigures.recategorize(m_rows, base, changed, m_env.rowsPerPoolRange);
        }
    } else {
        m_categoryFigures.reset(m_rows, base, m_env.rowsPerPoolRange);
        m_categoryFiguresQuestion = question;
        m_recategorizedSinceFigures.clear();
    }
    return m_categoryFigures.totals();
}

ShownTotals Store::shownTotals() const
{
    const QList<qsizetype> shown = filteredPositions();
    // A change of categories alone leaves every amount as it was: the same rows shown add up
    // to the same figures.
    if (!m_shownFigures || m_shownFigures->contentGeneration != m_rowsContentGeneration
        || !(m_shownFigures->positions.isSharedWith(shown) || m_shownFigures->positions == shown))
        m_shownFigures = ShownFigures{m_rowsContentGeneration, shown, FreshFigures::shown(m_rows, shown, m_env.rowsPerPoolRange)};
    return m_shownFigures->totals;
}

CheckedTotals Store::checkedTotals() const
{
    const QSet<QString> &checked = m_state.checked;
    if (!m_checkedFigures || m_checkedFigures->contentGeneration != m_rowsContentGeneration
        || m_checkedFigures->checked != checked) {
        CheckedFigures figures{m_rowsContentGeneration, checked, {}, {}};
        if (!checked.isEmpty())
            figures.positions = positionsOf(checked);
        for (qsizetype i : std::as_const(figures.positions))
            figures.sum += m_rows.at(i).amount();
        m_checkedFigures = std::move(figures);
    }
    CheckedTotals totals{m_checkedFigures->positions.size(), m_checkedFigures->sum, 0};
    if (totals.count > 0) {
        const QList<qsizetype> shown = filteredPositions();
        for (qsizetype i : std::as_const(m_checkedFigures->positions)) {
            if (!std::binary_search(shown.cbegin(), shown.cend(), i))
                ++totals.hidden;
        }
    }
    return totals;
}

} // namespace bw
