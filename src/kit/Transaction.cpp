/*
 * Derives what a transaction is shown, classified and searched by from its stored fields, converts
 * it to and from JSON, and builds or cleans up whole statements. Writing goes straight to the
 * JsonWriter; reading replays an already parsed value as events into a TransactionDecoder, so the
 * rules for accepting a record live there. The classifying methods compare account and type with
 * fixed wordings, so a reader that changes such a text also changes how its transactions are
 * classified.
 */
#include "Transaction.h"

#include "Json.h"
#include "TransactionDecoder.h"
#include "UtcCalendar.h"

#include <algorithm>

namespace bw {

QString upperCased(const QString &text)
{
    // QString::toUpper applies the full Unicode mappings ("ß" -> "SS") and no locale rules.
    return text.toUpper();
}

bool upperCasedContains(const QString &text, QStringView needle)
{
    // Upper-casing ASCII maps only a-z: a search that ignores ASCII case finds the same.
    const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii)
        return text.contains(needle, Qt::CaseInsensitive);
    // Outside ASCII, upper-casing can lengthen a text, which a letter-by-letter comparison misses:
    // "Straße" contains "SS" once it is upper-cased.
    return upperCased(text).contains(needle);
}

ParsedStatement ParsedStatement::withWarning(const QString &fileName, const QString &warning)
{
    ParsedStatement statement;
    statement.fileName = fileName;
    statement.warnings.append(warning);
    return statement;
}

void ParsedStatement::stampInstitution(const QString &institution)
{
    for (Transaction &transaction : transactions)
        transaction.institution = institution;
}

QString Transaction::bank() const
{
    if (institution)
        return *institution;
    // Prefix tests, so an account with a handle such as "Venmo (@name)" still matches. An account
    // with none of these prefixes falls through to MACU.
    if (account.startsWith(u"Self Visa"))
        return QStringLiteral("Self");
    if (account.startsWith(u"Venmo"))
        return QStringLiteral("Venmo");
    if (account.startsWith(u"Apple Card"))
        return QStringLiteral("Apple Card");
    return QStringLiteral("MACU");
}

bool Transaction::isInternalTransfer() const
{
    // This wording may stand anywhere in the type and in any case; the ones below must match the
    // whole type exactly.
    if (upperCasedContains(type, u"HOME BANKING TRANSFER"))
        return true;
    return type == u"Credit Card Payment" || type == u"Transfer to Bank"
        || type == u"Transfer Between Shares" || type == u"Add Funds from Card";
}

bool Transaction::isCardRefund() const
{
    // The sign decides first, because purchase types count as refunds when money comes in: "Card
    // Purchase" with 12.00 is a refund, with -12.00 it is not.
    if (!amount.isPositive())
        return false;
    return type.contains(u"Credit Voucher") || type.startsWith(u"Deposit Debit Card")
        || type.startsWith(u"Deposit POS") || type == u"Credit Card Credit"
        || type == u"Credit Card Purchase" || type == u"Card Purchase";
}

QString Transaction::searchText() const
{
    // The exact joined length: one blank between type and merchant and one before each detail, so
    // the appends fit the single reservation.
    qsizetype size = type.size() + merchant.size() + 1;
    for (const QString &d : details)
        size += d.size() + 1;
    QString joined;
    joined.reserve(size);
    joined += type;
    joined += u' ';
    joined += merchant;
    for (const QString &d : details) {
        joined += u' ';
        joined += d;
    }
    return upperCased(joined);
}

void Transaction::writeJson(JsonWriter &w) const
{
    // Keys are written in alphabetical order. Reading goes by key name, so it does not depend on
    // this order.
    w.startObject();
    w.key("account");
    w.string(account);
    w.key("amount");
    w.number(amount);
    w.key("balance");
    w.number(balance);
    w.key("date");
    w.real(UtcCalendar::secondsSinceReference(date));
    w.key("details");
    w.startArray();
    for (const QString &d : details)
        w.string(d);
    w.endArray();
    w.key("id");
    w.string(id);
    // An absent institution leaves the key out, which keeps it distinct from an empty one when the
    // record is read back.
    if (institution) {
        w.key("institution");
        w.string(*institution);
    }
    w.key("merchant");
    w.string(merchant);
    w.key("page");
    w.integer(page);
    w.key("sourceFile");
    w.string(sourceFile);
    w.key("type");
    w.string(type);
    w.endObject();
}

namespace {

// A value of the record as the parser would have handed it to the decoder.
void feed(TransactionDecoder &decoder, const JsonValue &value)
{
    switch (value.type()) {
    case JsonValue::Type::Null: decoder.null(); break;
    case JsonValue::Type::Bool: decoder.boolean(); break;
    case JsonValue::Type::Number: {
        // The number travels as its text, not as a double, so the decoder can read an amount
        // without binary rounding.
        const QByteArray text = value.text().toLatin1();
        decoder.number(text.constData(), size_t(text.size()));
        break;
    }
    case JsonValue::Type::String: decoder.string(value.text()); break;
    case JsonValue::Type::Array:
        decoder.startContainer(true);
        for (const JsonValue &item : value.items())
            feed(decoder, item);
        decoder.endContainer();
        break;
    case JsonValue::Type::Object:
        decoder.startContainer(false);
        for (const auto &[key, member] : value.members()) {
            const QByteArray utf8 = key.toUtf8();
            decoder.key(utf8.constData(), size_t(utf8.size()));
            feed(decoder, member);
        }
        decoder.endContainer();
        break;
    }
}

} // namespace

std::optional<Transaction> Transaction::fromJson(const JsonValue &value, QString *error)
{
    if (!value.isObject()) {
        if (error)
            *error = QStringLiteral("a transaction is not an object");
        return std::nullopt;
    }
    TransactionDecoder decoder;
    decoder.begin();
    // begin() and finish() stand for the record's own braces. Sending startContainer(false) for
    // them would open a skipped value, since no field is named yet, and every member would be
    // ignored.
    for (const auto &[key, member] : value.members()) {
        const QByteArray utf8 = key.toUtf8();
        decoder.key(utf8.constData(), size_t(utf8.size()));
        feed(decoder, member);
    }
    return decoder.finish(error);
}

size_t qHash(const Transaction &t, size_t seed) noexcept
{
    seed = qHashMulti(seed, t.id, t.date, t.amount, t.balance, t.account, t.type);
    for (const QString &d : t.details)
        seed = qHash(d, seed);
    // The number of details and a flag for the institution are hashed too, so an absent
    // institution and an empty one feed different values, as operator== tells them apart.
    seed = qHashMulti(seed, t.details.size(), t.merchant, t.sourceFile, t.page, t.institution.has_value() ? 1 : 0);
    if (t.institution)
        seed = qHash(*t.institution, seed);
    return seed;
}

void ParsedStatement::refuseAmountsNotANumber()
{
    const qsizetype before = transactions.size();
    // Dropping comes first, so a transaction that loses its place for its amount is not counted
    // again for its balance below.
    transactions.removeIf([](const Transaction &t) { return t.amount.isNaN(); });
    if (const qsizetype dropped = before - transactions.size()) {
        warnings.append(QStringLiteral("Skipped %1 transaction(s) whose amount is too large to read.").arg(dropped));
    }
    qsizetype cleared = 0;
    for (Transaction &t : transactions) {
        if (t.balance.isNaN()) {
            t.balance = Decimal();
            ++cleared;
        }
    }
    if (cleared > 0) {
        warnings.append(QStringLiteral("The running balance of %1 transaction(s) is too large to hold and is shown as 0.")
                            .arg(cleared));
    }
}

} // namespace bw
