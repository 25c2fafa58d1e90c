/*
 * Checks how a transaction is classified, named, searched, compared and stored as JSON, and how
 * the JSON and date helpers under it behave. The transaction tests mostly start from make(), which
 * varies type, amount and account, and then change one thing at a time. The round trip goes
 * through JsonWriter, JsonValue::parse and fromJson in turn, so exact amounts and an unset
 * institution have to survive all three steps.
 */
#include "kit/Json.h"
#include "kit/Transaction.h"
#include "kit/UtcCalendar.h"

#include <gtest/gtest.h>

using bw::Decimal;
using bw::Transaction;

namespace {

// The result of fromString is dereferenced unchecked, so amount must be a readable decimal
// literal. Details stay empty and the institution unset, which the bank and JSON tests build on.
Transaction make(const QString &type, const char *amount, const QString &account = u"Checking (0773)"_qs)
{
    Transaction t;
    t.id = u"f.pdf#1"_qs;
    t.date = QDate(2024, 3, 5);
    t.amount = *Decimal::fromString(QString::fromLatin1(amount));
    t.balance = *Decimal::fromString(u"100.10"_qs);
    t.account = account;
    t.type = type;
    t.merchant = u"Coffee Co"_qs;
    t.sourceFile = u"f.pdf"_qs;
    t.page = 2;
    return t;
}

} // namespace

TEST(Transaction, InternalTransferAndCardRefund)
{
    // Each row pins both answers, so a type that gains one meaning cannot quietly gain the other.
    // The amount matters for refunds: "Credit Voucher" at -5.00 is expected to be none, while the
    // same words at 1 are.
    struct Case { QString type; const char *amount; bool internal; bool refund; };
    const Case cases[] = {
        {u"Home Banking Transfer From Share 09"_qs, "-5", true, false},
        {u"home banking transfer"_qs, "-5", true, false},
        {u"Home  Banking Transfer"_qs, "-5", false, false},
        // Not ASCII: full upper-casing turns the dotless "ı" into "I".
        {u"Home Bank\u0131ng Transfer \u00e9"_qs, "-5", true, false},
        {u"Home Banking Transf\u00e9r"_qs, "-5", false, false},
        {u"credit card payment"_qs, "-5", false, false},
        {u"Credit Card Payment"_qs, "-5", true, false},
        {u"Transfer to Bank"_qs, "5", true, false},
        {u"Transfer Between Shares"_qs, "5", true, false},
        {u"Add Funds from Card"_qs, "5", true, false},
        {u"Card Purchase"_qs, "0", false, false},
        {u"Deposit POS Return"_qs, "12.00", false, true},
        {u"Credit Voucher"_qs, "-5.00", false, false},
        {u"ACH Credit Voucher Adj"_qs, "1", false, true},
        {u"Deposit Debit Card Refund"_qs, "1", false, true},
        {u"Credit Card Credit"_qs, "1", false, true},
        {u"Credit Card Purchase"_qs, "1", false, true},
        {u"card purchase"_qs, "1", false, false},
    };
    for (const auto &c : cases) {
        const Transaction t = make(c.type, c.amount);
        EXPECT_EQ(t.isInternalTransfer(), c.internal) << c.type.toStdString();
        EXPECT_EQ(t.isCardRefund(), c.refund) << c.type.toStdString();
    }
}

TEST(Transaction, BankComesFromTheInstitutionOrTheAccountName)
{
    Transaction t = make(u"x"_qs, "1", u"Self Visa (4321)"_qs);
    EXPECT_EQ(t.bank(), u"Self"_qs);
    t.institution = u"Harbor Credit Union"_qs;
    EXPECT_EQ(t.bank(), u"Harbor Credit Union"_qs);
    // An empty string is still a set optional, so bank() must not fall back to the account name
    // here.
    t.institution = u""_qs;
    EXPECT_EQ(t.bank(), u""_qs) << "a present institution wins even when empty";
    EXPECT_EQ(make(u"x"_qs, "1", u"Checking (0773)"_qs).bank(), u"MACU"_qs);
    EXPECT_EQ(make(u"x"_qs, "1", u"Venmo (@me)"_qs).bank(), u"Venmo"_qs);
    EXPECT_EQ(make(u"x"_qs, "1", u"Apple Card"_qs).bank(), u"Apple Card"_qs);
    // The account name is matched by case: "self visa" is not taken for "Self" and gets the same
    // answer as an account with no known name.
    EXPECT_EQ(make(u"x"_qs, "1", u"self visa"_qs).bank(), u"MACU"_qs);
}

TEST(Transaction, SearchTextJoinsTypeMerchantAndDetailsInUpperCase)
{
    Transaction t = make(u"Withdrawal"_qs, "-1");
    t.details = {u"Ref 12"_qs, u"Card 1234"_qs};
    EXPECT_EQ(t.searchText(), u"WITHDRAWAL COFFEE CO REF 12 CARD 1234"_qs);
    t.details.clear();
    t.merchant.clear();
    // The space between type and merchant stays even when the merchant is empty, hence the
    // trailing blank.
    EXPECT_EQ(t.searchText(), u"WITHDRAWAL "_qs);
    t.merchant = u"Stra\u00dfe"_qs;
    EXPECT_EQ(t.searchText(), u"WITHDRAWAL STRASSE"_qs) << "full Unicode upper-casing";
}

