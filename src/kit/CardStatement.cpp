/*
 * Turns what a card statement reader has matched into calendar days, warning texts and finished
 * transactions; finishTransactions() overwrites the id, balance, account and source file of each
 * transaction it gets.
 */
#include "CardStatement.h"

#include "Regex.h"
#include "UtcCalendar.h"

#include <algorithm>

namespace bw::CardStatement {

std::optional<QDate> dayOf(const QStringList &groups)
{
    bool okYear = false, okMonth = false, okDay = false;
    // The list needs at least four entries, because group 0 of a match is the whole match.
    const int year = groups.at(3).toInt(&okYear);
    const int month = groups.at(1).toInt(&okMonth);
    const int day = groups.at(2).toInt(&okDay);
    if (!okYear || !okMonth || !okDay)
        return std::nullopt;
    return UtcCalendar::makeDay(year, month, day);
}

bool namesPayment(const QString &text)
{
    static const QRegularExpression re =
            makeRegex(QStringLiteral(R"(\bpayment\b)"), QRegularExpression::CaseInsensitiveOption);
    return re.match(text).hasMatch();
}

QString pageWarning(int page, const QString &what, const QString &row)
{
    return u"Page "_qs + QString::number(page) + u": "_qs + what + u" \u201C"_qs + row + u"\u201D"_qs;
}

Decimal finishTransactions(QList<Transaction> &transactions, const QString &fileName, const QString &account,
                           const std::optional<Decimal> &previousBalance)
{
    // Sorting has to come first, since the ids and running balances below follow the sorted
    // positions.
    std::stable_sort(transactions.begin(), transactions.end(),
                     [](const Transaction &a, const Transaction &b) { return a.date < b.date; });

    // With 250 owed before, this starts at -250, and a first amount of -20 makes it -270.
    Decimal running = -previousBalance.value_or(Decimal());
    for (qsizetype i = 0; i < transactions.size(); ++i) {
        Transaction &transaction = transactions[i];
        running += transaction.amount;
        transaction.id = fileName + u'#' + QString::number(i + 1);
        transaction.balance = running;
        transaction.account = account;
        transaction.sourceFile = fileName;
    }
    return running;
}

} // namespace bw::CardStatement
