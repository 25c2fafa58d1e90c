// Content ids: the ids a transaction gets from what it is, so that reading an unchanged
// statement again gives every transaction the id it had and every choice keyed on it survives.

#include "Store.h"

#include "Fmt.h"

namespace bw {

// Takes the text between the last "(" and the last ")", so "Savings (old) (42)" gives "42".
// Without such a pair the whole name is the id.
QString Store::accountID(QStringView accountName)
{
    const qsizetype open = accountName.lastIndexOf(u'(');
    const qsizetype close = accountName.lastIndexOf(u')');
    if (open >= 0 && close > open)
        return accountName.sliced(open + 1, close - open - 1).toString();
    return accountName.toString();
}

QString Store::accountKey(const Transaction &transaction)
{
    return transaction.bank() + u'|' + accountID(transaction.account);
}

// The description takes no part, so two payments of the same amount from one account on one day
// share this key; withContentIDs() tells them apart.
QString Store::contentKey(const Transaction &transaction)
{
    return accountKey(transaction) + u'|' + Fmt::isoDate(transaction.date) + u'|'
        + transaction.amount.roundedToCents().toString();
}

// Equal keys are numbered from 1 in list order: two equal payments end in "|1" and "|2", and keep
// those ids only while their order holds.
QList<Transaction> Store::withContentIDs(QList<Transaction> transactions)
{
    QHash<QString, int> occurrences;
    occurrences.reserve(transactions.size());
    for (Transaction &t : transactions) {
        QString key = contentKey(t);
        const int n = ++occurrences[key];
        t.id = key + u'|' + QString::number(n);
    }
    return transactions;
}

// Numbers each statement on its own, then moves the category choices and checks to the new ids.
void Store::reassignIDs(SavedState &state)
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
        statement = withContentIDs(std::move(statement));
        for (qsizetype k = 0; k < at.size(); ++k) {
            const QString &computed = statement[k].id;
            QString id = computed;
            // Two statements may both yield "key|1": the first keeps it, the next gets "key|1~2",
            // then "key|1~3", so ids stay unique across the whole state.
            for (int j = 2; taken.contains(id); ++j)
                id = computed + u'~' + QString::number(j);
            taken.insert(id);
            Transaction &t = all[at[k]];
            // t.id still holds the old id here; assigning it first would lose the mapping.
            newIDs.insert(t.id, id);
            t.id = id;
        }
    }

    // Filled afresh, as a new id may equal another transaction's old one and renaming in place
    // could overwrite that one's choice. Ids without a mapping stay as they are.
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

void Store::reassignIDs()
{
    reassignIDs(m_state);
    Q_EMIT stateChanged();
}

} // namespace bw
