#include "MACUParser.h"

#include "MACUParser2026.h"
#include "Regex.h"
#include "UtcCalendar.h"

#include <poppler-qt6.h>

#include <QFileInfo>
#include <QHash>

namespace bw::MACUParser {

using namespace Qt::StringLiterals;

namespace {

const QRegularExpression &txnRegex()
{
    static const QRegularExpression re = makeRegex(
        QStringLiteral(R"(^(\d{2})/(\d{2})\s+(.+?)[\s.]*\s(-?[\d,]+\.\d{2})\s+(-?[\d,]+\.\d{2})$)"));
    return re;
}

const QRegularExpression &sectionRegex()
{
    static const QRegularExpression re =
        makeRegex(QStringLiteral(R"(^([A-Z][A-Z0-9 &/'-]*?)(?: Continued)? - ID (\d+)$)"));
    return re;
}

const QRegularExpression &periodRegex()
{
    static const QRegularExpression re = makeRegex(QStringLiteral(
        R"(STATEMENT DATE:\s*(\d{2})/(\d{2})/(\d{2})\s*-\s*(\d{2})/(\d{2})/(\d{2}))"));
    return re;
}

const QRegularExpression &cardDetailRegex()
{
    static const QRegularExpression re = makeRegex(QStringLiteral(R"(^\d{2}/\d{2}\s+\d{10,}\s+)"));
    return re;
}

const QRegularExpression &trailingAmountRegex()
{
    static const QRegularExpression re = makeRegex(QStringLiteral(R"(-?[\d,]+\.\d{2}$)"));
    return re;
}

const QRegularExpression &dottedLeaderRegex()
{
    static const QRegularExpression re = makeRegex(QStringLiteral(R"(\s*\.{2,}.*$)"));
    return re;
}

// Card authorizations still pending print as detail lines that are not part of the
// transaction above them.
const QRegularExpression &pendingLineRegex()
{
    static const QRegularExpression re = makeRegex(QStringLiteral(
        R"((^|\s)Pending( credit/return( for)?( \$[\d,]+\.\d{2} on card \d+)?)?$)"));
    return re;
}

const QRegularExpression &pendingTailRegex()
{
    static const QRegularExpression re = makeRegex(
        QStringLiteral(R"(^(credit/return\s*)?(for\s*)?(\$[\d,]+\.\d{2} on card \d+)?$)"));
    return re;
}

bool startsWithAny(const QString &text, std::initializer_list<const char16_t *> prefixes)
{
    for (const char16_t *prefix : prefixes) {
        if (text.startsWith(QStringView(prefix)))
            return true;
    }
    return false;
}

struct Period
{
    std::optional<QDate> start;
    std::optional<QDate> end;
    int endMonth = 12;
    int endYear = 2000;
};

// The statement's period as the first period line gives it. Looked up before any row is
// read, so that lines printed above the period are dated by it too.
Period findPeriod(const QList<QList<Row>> &pages)
{
    Period period;
    for (const QList<Row> &rows : pages) {
        for (const Row &row : rows) {
            if (period.end)
                return period;
            const auto g = groups(periodRegex(), row.text);
            if (!g)
                continue;
            period.start = UtcCalendar::makeDay(2000 + (*g)[3].toInt(), (*g)[1].toInt(), (*g)[2].toInt());
            period.end = UtcCalendar::makeDay(2000 + (*g)[6].toInt(), (*g)[4].toInt(), (*g)[5].toInt());
            period.endMonth = (*g)[4].toInt();
            period.endYear = 2000 + (*g)[6].toInt();
        }
    }
    return period;
}

class Reader
{
public:
    Reader(const QList<QList<Row>> &pages, const QString &fileName)
        : m_pages(pages)
        , m_period(findPeriod(pages))
    {
        m_result.fileName = fileName;
        m_result.periodStart = m_period.start;
        m_result.periodEnd = m_period.end;
    }

    ParsedStatement read()
    {
        for (qsizetype i = 0; i < m_pages.size(); ++i) {
            for (const Row &row : m_pages[i])
                readRow(row, int(i) + 1);
        }
        flush();
        if (!m_period.end) {
            m_result.warnings.append(m_undated == 0
                ? QStringLiteral("No statement period found.")
                : QStringLiteral("No statement period found, so %1 transaction(s) could not be dated "
                                 "and were skipped.").arg(m_undated));
        }
        if (m_endingCount == 0)
            m_result.warnings.append(QStringLiteral("No account sections found — is this a MACU statement?"));
        return std::move(m_result);
    }

private:
    void readRow(const Row &row, int pageNumber)
    {
        const QString &t = row.text;

        if (!m_periodRowRead) {
            if (const auto g = groups(periodRegex(), t)) {
                // A period line whose end is no calendar day does not count; a later one may.
                m_periodRowRead = UtcCalendar::makeDay(2000 + (*g)[6].toInt(), (*g)[4].toInt(),
                                                       (*g)[5].toInt()).has_value();
                return;
            }
        }

        if (const auto g = groups(sectionRegex(), t)) {
            flush();
            m_account = prettyAccount((*g)[1]) + u" ("_s + (*g)[2] + u')';
            m_inSection = true;
            return;
        }

        if (startsWithAny(t, {u"Withdrawals and Other Charges", u"Deposits and Other Credits",
                              u"TOTAL FEES", u"STATEMENT LEGEND"})) {
            flush();
            m_inSection = false;
            return;
        }

        if (!m_inSection)
            return;

        if (t.startsWith(u"Ending Balance")) {
            flush();
            const auto amount = groups(trailingAmountRegex(), t);
            if (!amount)
                return;
            const Decimal ending = groupedAmount((*amount)[0]);
            const auto last = m_balances.constFind(m_account);
            if (last != m_balances.constEnd() && *last != ending) {
                m_result.warnings.append(m_account + u": last balance "_s + last->toString()
                                         + u" != ending balance "_s + ending.toString());
            }
            ++m_endingCount;
            return;
        }

        if (t.startsWith(u"Dividend Earned")) {
            flush();
            return;
        }

        if (row.x < 85) {
            if (const auto g = groups(txnRegex(), t)) {
                readTransaction(*g, pageNumber);
                return;
            }
        }

        if (t.contains(u"Previous Balance")) {
            if (const auto amount = groups(trailingAmountRegex(), t)) {
                flush();
                m_balances.insert(m_account, groupedAmount((*amount)[0]));
                return;
            }
        }

        if (m_pending && row.x >= 85 && row.x < 200 && !pendingLineRegex().match(t).hasMatch()
            && !pendingTailRegex().match(t).hasMatch()) {
            m_pending->details.append(t);
        }
    }

