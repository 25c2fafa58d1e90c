/*
 * Checks how period labels turn into day ranges, how a store offers and applies them, and how
 * search text picks rows. The label tests call PeriodLabel alone. The store tests load a harness
 * with a few transactions, set a period, custom range or search, and compare the ids of the shown
 * rows with an exact list. Those lists follow the order in which the transactions were given, not
 * their dates, so a change in row order fails them as well.
 */
#include "support/StoreScenario.h"
#include "support/StoreAccess.h"

#include "store/PeriodLabel.h"
#include "store/SearchMatcher.h"

#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::testing;

namespace {

// Keeps the order of the rows, so comparing the result with a list checks order as well as
// membership.
QStringList idsOf(const QList<Row> &rows)
{
    QStringList ids;
    for (const Row &row : rows)
        ids.append(row.id());
    return ids;
}

// Builds an instant in UTC, midnight by default, which is the form a reset custom range takes.
QDateTime utc(QDate day, QTime time = QTime(0, 0))
{
    return QDateTime(day, time, QTimeZone::utc());
}

} // namespace

TEST(PeriodLabels, ReadBackIntoTheirDays)
{
    // Both days are inclusive. The separator is an en dash with a space on each side, and February
    // shows that leap years count: 29 days in 2024, 28 in 2023.
    const struct {
        const char *label;
        QDate first;
        QDate last;
    } cases[] = {
        {"2024 – Full Year", QDate(2024, 1, 1), QDate(2024, 12, 31)},
        {"2024 – Q1", QDate(2024, 1, 1), QDate(2024, 3, 31)},
        {"2024 – Q2", QDate(2024, 4, 1), QDate(2024, 6, 30)},
        {"2024 – Q4", QDate(2024, 10, 1), QDate(2024, 12, 31)},
        {"2024 – February", QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {"2023 – February", QDate(2023, 2, 1), QDate(2023, 2, 28)},
        {"2024 – December", QDate(2024, 12, 1), QDate(2024, 12, 31)},
        // A quarter beyond the fourth rolls into the next year as the calendar does.
        {"2024 – Q5", QDate(2025, 1, 1), QDate(2025, 3, 31)},
        // Any other part stands for the whole year.
        {"2024 – Summer", QDate(2024, 1, 1), QDate(2024, 12, 31)},
        {"2024 – Q", QDate(2024, 1, 1), QDate(2024, 12, 31)},
        {"2024 – march", QDate(2024, 1, 1), QDate(2024, 12, 31)},
        {"+2024 – Q1", QDate(2024, 1, 1), QDate(2024, 3, 31)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const auto range = PeriodLabel::range(QString::fromUtf8(c.label));
        // Ends the test here when the label is not read, since the next lines dereference the
        // optional.
        ASSERT_TRUE(range);
        EXPECT_EQ(range->first, c.first);
        EXPECT_EQ(range->last, c.last);
    }

    // These give no range at all, unlike an unknown part after a valid year: no year, a plain
    // hyphen for the en dash, a third part, a year that is no whole number, or no separator.
    for (const char *none : {"All Dates", "Custom Range", "2024 - Q1", "Year – Q1", "2024 – Q1 – 2", "2024.5 – Q1",
                             " – Q1", "", "2024"}) {
        SCOPED_TRACE(none);
        EXPECT_FALSE(PeriodLabel::range(QString::fromUtf8(none)));
    }
}

TEST(PeriodLabels, MonthNamesAreTheSameWhenMadeAndRead)
{
    // The drill builds labels in whatever language the user runs; the filter must read them.
    struct LocaleGuard
    {
        // Runs even when an ASSERT leaves the test early, so a German default never leaks into
        // later tests.
        ~LocaleGuard() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    } guard;
    // US English comes last on purpose: the English literals after the loop are checked while it
    // is still the default.
    for (const QLocale &locale : {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        QLocale::setDefault(locale);
        const QStringList labels = PeriodLabel::yearLabels(2024);
        // One full year, four quarters and twelve months.
        ASSERT_EQ(labels.size(), 17);
        for (int m = 1; m <= 12; ++m) {
            // Index 0 is the full year and 1 to 4 the quarters, so January is at 5 and December at
            // 16.
            const auto range = PeriodLabel::range(labels[4 + m]);
            ASSERT_TRUE(range) << labels[4 + m].toStdString();
            EXPECT_EQ(range->first, QDate(2024, m, 1));
            // The day before the next month begins: for February 2024, 1 March less one day is the
            // 29th.
            EXPECT_EQ(range->last, QDate(2024, m, 1).addMonths(1).addDays(-1));
            EXPECT_EQ(labels[4 + m], PeriodLabel::month(2024, m));
        }
    }
    EXPECT_EQ(PeriodLabel::month(2024, 3), u"2024 – March");
    EXPECT_EQ(PeriodLabel::quarter(2024, 2), u"2024 – Q2");
    EXPECT_EQ(PeriodLabel::fullYear(2024), u"2024 – Full Year");
}

TEST(StorePeriods, EveryYearWithATransactionHasItsSeventeenLabels)
{
    StoreHarness h;
    const auto empty = storeWith(h, QList<Transaction>{});
    EXPECT_EQ(empty->periods(), (QStringList{u"All Dates"_qs, u"Custom Range"_qs}));

    // The years arrive out of order and 2024 comes three times, yet each year is listed once,
    // ascending. The undated transaction adds no year.
    const auto store = storeWith(h, {
        txn("a", QDate(2024, 5, 1), "-1", u"A"_qs),
        txn("b", QDate(2023, 12, 31), "-1", u"B"_qs),
        txn("c", QDate(2024, 1, 1), "-1", u"C"_qs),
        txn("undated", QDate(), "-1", u"D"_qs),
        txn("d", QDate(2024, 12, 31), "-1", u"E"_qs),
    });
    const QStringList periods = store->periods();
    // Two years of 17 labels between the two fixed entries: 1 + 2 * 17 + 1 = 36. The labels of
    // 2023 fill 1 to 17 and those of 2024 fill 18 to 34.
    ASSERT_EQ(periods.size(), 36);
    EXPECT_EQ(periods[0], u"All Dates");
    EXPECT_EQ(periods[1], u"2023 – Full Year");
    EXPECT_EQ(periods[2], u"2023 – Q1");
    EXPECT_EQ(periods[6], u"2023 – January");
    EXPECT_EQ(periods[18], u"2024 – Full Year");
    EXPECT_EQ(periods[34], u"2024 – December");
    EXPECT_EQ(periods[35], u"Custom Range");
}

TEST(StorePeriods, ThePeriodFiltersByDayWithBothEndsIncluded)
{
    StoreHarness h;
    // "dec" and "apr1" lie one day outside the first quarter, "jan" and "mar31" on its first and
    // last day.
    const auto store = storeWith(h, {
        txn("dec", QDate(2023, 12, 31), "-1", u"A"_qs),
        txn("jan", QDate(2024, 1, 1), "-1", u"B"_qs),
        txn("mar31", QDate(2024, 3, 31), "-1", u"C"_qs),
        txn("apr1", QDate(2024, 4, 1), "-1", u"D"_qs),
        txn("mar2", QDate(2024, 3, 2), "-1", u"E"_qs),
        txn("mar10", QDate(2024, 3, 10), "-1", u"F"_qs),
        txn("mar11", QDate(2024, 3, 11), "-1", u"G"_qs),
    });
    store->setPeriod(u"2024 – Q1"_qs);
    EXPECT_EQ(idsOf(shownRows(*store)), (QStringList{u"jan"_qs, u"mar31"_qs, u"mar2"_qs, u"mar10"_qs, u"mar11"_qs}));

    // Not a label the filter can read: no restriction.
    store->setPeriod(u"2024 - Q1"_qs);
    EXPECT_EQ(shownRows(*store).size(), 7);

    // From after To reads as the two swapped; the time of day does not count.
    store->setPeriod(u"Custom Range"_qs);
    // Once swapped, this is the last day of the range. "mar10" stays in and "mar11" out, although
    // 15:00 lies between their days' ends.
    store->setCustomFrom(utc(QDate(2024, 3, 10), QTime(15, 0)));
    store->setCustomTo(utc(QDate(2024, 3, 2)));
    EXPECT_EQ(idsOf(shownRows(*store)), (QStringList{u"mar2"_qs, u"mar10"_qs}));
    // An instant is taken to its UTC day, whatever zone it was given in.
    store->setCustomTo(QDateTime(QDate(2024, 3, 1), QTime(20, 0), QTimeZone(-6 * 3600)));
    EXPECT_EQ(idsOf(shownRows(*store)), (QStringList{u"mar2"_qs, u"mar10"_qs}));
}

TEST(StorePeriods, TheCustomRangeSpansTheTransactions)
{
    StoreHarness h;
    const auto store = storeWith(h, {
        txn("a", QDate(2024, 5, 1), "-1", u"A"_qs),
        txn("b", QDate(2023, 12, 31), "-1", u"B"_qs),
        txn("c", QDate(2024, 1, 1), "-1", u"C"_qs),
    });
    // The span runs from the earliest to the latest day, each at midnight UTC, wherever those
    // transactions stand in the list.
    bw::testing::StoreAccess::resetCustomRange(*store);
    EXPECT_EQ(store->customFrom(), utc(QDate(2023, 12, 31)));
    EXPECT_EQ(store->customTo(), utc(QDate(2024, 5, 1)));

    const auto empty = storeWith(h, QList<Transaction>{});
    // Moves one end away first, so the check below shows that the reset replaces it with the
    // harness clock when there are no transactions to span.
    empty->setCustomFrom(utc(QDate(2020, 1, 1)));
    bw::testing::StoreAccess::resetCustomRange(*empty);
    EXPECT_EQ(empty->customFrom(), h.clock);
    EXPECT_EQ(empty->customTo(), h.clock);
}

TEST(StoreSearch, WordsAlternativesExclusionsAndAmounts)
{
    StoreHarness h;
    SavedState state;
    state.transactions = {
        txn("coffee", QDate(2024, 3, 1), "-12.50", u"Blue Bottle Coffee"_qs),
        txn("tea", QDate(2024, 3, 2), "-4.00", u"Tea Garden"_qs),
        txn("refund", QDate(2024, 3, 3), "12.50", u"Hardware Store"_qs),
        txn("dash", QDate(2024, 3, 4), "-40", u"Chick-fil-A"_qs),
        txn("ref", QDate(2024, 3, 5), "-7", u"Order 12.50 ref"_qs),
    };
    // Puts "12.5" into the text of "tea", whose amount is 4, to tell a text match from an amount
    // match.
    state.transactions[1].details = {u"12.5 oz loose leaf"_qs};
    state.overrides.insert(u"tea"_qs, u"Groceries"_qs);
    const auto store = storeWith(h, state);
    // "refund" is the one positive amount; with both directions on, the search alone decides which
    // rows show.
    store->setDirection(Direction::Both);

    // Words in a group must all match, and a comma, a bar or a separate "or" starts another group.
    // An amount of 12.50 reads as "12.5", so "12.50" finds only the text of "ref", and "$" leaves
    // text out. An exclusion looks at text, not amounts: "-12.5" drops "tea" and "ref" but keeps
    // "coffee" and "refund".
    const struct {
        const char *search;
        QStringList ids;
    } cases[] = {
        {"coffee", {u"coffee"_qs}},
        {"  COFFEE\t", {u"coffee"_qs}},
        {"blue coffee", {u"coffee"_qs}},
        {"coffee -bottle", {}},
        {"bottle, tea", {u"coffee"_qs, u"tea"_qs}},
        {"bottle or tea", {u"coffee"_qs, u"tea"_qs}},
        {"bottle OR tea", {u"coffee"_qs, u"tea"_qs}},
        {"bottle|tea", {u"coffee"_qs, u"tea"_qs}},
        {"bottleortea", {}},
        // Amounts in either direction, with or without "$", as plain decimal text.
        {"12.5", {u"coffee"_qs, u"tea"_qs, u"refund"_qs, u"ref"_qs}},
        {"$12.5", {u"coffee"_qs, u"refund"_qs}},
        {"12.50", {u"ref"_qs}},
        {"40", {u"dash"_qs}},
        {"$40.00", {}},
        {"-12.5", {u"coffee"_qs, u"refund"_qs, u"dash"_qs}},
        // The category is searched too.
        {"groceries", {u"tea"_qs}},
        {"-groceries, hardware", {u"coffee"_qs, u"refund"_qs, u"dash"_qs, u"ref"_qs}},
        // Separators only: no group, no row. Blanks only: no search.
        {",", {}},
        {" , | ,", {}},
        {"   ", {u"coffee"_qs, u"tea"_qs, u"refund"_qs, u"dash"_qs, u"ref"_qs}},
        // A lone hyphen is a word like any other.
        {"-", {u"dash"_qs}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.search);
        store->setSearch(QString::fromUtf8(c.search));
        EXPECT_EQ(idsOf(shownRows(*store)), c.ids);
    }
}

TEST(StoreSearch, FollowsTheRowsThroughEdits)
{
    StoreHarness h;
    const auto store = storeWith(h, {txn("a", QDate(2024, 3, 1), "-3", u"Corner Shop"_qs)});
    store->setSearch(u"snacks"_qs);
    EXPECT_TRUE(shownRows(*store).isEmpty());
    // The merchant has no such word; the row appears because its new category matches the search
    // already set.
    store->setCategory(u"Snacks"_qs, {u"a"_qs});
    EXPECT_EQ(idsOf(shownRows(*store)), QStringList{u"a"_qs});
    store->removeAllData();
    EXPECT_TRUE(shownRows(*store).isEmpty());
    // One undo brings back the transaction together with its category, and the search still
    // applies.
    h.undoStack.undo();
    EXPECT_EQ(idsOf(shownRows(*store)), QStringList{u"a"_qs});

    // A transaction read again with other text, the row count unchanged.
    SavedState reread = store->state();
    reread.transactions[0].merchant = u"Bakery"_qs;
    reread.transactions[0].details = {u"Bread"_qs};
    // Replaces the state directly, so the rebuild must follow before searching. With one row
    // before and after, text remembered by row count alone would still find "corner".
    bw::testing::StoreAccess::setState(*store, reread);
    bw::testing::StoreAccess::rebuild(*store);
    store->setSearch(u"bread"_qs);
    EXPECT_EQ(idsOf(shownRows(*store)), QStringList{u"a"_qs});
    store->setSearch(u"corner"_qs);
    EXPECT_TRUE(shownRows(*store).isEmpty());
}

TEST(StoreSearch, UpperCasingUsesTheFullMappings)
{
    const auto matcher = SearchMatcher::parse(u"straße"_qs);
    ASSERT_TRUE(matcher);
    // The sharp s upper-cases to two letters, so the search becomes STRASSE and is found in
    // HAUPTSTRASSE 5. The text to match is passed in upper case.
    EXPECT_TRUE(matcher->matches(upperCased(u"Hauptstrasse 5"_qs), u"X"_qs, Decimal(1)));
    // Blanks alone give no matcher, which the store treats as no search.
    EXPECT_FALSE(SearchMatcher::parse(u" \t"_qs));
    // A line break is not trimmed: it is part of the word.
    EXPECT_FALSE(SearchMatcher::parse(u"tea\n"_qs)->matches(u"TEA GARDEN"_qs, u"X"_qs, Decimal(1)));
}
