/*
 * Reads the 2026 layout row by row, much as MACUParser reads the older one, sharing its row,
 * period and TransactionLines helpers. Balances are printed here without a usable sign, so Reader
 * carries a signed running balance for each account, starting from the heading, and compares
 * magnitudes only. Printed ending balances are stored when met and checked when the account is
 * left, because a section can continue on a later page. finish then rewrites each raw description
 * into a type and a merchant, with types such as "Withdrawal Debit Card" that
 * MACUParser::merchantName also recognizes.
 */
#include "MACUParser2026.h"

#include "MACUParser.h"
#include "MACUStatement.h"
#include "Regex.h"

#include <poppler-qt6.h>

#include <QHash>
#include <QTextBoundaryFinder>

namespace bw::MACUParser2026 {

using MACUParser::groups;
using MACUParser::Row;
using MACUParser::TransactionLines;

using namespace Qt::StringLiterals;

namespace {

// A print-run marker that the mail house stamps in front of some lines.
const QRegularExpression &junkRegex()
{
    static const QRegularExpression re =
        makeRegex(QStringLiteral(R"(^(?:\d+ )*\d+/\d+ UNQ \d{2}-\d{2}-\d{2} CLT\s*)"));
    return re;
}

const QRegularExpression &periodRegex()
{
    static const QRegularExpression re = makeRegex(QStringLiteral(
        R"(Statement For:\s*(\d{2})/(\d{2})/(\d{4})\s*-\s*(\d{2})/(\d{2})/(\d{4}))"));
    return re;
}

// Group 4 is the beginning balance as a magnitude, group 5 the "-" that marks it negative
// (a loan); both empty on a continuation heading.
const QRegularExpression &headerRegex()
{
    static const QRegularExpression re = makeRegex(QStringLiteral(
        R"(^([A-Z][A-Z &/'-]*?)- ([A-Z][A-Z0-9 &/'-]*?) ID (\d+) (?:Beginning Balance \$?([\d,]+\.\d{2})(-?)|Continued from previous page\.))"));
    return re;
}

// The trailing minus is matched but not captured, so the ending balance is always a magnitude.
const QRegularExpression &endingRegex()
{
    static const QRegularExpression re = makeRegex(QStringLiteral(R"(^Ending Balance \$?([\d,]+\.\d{2})-?$)"));
    return re;
}

// Group 4 is the withdrawal, 5 the deposit and 6 the balance. A lone "-" stands in the withdrawal
// column of a deposit: "01/06 Deposit Check - $50.00 $125.00" leaves group 4 empty, with 50.00 in
// group 5 and 125.00 in group 6. In "01/05 Card Purchase STORE $25.00- $75.00" group 5 is the
// empty one.
const QRegularExpression &txnRegex()
{
    static const QRegularExpression re = makeRegex(QStringLiteral(
        R"(^(\d{2})/(\d{2}) (.+?) (?:\$?([\d,]+\.\d{2})-|-) (?:\$?([\d,]+\.\d{2}) )?\$?([\d,]+\.\d{2})-?$)"));
    return re;
}

// Group 5 holds whatever stands between the four-digit number and an optional closing " Home
// Banking"; finish treats a transfer differently when it is empty.
const QRegularExpression &transferRegex()
{
    static const QRegularExpression re = makeRegex(QStringLiteral(
        R"(^(Withdrawal|Deposit) Transfer (To|From) (Share|Loan) (\d{4})(.*?)(?: Home Banking)?$)"));
    return re;
}

// A daily-balance summary line: a date and an amount, not a transaction.
const QRegularExpression &summaryRowRegex()
{
    static const QRegularExpression re = makeRegex(QStringLiteral(R"(^\d{2}/\d{2} \$?[\d,]+\.\d{2}-? )"));
    return re;
}

// Takes the blanks in front along with it, so removing a reference leaves no gap before the text
// that follows.
const QRegularExpression &referenceRegex()
{
    static const QRegularExpression re = makeRegex(QStringLiteral(R"(\s*Ref:\s*\d+(\s+\d+)?)"));
    return re;
}

const QRegularExpression &digitsOnlyRegex()
{
    static const QRegularExpression re = makeRegex(QStringLiteral(R"(^\d{9,}$)"));
    return re;
}

// The first count user-perceived characters (never half of a surrogate pair or an accent).
QString firstCharacters(const QString &text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    while (finder.toNextBoundary() >= 0) {
        if (++seen == count)
            return text.left(finder.position());
    }
    return text;
}

// The text after a print-run marker, or the text itself when it has none.
QString withoutMarker(const QString &text)
{
    const QRegularExpressionMatch marker = junkRegex().match(text);
    return marker.hasMatch() ? text.mid(marker.capturedLength()) : text;
}

// Printed years have four digits.
constexpr int yearBase = 0;

// prefixLength must equal the length of the prefix the caller tested, its closing blank included:
// 14 for "Card Purchase ".
QString cutAfter(const QString &text, qsizetype prefixLength)
{
    return trimmedBlanks(QStringView(text).mid(prefixLength));
}

class Reader
{
public:
    Reader(const QList<QList<Row>> &pages, const QString &fileName)
        : m_pages(pages)
        , m_lines(fileName, MACUParser::findPeriod(pages, periodRegex(), yearBase, withoutMarker),
                  MACUParser2026::finish)
    {
    }

