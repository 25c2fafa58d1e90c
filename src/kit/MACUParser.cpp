/*
 * Turns the rows of an older-layout statement into transactions, one row at a time; parse opens
 * the PDF and passes a 2026-layout one on to MACUParser2026. A row either changes the state Reader
 * keeps (current account, inside a section or not, last balance per account) or opens, extends or
 * closes the transaction held by m_lines. The order of the tests in readRow therefore matters:
 * headings come first, then balance rows and transactions, and what is left may be a detail line.
 * Printed balances are checked against the running one, and a difference gives a warning while
 * reading goes on.
 */
#include "MACUParser.h"

#include "MACUParser2026.h"
#include "MACUStatement.h"
#include "Regex.h"

#include <poppler-qt6.h>

#include <QFileInfo>
#include <QHash>

namespace bw::MACUParser {

using namespace Qt::StringLiterals;

namespace {

// The lazy description stops before a trailing run of dots, so "01/05 Deposit ..... 25.00 125.00"
// yields "Deposit", 25.00 and 125.00.
const QRegularExpression &txnRegex()
{
    static const QRegularExpression re = makeRegex(
        QStringLiteral(R"(^(\d{2})/(\d{2})\s+(.+?)[\s.]*\s(-?[\d,]+\.\d{2})\s+(-?[\d,]+\.\d{2})$)"));
    return re;
}

// " Continued" stays out of the name group, so a heading repeated on a later page gives the same
// account and its running balance carries on.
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

// The date and long number in front of a card merchant: "01/05 1234567890 STORE" leaves "STORE"
// once the match is cut off.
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

// Cuts from the first run of two or more dots to the end of the text; a single dot, as in "NO. 5",
// stays.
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

// The rest of a pending notice that wrapped onto its own row, such as "for $5.00 on card 1234".
// Every part is optional, so an empty row matches too and is not taken as a detail.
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

// Printed years have two digits.
constexpr int yearBase = 2000;

// Needs the detail lines in place, because merchantName takes the merchant from them.
void finishTransaction(Transaction &transaction)
{
    transaction.merchant = merchantName(transaction.type, transaction.details);
}

class Reader
{
public:
    // The period is searched in all pages before any row is read, since transaction rows print a
    // date without a year.
    Reader(const QList<QList<Row>> &pages, const QString &fileName)
        : m_pages(pages)
        , m_lines(fileName, findPeriod(pages, periodRegex(), yearBase), finishTransaction)
    {
    }

    ParsedStatement read()
    {
        for (qsizetype i = 0; i < m_pages.size(); ++i) {
            for (const Row &row : m_pages[i])
                readRow(row, int(i) + 1);
        }
        return m_lines.take(m_endingCount != 0);
    }

private:
    void readRow(const Row &row, int pageNumber)
    {
        const QString &t = row.text;

        if (!m_periodRowRead) {
            if (const auto g = groups(periodRegex(), t)) {
                // A period line whose end is no calendar day does not count; a later one may.
                m_periodRowRead = periodOf(*g, yearBase).end.has_value();
                return;
            }
        }

        // Closing first keeps the rows of the new section from joining the last transaction of the
        // old one.
        if (const auto g = groups(sectionRegex(), t)) {
            m_lines.close();
            m_account = prettyAccount((*g)[1]) + u" ("_s + (*g)[2] + u')';
            m_inSection = true;
            return;
        }

        // These headings end the section: the rows below them are ignored until the next account
        // heading.
        if (startsWithAny(t, {u"Withdrawals and Other Charges", u"Deposits and Other Credits",
                              u"TOTAL FEES", u"STATEMENT LEGEND"})) {
            m_lines.close();
            m_inSection = false;
            return;
        }

        if (!m_inSection)
            return;

        // Compared with the last balance known for the account; without one there is nothing to
        // check. A row with no amount at its end is not counted.
        if (t.startsWith(u"Ending Balance")) {
            m_lines.close();
            const auto amount = groups(trailingAmountRegex(), t);
            if (!amount)
                return;
            const Decimal ending = groupedAmount((*amount)[0]);
            const auto last = m_balances.constFind(m_account);
            if (last != m_balances.constEnd() && *last != ending) {
                m_lines.warn(m_account + u": last balance "_s + last->toString()
                             + u" != ending balance "_s + ending.toString());
            }
            ++m_endingCount;
            return;
        }

        if (t.startsWith(u"Dividend Earned")) {
            m_lines.close();
            return;
        }

        // Transactions start left of x = 85 and details at or right of it, so an indented line
        // that looks like a transaction is not read as one.
        if (row.x < 85) {
            if (const auto g = groups(txnRegex(), t)) {
                readTransaction(*g, pageNumber);
                return;
            }
        }

        // Gives the first transaction of the section a balance to be checked against.
        if (t.contains(u"Previous Balance")) {
            if (const auto amount = groups(trailingAmountRegex(), t)) {
                m_lines.close();
                m_balances.insert(m_account, groupedAmount((*amount)[0]));
                return;
            }
        }

        Transaction *open = m_lines.current();
        if (open && row.x >= 85 && row.x < 200 && !pendingLineRegex().match(t).hasMatch()
            && !pendingTailRegex().match(t).hasMatch()) {
            open->details.append(t);
        }
    }

    // The previous balance plus the amount must equal the printed balance: 100.00 + -25.00 must
    // print as 75.00. An account's first transaction goes unchecked when no previous balance was
    // read.
    void readTransaction(const QStringList &g, int pageNumber)
    {
        QString description = g[3];
        description.remove(dottedLeaderRegex());
        description = trimmedBlanks(description);
        const Decimal amount = groupedAmount(g[4]);
        const Decimal printed = groupedAmount(g[5]);
        const QString line = m_account + u' ' + g[1] + u'/' + g[2] + u' ' + description;

        const auto last = m_balances.constFind(m_account);
        if (last != m_balances.constEnd() && *last + amount != printed) {
            m_lines.warn(line + u": balance mismatch ("_s + last->toString() + u" + "_s + amount.toString()
                         + u" != "_s + printed.toString() + u')');
        }
        // Going on from the printed balance, even after a mismatch, keeps one bad row from causing
        // a warning on every row after it.
        m_balances.insert(m_account, printed);

        Transaction txn;
        txn.amount = amount;
        txn.balance = printed;
        txn.account = m_account;
        txn.type = description;
        txn.page = pageNumber;
        m_lines.open(std::move(txn), g[1].toInt(), g[2].toInt(), line);
    }

    // A reference: the caller's pages must outlive the Reader.
    const QList<QList<Row>> &m_pages;
    TransactionLines m_lines;
    QString m_account;
    bool m_inSection = false;
    bool m_periodRowRead = false;
    QHash<QString, Decimal> m_balances;
    int m_endingCount = 0;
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
    if (!doc)
        return ParsedStatement::withWarning(fileName, QStringLiteral("Could not open PDF"));
    if (MACUParser2026::isNewFormat(*doc))
        return MACUParser2026::parse(*doc, fileName);
    return MACUParser::parseRows(pageRows(*doc), fileName);
}

// Card and POS lines take the merchant from their first detail line; without details they fall
// through to the general rules, so "Withdrawal Debit Card" alone gives "Debit Card".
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
    // This loop runs over all details before the next one starts, so a "CO: " name wins even when
    // a "To " or "From " line stands above it.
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
