// Which months the statements of the workspace cover, account by account.

#include "Store.h"

#include "ContentIds.h"
#include "Fmt.h"

#include "kit/NameOrder.h"
#include "kit/UtcCalendar.h"

#include <algorithm>

namespace bw {

QList<AccountCoverage> Store::coverage() const
{
    TransactionLists &lists = transactionLists();
    if (!lists.coverage)
        lists.coverage = computeCoverage();
    return *lists.coverage;
}

QList<AccountCoverage> Store::computeCoverage() const
{
    // Statements in the order of their first transaction, each keeping the stored order. A
    // statement's transactions follow each other, so the file (and below, the account key) is
    // looked up only where it changes, not for each of 100,000 transactions.
    QStringList files;
    QHash<QString, QList<const Transaction *>> byFile;
    const Transaction *previous = nullptr;
    QList<const Transaction *> *fileGroup = nullptr;
    for (const Transaction &t : m_state.transactions) {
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
        const auto info = m_state.sourceInfo.constFind(file);
        if (info != m_state.sourceInfo.cend() && info->periodStart && info->periodEnd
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

bool Store::statementsNeedAttention() const
{
    TransactionLists &lists = transactionLists();
    if (lists.needAttention)
        return *lists.needAttention;
    lists.needAttention = true;
    for (const SourceInfo &info : m_state.sourceInfo) {
        if (!info.warnings.isEmpty())
            return true;
    }
    const QList<AccountCoverage> accounts = coverage();
    lists.needAttention = std::any_of(accounts.cbegin(), accounts.cend(),
                                      [](const AccountCoverage &a) { return !a.missing().isEmpty(); });
    return *lists.needAttention;
}

QString Store::monthName(int monthIndex)
{
    int year = monthIndex / 12;
    int month = monthIndex % 12;
    if (month < 0) {
        month += 12;
        --year;
    }
    return Fmt::shortMonthSymbol(month + 1) + u' ' + QString::number(year);
}

} // namespace bw
