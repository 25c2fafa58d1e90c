#pragma once

#include "Decimal.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace bw {

class JsonValue;
class JsonWriter;

// One transaction as read from a statement. Amounts follow the sign rule: negative for
// money out of the account, positive for money in; balance is the running balance after it.
struct Transaction
{
    QString id;
    QDate date;             // the calendar day (midnight UTC)
    Decimal amount;
    Decimal balance;
    QString account;
    QString type;
    QStringList details;
    QString merchant;
    QString sourceFile;
    int page = 1;
    std::optional<QString> institution;

    // The institution shown for the transaction: its own when set, else told by the account name.
    QString bank() const;
    bool isInternalTransfer() const;
    bool isCardRefund() const;
    bool isWithdrawal() const { return amount.isNegative(); }
    // Type, merchant and detail lines joined with one blank, upper-cased (full Unicode mapping).
    QString searchText() const;

    bool operator==(const Transaction &other) const = default;

    // JSON record with the field names as keys; "institution" only when present.
    void writeJson(JsonWriter &writer) const;
    // Fails (with a reason in *error) when a required key is missing or of the wrong kind.
    static std::optional<Transaction> fromJson(const JsonValue &value, QString *error = nullptr);
};

size_t qHash(const Transaction &t, size_t seed = 0) noexcept;

// What reading one statement file yields.
struct ParsedStatement
{
    QString fileName;
    std::optional<QDate> periodStart;
    std::optional<QDate> periodEnd;
    QList<Transaction> transactions;
    QStringList warnings;

    // A statement that gives nothing but the warning saying why.
    static ParsedStatement withWarning(const QString &fileName, const QString &warning);

    // Gives every transaction the institution. A built-in reader knows its institution, and it
    // replaces whatever the reader put there.
    void stampInstitution(const QString &institution);

    // Drops every transaction whose amount is not a number (a sum or difference of amounts too
    // large to hold) and gives a balance that is not a number the value 0, with one warning
    // each: such a value could be neither shown nor saved.
    void refuseAmountsNotANumber();
};

// Full Unicode upper-casing, independent of the user's locale.
QString upperCased(const QString &text);
// Whether upperCased(text) contains `needle`, an upper-case ASCII text, without making the
// upper-cased copy where the text is ASCII.
bool upperCasedContains(const QString &text, QStringView needle);

} // namespace bw
