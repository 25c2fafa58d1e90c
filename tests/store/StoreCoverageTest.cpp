/*
 * Builds small saved states, hands them to a store and checks the month coverage it works out for
 * each account, along with whether the statements need attention. A transaction ties an account
 * and its bank to a source file, and sourceInfo, keyed by the same file name, can give that file a
 * period; without a full period the transactions' own months count. A month the account lacks is
 * then judged by whether the bank has a statement for it from another account. Months are compared
 * as plain indices, so a year's end needs no special care.
 */
#include "support/StoreScenario.h"
#include "support/StoreAccess.h"

#include "kit/UtcCalendar.h"

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::testing;
using Month = AccountCoverage::Month;

namespace {

// The index is year × 12 + month − 1, so January 2024 is 2024 × 12 + 0 = 24288. Any day of the
// month would give the same number.
int monthOf(int year, int month)
{
    return UtcCalendar::monthIndex(QDate(year, month, 1));
}

// Keeps the dates in the order given, which lets a test pass a period with its end first.
SourceInfo period(QDate start, QDate end)
{
    SourceInfo info;
    info.periodStart = start;
    info.periodEnd = end;
    return info;
}

// One MACU statement per month of 2024 given, each with a transaction of every account named.
SavedState monthlyStatements(const QList<int> &months, const QStringList &accounts)
{
    SavedState state;
    for (int m : months) {
        // The month isn't padded: January gives "2024-1.pdf". Tests that add to these statements
        // must use the same spelling, or their transactions land in a separate file without a
        // period.
        const QString file = u"2024-%1.pdf"_qs.arg(m);
        for (const QString &account : accounts)
            state.transactions.append(txn("", QDate(2024, m, 10), "-1", u"X"_qs, account, u"MACU"_qs, file));
        // The last day is found by going to the next month's first and one day back: 1 February
        // 2024, 1 March, 29 February.
        state.sourceInfo.insert(file, period(QDate(2024, m, 1), QDate(2024, m, 1).addMonths(1).addDays(-1)));
    }
    return state;
}

} // namespace

TEST(StoreCoverage, AStatementCoversEveryMonthOfItsPeriodForEachOfItsAccounts)
{
    StoreHarness h;
    SavedState state;
    // Dec.pdf has Checking only in December and Savings only in January, but its period touches
    // both months, so both accounts get both.
    state.transactions = {
        txn("1", QDate(2023, 12, 20), "-1", u"A"_qs, u"Checking (0773)"_qs, u"MACU"_qs, u"Dec.pdf"_qs),
        txn("2", QDate(2024, 1, 5), "-1", u"B"_qs, u"Savings (0001)"_qs, u"MACU"_qs, u"Dec.pdf"_qs),
        txn("3", QDate(2024, 3, 5), "-1", u"C"_qs, u"Savings (0001)"_qs, u"MACU"_qs, u"Reversed.pdf"_qs),
    };
    state.sourceInfo.insert(u"Dec.pdf"_qs, period(QDate(2023, 12, 15), QDate(2024, 1, 14)));
    // Given end first: the same months as the ordered period.
    state.sourceInfo.insert(u"Reversed.pdf"_qs, period(QDate(2024, 4, 2), QDate(2024, 3, 3)));
    const auto store = storeWith(h, state);

    const QList<AccountCoverage> coverage = store->coverage();
    ASSERT_EQ(coverage.size(), 2);
    const AccountCoverage &checking = coverage[0];
    EXPECT_EQ(checking.id, u"MACU|0773");
    EXPECT_EQ(checking.covered, (QSet<int>{monthOf(2023, 12), monthOf(2024, 1)}));
    const AccountCoverage &savings = coverage[1];
    EXPECT_EQ(savings.id, u"MACU|0001");
    EXPECT_EQ(savings.first, monthOf(2023, 12));
    EXPECT_EQ(savings.last, monthOf(2024, 4));
    // Dec.pdf gives Savings December and January, Reversed.pdf gives March and April. February
    // lies between its first and last month with no statement from the bank, so it is the one gap.
    EXPECT_EQ(savings.missing(), QList<int>{monthOf(2024, 2)});
    EXPECT_EQ(savings.status(monthOf(2024, 2)), Month::Missing);
    EXPECT_EQ(savings.status(monthOf(2024, 4)), Month::Statement);
    EXPECT_EQ(checking.status(monthOf(2024, 3)), Month::Outside);   // after its last month: never missing
    EXPECT_TRUE(store->statementsNeedAttention());
}

