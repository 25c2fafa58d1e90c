#include "kit/Decimal.h"

#include <QSet>

#include <gtest/gtest.h>

using bw::Decimal;

namespace {

Decimal dec(const char *text)
{
    auto d = Decimal::fromString(QString::fromLatin1(text));
    EXPECT_TRUE(d.has_value()) << text;
    return d.value_or(Decimal());
}

} // namespace

TEST(Decimal, ReadsSignDigitsAndFractionFromTheStartAndIgnoresTheRest)
{
    struct Case { const char *input; const char *plain; };
    const Case cases[] = {
        {"1234.5", "1234.5"},     {"100", "100"},          {"-12.25", "-12.25"},
        {"+7", "7"},              {"0.50", "0.5"},         {"1.500USD", "1.5"},
        {"12.34.56", "12.34"},    {".5", "0.5"},           {"5.", "5"},
        {"-0", "0"},              {"007.10", "7.1"},       {"  42", "42"},
        {"1,234", "1"},           {"99999999999999999999999999999999999999", "99999999999999999999999999999999999999"},
        {"-0.00000000000000000000000000000000000001", "-0.00000000000000000000000000000000000001"},
    };
    for (const auto &c : cases) {
        const auto d = Decimal::fromString(QString::fromLatin1(c.input));
        ASSERT_TRUE(d.has_value()) << c.input;
        EXPECT_EQ(d->toString(), QString::fromLatin1(c.plain)) << c.input;
    }
    for (const char *bad : {"", "-", "abc", "$12", ".", "+-1",
                            "999999999999999999999999999999999999999" /* 39 digits */}) {
        EXPECT_FALSE(Decimal::fromString(QString::fromLatin1(bad)).has_value()) << bad;
    }
}

TEST(Decimal, EqualityIsByValueAndTheHashAgrees)
{
    EXPECT_EQ(dec("1.5"), dec("1.50"));
    EXPECT_EQ(qHash(dec("1.5")), qHash(dec("1.50")));
    EXPECT_EQ(dec("-0.0"), Decimal(0));
    EXPECT_NE(dec("1.5"), dec("1.05"));
    const QSet<Decimal> set{dec("2.10"), dec("2.1"), dec("2.100")};
    EXPECT_EQ(set.size(), 1);
    EXPECT_LT(dec("-3"), dec("-2.99"));
    EXPECT_GT(dec("10"), dec("9.999999"));
}

TEST(Decimal, ArithmeticIsExact)
{
    EXPECT_EQ((dec("0.1") + dec("0.2")).toString(), QStringLiteral("0.3"));
    EXPECT_EQ((dec("100") - dec("0.01")).toString(), QStringLiteral("99.99"));
    EXPECT_EQ((dec("85.49") * dec("0.5")).toString(), QStringLiteral("42.745"));
    EXPECT_EQ((dec("-1.25") * dec("4")).toString(), QStringLiteral("-5"));
    EXPECT_EQ((dec("10") / dec("4")).toString(), QStringLiteral("2.5"));
    EXPECT_EQ((dec("100") / dec("0.01")).toString(), QStringLiteral("10000"));
    EXPECT_EQ((dec("1") / dec("0")).toString(), QStringLiteral("0")) << "a zero divisor never throws";
}

TEST(Decimal, DivisionCarriesAtLeast28SignificantDigits)
{
    const QString third = (dec("1") / dec("3")).toString();
    EXPECT_TRUE(third.startsWith(QStringLiteral("0.3333333333333333333333333333"))) << third.toStdString();
    const QString twoThirds = (dec("-2") / dec("3")).toString();
    EXPECT_TRUE(twoThirds.startsWith(QStringLiteral("-0.666666666666666666666666666"))) << twoThirds.toStdString();
    EXPECT_TRUE(twoThirds.endsWith(u'7')) << "the last digit is rounded, halves away from zero";
    // Dividing first and multiplying back stays within a hair of the exact value.
    const Decimal yearly = dec("1234.56") / dec("7") * dec("7");
    EXPECT_EQ(yearly.roundedToCents(), dec("1234.56"));
}

TEST(Decimal, RoundsToCentsWithHalvesAwayFromZero)
{
    struct Case { const char *input; const char *cents; };
    const Case cases[] = {
        {"0.005", "0.01"}, {"-0.005", "-0.01"}, {"42.745", "42.75"}, {"-42.745", "-42.75"},
        {"1.004", "1"},    {"1.999", "2"},      {"-0.004", "0"},     {"12", "12"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dec(c.input).roundedToCents().toString(), QString::fromLatin1(c.cents)) << c.input;
}

TEST(Decimal, CurrencyText)
{
    EXPECT_EQ(dec("-1234.5").toCurrencyString(), QStringLiteral("-$1,234.50"));
    EXPECT_EQ(dec("0").toCurrencyString(), QStringLiteral("$0.00"));
    EXPECT_EQ(dec("1234567.891").toCurrencyString(), QStringLiteral("$1,234,567.89"));
    EXPECT_EQ(dec("999.995").toCurrencyString(), QStringLiteral("$1,000.00"));
    EXPECT_EQ(dec("-0.001").toCurrencyString(), QStringLiteral("$0.00")) << "no negative zero";
    // Whole parts around and past 64 bits, and the largest amount there is.
    EXPECT_EQ(dec("18446744073709551615").toCurrencyString(), QStringLiteral("$18,446,744,073,709,551,615.00"));
    EXPECT_EQ(dec("-18446744073709551616.5").toCurrencyString(), QStringLiteral("-$18,446,744,073,709,551,616.50"));
    EXPECT_EQ(dec("100000000000000000000").toCurrencyString(), QStringLiteral("$100,000,000,000,000,000,000.00"));
    EXPECT_EQ(dec("-999999999999999999999999999999999999.99").toCurrencyString(),
              QStringLiteral("-$999,999,999,999,999,999,999,999,999,999,999,999.99"));
}

TEST(Decimal, OverflowIsNeverSilent)
{
    const Decimal big = dec("99999999999999999999999999999999999999");
    EXPECT_TRUE((big + big).isNaN());
    EXPECT_TRUE((big * dec("10")).isNaN());
    EXPECT_FALSE((big + big) == (big + big)) << "not-a-number equals nothing";
    // Precision beyond 38 digits is rounded off at the low end, the magnitude is kept.
    const Decimal product = dec("1.2345678901234567890123456789") * dec("1.2345678901234567890123456789");
    EXPECT_FALSE(product.isNaN());
    EXPECT_TRUE(product.toString().startsWith(QStringLiteral("1.524157875323883")));
    EXPECT_DOUBLE_EQ(dec("-12.25").toDouble(), -12.25);
}
