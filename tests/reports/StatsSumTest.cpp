#include "ReportRows.h"

#include "reports/StatsSum.h"

#include <gtest/gtest.h>

using namespace bw;
using bw::test::dec;

namespace {

// The fast sum must agree exactly with adding the Decimals one by one.
void expectSameAsDecimal(const QList<const char *> &values)
{
    MoneySum fast;
    MoneySum negated;
    Decimal slow;
    for (const char *v : values) {
        fast.add(dec(v));
        negated.subtract(dec(v));
        slow += dec(v);
    }
    EXPECT_EQ(fast.value(), slow);
    EXPECT_EQ(negated.value(), -slow);
    EXPECT_EQ(fast.value().toString(), slow.toString());

    // Sums of parts add up to the sum of the whole.
    MoneySum firstHalf, secondHalf;
    for (qsizetype i = 0; i < values.size(); ++i)
        (i < values.size() / 2 ? firstHalf : secondHalf).add(dec(values[i]));
    firstHalf += secondHalf;
    EXPECT_EQ(firstHalf.value(), slow);
}

} // namespace

TEST(MoneySum, ExactAcrossScalesAndSizes)
{
    expectSameAsDecimal({});
    expectSameAsDecimal({"0.1", "0.1", "0.1", "0.1", "0.1", "0.1", "0.1", "0.1", "0.1", "0.1"});
    expectSameAsDecimal({"1.5", "0.25", "3", "-4.75", "0.001", "-12.10"});
    expectSameAsDecimal({"-0.005", "0.0000000000000000000000000001", "5"});
    // Near the top of what a Decimal holds: past the fast range, into the side sum.
    expectSameAsDecimal({"999999999999999999999999999999999999", "999999999999999999999999999999999999",
                         "0.5", "-1", "999999999999999999999999999999999999"});
    expectSameAsDecimal({"1234567890123456789012345678901234567", "0.5", "-1.5"});
    // A scale so fine that the running sum cannot be scaled to it.
    expectSameAsDecimal({"123456789012345678901234", "0.00000000000000001", "-1"});
    expectSameAsDecimal({"0.00000000000000001", "123456789012345678901234", "-1"});
}

TEST(StatsSum, FeedsTheTotalsRule)
{
    StatsSum sum;
    sum.add(dec("-10"), false);
    sum.add(dec("4"), true);
    sum.add(dec("25"), false);
    sum.add(dec("0"), false);
    sum.add(dec("-3"), true);
    const ReportStats st = sum.stats();
    EXPECT_EQ(st.count, 5);
    EXPECT_EQ(st.outCount, 3);
    EXPECT_EQ(st.inCount, 1);
    EXPECT_EQ(st.spent, dec("9"));
    EXPECT_EQ(st.moneyIn, dec("25"));
    EXPECT_EQ(st.net, dec("16"));
}
