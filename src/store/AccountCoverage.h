#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <climits>

namespace bw {

// Which calendar months the statements of a workspace cover for one account, so that the
// statements sheet can show where a monthly statement is missing. Months are month indexes:
// year * 12 + month - 1 (January 2024 is 24288).
struct AccountCoverage
{
    enum class Month {
        Statement,    // one of the account's own statements covers the month
        NoActivity,   // a statement of the same institution covers it, without this account
        Missing,      // between first and last, and no statement of the institution covers it
        Outside,      // before first or after last
    };

    QString id;     // the account key: institution, "|", account id
    QString bank;
    QString name;   // as written on the account's newest transaction
    int first = INT_MAX;
    int last = INT_MIN;
    QSet<int> covered;       // months of statements that hold a transaction of this account
    QSet<int> bankCovered;   // months of every statement of the institution

    Month status(int month) const;
    // The months from first through last, ascending, that no statement of the institution
    // covers.
    QList<int> missing() const;

    bool operator==(const AccountCoverage &other) const = default;

    // "Feb 2024" for the month index 24289.
    static QString monthName(int monthIndex);
};

} // namespace bw
