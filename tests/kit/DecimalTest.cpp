/*
 * Checks the decimal type against tables of literal numbers, from parsing and ordering through
 * arithmetic and rounding to currency text. Inputs are mostly built from text by a small helper,
 * and results are compared mostly as text, so a lost digit, a stray trailing zero or a wrong sign
 * shows up directly. Two rules recur: excess digits at the low end are rounded off, while a
 * magnitude beyond 38 digits becomes not-a-number or, when parsing, an empty result. The tests
 * share no state and can run in any order.
 */
#include "kit/Decimal.h"

#include <QSet>

#include <gtest/gtest.h>

using bw::Decimal;

namespace {

// A parse failure is recorded with the offending text but does not stop the test: the macro that
// aborts cannot be used in a function returning a value. The fallback avoids reading an empty
// optional, so the caller carries on with a default number and later checks may fail as a
// consequence.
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
    // Parsing takes the longest numeric prefix, so a second point, a letter or a grouping comma
    // ends the number: "1,234" reads as 1, not 1234. Leading blanks and zeros are skipped, and a
    // digit on just one side of the point is enough. The two long entries mark the limits, 38
    // whole digits and 38 decimals.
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
        // Has to abort rather than merely record, because the next line dereferences the optional.
        ASSERT_TRUE(d.has_value()) << c.input;
        EXPECT_EQ(d->toString(), QString::fromLatin1(c.plain)) << c.input;
    }
    // Input is refused when no digit turns up where the number should start, even if digits follow
    // later, as in "$12". A lone "." has no digit on either side, unlike ".5" and "5.". Too many
    // whole digits also give an empty result, not a rounded or not-a-number value.
    for (const char *bad : {"", "-", "abc", "$12", ".", "+-1",
                            "999999999999999999999999999999999999999" /* 39 digits */}) {
        EXPECT_FALSE(Decimal::fromString(QString::fromLatin1(bad)).has_value()) << bad;
    }
}

TEST(Decimal, EqualityIsByValueAndTheHashAgrees)
{
    EXPECT_EQ(dec("1.5"), dec("1.50"));
    // Equal values must hash equally, or a hash container would keep 1.5 and 1.50 as separate
    // entries.
    EXPECT_EQ(qHash(dec("1.5")), qHash(dec("1.50")));
    EXPECT_EQ(dec("-0.0"), Decimal(0));
    EXPECT_NE(dec("1.5"), dec("1.05"));
    // Three spellings of one value must collapse into a single element, which exercises the hash
    // and the equality together.
    const QSet<Decimal> set{dec("2.10"), dec("2.1"), dec("2.100")};
    EXPECT_EQ(set.size(), 1);
    EXPECT_LT(dec("-3"), dec("-2.99"));
    EXPECT_GT(dec("10"), dec("9.999999"));
}

TEST(Decimal, OrderIsExactEvenWhereADifferenceWouldBeRounded)
{
    // Pairs a last digit apart whose difference needs more digits than a result holds.
    const struct
    {
        const char *smaller;
        const char *larger;
    } cases[] = {
        {"0.99999999999999999999999999999999999999", "1"},
        {"-1", "-0.99999999999999999999999999999999999999"},
        {"9999999999999999999999999999999999999.9", "99999999999999999999999999999999999999"},
        {"0.00000000000000000000000000000000000001", "0.00000000000000000000000000000000000002"},
        {"12345678901234567890.123456789012345678", "12345678901234567890.123456789012345679"},
        {"-99999999999999999999999999999999999999", "0.00000000000000000000000000000000000001"},
    };
    // In the last pair the exact difference would need 38 whole digits and 38 decimals, 76 in
    // total, so an ordering based on a rounded subtraction could not be relied on here.
    for (const auto &c : cases) {
        const Decimal a = dec(c.smaller);
        const Decimal b = dec(c.larger);
        EXPECT_LT(a, b) << c.smaller << " < " << c.larger;
        EXPECT_GT(b, a) << c.larger << " > " << c.smaller;
        EXPECT_FALSE(a >= b) << c.smaller;
        // The three-way operator binds tighter than ==, so this reads as (a <=> a) == 0.
        EXPECT_TRUE(a <=> a == 0) << c.smaller;
    }
}

