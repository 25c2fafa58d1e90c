/*
 * Finds the statement period in the page rows, then turns transaction lines into dated
 * transactions. The period is fixed when the collector is built, because it supplies the year for
 * each line's month and day. At most one transaction is open at a time: opening the next or taking
 * the result closes it, and only then is it finished and stored.
 */
#include "MACUStatement.h"

#include "UtcCalendar.h"

namespace bw::MACUParser {

using namespace Qt::StringLiterals;

Period periodOf(const QStringList &groups, int yearBase)
{
    const QStringList &g = groups;
    Period period;
    period.start = UtcCalendar::makeDay(yearBase + g[3].toInt(), g[1].toInt(), g[2].toInt());
    period.end = UtcCalendar::makeDay(yearBase + g[6].toInt(), g[4].toInt(), g[5].toInt());
    period.endMonth = g[4].toInt();
    period.endYear = yearBase + g[6].toInt();
    return period;
}

Period findPeriod(const QList<QList<Row>> &pages, const QRegularExpression &periodLine, int yearBase,
                  QString (*rowText)(const QString &))
{
    Period period;
    for (const QList<Row> &rows : pages) {
        for (const Row &row : rows) {
            // Tested before matching, so a period without a valid end day is overwritten by a
            // later match.
            if (period.end)
                return period;
            const auto g = groups(periodLine, rowText ? rowText(row.text) : row.text);
            if (g)
                period = periodOf(*g, yearBase);
        }
    }
    return period;
}

TransactionLines::TransactionLines(const QString &fileName, const Period &period, Finish finish)
    : m_period(period)
    , m_finish(finish)
{
    m_result.fileName = fileName;
    m_result.periodStart = period.start;
    m_result.periodEnd = period.end;
}

void TransactionLines::open(Transaction transaction, int month, int day, const QString &line)
{
    // Must come before m_openKept is set below, since close() still reads it for the previous
    // line.
    close();
    // For a period ending in January 2026, month 12 is greater than 1 and gives 2025, while month
    // 1 gives 2026.
    const int year = month > m_period.endMonth ? m_period.endYear - 1 : m_period.endYear;
    std::optional<QDate> date;
    if (m_period.end) {
        date = UtcCalendar::makeDay(year, month, day);
        if (!date)
            warn(line + u": not a calendar date, so the transaction was skipped."_s);
    } else {
        ++m_undated;
    }
    m_openKept = date.has_value();

    if (date) {
        // Counted only for dated lines, so skipped ones leave no gap in the ids.
        ++m_count;
        transaction.id = m_result.fileName + u'#' + QString::number(m_count);
        transaction.date = *date;
    }
    transaction.sourceFile = m_result.fileName;
    m_open = std::move(transaction);
}

void TransactionLines::close()
{
    if (!m_open)
        return;
    if (m_openKept) {
        m_finish(*m_open);
        m_result.transactions.append(std::move(*m_open));
    }
    m_open.reset();
}

ParsedStatement TransactionLines::take(bool sectionsFound)
{
    // No further line follows the last transaction to close it. The result is moved out below, so
    // call this once, at the end.
    close();
    if (!m_period.end) {
        warn(m_undated == 0 ? QStringLiteral("No statement period found.")
                            : QStringLiteral("No statement period found, so %1 transaction(s) could not be dated "
                                             "and were skipped.").arg(m_undated));
    }
    if (!sectionsFound)
        warn(QStringLiteral("No account sections found — is this a MACU statement?"));
    return std::move(m_result);
}

} // namespace bw::MACUParser