TEST(StoreCoverage, WithoutAPeriodOnlyTheMonthsWithTransactionsAreCovered)
{
    StoreHarness h;
    SavedState state;
    // Export.csv has no sourceInfo entry. Its January and March transactions cover those two
    // months and say nothing about February between them.
    state.transactions = {
        txn("1", QDate(2024, 1, 5), "-1", u"A"_qs, u"Checking (0773)"_qs, u"MACU"_qs, u"Export.csv"_qs),
        txn("2", QDate(2024, 3, 5), "-1", u"B"_qs, u"Checking (0773)"_qs, u"MACU"_qs, u"Export.csv"_qs),
        txn("3", QDate(2024, 5, 5), "-1", u"C"_qs, u"Checking (0773)"_qs, u"MACU"_qs, u"Half.csv"_qs),
    };
    SourceInfo half;
    // If a start alone counted, April would be covered; it has to come out missing, with May
    // covered through the transaction.
    half.periodStart = QDate(2024, 4, 1);   // no end: no period
    state.sourceInfo.insert(u"Half.csv"_qs, half);
    const auto store = storeWith(h, state);

    const QList<AccountCoverage> coverage = store->coverage();
    ASSERT_EQ(coverage.size(), 1);
    EXPECT_EQ(coverage[0].covered, (QSet<int>{monthOf(2024, 1), monthOf(2024, 3), monthOf(2024, 5)}));
    EXPECT_EQ(coverage[0].missing(), (QList<int>{monthOf(2024, 2), monthOf(2024, 4)}));
}

TEST(StoreCoverage, InterleavedStatementsAndAccountsAreGroupedWhereverTheyRecur)
{
    // Two exports whose transactions alternate, accounts switching back and forth within one,
    // and a month coming back after another: each account gets every month it had.
    StoreHarness h;
    SavedState state;
    const QString a = u"Checking (0773)"_qs;
    const QString b = u"Savings (0001)"_qs;
    const QString x = u"X.csv"_qs;
    const QString y = u"Y.csv"_qs;
    // No file has a period here, so each transaction adds just its own month. For account a at the
    // first bank that is January (1 and 5), March (4) and June (3), drawn from both files; a
    // grouping that closed an account or file at the first change would lose some of them.
    state.transactions = {
        txn("1", QDate(2024, 1, 5), "-1", u"A"_qs, a, u"MACU"_qs, x),
        txn("2", QDate(2024, 1, 6), "-1", u"A"_qs, b, u"MACU"_qs, x),
        txn("3", QDate(2024, 6, 6), "-1", u"A"_qs, a, u"MACU"_qs, y),
        txn("4", QDate(2024, 3, 7), "-1", u"A"_qs, a, u"MACU"_qs, x),
        txn("5", QDate(2024, 1, 8), "-1", u"A"_qs, a, u"MACU"_qs, x),
        txn("6", QDate(2024, 4, 9), "-1", u"A"_qs, b, u"MACU"_qs, x),
        txn("7", QDate(2024, 8, 9), "-1", u"A"_qs, b, u"MACU"_qs, y),
        txn("8", QDate(2024, 3, 9), "-1", u"A"_qs, a, u"Chase"_qs, x),
    };
    const auto store = storeWith(h, state);

    const QList<AccountCoverage> coverage = store->coverage();
    ASSERT_EQ(coverage.size(), 3);
    // The account number is the same as in the next entry, but the bank is part of the id, so
    // transaction 8 gets an entry of its own and its March is not merged.
    EXPECT_EQ(coverage[0].id, u"Chase|0773");
    EXPECT_EQ(coverage[0].covered, (QSet<int>{monthOf(2024, 3)}));
    EXPECT_EQ(coverage[1].id, u"MACU|0773");
    EXPECT_EQ(coverage[1].covered, (QSet<int>{monthOf(2024, 1), monthOf(2024, 3), monthOf(2024, 6)}));
    EXPECT_EQ(coverage[2].id, u"MACU|0001");
    EXPECT_EQ(coverage[2].covered, (QSet<int>{monthOf(2024, 1), monthOf(2024, 4), monthOf(2024, 8)}));
}