TEST(Decimal, ArithmeticIsExact)
{
    EXPECT_EQ((dec("0.1") + dec("0.2")).toString(), QStringLiteral("0.3"));
    EXPECT_EQ((dec("100") - dec("0.01")).toString(), QStringLiteral("99.99"));
    // The third decimal must survive: multiplication does not round to cents, callers ask for that
    // separately.
    EXPECT_EQ((dec("85.49") * dec("0.5")).toString(), QStringLiteral("42.745"));
    EXPECT_EQ((dec("-1.25") * dec("4")).toString(), QStringLiteral("-5"));
    EXPECT_EQ((dec("10") / dec("4")).toString(), QStringLiteral("2.5"));
    EXPECT_EQ((dec("100") / dec("0.01")).toString(), QStringLiteral("10000"));
    // Division by zero yields plain zero, unlike overflow, which yields not-a-number. A caller
    // that must tell a real zero quotient from this one has to check the divisor first.
    EXPECT_EQ((dec("1") / dec("0")).toString(), QStringLiteral("0")) << "a zero divisor never throws";
}

TEST(Decimal, SumsHaveOneRepresentationOnEitherSideOfTheSixtyFourBitWay)
{
    // Small sums take a 64-bit way, larger ones the general one; both must give the exact
    // value with trailing zeros stripped, so that equal sums compare and hash alike.
    const char *cases[][3] = {
        {"12.5", "3.25", "15.75"},
        {"0.10", "0.90", "1"},
        {"-4.35", "4.35", "0"},
        {"-0.01", "0.001", "-0.009"},
        {"2305843009213693951", "1", "2305843009213693952"},          // 2^61 - 1: the last small one
        {"2305843009213693952", "-1", "2305843009213693951"},         // 2^61: general way
        {"230584300921369395.1", "0.00000000000000001", "230584300921369395.10000000000000001"},
        {"1", "0.00000000000000001", "1.00000000000000001"},           // scales 17 apart
        {"1", "0.000000000000000001", "1.000000000000000001"},         // 18 apart: general way
        {"-99999999999999999.99", "-0.01", "-100000000000000000"},
        {"0.000000000000000000000000000000000001", "1", "1.000000000000000000000000000000000001"},
    };
    for (const auto &c : cases) {
        const Decimal sum = dec(c[0]) + dec(c[1]);
        const Decimal expected = dec(c[2]);
        EXPECT_EQ(sum.toString(), QString::fromLatin1(c[2])) << c[0] << " + " << c[1];
        // Compares the stored parts as well as the text. For 0.10 + 0.90 the sum must be held as
        // coefficient 1 with scale 0, not 100 with scale 2, although both mean 1.
        EXPECT_TRUE(sum.coefficient() == expected.coefficient() && sum.scale() == expected.scale())
            << c[0] << " + " << c[1];
        // Swapping the operands puts the larger scale on the other side, so aligning the scales is
        // tested for either operand.
        EXPECT_EQ((dec(c[1]) + dec(c[0])).toString(), QString::fromLatin1(c[2])) << c[1] << " + " << c[0];
    }
}

TEST(Decimal, DivisionCarriesAtLeast28SignificantDigits)
{
    const QString third = (dec("1") / dec("3")).toString();
    // Only a prefix is compared, which fixes the minimum precision without tying the test to the
    // exact number of digits carried.
    EXPECT_TRUE(third.startsWith(QStringLiteral("0.3333333333333333333333333333"))) << third.toStdString();
    const QString twoThirds = (dec("-2") / dec("3")).toString();
    EXPECT_TRUE(twoThirds.startsWith(QStringLiteral("-0.666666666666666666666666666"))) << twoThirds.toStdString();
    EXPECT_TRUE(twoThirds.endsWith(u'7')) << "the last digit is rounded, halves away from zero";
    // Dividing first and multiplying back stays within a hair of the exact value.
    const Decimal yearly = dec("1234.56") / dec("7") * dec("7");
    EXPECT_EQ(yearly.roundedToCents(), dec("1234.56"));
}

TEST(Decimal, SmallAndLargeDivisorsGiveTheSameQuotient)
{
    // Scaling both sides by 10^18 moves every divisor here out of the 64-bit way of dividing;
    // the quotient, its rounding and its scale must not change.
    const Decimal scale = dec("1000000000000000000");
    // Mixes repeating quotients such as 1/3 with ones that end, such as 5/2, and varies the signs
    // and the scales of the operands.
    const char *cases[][2] = {
        {"1", "3"},       {"-2", "3"},        {"-12345.67", "12"},   {"100", "7"},
        {"0.01", "9"},    {"5", "2"},         {"1234.56", "36"},     {"7", "-11"},
        {"99999999999999.99", "13"},          {"0.000001", "999983"}, {"12", "4"},
    };
    for (const auto &c : cases) {
        const Decimal small = dec(c[0]) / dec(c[1]);
        // Multiplying both sides by the same factor leaves the ratio alone: 1/3 becomes 10^18 / (3
        // * 10^18). The products still fit in 38 digits, so the scaling itself loses nothing.
        const Decimal large = (dec(c[0]) * scale) / (dec(c[1]) * scale);
        EXPECT_EQ(small.toString(), large.toString()) << c[0] << " / " << c[1];
    }
    EXPECT_EQ((dec("12") / dec("4")).toString(), QStringLiteral("3"));
    // The quotient is -1028.80583..., so the cents round away from zero to -1028.81.
    EXPECT_EQ((dec("-12345.67") / dec("12")).roundedToCents(), dec("-1028.81"));
}

