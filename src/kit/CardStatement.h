#pragma once

#include "Decimal.h"
#include "Transaction.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace bw {

// What the credit card readers (Apple Card, Self Visa) do alike.
namespace CardStatement {

// The calendar day that groups 1, 2 and 3 of a match give as month, day and year; nothing when
// they form no day.
std::optional<QDate> dayOf(const QStringList &groups);

// True when the text holds the word "payment", in any case, as a whole word ("Paymentus" does
// not count).
bool namesPayment(const QString &text);

// "Page 3: couldn't read “row”", with `what` saying what went wrong and the row as printed.
QString pageWarning(int page, const QString &what, const QString &row);

// Puts the transactions in date order (those of one day stay in reading order), numbers them
// "fileName#1", "fileName#2", ... in that order, and gives each the account, the file as its
// source and the running balance after it. A card statement prints what is owed as a positive
// balance, so the running balance starts from the previous balance negated (0 without one).
// Gives the running balance after the last transaction.
Decimal finishTransactions(QList<Transaction> &transactions, const QString &fileName, const QString &account,
                           const std::optional<Decimal> &previousBalance);

} // namespace CardStatement
} // namespace bw