TEST(StoreCoverage, AMonthTheBankCoveredWithoutTheAccountHadNoActivity)
{
    StoreHarness h;
    SavedState state = monthlyStatements({1, 2, 3}, {u"Checking (0773)"_qs});
    // The savings account appears in January and March only.
    state.transactions.append(txn("", QDate(2024, 1, 3), "-1", u"S"_qs, u"Savings (0001)"_qs, u"MACU"_qs, u"2024-1.pdf"_qs));
    state.transactions.append(txn("", QDate(2024, 3, 3), "-1", u"S"_qs, u"Savings (0001)"_qs, u"MACU"_qs, u"2024-3.pdf"_qs));
    const auto store = storeWith(h, state);

    const QList<AccountCoverage> coverage = store->coverage();
    ASSERT_EQ(coverage.size(), 2);
    EXPECT_EQ(coverage[0].name, u"Checking (0773)");
    EXPECT_EQ(coverage[0].status(monthOf(2024, 2)), Month::Statement);
    EXPECT_EQ(coverage[1].name, u"Savings (0001)");
    // February's statement names only Checking, but it shows that the bank's papers for the month
    // are there. Savings therefore had nothing to list, and the month is not reported as missing.
    EXPECT_EQ(coverage[1].status(monthOf(2024, 2)), Month::NoActivity);
    EXPECT_TRUE(coverage[1].missing().isEmpty());
    EXPECT_EQ(coverage[1].status(monthOf(2023, 12)), Month::Outside);
    EXPECT_FALSE(store->statementsNeedAttention());

    // A warning on any statement needs attention even when every month is there.
    state.sourceInfo[u"2024-2.pdf"_qs].warnings = {u"Checking (0773): the balances do not add up."_qs};
    // The [] above reaches the entry monthlyStatements made, so its period stays and the coverage
    // is as before. The warning alone turns the answer.
    bw::testing::StoreAccess::setState(*store, state);
    EXPECT_TRUE(store->statementsNeedAttention());
}

TEST(StoreCoverage, AGapInTheBanksStatementsIsMissing)
{
    StoreHarness h;
    const auto store = storeWith(h, monthlyStatements({1, 3}, {u"Checking (0773)"_qs}));
    const QList<AccountCoverage> coverage = store->coverage();
    ASSERT_EQ(coverage.size(), 1);
    // Unlike a month with no activity, February has no statement from this bank for any account,
    // so nothing explains the gap.
    EXPECT_EQ(coverage[0].missing(), QList<int>{monthOf(2024, 2)});
    EXPECT_TRUE(store->statementsNeedAttention());
}

TEST(StoreCoverage, AnAccountIsOneEntryNamedAsOnItsNewestStatement)
{
    StoreHarness h;
    SavedState state;
    // The newer statement comes first in the list, so taking the name from the last transaction
    // seen would give "Checking (0773)" and fail.
    state.transactions = {
        txn("1", QDate(2024, 2, 5), "-1", u"A"_qs, u"Business Checking (0773)"_qs, u"MACU"_qs, u"Feb.pdf"_qs),
        txn("2", QDate(2024, 1, 5), "-1", u"B"_qs, u"Checking (0773)"_qs, u"MACU"_qs, u"Jan.pdf"_qs),
        // The same account id at other banks stays apart; banks A to Z, then names in order.
        txn("3", QDate(2024, 1, 5), "-1", u"C"_qs, u"Account 10 (0773)"_qs, u"Apple Card"_qs, u"Card.pdf"_qs),
        txn("4", QDate(2024, 1, 6), "-1", u"D"_qs, u"Account 2 (0774)"_qs, u"Apple Card"_qs, u"Card.pdf"_qs),
    };
    const auto store = storeWith(h, state);
    const QList<AccountCoverage> coverage = store->coverage();
    ASSERT_EQ(coverage.size(), 3);
    // Numbers in names compare by value: 2 comes before 10, where character by character "10"
    // would come first. Sorting by the number in parentheses would also put 0773 ahead.
    EXPECT_EQ(coverage[0].name, u"Account 2 (0774)");
    EXPECT_EQ(coverage[1].name, u"Account 10 (0773)");
    EXPECT_EQ(coverage[2].id, u"MACU|0773");
    EXPECT_EQ(coverage[2].bank, u"MACU");
    EXPECT_EQ(coverage[2].name, u"Business Checking (0773)");
    // The id is the bank and the number in parentheses, so the renamed account stays one entry
    // holding the months of both statements.
    EXPECT_EQ(coverage[2].covered, (QSet<int>{monthOf(2024, 1), monthOf(2024, 2)}));
}

TEST(StoreCoverage, AnEmptyWorkspaceHasNoCoverageAndNeedsNoAttention)
{
    StoreHarness h;
    const auto store = storeWith(h, QList<Transaction>{});
    EXPECT_TRUE(store->coverage().isEmpty());
    EXPECT_FALSE(store->statementsNeedAttention());
}

TEST(StoreCoverage, MonthNamesAreShortNameAndYear)
{
    // Dividing by 12 gives the year and the remainder the month, counted from 0: 24289 is 2024 and
    // 1, February; 24287 is 2023 and 11, December.
    EXPECT_EQ(AccountCoverage::monthName(24288), u"Jan 2024");
    EXPECT_EQ(AccountCoverage::monthName(24289), u"Feb 2024");
    EXPECT_EQ(AccountCoverage::monthName(24287), u"Dec 2023");
    // Ties the literal indices above to the calendar's own, and shows that the day, even the 31st,
    // has no effect.
    EXPECT_EQ(UtcCalendar::monthIndex(QDate(2024, 1, 31)), 24288);
}
