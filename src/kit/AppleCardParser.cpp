/*
 * Reads a card statement PDF row by row into transactions and checks them against the printed
 * balances. parse() makes one pass over all pages: header figures are picked up wherever they
 * first match, while section headings decide which pattern reads the rows below them. After the
 * pass the interest charge joins the list as a transaction, finishTransactions() completes the
 * list, and its running result is compared with the printed total. Signs are turned round on the
 * way, so money owed is negative in the transactions. Rows that can't be read become warnings and
 * do not stop the parse.
 */
#include "AppleCardParser.h"

#include "CardStatement.h"
#include "PdfText.h"
#include "Regex.h"
#include "UtcCalendar.h"

namespace bw::AppleCardParser {

namespace {

const QString holderHeading = QStringLiteral("Apple Card Customer");

enum class Section { None, Payments, Transactions };

// Groups: 1 to 3 the date, 4 the merchant, 5 the percentage, 6 the cash back, 7 the amount.
// "01/05/2024 Corner Cafe USA 2% $0.10 $5.00" gives "Corner Cafe USA", "2", "$0.10" and "$5.00".
const QRegularExpression &purchasePattern()
{
    static const QRegularExpression re = makeRegex(QStringLiteral(
            R"(^(\d{2})/(\d{2})/(\d{4}) (.+?) (\d+(?:\.\d+)?)% (-?\$-?[\d,]+\.\d{2}) (-?\$-?[\d,]+\.\d{2})$)"));
    return re;
}

// Groups: 1 to 3 the date, 4 the description, 5 the amount.
const QRegularExpression &simplePattern()
{
    static const QRegularExpression re =
            makeRegex(QStringLiteral(R"(^(\d{2})/(\d{2})/(\d{4}) (.+?) (-?\$-?[\d,]+\.\d{2})$)"));
    return re;
}

const QRegularExpression &previousPattern()
{
    static const QRegularExpression re = makeRegex(QStringLiteral(R"(^Previous Total Balance (-?\$-?[\d,]+\.\d{2}))"));
    return re;
}

// The leading anchor keeps this from matching a "Previous Total Balance" row. The end is left
// open, so text after the amount is ignored.
const QRegularExpression &totalPattern()
{
    static const QRegularExpression re = makeRegex(QStringLiteral(R"(^Total Balance (-?\$-?[\d,]+\.\d{2}))"));
    return re;
}

const QRegularExpression &interestPattern()
{
    static const QRegularExpression re = makeRegex(QStringLiteral(R"(^Interest charge (-?\$-?[\d,]+\.\d{2})$)"));
    return re;
}

// Groups: 1 and 2 the first month and day, 3 and 4 the last, 5 the year, which is printed only
// once, after the last day.
const QRegularExpression &periodPattern()
{
    // The separator may be an em dash, an en dash or a hyphen.
    static const QRegularExpression re =
            makeRegex(QStringLiteral(u"^([A-Z][a-z]{2}) (\\d{1,2}) [\u2014\u2013-] ([A-Z][a-z]{2}) (\\d{1,2}), (\\d{4})$"));
    return re;
}

const QRegularExpression &datedRowPattern()
{
    static const QRegularExpression re = makeRegex(QStringLiteral(R"(^\d{2}/\d{2}/\d{4} )"));
    return re;
}

const QRegularExpression &countrySuffixPattern()
{
    static const QRegularExpression re = makeRegex(QStringLiteral(R"(\s+USA$)"));
    return re;
}

// 1..12 for "Jan".."Dec", exactly as printed; 0 for anything else.
int monthNumber(QStringView name)
{
    static const char16_t *const names[] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                            u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
    for (int i = 0; i < 12; ++i) {
        if (name == QStringView(names[i]))
            return i + 1;
    }
    return 0;
}

} // namespace

bool isAppleCard(Poppler::Document &document)
{
    return isAppleCard(firstPageText(document));
}

bool isAppleCard(QStringView firstPageText)
{
    return firstPageText.contains(u"Apple Card Customer") || firstPageText.contains(u"Apple Card is issued by");
}

// A minus sign counts wherever it stands, so "-$5.00" and "$-5.00" both give -5.00, and
// "$1,234.50" gives 1234.50. Text that Decimal can't read falls back to a default Decimal without
// a warning, so callers pass only text a pattern has matched.
Decimal money(QStringView text)
{
    const bool negative = text.contains(u'-');
    QString digits;
    digits.reserve(text.size());
    for (QChar c : text) {
        if (c != u'$' && c != u'-' && c != u',')
            digits.append(c);
    }
    const Decimal value = Decimal::fromString(digits).value_or(Decimal());
    return negative ? -value : value;
}

ParsedStatement parse(Poppler::Document &document, const QString &fileName)
{
    ParsedStatement result;
    result.fileName = fileName;

    QString holder;
    bool previousWasHeading = false;
    Section section = Section::None;
    std::optional<Decimal> previousBalance;
    std::optional<Decimal> totalBalance;
    std::optional<Decimal> interest;
    QList<Transaction> found;   // ids, account, source and running balances come at the end

    const QList<QList<MACUParser::Row>> pages = MACUParser::pageRows(document);
    for (qsizetype index = 0; index < pages.size(); ++index) {
        const int n = int(index) + 1;
        for (const MACUParser::Row &row : pages.at(index)) {
            const QString &t = row.text;

            // The holder's name is the row right after the heading, up to its first comma, or the
            // whole row when it has none.
            if (previousWasHeading && holder.isEmpty())
                holder = trimmedSpacesAndTabs(QStringView(t).left(t.indexOf(u',')));
            // Set only after the check above, so that the flag describes the previous row when the
            // next one is read.
            previousWasHeading = t == holderHeading;

            if (!result.periodEnd) {
                if (const auto g = MACUParser::groups(periodPattern(), t)) {
                    const int startMonth = monthNumber(g->at(1));
                    const int endMonth = monthNumber(g->at(3));
                    bool okYear = false;
                    const int year = g->at(5).toInt(&okYear);
                    if (startMonth != 0 && endMonth != 0 && okYear) {
                        // A statement from December into January starts in the year before.
                        const int startYear = endMonth < startMonth ? year - 1 : year;
                        // "Dec 15 — Jan 14, 2024" has an end month of 1 below a start month of 12,
                        // so it runs from 2023-12-15 to 2024-01-14.
                        const auto end = UtcCalendar::makeDay(year, endMonth, g->at(4).toInt());
                        const auto start = UtcCalendar::makeDay(startYear, startMonth, g->at(2).toInt());
                        // A day that does not exist ("Feb 30") is no period: a later row may be one.
                        if (start && end) {
                            result.periodStart = start;
                            result.periodEnd = end;
                        }
                    }
                }
            }

            // The first match wins for both balances and the interest, so a figure repeated on a
            // later page can't replace one already read.
            if (!previousBalance) {
                if (const auto g = MACUParser::groups(previousPattern(), t)) {
                    previousBalance = money(g->at(1));
                    continue;
                }
            }
            if (!totalBalance) {
                if (const auto g = MACUParser::groups(totalPattern(), t)) {
                    totalBalance = money(g->at(1));
                    continue;
                }
            }
            if (!interest) {
                if (const auto g = MACUParser::groups(interestPattern(), t)) {
                    interest = money(g->at(1));
                    continue;
                }
            }

            if (t.startsWith(u"Payments made by")) {
                section = Section::Payments;
                continue;
            }
            if (t.startsWith(u"Transactions by")) {
                section = Section::Transactions;
                continue;
            }
            // Skips subtotal rows. This has to follow the total balance check, because "Total
            // Balance" begins with the same word.
            if (t.startsWith(u"Total "))
                continue;
            // These headings end the list of transactions. The capital C matters: "Interest
            // Charge" is a heading, while "Interest charge" followed by an amount is the figure
            // read above.
            if (t == u"Daily Cash" || t.startsWith(u"Daily Cash for") || t == u"Legal"
                || t.startsWith(u"Interest Charge")) {
                section = Section::None;
                continue;
            }

            if (section == Section::None)
                continue;

            // Purchases need the longer pattern, since the simple one would match them too and
            // take the percentage and cash back into the merchant's name.
            const auto g = MACUParser::groups(section == Section::Transactions ? purchasePattern()
                                                                               : simplePattern(), t);
            // Rows in a section that don't fit its pattern are dropped. Only those starting with a
            // date draw a warning, as the others are not taken for transactions.
            if (!g) {
                if (datedRowPattern().match(t).hasMatch())
                    result.warnings.append(CardStatement::pageWarning(n, u"couldn't read"_qs, t));
                continue;
            }
            const std::optional<QDate> date = CardStatement::dayOf(*g);
            if (!date) {
                // Never dated "today": a line whose date does not exist is left out, and said so.
                result.warnings.append(CardStatement::pageWarning(n, u"couldn't read the date of"_qs, t));
                continue;
            }

            Transaction item;
            item.date = *date;
            item.page = n;
            if (section == Section::Transactions) {
                QString merchant = g->at(4);
                merchant.remove(countrySuffixPattern());
                item.merchant = trimmedSpacesAndTabs(merchant);
                // The statement prints what is owed as positive. A $5.00 purchase becomes -5.00,
                // and a refund printed as -$5.00 becomes 5.00.
                item.amount = -money(g->at(7));
                item.type = u"Credit Card Purchase"_qs;
                item.details = {u"Daily Cash "_qs + g->at(5) + u"% ("_qs + g->at(6) + u')'};
            } else {
                item.merchant = trimmedSpacesAndTabs(g->at(4));
                item.amount = -money(g->at(5));
                item.type = CardStatement::namesPayment(item.merchant) ? u"Credit Card Payment"_qs
                                                                       : u"Credit Card Credit"_qs;
            }
            found.append(std::move(item));
        }
    }

    const QString account = holder.isEmpty() ? u"Apple Card"_qs : u"Apple Card ("_qs + holder + u')';

    // Interest has no dated row of its own, so it takes the last day of the period, or else the
    // date of the last transaction found. A zero charge adds nothing.
    if (interest && !interest->isZero()) {
        std::optional<QDate> date = result.periodEnd;
        if (!date && !found.isEmpty())
            date = found.last().date;
        if (date) {
            Transaction item;
            item.date = *date;
            item.amount = -*interest;
            item.type = u"Credit Card Interest"_qs;
            item.merchant = u"Interest charge"_qs;
            item.page = 2;
            found.append(std::move(item));
        } else {
            // Nothing on the statement dates the charge; "today" would put it in the wrong month.
            result.warnings.append(account + u": couldn't find the statement period to date the interest charge of "_qs
                                   + interest->toString());
        }
    }

    // Comes after the interest step, so a statement with nothing but an interest charge still
    // counts as activity.
    if (!previousBalance && !totalBalance && found.isEmpty()) {
        result.warnings.append(u"No account activity found \u2014 is this an Apple Card statement?"_qs);
        return result;
    }

    // Has to run once the interest is in the list, or the charge would be missing from the running
    // result and the check below would fail by that amount.
    const Decimal running = CardStatement::finishTransactions(found, fileName, account, previousBalance);
    result.transactions = std::move(found);

    // With either balance missing there is nothing to compare, so a warning is added and the
    // transactions are still returned. Otherwise, a previous balance of $100.00, a $20.00 purchase
    // and a $50.00 payment match a printed total of $70.00 when the running result is -70.00.
    if (!previousBalance || !totalBalance) {
        result.warnings.append(account + u": couldn't find the previous/total balance to verify the totals"_qs);
    } else if (-running != *totalBalance) {
        result.warnings.append(account + u": previous balance "_qs + previousBalance->toString()
                               + u" + activity = "_qs + (-running).toString()
                               + u", but the statement's total balance is "_qs + totalBalance->toString());
    }
    return result;
}

} // namespace bw::AppleCardParser