    ParsedStatement read()
    {
        for (qsizetype i = 0; i < m_pages.size(); ++i) {
            for (const Row &row : m_pages[i])
                readRow(row, int(i) + 1);
        }
        // The last account has no heading after it to trigger its check. If its section was ended
        // by a list heading, m_account is already empty and the check is not repeated.
        m_lines.close();
        if (!m_account.isEmpty())
            checkEnding(m_account);
        return m_lines.take(m_headingSeen);
    }

private:
    void readRow(const Row &row, int pageNumber)
    {
        const QString t = withoutMarker(row.text);
        if (t.isEmpty())
            return;

        if (!m_periodRowRead) {
            if (const auto g = groups(periodRegex(), t)) {
                // A period line whose end is no calendar day does not count; a later one may.
                m_periodRowRead = MACUParser::periodOf(*g, yearBase).end.has_value();
                return;
            }
        }

        if (const auto g = groups(headerRegex(), t)) {
            m_lines.close();
            const QString account = MACUParser::prettyAccount((*g)[2]) + u" ("_s + (*g)[3] + u')';
            // A continuation heading names the same account, whose ending balance may still be to
            // come, so only a change of account triggers the check.
            if (!m_account.isEmpty() && m_account != account)
                checkEnding(m_account);
            m_account = account;
            // A continuation heading has no beginning balance and leaves the running one alone. A
            // loan printed as "$5,000.00-" starts at -5000.00.
            if (!(*g)[4].isEmpty()) {
                const Decimal beginning = groupedAmount((*g)[4]);
                m_balances.insert(account, (*g)[5].isEmpty() ? beginning : -beginning);
            }
            m_headingSeen = true;
            m_tableOpen = true;
            return;
        }

        if (m_account.isEmpty())
            return;

        // Tested before m_tableOpen, so an ending balance still counts after a legend or fee
        // notice has closed the table.
        if (const auto g = groups(endingRegex(), t)) {
            m_lines.close();
            m_endings.insert(m_account, groupedAmount((*g)[1]));
            return;
        }

        // The account is finished here. Clearing it drops the rows that follow until the next
        // heading, and keeps the ending from being checked twice.
        if (t.startsWith(u"Deposits and Other Credits") || t.startsWith(u"Withdrawals and Other Charges")) {
            m_lines.close();
            checkEnding(m_account);
            m_account.clear();
            m_tableOpen = false;
            return;
        }

        // Unlike the list headings above, this keeps the account: its ending balance can still be
        // read and checked.
        if (t.startsWith(u"STATEMENT LEGEND") || t.startsWith(u"FEE WAIVER")) {
            m_lines.close();
            m_tableOpen = false;
            return;
        }

        if (!m_tableOpen)
            return;

        // The table stays open, so transactions further down are still read, but text below such a
        // row no longer joins the transaction above it.
        if (t.startsWith(u"Date Transaction Description") || t.startsWith(u"Continued on next page")
            || t.contains(u"Total Deposits for") || t.contains(u"Total Withdrawals for")) {
            m_lines.close();
            return;
        }

        if (summaryRowRegex().match(t).hasMatch()) {
            m_lines.close();
            return;
        }

        if (const auto g = groups(txnRegex(), t)) {
            readTransaction(*g, pageNumber);
            return;
        }

        // Details lie from x = 50 up to, but not including, 300; text outside that band is
        // ignored.
        Transaction *open = m_lines.current();
        if (!open || row.x < 50 || row.x >= 300)
            return;
        // Page furniture is passed over without closing the transaction, so a detail line after it
        // still belongs there.
        if (t.startsWith(u"When") || t.startsWith(u"Page:") || t.startsWith(u"P.O. Box"))
            return;
        open->details.append(t);
    }

