// The lists a window picks from (institutions, accounts, periods) and the months the
// statements cover, drawn from the transactions alone.

#include "WorkspaceRows.h"

#include "ContentIds.h"

#include "kit/NameOrder.h"
#include "kit/UtcCalendar.h"

#include <algorithm>
#include <set>

namespace bw {

bool isAtInstitution(const Transaction &t, const QString &institution)
{
    return t.institution ? *t.institution == institution : t.bank() == institution;
}

namespace {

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

namespace TransactionListsOf {

QStringList institutions(const QList<Transaction> &transactions)
{
    QSet<QString> banks;
    // A statement's transactions follow each other with one account and institution, and so
    // one bank: it is looked up again only when those change, and made only for a new pair.
    AccountsMet met;
    const Transaction *previous = nullptr;
    for (const Transaction &t : transactions) {
        if (previous && t.account == previous->account && t.institution == previous->institution)
            continue;
        previous = &t;
        if (met.find(t) >= 0)
            continue;
        met.remember(t, 0);
        banks.insert(t.bank());
    }
    QStringList list = sortedByName(banks);
    list.prepend(RowChoices::allInstitutions);
    return list;
}

QStringList accounts(const QList<Transaction> &transactions, const QString &institution)
{
    struct Newest
    {
        QString name;
        QDate date;
    };
    const bool anyInstitution = institution == RowChoices::allInstitutions;
    QHash<QString, qsizetype> slotOfKey;
    QList<Newest> newest;
    // Making a key costs more than all the rest: it is made once per account name and
    // institution met, and a transaction with the same ones as the one before (a statement's)
    // skips even the search among those met.
    AccountsMet met;
    const Transaction *previous = nullptr;
    qsizetype slot = -1;
    for (const Transaction &t : transactions) {
        if (!anyInstitution && !isAtInstitution(t, institution))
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
    list.append(RowChoices::allAccounts);
    for (const QString &key : std::as_const(keys))
        list.append(newest.at(slotOfKey.value(key)).name);
    return list;
}

QStringList periods(const QList<Transaction> &transactions)
{
    // Working a day's year out of its day number costs more than the rest of the pass: it is
    // done only for a day outside the year of the day before.
    std::set<int> years;
    QDate yearBegins;
    QDate yearEnds;
    for (const Transaction &t : transactions) {
        if (!t.date.isValid() || (t.date >= yearBegins && t.date <= yearEnds))
            continue;
        const int year = t.date.year();
        years.insert(year);
        yearBegins = QDate(year, 1, 1);
        yearEnds = QDate(year, 12, 31);
    }
    QStringList labels;
    labels.reserve(2 + 17 * qsizetype(years.size()));
    labels.append(PeriodLabel::allDates);
    for (int year : years)
        labels.append(PeriodLabel::yearLabels(year));
    labels.append(PeriodLabel::customRange);
    return labels;
}

QList<AccountCoverage> coverage(const SavedState &state)
{
    // Statements in the order of their first transaction, each keeping the stored order. A
    // statement's transactions follow each other, so the file (and below, the account key) is
    // looked up only where it changes, not for each of 100,000 transactions.
    QStringList files;
    QHash<QString, QList<const Transaction *>> byFile;
    const Transaction *previous = nullptr;
    QList<const Transaction *> *fileGroup = nullptr;
    for (const Transaction &t : state.transactions) {
        if (!previous || t.sourceFile != previous->sourceFile) {
            auto it = byFile.find(t.sourceFile);
            if (it == byFile.end()) {
                files.append(t.sourceFile);
                it = byFile.insert(t.sourceFile, {});
            }
            fileGroup = &*it;
        }
        previous = &t;
        fileGroup->append(&t);
    }

    QStringList keyOrder;
    QHash<QString, AccountCoverage> entries;
    QHash<QString, QDate> newestDate;
    QHash<QString, QSet<int>> bankMonths;
    AccountKeys keys;

    for (const QString &file : std::as_const(files)) {
        QList<int> statementMonths;
        const auto info = state.sourceInfo.constFind(file);
        if (info != state.sourceInfo.cend() && info->periodStart && info->periodEnd
            && info->periodStart->isValid() && info->periodEnd->isValid()) {
            const int a = UtcCalendar::monthIndex(*info->periodStart);
            const int b = UtcCalendar::monthIndex(*info->periodEnd);
            for (int m = std::min(a, b); m <= std::max(a, b); ++m)
                statementMonths.append(m);
        }

        QStringList accountOrder;
        QHash<QString, QList<const Transaction *>> byAccount;
        const Transaction *before = nullptr;
        QList<const Transaction *> *accountGroup = nullptr;
        for (const Transaction *t : std::as_const(byFile[file])) {
            // The key is made of the account name and the institution alone.
            if (!before || t->account != before->account || t->institution != before->institution) {
                const QString &key = keys.of(*t);
                auto it = byAccount.find(key);
                if (it == byAccount.end()) {
                    accountOrder.append(key);
                    it = byAccount.insert(key, {});
                }
                accountGroup = &*it;
            }
            before = t;
            accountGroup->append(t);
        }

        for (const QString &key : std::as_const(accountOrder)) {
            const QList<const Transaction *> &group = byAccount[key];

            QList<int> months = statementMonths;
            if (months.isEmpty()) {
                // Without a stated period the statement covers the months it has transactions in.
                // A statement's transactions come a month at a time: the month (which costs a
                // calendar reckoning) is worked out only for a day outside the month before.
                QSet<int> seen;
                QDate monthBegins;
                QDate monthEnds;
                for (const Transaction *t : group) {
                    if (!t->date.isValid() || (t->date >= monthBegins && t->date <= monthEnds))
                        continue;
                    seen.insert(UtcCalendar::monthIndex(t->date));
                    monthBegins = QDate(t->date.year(), t->date.month(), 1);
                    monthEnds = monthBegins.addMonths(1).addDays(-1);
                }
                months = QList<int>(seen.cbegin(), seen.cend());
                std::sort(months.begin(), months.end());
            }

            const Transaction *newest = group.first();
            for (const Transaction *t : group) {
                if (t->date > newest->date)
                    newest = t;
            }

            auto entry = entries.find(key);
            if (entry == entries.end()) {
                AccountCoverage fresh;
                fresh.id = key;
                fresh.bank = newest->bank();
                fresh.name = newest->account;
                entry = entries.insert(key, fresh);
                keyOrder.append(key);
            }
            const auto recorded = newestDate.constFind(key);
            if (recorded == newestDate.cend() || !(newest->date < *recorded)) {
                entry->name = newest->account;
                newestDate.insert(key, newest->date);
            }
            if (months.isEmpty())
                continue;   // only transactions without a date: nothing to cover
            for (int m : std::as_const(months))
                entry->covered.insert(m);
            entry->first = std::min(entry->first, months.first());
            entry->last = std::max(entry->last, months.last());
            QSet<int> &bank = bankMonths[newest->bank()];
            for (int m : std::as_const(months))
                bank.insert(m);
        }
    }

    QList<AccountCoverage> list;
    list.reserve(keyOrder.size());
    for (const QString &key : std::as_const(keyOrder)) {
        AccountCoverage entry = entries.take(key);
        if (entry.first > entry.last)
            continue;   // no month at all; see above
        entry.bankCovered = bankMonths.value(entry.bank);
        list.append(std::move(entry));
    }
    std::stable_sort(list.begin(), list.end(), [](const AccountCoverage &a, const AccountCoverage &b) {
        if (a.bank != b.bank)
            return NameOrder::lessThan(a.bank, b.bank);
        return NameOrder::lessThan(a.name, b.name);
    });
    return list;
}

} // namespace TransactionListsOf

} // namespace bw
