#include "ReportRows.h"

#include "reports/ReportChunks.h"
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

// The chunked reports add whole-cent amounts as integers: the figures must be those of
// adding the same amounts as decimals, for every sign and refund.
TEST(StatsSum, CentsSumGivesWhatDecimalsGive)
{
    const QList<std::pair<const char *, bool>> rows{
        {"-12.34", false}, {"5.01", false}, {"0", false},     {"25.00", true}, {"-0.99", true},
        {"0", true},       {"100", false},  {"-7.50", false}, {"0.01", false}, {"-100000000.00", false},
    };
    StatsSum decimals;
    CentsSum cents;
    for (const auto &[amount, refund] : rows) {
        decimals.add(dec(amount), refund);
        const Decimal hundredfold = dec(amount) * Decimal(100LL);
        ASSERT_EQ(hundredfold.scale(), 0) << amount;
        cents.add(qint64(hundredfold.coefficient()), refund);
    }
    const ReportStats a = decimals.stats();
    const ReportStats b = cents.stats();
    EXPECT_EQ(b.count, a.count);
    EXPECT_EQ(b.outCount, a.outCount);
    EXPECT_EQ(b.inCount, a.inCount);
    EXPECT_EQ(b.spent, a.spent);
    EXPECT_EQ(b.moneyIn, a.moneyIn);
    EXPECT_EQ(b.net, a.net);
    EXPECT_EQ(a.outCount, 6) << "the refunds count as money out, zero ones too";
}
