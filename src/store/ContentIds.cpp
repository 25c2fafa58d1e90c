/*
 * Gives transactions ids made from their own content: account key, ISO date, amount in cents and
 * an occurrence number. accountIDView() picks the identifying part of an account name,
 * accountKey() puts the institution before it, and withContentIDs() adds the rest for one list,
 * building keys on pool threads and counting repeats on the calling thread. reassignIDs() does
 * this statement by statement for a saved state, keeps ids unique across statements, then rewrites
 * the category choices and check marks keyed on the old ids.
 */
#include "ContentIds.h"

#include "Fmt.h"
#include "PoolRanges.h"
#include "SavedState.h"

#include <QHash>
#include <QSet>

#include <utility>
#include <vector>

namespace bw {

// One backward pass: QStringView::lastIndexOf of a character is a general search, and the
// row filter asks for the id of every row.
QStringView accountIDView(QStringView accountName)
{
    qsizetype open = -1;
    qsizetype close = -1;
    // The scan stops at the last "(", so a ")" is recorded only when it stands after it. In
    // "Checking (0773)" open is 9 and close is 14, giving the four characters from 10; "A) (B"
    // finds no close and falls back to the whole name.
    for (qsizetype i = accountName.size() - 1; i >= 0 && open < 0; --i) {
        const char16_t c = accountName[i].unicode();
        if (c == u')' && close < 0)
            close = i;
        else if (c == u'(')
            open = i;
    }
    if (open >= 0 && close > open)
        return accountName.sliced(open + 1, close - open - 1);
    return accountName;
}

QString accountID(QStringView accountName)
{
    return accountIDView(accountName).toString();
}

QString accountKey(const Transaction &transaction)
{
    return transaction.bank() + u'|' + accountID(transaction.account);
}

// The result refers into the cache and holds only until a later call replaces that entry, so a
// caller that keeps the key must copy it.
const QString &AccountKeys::of(const Transaction &transaction)
{
    const auto matches = [&](const Entry &e) {
        return e.account == transaction.account && e.institution == transaction.institution;
    };
    if (m_last >= 0 && matches(m_entries[m_last]))
        return m_entries[m_last].key;
    for (int i = 0; i < m_used; ++i) {
        if (matches(m_entries[i])) {
            m_last = i;
            return m_entries[i].key;
        }
    }
    // Unused slots fill first, then entries are replaced in turn: with eight in use, the next new
    // account takes slot 0 and m_next moves to 1.
    const int slot = m_used < kept ? m_used++ : std::exchange(m_next, (m_next + 1) % kept);
    m_entries[slot] = {transaction.account, transaction.institution, accountKey(transaction)};
    m_last = slot;
    return m_entries[slot].key;
}

QString contentKey(const Transaction &transaction)
{
    return accountKey(transaction) + u'|' + Fmt::isoDate(transaction.date) + u'|'
        + transaction.amount.roundedToCents().toString();
}

QList<Transaction> withContentIDs(QList<Transaction> transactions, QThreadPool *pool)
{
    constexpr qsizetype rangeSize = 4096;
    const qsizetype n = transactions.size();
    // Detached here, once: the ranges then write their own transactions through the pointer.
    Transaction *const all = transactions.data();
    std::vector<QString> keys(static_cast<size_t>(n));
    inPoolRanges(n, rangeSize, [&](qsizetype, qsizetype begin, qsizetype end) {
        // Each range has its own cache, because of() changes the entries and ranges may run on
        // different threads.
        AccountKeys accounts;
        for (qsizetype i = begin; i < end; ++i) {
            const Transaction &t = all[i];
            keys[size_t(i)] = accounts.of(t) + u'|' + Fmt::isoDate(t.date) + u'|' + t.amount.roundedToCents().toString();
        }
    }, pool ? pool : QThreadPool::globalInstance());
    // An occurrence counts the equal keys before it, so the counting goes in order on one thread.
    std::vector<int> occurrence(static_cast<size_t>(n));
    QHash<QString, int> occurrences;
    occurrences.reserve(n);
    for (size_t i = 0; i < size_t(n); ++i)
        occurrence[i] = ++occurrences[keys[i]];
    // Two transactions with the same key K end up as "K|1" and "K|2", in list order.
    inPoolRanges(n, rangeSize, [&](qsizetype, qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end; ++i) {
            QString &key = keys[size_t(i)];
            key += u'|';
            key += QString::number(occurrence[size_t(i)]);
            all[i].id = std::move(key);
        }
    }, pool ? pool : QThreadPool::globalInstance());
    return transactions;
}

void reassignIDs(SavedState &state)
{
    QList<Transaction> &all = state.transactions;

    // Positions by statement, statements in the order of their first transaction.
    QList<QString> files;
    QHash<QString, QList<qsizetype>> positions;
    for (qsizetype i = 0; i < all.size(); ++i) {
        auto it = positions.find(all[i].sourceFile);
        if (it == positions.end()) {
            files.append(all[i].sourceFile);
            it = positions.insert(all[i].sourceFile, {});
        }
        it->append(i);
    }

    QSet<QString> taken;
    taken.reserve(all.size());
    QHash<QString, QString> newIDs;   // old id -> new id; a later holder of an old id wins
    newIDs.reserve(all.size());
    for (const QString &file : std::as_const(files)) {
        const QList<qsizetype> &at = positions[file];
        QList<Transaction> statement;
        statement.reserve(at.size());
        for (qsizetype i : at)
            statement.append(all[i]);
        // The order is kept, so statement[k] still belongs to position at[k].
        statement = withContentIDs(std::move(statement));
        for (qsizetype k = 0; k < at.size(); ++k) {
            const QString &computed = statement[k].id;
            QString id = computed;
            // When an earlier statement has taken "K|1", this tries "K|1~2", then "K|1~3", until
            // an id is free.
            for (int j = 2; taken.contains(id); ++j)
                id = computed + u'~' + QString::number(j);
            taken.insert(id);
            Transaction &t = all[at[k]];
            newIDs.insert(t.id, id);
            t.id = id;
        }
    }

    // Built anew rather than renamed in place: a new id can equal another transaction's old id,
    // and an entry already moved could then be moved again.
    QHash<QString, QString> overrides;
    overrides.reserve(state.overrides.size());
    for (auto it = state.overrides.cbegin(); it != state.overrides.cend(); ++it)
        overrides.insert(newIDs.value(it.key(), it.key()), it.value());
    state.overrides = std::move(overrides);

    QSet<QString> checked;
    checked.reserve(state.checked.size());
    for (const QString &id : std::as_const(state.checked))
        checked.insert(newIDs.value(id, id));
    state.checked = std::move(checked);
}

} // namespace bw
