#pragma once

#include "PdfText.h"
#include "Transaction.h"

#include <QDate>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

namespace bw::MACUParser {

// What both MACU layouts read alike: the statement period, and transaction lines dated by it.

struct Period
{
    std::optional<QDate> start;
    std::optional<QDate> end;
    int endMonth = 12;
    int endYear = 2000;
};

// The period of a period line from its groups 1 to 6: start month, day and year, end month, day
// and year. yearBase is added to the printed years (2000 where they have two digits).
Period periodOf(const QStringList &groups, int yearBase);

// The statement's period as the first period line whose end is a calendar day gives it. Looked
// up before any row is read, so that lines printed above the period line are dated by it too.
// rowText, when given, turns a row's text into what is matched.
Period findPeriod(const QList<QList<Row>> &pages, const QRegularExpression &periodLine, int yearBase,
                  QString (*rowText)(const QString &) = nullptr);

// Keeps the statement while its rows are read: the transaction line being read stays open for
// the detail lines under it, and is finished and kept when the next one begins.
class TransactionLines
{
public:
    using Finish = void (*)(Transaction &);

    // finish completes a transaction from its detail lines before it is kept.
    TransactionLines(const QString &fileName, const Period &period, Finish finish);

    void warn(const QString &warning) { m_result.warnings.append(warning); }

    // Opens a transaction line of the given month and day (closing the one before), dated by
    // the period: a month after the period's end month is of the year before. The line is read
    // in full either way (its detail lines must not fall to the transaction above), but one
    // without a date is not kept: with a period, a day that is no calendar day is skipped with a
    // warning that starts with `line`; without one, the line is counted for the warning at the
    // end. A kept line gets its date, the next id and the file as its source.
    void open(Transaction transaction, int month, int day, const QString &line);
    // The open transaction; nothing when no line is open.
    Transaction *current() { return m_open ? &*m_open : nullptr; }
    // Finishes the open transaction and keeps it when it is dated.
    void close();

    // The statement read, with a warning when there is no period, and with one when no account
    // section was found.
    ParsedStatement take(bool sectionsFound);

private:
    ParsedStatement m_result;
    const Period m_period;
    const Finish m_finish;
    std::optional<Transaction> m_open;
    bool m_openKept = false;
    int m_count = 0;
    int m_undated = 0;
};

} // namespace bw::MACUParser
