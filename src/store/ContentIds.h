#pragma once

// Content ids: the ids a transaction gets from what it is, so that reading an unchanged
// statement again gives every transaction the id it had and every choice keyed on it survives.
// Pure functions of their arguments; the report engine groups accounts with them too.

#include "kit/Transaction.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

class QThreadPool;

namespace bw {

struct SavedState;

// The part of an account name that identifies the account within its institution: the text
// between the last "(" and the last ")" when that ")" comes after that "(", else the whole
// name. "Checking (0773)" and "Business Checking (0773)" are both "0773". The view points
// into accountName; the row filter runs it on every row and so avoids a copy.
QStringView accountIDView(QStringView accountName);
QString accountID(QStringView accountName);
// Institution, "|", account id: one account wherever the store or the reports group by it.
QString accountKey(const Transaction &transaction);

// accountKey() for transactions met one after another, as when going through a workspace:
// 100,000 transactions share a few accounts, so the keys of the accounts met last are kept
// and found again by the account name and institution (texts a loaded workspace shares, so
// comparing them mostly compares one buffer with itself).
class AccountKeys
{
public:
    const QString &of(const Transaction &transaction);

private:
    struct Entry
    {
        QString account;
        std::optional<QString> institution;
        QString key;
    };
    static constexpr int kept = 8;
    Entry m_entries[kept];
    int m_used = 0;
    int m_next = 0;   // the entry replaced next once all are used
    int m_last = -1;  // the entry found last
};

// Account key, "|", ISO date, "|", the amount rounded to cents in plain decimal text.
QString contentKey(const Transaction &transaction);
// The transactions of one statement, in order, each with its id replaced by its content key,
// "|" and its occurrence number among equal keys of that statement (from 1). A long statement's
// keys are made in ranges on the pool's threads (the global pool by default).
QList<Transaction> withContentIDs(QList<Transaction> transactions, QThreadPool *pool = nullptr);
// Gives every transaction of the state a fresh content id, statement by statement in the
// order of first appearance; an id already taken by an earlier statement gets "~2", "~3"…
// Category choices and check marks move to the new ids; keys that match no transaction are
// kept.
void reassignIDs(SavedState &state);

} // namespace bw