    void readTransaction(const QStringList &g, int pageNumber)
    {
        // An empty group means nothing was printed in that column and counts as zero.
        const Decimal withdrawal = g[4].isEmpty() ? Decimal() : groupedAmount(g[4]);
        const Decimal deposit = g[5].isEmpty() ? Decimal() : groupedAmount(g[5]);
        const Decimal amount = deposit - withdrawal;
        const Decimal printed = groupedAmount(g[6]);
        const QString line = m_account + u' ' + g[1] + u'/' + g[2] + u' ' + firstCharacters(g[3], 40);

        // Balances print as magnitudes: the running balance carries the sign, and only
        // magnitudes are compared with what is printed.
        Decimal computed;
        const auto last = m_balances.constFind(m_account);
        // A loan at -5000.00 with a deposit of 200.00 comes to -4800.00 and matches a printed
        // 4,800.00. With no earlier balance the sign can only be taken from the amount: a
        // withdrawal makes the balance negative, anything else leaves it positive.
        if (last != m_balances.constEnd())
            computed = *last + amount;
        else
            computed = amount.isNegative() ? -printed : printed;
        if (computed.abs() != printed) {
            m_lines.warn(line + u": balance "_s + computed.toString() + u" ≠ printed "_s + printed.toString());
            // Later rows go on from the printed figure with the computed sign, so one mismatch is
            // not reported again on each of them: -4800.00 against a printed 4,700.00 continues as
            // -4700.00.
            computed = computed.isNegative() ? -printed : printed;
        }
        m_balances.insert(m_account, computed);

        Transaction txn;
        txn.amount = amount;
        txn.balance = computed;
        txn.account = m_account;
        txn.type = g[3];
        // finish expects the description as the first detail; detail rows are appended after it.
        txn.details = QStringList{g[3]};
        txn.page = pageNumber;
        m_lines.open(std::move(txn), g[1].toInt(), g[2].toInt(), line);
    }

    // Says nothing when either the printed ending or the running balance is unknown.
    void checkEnding(const QString &account)
    {
        const auto ending = m_endings.constFind(account);
        const auto balance = m_balances.constFind(account);
        if (ending == m_endings.constEnd() || balance == m_balances.constEnd())
            return;
        if (balance->abs() != *ending) {
            m_lines.warn(account + u": computed ending balance "_s + balance->toString() + u" ≠ printed "_s
                         + ending->toString());
        }
    }