    void readTransaction(const QStringList &g, int pageNumber)
    {
        flush();
        const int month = g[1].toInt();
        const int day = g[2].toInt();
        const int year = month > m_period.endMonth ? m_period.endYear - 1 : m_period.endYear;
        QString description = g[3];
        description.remove(dottedLeaderRegex());
        description = trimmedBlanks(description);
        const Decimal amount = groupedAmount(g[4]);
        const Decimal printed = groupedAmount(g[5]);

        const auto last = m_balances.constFind(m_account);
        if (last != m_balances.constEnd() && *last + amount != printed) {
            m_result.warnings.append(m_account + u' ' + g[1] + u'/' + g[2] + u' ' + description
                                     + u": balance mismatch ("_s + last->toString() + u" + "_s
                                     + amount.toString() + u" != "_s + printed.toString() + u')');
        }
        m_balances.insert(m_account, printed);

        // The row is read in full either way (its detail lines must not fall to the
        // transaction above), but one without a date is not kept.
        std::optional<QDate> date;
        if (m_period.end) {
            date = UtcCalendar::makeDay(year, month, day);
            if (!date) {
                m_result.warnings.append(m_account + u' ' + g[1] + u'/' + g[2] + u' ' + description
                                         + u": not a calendar date, so the transaction was skipped."_s);
            }
        } else {
            ++m_undated;
        }
        m_pendingKept = date.has_value();

        Transaction txn;
        if (date) {
            ++m_count;
            txn.id = m_result.fileName + u'#' + QString::number(m_count);
            txn.date = *date;
        }
        txn.amount = amount;
        txn.balance = printed;
        txn.account = m_account;
        txn.type = description;
        txn.sourceFile = m_result.fileName;
        txn.page = pageNumber;
        m_pending = std::move(txn);
    }

    void flush()
    {
        if (!m_pending)
            return;
        if (m_pendingKept) {
            m_pending->merchant = merchantName(m_pending->type, m_pending->details);
            m_result.transactions.append(std::move(*m_pending));
        }
        m_pending.reset();
    }

    const QList<QList<Row>> &m_pages;
    const Period m_period;
    ParsedStatement m_result;
    QString m_account;
    bool m_inSection = false;
    bool m_periodRowRead = false;
    QHash<QString, Decimal> m_balances;
    std::optional<Transaction> m_pending;
    bool m_pendingKept = false;
    int m_count = 0;
    int m_endingCount = 0;
    int m_undated = 0;
};

} // namespace

ParsedStatement parseRows(const QList<QList<Row>> &pages, const QString &fileName)
{
    return Reader(pages, fileName).read();
}

ParsedStatement parse(const QString &path)
{
    const QString fileName = QFileInfo(path).fileName();
    const std::unique_ptr<Poppler::Document> doc = openPdf(path);
    if (!doc) {
        ParsedStatement result;
        result.fileName = fileName;
        result.warnings.append(QStringLiteral("Could not open PDF"));
        return result;
    }
    if (MACUParser2026::isNewFormat(*doc))
        return MACUParser2026::parse(*doc, fileName);
    return MACUParser::parseRows(pageRows(*doc), fileName);
}

QString merchantName(const QString &type, const QStringList &details)
{
    const bool cardLine = type.startsWith(u"Withdrawal Debit Card") || type.startsWith(u"Deposit Debit Card")
        || type.contains(u"Adjustment Debit Card") || type.startsWith(u"Withdrawal POS")
        || type.startsWith(u"Deposit POS");
    if (cardLine && !details.isEmpty()) {
        QString merchant = details.first();
        const QRegularExpressionMatch card = cardDetailRegex().match(merchant);
        if (card.hasMatch())
            merchant.remove(0, card.capturedLength());
        // A second line of at most three characters is the merchant's state.
        if (details.size() > 1 && details[1].size() <= 3)
            merchant += u' ' + details[1];
        return trimmedBlanks(merchant);
    }

    QString rest = type;
    if (type.startsWith(u"Withdrawal "))
        rest = type.mid(11);
    else if (type.startsWith(u"Deposit "))
        rest = type.mid(8);
    else
        return type;

    if (details.isEmpty())
        return rest;
    for (const QString &line : details) {
        const qsizetype at = line.indexOf(u"CO: ");
        if (at >= 0)
            return trimmedBlanks(QStringView(line).mid(at + 4));
    }
    for (const QString &line : details) {
        if (line.startsWith(u"To ") || line.startsWith(u"From "))
            return rest + u" — "_s + line;
    }
    return rest;
}

} // namespace bw::MACUParser
