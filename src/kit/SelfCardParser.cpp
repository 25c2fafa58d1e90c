/*
 * Turns the text rows of a Self card statement into one ParsedStatement in a single pass over the
 * pages. Rows are first searched for the card number, balances, cycle length and closing date;
 * headings then set a section that stays in force until another heading or a closing row, and only
 * rows inside a section are read as transactions. After the last page the period start is worked
 * out, CardStatement::finishTransactions() completes the collected transactions, and its result is
 * checked against the printed new balance. Problems on the way become warnings.
 */
#include "SelfCardParser.h"

#include "CardStatement.h"
#include "PdfText.h"
#include "Regex.h"

namespace bw::SelfCardParser {

namespace {

// None stands for the rows before the first heading as well as those after a closing row; nothing
// is read as a transaction there.
enum class Section { None, Payments, Transactions, Fees, Interest };

const QRegularExpression &cardNumberPattern()
{
    static const QRegularExpression re = makeRegex(QStringLiteral(R"(CREDIT CARD NUMBER \*(\d{4}))"));
    return re;
}

const QRegularExpression &previousPattern()
{
    static const QRegularExpression re = makeRegex(QStringLiteral(R"(Previous balance \$(-?[\d,]+\.\d{2}))"));
    return re;
}

// Unlike previousPattern(), the amount must end the row, so a sentence that goes on after the
// figure does not count as the new balance.
const QRegularExpression &newBalancePattern()
{
    static const QRegularExpression re = makeRegex(QStringLiteral(R"(New balance \$(-?[\d,]+\.\d{2})$)"));
    return re;
}

const QRegularExpression &closingPattern()
{
    static const QRegularExpression re =
            makeRegex(QStringLiteral(R"(Statement closing date (\d{2})/(\d{2})/(\d{4}))"));
    return re;
}

const QRegularExpression &daysPattern()
{
    static const QRegularExpression re = makeRegex(QStringLiteral(R"(Days in billing cycle (\d+))"));
    return re;
}

// Groups 1 to 3 are the date, placed as in closingPattern() because dayOf() takes the match list
// of either. The merchant is matched lazily, but the end anchor carries it past an earlier dollar
// sign: "01/05/2024 GIFT $5 CARD $12.00" gives "GIFT $5 CARD" and "12.00".
const QRegularExpression &transactionPattern()
{
    static const QRegularExpression re =
            makeRegex(QStringLiteral(R"(^(\d{2})/(\d{2})/(\d{4}) (.+?) \$(-?[\d,]+\.\d{2})$)"));
    return re;
}

const QRegularExpression &yearTotalsPattern()
{
    static const QRegularExpression re = makeRegex(QStringLiteral(R"(^\d{4} totals year-to-date)"));
    return re;
}

// The whole row must equal the heading, case included, so "Fees" opens a section and a longer row
// that starts with it does not. None means "no heading here", on which parse() leaves the current
// section as it is.
Section sectionOfHeading(const QString &text)
{
    if (text == u"Payments, credits and adjustments")
        return Section::Payments;
    if (text == u"Transactions")
        return Section::Transactions;
    if (text == u"Fees")
        return Section::Fees;
    if (text == u"Interest charged")
        return Section::Interest;
    return Section::None;
}

// The section alone decides for purchases, fees and interest, whatever the sign of the amount.
// Payments and credits share one section, so there the merchant text has to tell them apart.
QString typeOf(Section section, const QString &merchant)
{
    switch (section) {
    case Section::Transactions:
        return u"Credit Card Purchase"_qs;
    case Section::Fees:
        return u"Credit Card Fee"_qs;
    case Section::Interest:
        return u"Credit Card Interest"_qs;
    case Section::Payments:
    case Section::None:
        break;
    }
    // A reversed late-payment fee names the payment but is a credit.
    if (CardStatement::namesPayment(merchant) && !merchant.contains(u"fee", Qt::CaseInsensitive))
        return u"Credit Card Payment"_qs;
    return u"Credit Card Credit"_qs;
}

} // namespace

bool isSelfCard(Poppler::Document &document)
{
    return isSelfCard(firstPageText(document));
}

bool isSelfCard(QStringView firstPageText)
{
    const QString text = upperCased(firstPageText.toString());
    return text.contains(u"SELF VISA CREDIT CARD")
        || (text.contains(u"SELF FINANCIAL") && text.contains(u"CREDIT CARD"));
}

ParsedStatement parse(Poppler::Document &document, const QString &fileName)
{
    ParsedStatement result;
    result.fileName = fileName;

    // Stays the account name when no card number is found.
    QString account = u"Self Visa"_qs;
    // Declared outside the page loop so that a section running over a page break goes on without
    // its heading being repeated.
    Section section = Section::None;
    std::optional<Decimal> previousBalance;
    std::optional<Decimal> newBalance;
    std::optional<int> days;
    QList<Transaction> read;   // ids, account, source and running balances come at the end

    const QList<QList<MACUParser::Row>> pages = MACUParser::pageRows(document);
    for (qsizetype index = 0; index < pages.size(); ++index) {
        const int n = int(index) + 1;
        for (const MACUParser::Row &row : pages.at(index)) {
            const QString &t = row.text;

            // The last card number read names the account, for every transaction.
            if (const auto g = MACUParser::groups(cardNumberPattern(), t))
                account = u"Self Visa ("_qs + g->at(1) + u')';
            // The first match wins for the balances, the cycle length and the closing date; later
            // repeats are ignored. None of these checks skips the rest of the loop, so one row can
            // supply several values.
            if (!previousBalance) {
                if (const auto g = MACUParser::groups(previousPattern(), t))
                    previousBalance = groupedAmount(g->at(1));
            }
            if (!newBalance) {
                if (const auto g = MACUParser::groups(newBalancePattern(), t))
                    newBalance = groupedAmount(g->at(1));
            }
            if (!days) {
                if (const auto g = MACUParser::groups(daysPattern(), t)) {
                    bool ok = false;
                    const int value = g->at(1).toInt(&ok);
                    // A number too large for int leaves this empty, and a later row may still
                    // supply it.
                    if (ok)
                        days = value;
                }
            }
            if (!result.periodEnd) {
                if (const auto g = MACUParser::groups(closingPattern(), t))
                    result.periodEnd = CardStatement::dayOf(*g);
            }

            if (const Section heading = sectionOfHeading(t); heading != Section::None) {
                section = heading;
                continue;
            }
            if (t.startsWith(u"Interest charge calculation") || t.startsWith(u"Total interest for this period")
                || yearTotalsPattern().match(t).hasMatch()) {
                // Rows of the tables that follow could otherwise be taken for transactions of the
                // section before.
                section = Section::None;
                continue;
            }
            if (section == Section::None)
                continue;

            const auto g = MACUParser::groups(transactionPattern(), t);
            if (!g)
                continue;
            const std::optional<QDate> date = CardStatement::dayOf(*g);
            if (!date) {
                // Never dated "today": a line whose date does not exist is left out, and said so.
                result.warnings.append(CardStatement::pageWarning(n, u"couldn't read the date of"_qs, t));
                continue;
            }
            Transaction transaction;
            // An apostrophe printed with a backslash loses it: "KID\'S SHOP" becomes "KID'S SHOP".
            transaction.merchant = trimmedSpacesAndTabs(QString(g->at(4)).replace(u"\\'"_qs, u"'"_qs));
            // Charges are printed positive but kept negative: "$12.50" becomes -12.50, and a
            // payment printed "$-100.00" becomes 100.00.
            transaction.amount = -groupedAmount(g->at(5));
            transaction.date = *date;
            transaction.type = typeOf(section, transaction.merchant);
            transaction.page = n;
            read.append(std::move(transaction));
        }
    }

    if (result.periodEnd && days) {
        // Both end days count, hence the 1: a cycle of 31 days closing on January 31 starts 30
        // days earlier, on January 1. A count that leads outside QDate's range gives an invalid
        // date, and the start stays empty.
        const QDate start = result.periodEnd->addDays(1 - qint64(*days));
        if (start.isValid())
            result.periodStart = start;
    }

    if (!previousBalance && !newBalance && read.isEmpty()) {
        // Only the rows skipped for their dates can have warned so far; they stay.
        result.warnings.append(u"No account activity found \u2014 is this a Self credit card statement?"_qs);
        return result;
    }

    const Decimal running = CardStatement::finishTransactions(read, fileName, account, previousBalance);
    result.transactions = std::move(read);

    // The transactions are handed over even when the check cannot be made or fails. The running
    // balance counts debt as negative while the statement prints it as positive, so it is negated
    // first: -40.00 agrees with a new balance of 40.00.
    if (!previousBalance || !newBalance) {
        result.warnings.append(account + u": couldn't find the previous/new balance to verify the totals"_qs);
    } else if (-running != *newBalance) {
        result.warnings.append(account + u": previous balance "_qs + previousBalance->toString()
                               + u" + activity = "_qs + (-running).toString()
                               + u", but the statement's new balance is "_qs + newBalance->toString());
    }
    return result;
}

} // namespace bw::SelfCardParser