    const QList<QList<Row>> &m_pages;
    TransactionLines m_lines;
    QString m_account;
    bool m_tableOpen = false;
    bool m_headingSeen = false;
    bool m_periodRowRead = false;
    QHash<QString, Decimal> m_balances;  // signed running balance
    QHash<QString, Decimal> m_endings;   // printed ending balance, a magnitude
};

} // namespace

bool isNewFormat(QStringView firstPageText)
{
    return firstPageText.contains(u"Account Statement") && firstPageText.contains(u"Statement For:");
}

// Only the first page is looked at. A document without pages, or whose first page cannot be
// loaded, counts as the older layout.
bool isNewFormat(Poppler::Document &doc)
{
    if (doc.numPages() < 1)
        return false;
    const std::unique_ptr<Poppler::Page> page = doc.page(0);
    if (!page)
        return false;
    QStringList lines;
    for (const Row &row : MACUParser::rows(*page))
        lines.append(row.text);
    return isNewFormat(lines.join(u'\n'));
}

ParsedStatement parse(Poppler::Document &doc, const QString &fileName)
{
    return MACUParser2026::parseRows(MACUParser::pageRows(doc), fileName);
}

ParsedStatement parseRows(const QList<QList<Row>> &pages, const QString &fileName)
{
    return Reader(pages, fileName).read();
}

// Drops the terminal number and keeps the place after it: "STORE Terminal ID: 12345 PROVO UT"
// gives "STORE PROVO UT". With no place after the number only the head is left, and text without
// the marker is returned unchanged.
QString cardMerchant(const QString &text)
{
    static const QString terminal = QStringLiteral(" Terminal ID:");
    const qsizetype at = text.indexOf(terminal);
    if (at < 0)
        return text;
    const QString head = trimmedBlanks(QStringView(text).left(at));
    const QString tail = trimmedBlanks(QStringView(text).mid(at + terminal.size()));
    // The terminal number comes first in the tail; the place follows it.
    const qsizetype blank = tail.indexOf(u' ');
    const QString place = blank < 0 ? QString() : tail.mid(blank + 1);
    return place.isEmpty() ? head : head + u' ' + place;
}

// Joins the description and its details into one text, then picks type and merchant by how that
// text begins. The order of the branches matters: a longer prefix such as "Card Purchase Return "
// must come before "Card Purchase ", and the plain "Withdrawal " and "Deposit " cases last, or
// they would catch the specific ones. The details end up as a single element, the joined text.
void finish(Transaction &transaction)
{
    const QString description = transaction.details.value(0);
    QStringList parts{description};
    for (qsizetype i = 1; i < transaction.details.size(); ++i) {
        QString line = transaction.details[i];
        line.remove(referenceRegex());
        line.remove(digitsOnlyRegex());
        if (!line.isEmpty())
            parts.append(line);
    }
    QString joined = parts.join(u' ');
    // Catches a reference in the description itself, which the loop skips, and one split over two
    // lines, with "Ref:" ending one and its number starting the next.
    joined.remove(referenceRegex());
    transaction.details = QStringList{joined};

    const bool negative = transaction.amount.isNegative();
    QString type;
    QString merchant;
    if (joined.startsWith(u"Card Purchase Return ")) {
        type = QStringLiteral("Deposit Debit Card Return");
        merchant = cardMerchant(cutAfter(joined, 21));
    } else if (joined.startsWith(u"Card Purchase ")) {
        type = negative ? QStringLiteral("Withdrawal Debit Card") : QStringLiteral("Deposit Debit Card");
        merchant = cardMerchant(cutAfter(joined, 14));
    } else if (const auto g = groups(transferRegex(), joined)) {
        const QString rest = trimmedBlanks((*g)[5]);
        const int other = (*g)[4].toInt();
        // "Withdrawal Transfer To Share 0002 Home Banking" gets the type "Withdrawal Home Banking
        // Transfer To Share 02" and the merchant "Home Banking Transfer To Share 2": two digits in
        // the type, no padding in the merchant.
        if (rest.isEmpty() && (*g)[3] == u"Share") {
            type = (*g)[1] + u" Home Banking Transfer "_s + (*g)[2] + u" Share "_s
                + QStringLiteral("%1").arg(other, 2, 10, QLatin1Char('0'));
            merchant = u"Home Banking Transfer "_s + (*g)[2] + u" Share "_s + QString::number(other);
        } else {
            // Loans and transfers with extra text keep that text in the merchant: "Deposit
            // Transfer From Loan 0012 EXTRA" gives "Transfer From Loan 12 — EXTRA".
            type = (*g)[1] + u" Transfer"_s;
            merchant = u"Transfer "_s + (*g)[2] + u' ' + (*g)[3] + u' ' + QString::number(other);
            if (!rest.isEmpty())
                merchant += u" — "_s + rest;
        }
    } else if (joined.startsWith(u"Withdrawal ACH ") || joined.startsWith(u"Deposit ACH ")) {
        const bool withdrawal = joined.startsWith(u"Withdrawal");
        type = withdrawal ? QStringLiteral("Withdrawal ACH") : QStringLiteral("Deposit ACH");
        merchant = cardMerchant(cutAfter(joined, withdrawal ? 15 : 12));
    } else if (joined.startsWith(u"Deposit Check")) {
        // Every check deposit gets the same type and merchant; the printed text survives in the
        // details.
        transaction.type = QStringLiteral("Deposit by Check");
        transaction.merchant = QStringLiteral("Check Deposit");
        return;
    } else if (joined.startsWith(u"Withdrawal Unpaid Item") || joined.startsWith(u"Withdrawal Overdraft")) {
        type = joined.startsWith(u"Withdrawal Unpaid Item") ? QStringLiteral("Withdrawal Unpaid ACH")
                                                             : QStringLiteral("Withdrawal Overdraft ACH");
        merchant = joined;
        merchant.remove(QStringLiteral("Withdrawal "));
    } else if (joined.startsWith(u"Withdrawal Bill Payment ")) {
        type = QStringLiteral("Withdrawal Bill Payment");
        merchant = cardMerchant(cutAfter(joined, 24));
    } else if (!joined.startsWith(u"Withdrawal ") && !joined.startsWith(u"Deposit ")) {
        // The text does not say which way the money went, so the sign of the amount decides, and a
        // terminal number marks a card payment.
        if (joined.contains(u"Terminal ID:"))
            type = negative ? QStringLiteral("Withdrawal Debit Card") : QStringLiteral("Deposit Debit Card");
        else
            type = negative ? QStringLiteral("Withdrawal") : QStringLiteral("Deposit");
        merchant = cardMerchant(joined);
    } else {
        const bool withdrawal = joined.startsWith(u"Withdrawal ");
        type = withdrawal ? QStringLiteral("Withdrawal") : QStringLiteral("Deposit");
        merchant = cardMerchant(cutAfter(joined, withdrawal ? 11 : 8));
    }
    transaction.type = type;
    // A description with nothing after its prefix would leave the merchant blank, so the whole
    // text stands in.
    transaction.merchant = merchant.isEmpty() ? joined : merchant;
}

} // namespace bw::MACUParser2026