TEST(Transaction, EqualityAndHashCoverEveryField)
{
    const Transaction a = make(u"x"_qs, "1.5");
    // 1.5 and 1.50 are one value, so they must compare equal and also hash alike, or a hash set
    // would keep both.
    Transaction b = make(u"x"_qs, "1.50");
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.institution = u"MACU"_qs;
    EXPECT_NE(a, b);
    b = a;
    // A list holding one empty text differs from an empty list.
    b.details = {u""_qs};
    EXPECT_NE(a, b);
}

TEST(Transaction, JsonRoundTripKeepsExactAmountsAndOptionalInstitution)
{
    Transaction t = make(u"Card Purchase"_qs, "-12.50");
    t.details = {u"line \"one\""_qs, u"caf\u00e9"_qs};
    bw::JsonWriter w;
    t.writeJson(w);
    ASSERT_TRUE(w.ok()) << "keys must be written in sorted order";
    const QByteArray json = w.result();
    // The comma after -12.5 is part of the search, so an amount written as -12.50 would not be
    // found.
    EXPECT_TRUE(json.contains("\"amount\":-12.5,")) << json.constData();
    // An unset institution leaves its key out altogether, and reading back must give unset rather
    // than an empty text.
    EXPECT_FALSE(json.contains("institution"));
    // 2024-03-05 is 8464 days after 2001-01-01.
    EXPECT_TRUE(json.contains("\"date\":731289600,")) << json.constData();

    auto parsed = bw::JsonValue::parse(json);
    ASSERT_TRUE(parsed);
    auto back = Transaction::fromJson(*parsed);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, t);
    EXPECT_FALSE(back->institution.has_value());

    t.institution = u"Venmo"_qs;
    bw::JsonWriter w2;
    t.writeJson(w2);
    auto withInstitution = Transaction::fromJson(*bw::JsonValue::parse(w2.result()));
    ASSERT_TRUE(withInstitution);
    EXPECT_EQ(withInstitution->institution, std::optional<QString>(u"Venmo"_qs));
}

TEST(Transaction, JsonRejectsMissingOrWronglyTypedFields)
{
    // Null for the institution reads as unset, the same as a missing key, and date 0 is the
    // reference day itself.
    const QByteArray good = R"({"account":"A","amount":1,"balance":2,"date":0,"details":[],"id":"i","institution":null,"merchant":"m","page":1,"sourceFile":"s","type":"t"})";
    auto ok = Transaction::fromJson(*bw::JsonValue::parse(good));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->date, QDate(2001, 1, 1));
    EXPECT_FALSE(ok->institution);

    // Every replacement leaves valid JSON, so parsing succeeds and the refusal has to come from
    // fromJson.
    const std::pair<const char *, const char *> broken[] = {
        {"\"page\":1,", ""},                       // page missing
        {"\"amount\":1", "\"amount\":\"1\""},      // a string holding digits is no number
        {"\"details\":[]", "\"details\":[1]"},
        {"\"page\":1", "\"page\":1.5"},
        {"\"date\":0", "\"date\":\"0\""},
        {"\"amount\":1", "\"amount\":1e60"},
    };
    for (const auto &[from, to] : broken) {
        QByteArray json = good;
        json.replace(from, to);
        QString error;
        auto value = bw::JsonValue::parse(json);
        ASSERT_TRUE(value) << json.constData();
        EXPECT_FALSE(Transaction::fromJson(*value, &error)) << json.constData();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(Json, NumbersKeepTheirExactTextAndWritingSortsKeys)
{
    auto v = bw::JsonValue::parse(R"({"b":[0.10, 12345678901234567890.123456789], "a":"5", "c":true})");
    ASSERT_TRUE(v);
    const bw::JsonValue *b = v->find(u"b");
    ASSERT_TRUE(b && b->isArray());
    EXPECT_EQ(b->items()[1].text(), u"12345678901234567890.123456789"_qs);
    // The decimal drops the trailing zero, while serialize() below still writes 0.10 because the
    // value keeps its source text.
    EXPECT_EQ(b->items()[0].toDecimal()->toString(), u"0.1"_qs);
    EXPECT_TRUE(v->find(u"a")->isString()) << "\"5\" stays a string";
    EXPECT_EQ(v->serialize(), QByteArray(R"({"a":"5","b":[0.10,12345678901234567890.123456789],"c":true})"));

    QString error;
    EXPECT_FALSE(bw::JsonValue::parse("{\"a\":", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(bw::JsonValue::parse(QByteArray(100000, '[')));   // deep nesting fails cleanly

    // The writer does not sort: it takes keys as they come and reports "a" after "b" through ok().
    bw::JsonWriter w;
    w.startObject();
    w.key(u"b");
    w.integer(1);
    w.key(u"a");
    w.integer(2);
    w.endObject();
    EXPECT_FALSE(w.ok()) << "keys out of order are caught";
}

TEST(Json, DatesAsSecondsSinceReference)
{
    EXPECT_EQ(bw::plainDoubleText(731289600.0), u"731289600"_qs);
    EXPECT_EQ(bw::plainDoubleText(-86400.5), u"-86400.5"_qs);
    // One second before the reference belongs to the day before, so seconds must round down;
    // cutting toward zero would give 2001-01-01.
    EXPECT_EQ(bw::UtcCalendar::dayFromSecondsSinceReference(-1.0), QDate(2000, 12, 31));
    EXPECT_EQ(bw::UtcCalendar::secondsSinceReference(QDate(2000, 12, 31)), -86400.0);
}