TEST(Decimal, RoundsToCentsWithHalvesAwayFromZero)
{
    struct Case { const char *input; const char *cents; };
    // Exact halves move away from zero for both signs, so 0.005 and -0.005 stay mirror images. A
    // negative amount that rounds to nothing loses its sign, and the plain text drops trailing
    // zeros, giving "2" rather than "2.00" for 1.999.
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
    // Rounding has to come before grouping: the carry turns three whole digits into four, and only
    // then is a comma needed.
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

// The largest magnitudes a coefficient holds, where sums and products used to wrap around.
TEST(Decimal, ArithmeticAtTheEdgeOfTheRangeGivesTheValueOrNotANumberNeverAWrappedOne)
{
    const char *max = "99999999999999999999999999999999999999";   // 10^38 - 1
    const char *maxTenths = "9999999999999999999999999999999999999.9";
    const char *e37 = "10000000000000000000000000000000000000";
    struct Case { const char *a; char op; const char *b; const char *expected; /* nullptr: not a number */ };
    // The result depends on which end the digits are lost. Adding 1 to 10^38 - 1 needs a 39th
    // whole digit and is not a number. Doubling 10^37 - 0.1 gives 2 * 10^37 - 0.2, also 39 digits,
    // but the surplus one is a decimal, so it rounds to 2 * 10^37. The factor pairs near 10^19
    // straddle the limit: 10^19 squared is just too large, while (10^19 - 1) squared is 10^38 - 2
    // * 10^19 + 1 and fits exactly.
    const Case cases[] = {
        {max, '+', "0", max},
        {max, '+', "1", nullptr},
        {max, '-', "-1", nullptr},
        {"-99999999999999999999999999999999999999", '-', "1", nullptr},
        {max, '+', "-99999999999999999999999999999999999999", "0"},
        {max, '+', max, nullptr},
        // Twice a 38-digit value with a fraction still fits once its last place is rounded off.
        {maxTenths, '+', maxTenths, "20000000000000000000000000000000000000"},
        {"-9999999999999999999999999999999999999.9", '+', "-9999999999999999999999999999999999999.9",
         "-20000000000000000000000000000000000000"},
        {maxTenths, '-', "-0.1", e37},
        {"0.00000000000000000000000000000000000001", '+', max, max},   // the tiny one is rounded away
        {max, '*', "1", max},
        {max, '*', "-1", "-99999999999999999999999999999999999999"},
        {max, '*', "1.5", nullptr},
        {"10000000000000000000", '*', "10000000000000000000", nullptr},   // exactly 10^38
        {"9999999999999999999", '*', "10000000000000000000", "99999999999999999990000000000000000000"},
        {"-9999999999999999999", '*', "-9999999999999999999", "99999999999999999980000000000000000001"},
        {"0.00000000000000000000000000000000000001", '*', "0.1", "0"},   // below the last place
        {maxTenths, '*', "10", max},
        {max, '/', "1", max},
        {max, '/', "-1", "-99999999999999999999999999999999999999"},
        {max, '/', "0.1", nullptr},
        {"1", '/', "0.00000000000000000000000000000000000001", nullptr},
        {"-1", '/', "0.0000000000000000000000000000000000001", "-10000000000000000000000000000000000000"},
    };
    for (const auto &c : cases) {
        const Decimal a = dec(c.a), b = dec(c.b);
        // Any operator character other than '+', '-' and '*' falls through to division, so a new
        // kind of case needs its own branch here.
        const Decimal r = c.op == '+' ? a + b : c.op == '-' ? a - b : c.op == '*' ? a * b : a / b;
        // The first operand must be a std::string, since adding a char to a bare pointer would
        // move the pointer instead of joining text.
        const std::string what = std::string(c.a) + ' ' + c.op + ' ' + c.b;
        if (!c.expected)
            EXPECT_TRUE(r.isNaN()) << what << " gave " << r.toString().toStdString();
        else
            EXPECT_EQ(r.toString(), QString::fromLatin1(c.expected)) << what;
    }
}

TEST(Decimal, NotANumberStaysNotANumberThroughEveryOperation)
{
    const Decimal nan = dec("99999999999999999999999999999999999999") + Decimal(1);
    // Aborts if the setup did not overflow, because the checks below would then say nothing about
    // not-a-number.
    ASSERT_TRUE(nan.isNaN());
    // Zero does not absorb not-a-number, on either side of a product, and negating, taking the
    // magnitude or rounding does not clear it.
    for (const Decimal &r : {nan + Decimal(1), Decimal(1) - nan, nan * Decimal(0), Decimal(0) * nan, nan / Decimal(1),
                             Decimal(1) / nan, -nan, nan.abs(), nan.roundedToCents(), nan.rounded(0)})
        EXPECT_TRUE(r.isNaN());
    EXPECT_FALSE(nan < Decimal(0) || nan > Decimal(0) || nan == nan);
    // The sign and zero tests all answer false, so "not positive" does not imply zero or negative;
    // code that must know has to ask isNaN().
    EXPECT_FALSE(nan.isNegative() || nan.isPositive() || nan.isZero());

    // A long sum that passes the top stays not a number even when later terms would bring it back.
    const Decimal tenth = dec("10000000000000000000000000000000000000");
    Decimal sum;
    // Nine steps of 10^37 reach 9 * 10^37, which still has 38 digits. The tenth makes 10^38 and
    // overflows, and subtracting one step afterwards does not bring the old total back.
    for (int i = 0; i < 9; ++i)
        sum += tenth;
    EXPECT_EQ(sum.toString(), QStringLiteral("90000000000000000000000000000000000000"));
    sum += tenth;
    EXPECT_TRUE(sum.isNaN());
    sum -= tenth;
    EXPECT_TRUE(sum.isNaN());
}

TEST(Decimal, RoundingAndScaleChangesAtTheEdgeOfTheRange)
{
    // The carry runs through all the nines and adds a whole digit, which fits because the dropped
    // decimal made room for it.
    EXPECT_EQ(dec("9999999999999999999999999999999999999.9").rounded(0).toString(),
              QStringLiteral("10000000000000000000000000000000000000"));
    EXPECT_EQ(dec("-99999999999999999999999999999999999.995").roundedToCents().toString(),
              QStringLiteral("-100000000000000000000000000000000000"));
    EXPECT_EQ(dec("0.00000000000000000000000000000000000005").rounded(37).toString(),
              QStringLiteral("0.0000000000000000000000000000000000001"));
    // An exponent moves the point: past 38 whole digits the number is refused, never wrapped.
    EXPECT_EQ(Decimal::fromJsonNumber(u"9.9999999999999999999999999999999999999e37")->toString(),
              QStringLiteral("99999999999999999999999999999999999999"));
    EXPECT_FALSE(Decimal::fromJsonNumber(u"1e38").has_value());
    EXPECT_FALSE(Decimal::fromJsonNumber(u"-123e37").has_value());
    // Too small is not an error: the value rounds to zero and the optional is filled, while the
    // too large ones above leave it empty.
    EXPECT_EQ(Decimal::fromJsonNumber(u"1e-40")->toString(), QStringLiteral("0"));
    // Ordering still holds at the edges, where a difference would not fit.
    EXPECT_LT(dec("-99999999999999999999999999999999999999"), dec("99999999999999999999999999999999999999"));
    EXPECT_LT(dec("9999999999999999999999999999999999999.9"), dec("99999999999999999999999999999999999999"));
}

TEST(Decimal, CurrencyTextOfTheLargestAmountsIsTheirOwnValue)
{
    // The text shows more digits than a number can hold: 38 whole digits plus two for cents make
    // 40. The ".00" therefore cannot come from rescaling the amount to two decimals within the
    // 38-digit limit.
    EXPECT_EQ(dec("99999999999999999999999999999999999999").toCurrencyString(),
              QStringLiteral("$99,999,999,999,999,999,999,999,999,999,999,999,999.00"));
    EXPECT_EQ(dec("-999999999999999999999999999999999999.99").toCurrencyString(),
              QStringLiteral("-$999,999,999,999,999,999,999,999,999,999,999,999.99"));
    // One decimal is padded to two, again passing 38 digits in the text alone.
    EXPECT_EQ(dec("1234567890123456789012345678901234567.8").toCurrencyString(),
              QStringLiteral("$1,234,567,890,123,456,789,012,345,678,901,234,567.80"));
    EXPECT_EQ(dec("0.5").toCurrencyString(), QStringLiteral("$0.50"));
}
