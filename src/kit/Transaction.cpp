#include "Transaction.h"

#include "Json.h"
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
    if (upperCasedContains(type, u"HOME BANKING TRANSFER"))
        return true;
    return type == u"Credit Card Payment" || type == u"Transfer to Bank"
        || type == u"Transfer Between Shares" || type == u"Add Funds from Card";
}

bool Transaction::isCardRefund() const
{
    if (!amount.isPositive())
        return false;
    return type.contains(u"Credit Voucher") || type.startsWith(u"Deposit Debit Card")
        || type.startsWith(u"Deposit POS") || type == u"Credit Card Credit"
        || type == u"Credit Card Purchase" || type == u"Card Purchase";
}

QString Transaction::searchText() const
{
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

bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

bool readString(const JsonValue &object, QStringView key, QString &out, QString *error)
{
    const JsonValue *v = object.find(key);
    if (!v)
        return fail(error, QStringLiteral("the key \"%1\" is missing").arg(key));
    if (!v->isString())
        return fail(error, QStringLiteral("\"%1\" is not text").arg(key));
    out = v->text();
    return true;
}

bool readDecimal(const JsonValue &object, QStringView key, Decimal &out, QString *error)
{
    const JsonValue *v = object.find(key);
    if (!v)
        return fail(error, QStringLiteral("the key \"%1\" is missing").arg(key));
    const auto d = v->toDecimal();
    if (!d)
        return fail(error, QStringLiteral("\"%1\" is not a number that can be held exactly").arg(key));
    out = *d;
    return true;
}

} // namespace

std::optional<Transaction> Transaction::fromJson(const JsonValue &value, QString *error)
{
    if (!value.isObject()) {
        fail(error, QStringLiteral("a transaction is not an object"));
        return std::nullopt;
    }
    Transaction t;
    if (!readString(value, u"id", t.id, error) || !readDecimal(value, u"amount", t.amount, error)
        || !readDecimal(value, u"balance", t.balance, error)
        || !readString(value, u"account", t.account, error) || !readString(value, u"type", t.type, error)
        || !readString(value, u"merchant", t.merchant, error)
        || !readString(value, u"sourceFile", t.sourceFile, error))
        return std::nullopt;

    const JsonValue *date = value.find(u"date");
    if (!date) {
        fail(error, QStringLiteral("the key \"date\" is missing"));
        return std::nullopt;
    }
    const auto seconds = date->toDouble();
    const auto day = seconds ? UtcCalendar::dayFromSecondsSinceReference(*seconds) : std::nullopt;
    if (!day) {
        fail(error, QStringLiteral("\"date\" is not a date"));
        return std::nullopt;
    }
    t.date = *day;

    const JsonValue *details = value.find(u"details");
    if (!details || !details->isArray()) {
        fail(error, details ? QStringLiteral("\"details\" is not a list") : QStringLiteral("the key \"details\" is missing"));
        return std::nullopt;
    }
    t.details.reserve(details->items().size());
    for (const JsonValue &d : details->items()) {
        if (!d.isString()) {
            fail(error, QStringLiteral("\"details\" holds something that is not text"));
            return std::nullopt;
        }
        t.details.append(d.text());
    }

    const JsonValue *page = value.find(u"page");
    const auto pageNumber = page ? page->toInteger() : std::nullopt;
    if (!pageNumber || *pageNumber < INT_MIN || *pageNumber > INT_MAX) {
        fail(error, page ? QStringLiteral("\"page\" is not a whole number") : QStringLiteral("the key \"page\" is missing"));
        return std::nullopt;
    }
    t.page = int(*pageNumber);

    if (const JsonValue *inst = value.find(u"institution"); inst && !inst->isNull()) {
        if (!inst->isString()) {
            fail(error, QStringLiteral("\"institution\" is not text"));
            return std::nullopt;
        }
        t.institution = inst->text();
    }
    return t;
}

size_t qHash(const Transaction &t, size_t seed) noexcept
{
    seed = qHashMulti(seed, t.id, t.date, t.amount, t.balance, t.account, t.type);
    for (const QString &d : t.details)
        seed = qHash(d, seed);
    seed = qHashMulti(seed, t.details.size(), t.merchant, t.sourceFile, t.page, t.institution.has_value() ? 1 : 0);
    if (t.institution)
        seed = qHash(*t.institution, seed);
    return seed;
}

void ParsedStatement::refuseAmountsNotANumber()
{
    const qsizetype before = transactions.size();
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
