/*
 * Sets the store's filters and checks which rows come through, which accounts, institutions and
 * categories are offered, and when the change is announced. The rows pass direction, own
 * transfers, institution, account, period and search; the viewed categories narrow only the shown
 * rows on top of that. The chosen institution and account are also kept in the settings per
 * workspace, so some tests read or write those keys directly. Because the store keeps the result
 * of its last filter pass and its search index between calls, the later tests compare an edited
 * store with a fresh one built from the same state.
 */
#include "support/StoreScenario.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTimeZone>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>

using namespace bw;
using namespace bw::testing;

namespace {

// Keeps the order of the rows, so the comparisons check the order as well as which rows are there.
QStringList idsOf(const QList<Row> &rows)
{
    QStringList ids;
    for (const Row &row : rows)
        ids.append(row.id());
    return ids;
}

// Takes the transaction by value and returns the changed copy, so it can wrap a txn call inside a
// list.
Transaction typed(Transaction t, const char *type)
{
    t.type = QString::fromLatin1(type);
    return t;
}

} // namespace

// A positive amount on a card can be a refund. In a spending category it counts with the money
// out, so that it offsets the purchase; in the income, transfer, payment or uncategorized cases
// below it counts only as money in.
TEST(StoreFilters, DirectionCountsACardRefundByItsCategory)
{
    const Transaction purchase = txn("purchase", QDate(2024, 3, 1), "-20.00", u"GROCER"_qs);
    const Transaction refund = typed(txn("refund", QDate(2024, 3, 2), "5.00", u"GROCER"_qs), "Credit Card Credit");
    const Transaction deposit = typed(txn("deposit", QDate(2024, 3, 3), "900", u"PAYROLL"_qs), "Deposit");
    const Transaction zero = txn("zero", QDate(2024, 3, 4), "0", u"NOTHING"_qs);

    // Only the refund's category differs between cases. The list holds what Money Out must show;
    // the result for money in is the same for all of them.
    const struct {
        const char *refundCategory;
        QStringList out;
    } cases[] = {
        {"Groceries", {u"purchase"_qs, u"refund"_qs}},
        {"Income & Deposits", {u"purchase"_qs}},
        {"Uncategorized", {u"purchase"_qs}},
        {"Transfers – to/from others", {u"purchase"_qs}},
        {"Venmo / Cash App / Apple Cash", {u"purchase"_qs}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.refundCategory);
        StoreHarness h;
        SavedState state;
        state.transactions = {purchase, refund, deposit, zero};
        // Read as UTF-8 because one category has an en dash, which the Latin-1 reading used
        // elsewhere for plain text would garble. The override fixes the category without depending
        // on any rule.
        state.overrides.insert(u"refund"_qs, QString::fromUtf8(c.refundCategory));
        const auto store = storeWith(h, state);

        EXPECT_EQ(idsOf(rowsPassing(*store, Direction::Out)), c.out);
        // Money in goes by the sign alone, so a refund in Groceries is found in both directions.
        EXPECT_EQ(idsOf(rowsPassing(*store, Direction::Inflow)), (QStringList{u"refund"_qs, u"deposit"_qs}));
        // The amount of 0 is neither out nor in, so "zero" is seen only here, as the fourth row.
        EXPECT_EQ(idsOf(rowsPassing(*store, Direction::Both)).size(), 4);
        EXPECT_EQ(idsOf(rowsPassing(*store, store->direction())), c.out);   // the current direction: Money Out
    }
}

TEST(StoreFilters, OwnTransfersAreHiddenFromEveryFilteredList)
{
    StoreHarness h;
    const auto store = storeWith(h, {
        typed(txn("move", QDate(2024, 3, 1), "-100", u"To Share 01"_qs), "Transfer Between Shares"),
        txn("buy", QDate(2024, 3, 2), "-3", u"SHOP"_qs),
    });
    // The type of the transaction, not a choice by the user, gives this category. It is asserted
    // because the rest of the test means nothing without it.
    ASSERT_EQ(store->rows()[0].category, Categorizer::ownTransfer);
    store->setChecked({u"move"_qs}, true);
    // Even with both directions allowed the transfer stays out, so hiding is a filter of its own
    // and not part of the direction.
    EXPECT_EQ(idsOf(rowsPassing(*store, Direction::Both)), QStringList{u"buy"_qs});
    EXPECT_EQ(idsOf(checkedRowsOf(*store)), QStringList{u"move"_qs});   // checked rows ignore filters

    store->setHideOwnTransfers(false);
    // Once shown, a transfer follows the sign like other rows: -100 is money out.
    EXPECT_EQ(idsOf(rowsPassing(*store, Direction::Out)), (QStringList{u"move"_qs, u"buy"_qs}));
    EXPECT_TRUE(rowsPassing(*store, Direction::Inflow).isEmpty());
}

// The institution is compared as a whole name including case, while the account is compared by the
// number in parentheses, or by the whole name if it has none.
TEST(StoreFilters, InstitutionIsExactAndAccountIsMatchedByIdAlone)
{
    StoreHarness h;
    const auto store = storeWith(h, {
        txn("self", QDate(2024, 3, 1), "-1", u"A"_qs, u"Self Visa (4321)"_qs, u"Self"_qs),
        txn("macu", QDate(2024, 3, 2), "-2", u"B"_qs, u"Checking (0773)"_qs, u"MACU"_qs),
        txn("other", QDate(2024, 3, 3), "-3", u"C"_qs, u"Business Checking (0773)"_qs, u"Zions"_qs),
        txn("plain", QDate(2024, 3, 4), "-4", u"D"_qs, u"Venmo"_qs, u"Venmo"_qs),
    });
    store->setInstitution(u"Self"_qs);
    EXPECT_EQ(idsOf(shownRows(*store)), QStringList{u"self"_qs});
    store->setInstitution(u"SELF"_qs);
    // "SELF" is offered by no transaction, yet setInstitution takes it as given; the result is an
    // empty list, not a fallback to all institutions.
    EXPECT_TRUE(shownRows(*store).isEmpty());

    store->setInstitution(Store::allInstitutions);
    store->setAccount(u"Checking (0773)"_qs);
    // 0773 exists at two banks under different names. With every institution allowed, the id alone
    // decides and both come through.
    EXPECT_EQ(idsOf(shownRows(*store)), (QStringList{u"macu"_qs, u"other"_qs}));
    store->setAccount(u"Venmo"_qs);
    // "Venmo" has no number, so the name itself serves as the id.
    EXPECT_EQ(idsOf(shownRows(*store)), QStringList{u"plain"_qs});
}

TEST(StoreFilters, ViewedCategoriesNarrowOnlyTheShownRows)
{
    StoreHarness h;
    SavedState state;
    state.transactions = {txn("a", QDate(2024, 3, 1), "-1", u"A"_qs), txn("b", QDate(2024, 3, 2), "-2", u"B"_qs)};
    state.overrides = {{u"a"_qs, u"Dining"_qs}, {u"b"_qs, u"Fuel"_qs}};
    const auto store = storeWith(h, state);
    store->setViewCategories({u"Fuel"_qs, u"Travel"_qs});
    // The viewed categories are alternatives: Fuel matches "b", and Travel, which no row has,
    // neither adds nor blocks anything.
    EXPECT_EQ(idsOf(shownRows(*store)), QStringList{u"b"_qs});
    // rowsPassing leaves the viewed categories out, so both outgoing rows remain.
    EXPECT_EQ(rowsPassing(*store, store->direction()).size(), 2);
}

// An account is an institution together with an id, and it is listed once under one name even if
// its transactions carry several.
TEST(StoreFilters, AccountsRunByInstitutionThenByAccountIdDescending)
{
    StoreHarness h;
    const auto store = storeWith(h, {
        txn("1", QDate(2024, 3, 1), "-1", u"A"_qs, u"Checking (0773)"_qs, u"MACU"_qs),
        txn("2", QDate(2024, 3, 5), "-1", u"A"_qs, u"Savings (1234)"_qs, u"MACU"_qs),
        txn("3", QDate(2024, 3, 2), "-1", u"A"_qs, u"Apple Card"_qs, u"Apple Card"_qs),
        // The newest name of 0773 wins; of two on the same day, the later one stored.
        txn("4", QDate(2024, 3, 9), "-1", u"A"_qs, u"Old Checking (0773)"_qs, u"MACU"_qs),
        txn("5", QDate(2024, 3, 9), "-1", u"A"_qs, u"Everyday (0773)"_qs, u"MACU"_qs),
        txn("6", QDate(2024, 3, 3), "-1", u"A"_qs, u"Business (0773)"_qs, u"MACU"_qs),
    });
    // MACU gives 1234 before 0773. For 0773 the latest date is March 9, shared by "4" and "5", so
    // "Everyday" wins as the later of the two; "6" is stored after them but dated March 3.
    EXPECT_EQ(store->accounts(), (QStringList{u"All Accounts"_qs, u"Apple Card"_qs, u"Savings (1234)"_qs,
                                              u"Everyday (0773)"_qs}));
    EXPECT_EQ(store->institutions(), (QStringList{u"All"_qs, u"Apple Card"_qs, u"MACU"_qs}));

    store->setInstitution(u"Apple Card"_qs);
    // The offered accounts follow the chosen institution, and the entry for all accounts stays in
    // front.
    EXPECT_EQ(store->accounts(), (QStringList{u"All Accounts"_qs, u"Apple Card"_qs}));

    // Accounts interleaved, as transactions sorted by date are: an older transaction of an
    // account seen before does not bring back its older name.
    const auto interleaved = storeWith(h, {
        txn("1", QDate(2024, 3, 1), "-1", u"A"_qs, u"Checking (0773)"_qs, u"MACU"_qs),
        txn("2", QDate(2024, 3, 2), "-1", u"A"_qs, u"Visa (1234)"_qs, u"Self"_qs),
        txn("3", QDate(2024, 3, 8), "-1", u"A"_qs, u"Everyday (0773)"_qs, u"MACU"_qs),
        txn("4", QDate(2024, 3, 3), "-1", u"A"_qs, u"Visa (1234)"_qs, u"Self"_qs),
        txn("5", QDate(2024, 3, 4), "-1", u"A"_qs, u"Checking (0773)"_qs, u"MACU"_qs),
        txn("6", QDate(2024, 3, 5), "-1", u"A"_qs, u"Visa (1234)"_qs, u"MACU"_qs),
    });
    // "Visa (1234)" appears twice because MACU and Self each have an account 1234. For 0773 the
    // March 8 name holds although "5", stored later and dated March 4, has the older name.
    EXPECT_EQ(interleaved->accounts(), (QStringList{u"All Accounts"_qs, u"Visa (1234)"_qs, u"Everyday (0773)"_qs,
                                                    u"Visa (1234)"_qs}));
    EXPECT_EQ(interleaved->institutions(), (QStringList{u"All"_qs, u"MACU"_qs, u"Self"_qs}));
}

// Numbers inside names are compared as numbers and case is ignored, so "Bank 9" comes before "bank
// 10". A plain comparison of characters would put the digit 1 ahead of 9.
TEST(StoreFilters, NamesAreListedInFileBrowserOrder)
{
    StoreHarness h;
    SavedState state;
    state.transactions = {
        txn("1", QDate(2024, 3, 1), "-1", u"A"_qs, u"Account (2)"_qs, u"bank 10"_qs),
        txn("2", QDate(2024, 3, 1), "-1", u"A"_qs, u"Account (10)"_qs, u"bank 10"_qs),
        txn("3", QDate(2024, 3, 1), "-1", u"A"_qs, u"Account (9)"_qs, u"Bank 9"_qs),
    };
    // The rules have no keywords, so they add their names to the list of categories without
    // claiming a transaction.
    state.rules = {CategoryRule(u"zoo 10"_qs, {}), CategoryRule(u"Zoo 9"_qs, {})};
    state.overrides.insert(u"1"_qs, u"apples"_qs);
    const auto store = storeWith(h, state);
    EXPECT_EQ(store->institutions(), (QStringList{u"All"_qs, u"Bank 9"_qs, u"bank 10"_qs}));
    // The accounts of "bank 10" run downwards by number, 10 before 2; as text, "2" would be the
    // larger and come first.
    EXPECT_EQ(store->accounts(), (QStringList{u"All Accounts"_qs, u"Account (9)"_qs, u"Account (10)"_qs,
                                              u"Account (2)"_qs}));
    // Three sources meet here: the names from the rules, "apples" from an override, and four
    // categories that are listed although neither the rules nor the overrides name them.
    EXPECT_EQ(store->allCategories(),
              (QStringList{u"apples"_qs, u"Income & Deposits"_qs, u"Transfers – between my accounts"_qs,
                           u"Transfers – to/from others"_qs, u"Uncategorized"_qs, u"Zoo 9"_qs, u"zoo 10"_qs}));
}

TEST(StoreFilters, ChoosingAnInstitutionKeepsOnlyAnAccountItOffers)
{
    StoreHarness h;
    const auto store = storeWith(h, {
        txn("1", QDate(2024, 3, 1), "-1", u"A"_qs, u"Checking (0773)"_qs, u"MACU"_qs),
        txn("2", QDate(2024, 3, 2), "-1", u"A"_qs, u"Venmo"_qs, u"Venmo"_qs),
        txn("3", QDate(2024, 3, 3), "-1", u"A"_qs, u"Joint (0773)"_qs, u"Zions"_qs),
    });
    const QString accountKey = u"account."_qs + workspaceId(1);
    store->setInstitution(u"MACU"_qs);
    store->setAccount(u"Checking (0773)"_qs);

    // The same institution again: stored again, the account left alone.
    h.settings->clear();
    // The settings were emptied just before, so a key found afterwards must have been written by
    // this call. The account key stays missing because the choice of account was not touched.
    store->setInstitution(u"MACU"_qs);
    EXPECT_EQ(h.settings->value(u"institution."_qs + workspaceId(1)).toString(), u"MACU");
    EXPECT_FALSE(h.settings->contains(accountKey));
    EXPECT_EQ(store->account(), u"Checking (0773)");

    // Another institution with an account of the same id: that one is chosen.
    store->setInstitution(u"Zions"_qs);
    // The old choice "Checking (0773)" is not offered at Zions, but its id is, so the choice moves
    // to the name used there instead of being dropped.
    EXPECT_EQ(store->account(), u"Joint (0773)");
    EXPECT_EQ(h.settings->value(accountKey).toString(), u"Joint (0773)");

    store->setInstitution(u"Venmo"_qs);
    // Venmo has no account 0773, so the choice falls back to all accounts, and the fallback is
    // stored as well; otherwise the old account would return with the next restore.
    EXPECT_EQ(store->account(), u"All Accounts");
    EXPECT_EQ(h.settings->value(accountKey).toString(), u"All Accounts");
}

// A chosen account decides the label alone, even with an institution chosen too; the institution's
// name appears only while all its accounts are covered.
TEST(StoreFilters, ScopeLabelNamesTheAccountsCovered)
{
    StoreHarness h;
    const auto store = storeWith(h, {txn("1", QDate(2024, 3, 1), "-1", u"A"_qs)});
    EXPECT_EQ(store->scopeLabel(), u"All Accounts");
    store->setInstitution(u"MACU"_qs);
    EXPECT_EQ(store->scopeLabel(), u"All MACU Accounts");
    store->setAccount(u"Checking (0773)"_qs);
    EXPECT_EQ(store->scopeLabel(), u"Checking (0773)");
}

TEST(StoreFilters, AnEmptyWorkspaceOffersOnlyTheAllChoices)
{
    StoreHarness h;
    // The type is spelled out because storeWith accepts a whole state as well as a list of
    // transactions, and bare braces could mean either.
    const auto store = storeWith(h, QList<Transaction>{});
    EXPECT_EQ(store->institutions(), QStringList{u"All"_qs});
    EXPECT_EQ(store->accounts(), QStringList{u"All Accounts"_qs});
    EXPECT_TRUE(rowsPassing(*store, Direction::Both).isEmpty());
    EXPECT_TRUE(checkedRowsOf(*store).isEmpty());
    store->setAccount(u"Checking (0773)"_qs);
    // With no transactions nothing offers 0773, so normalizing has to put the choice back to the
    // one entry that exists.
    bw::testing::StoreAccess::normalizeAccountSelection(*store);
    EXPECT_EQ(store->account(), u"All Accounts");
}

TEST(StoreFilters, RememberedChoicesComeBackPerWorkspace)
{
    StoreHarness h;
    const auto store = storeWith(h, {
        txn("1", QDate(2024, 3, 1), "-1", u"A"_qs, u"Checking (0773)"_qs, u"MACU"_qs),
        txn("2", QDate(2024, 3, 2), "-1", u"A"_qs, u"Household (0773)"_qs, u"MACU"_qs),
        txn("3", QDate(2024, 3, 3), "-1", u"A"_qs, u"Venmo"_qs, u"Venmo"_qs),
    });
    // Chosen in the workspace that was current before: Venmo.
    store->setInstitution(u"Venmo"_qs);
    store->setAccount(u"Venmo"_qs);
    // Written straight to the settings, behind the store's back, so that its current choice of
    // Venmo differs from what is remembered and the restore has something to do.
    h.settings->setValue(u"institution."_qs + workspaceId(1), u"MACU"_qs);
    h.settings->setValue(u"account."_qs + workspaceId(1), u"Checking (0773)"_qs);

    bw::testing::StoreAccess::restoreRememberedSelection(*store);
    EXPECT_EQ(store->institution(), u"MACU");
    EXPECT_EQ(store->account(), u"Household (0773)");   // renamed since: the newest name of 0773

    // An institution the workspace no longer has falls back to "All".
    h.settings->setValue(u"institution."_qs + workspaceId(1), u"Gone CU"_qs);
    h.settings->remove(u"account."_qs + workspaceId(1));
    bw::testing::StoreAccess::restoreRememberedSelection(*store);
    EXPECT_EQ(store->institution(), u"All");
    EXPECT_EQ(store->account(), u"All Accounts");
    // The fallback is written back, so the name of the missing institution does not stay in the
    // settings.
    EXPECT_EQ(h.settings->value(u"institution."_qs + workspaceId(1)).toString(), u"All");
}

// The store may answer a repeated question from its last pass. Each change below must therefore
// make it compute again, and a missed one would show as the old answer.
TEST(StoreFilters, ARepeatedPassSeesEveryChangeToTheRowsAndFilters)
{
    StoreHarness h;
    const auto store = storeWith(h, {
        txn("a", QDate(2024, 3, 1), "-5", u"ALPHA STORE"_qs),
        txn("b", QDate(2024, 3, 2), "-6", u"BETA SHOP"_qs),
    });
    store->setViewCategories({u"Gifts"_qs});
    EXPECT_TRUE(store->filteredPositions().isEmpty());
    // The second argument leaves the viewed categories out. Both rows pass, although no row is in
    // Gifts and the shown list is empty.
    EXPECT_EQ(store->positionsFiltered(store->direction(), false), (QList<qsizetype>{0, 1}));

    // A category changed in place, the row list keeping its buffer.
    store->setCategory(u"Gifts"_qs, {u"b"_qs});
    // The number of rows and their order are the same as before, so a cached pass judged by those
    // alone would still say that nothing is shown.
    EXPECT_EQ(store->filteredPositions(), QList<qsizetype>{1});
    EXPECT_EQ(idsOf(shownRows(*store)), QStringList{u"b"_qs});

    // Each filter the pass reads moves its answer on.
    store->setSearch(u"alpha"_qs);
    EXPECT_TRUE(store->filteredPositions().isEmpty());
    // The search ignores case and finds "ALPHA STORE" at position 0. The shown list stays empty,
    // because that row is not in Gifts.
    EXPECT_EQ(store->positionsFiltered(store->direction(), false), QList<qsizetype>{0});
    store->setSearch(QString());
    store->setDirection(Direction::Inflow);
    // Both amounts are negative, so nothing is left for money in.
    EXPECT_TRUE(store->positionsFiltered(store->direction(), false).isEmpty());
    store->setDirection(Direction::Out);
    store->setViewCategories({});
    // An empty set of viewed categories means no narrowing, not that nothing may be shown.
    EXPECT_EQ(store->filteredPositions(), (QList<qsizetype>{0, 1}));
}

// Each change to what the shown rows read is announced once, and an operation that changes several
// of those properties in one turn of the event loop is announced once too. Changes the shown rows
// do not read are not announced.
TEST(StoreFilters, ShownRowsChangedOncePerChange)
{
    // One store serves all the cases, so each starts from what the earlier ones left. Their order
    // matters: the range moved "while it is the period" needs the case before it to have chosen
    // the custom range.
    StoreHarness h;
    const auto store = storeWith(h, {
        txn("cafe", QDate(2024, 3, 1), "-4", u"CAFE"_qs),
        txn("visa", QDate(2024, 4, 2), "-9", u"SHOP"_qs, u"Visa (1234)"_qs, u"Self"_qs),
    });
    const QDateTime march(QDate(2024, 3, 1), QTime(0, 0), QTimeZone::utc());
    using Change = std::function<void(Store &)>;
    // The last number is how many announcements one turn may bring. Ticked categories and the
    // report source have 0 because they do not decide which rows are shown, unlike the viewed
    // categories, which have 1.
    const struct {
        const char *what;
        Change change;
        int announced;
    } cases[] = {
        {"search", [](Store &s) { s.setSearch(u"CAFE"_qs); }, 1},
        {"direction", [](Store &s) { s.setDirection(Direction::Both); }, 1},
        {"own transfers", [](Store &s) { s.setHideOwnTransfers(false); }, 1},
        {"institution", [](Store &s) { s.setInstitution(u"Self"_qs); }, 1},
        {"account", [](Store &s) { s.setAccount(u"Visa (1234)"_qs); }, 1},
        {"period", [](Store &s) { s.setPeriod(u"2024 – March"_qs); }, 1},
        {"viewed categories", [](Store &s) { s.setViewCategories({u"Dining"_qs}); }, 1},
        {"category of a row", [](Store &s) { s.setCategory(u"Coffee"_qs, {u"cafe"_qs}); }, 1},
        {"search, period and direction at once",
         [](Store &s) {
             // Three setters each change what is shown, but the first one's announcement covers
             // the turn and the other two add none.
             s.setSearch(u"SHOP"_qs);
             s.setPeriod(u"2024 – April"_qs);
             s.setDirection(Direction::Out);
         },
         1},
        {"custom range chosen and moved",
         [&](Store &s) {
             // The range starts to count once it is the period, so choosing it comes first; moving
             // both ends afterwards in the same turn stays within the one announcement.
             s.setPeriod(PeriodLabel::customRange);
             s.setCustomFrom(march);
             s.setCustomTo(march.addDays(3));
         },
         1},
        {"custom range moved while it is the period", [&](Store &s) { s.setCustomTo(march.addDays(9)); }, 1},
        {"another workspace", [](Store &s) { s.createWorkspace(u"Business"_qs); }, 1},
        {"same search again", [](Store &s) { s.setSearch(s.search()); }, 0},
        {"ticked categories", [](Store &s) { s.setSelectedCategories({u"Shopping"_qs}); }, 0},
        {"report source", [](Store &s) { s.setReportSource(ReportSource::Selected); }, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Ends the turn of whatever ran before. Without it a change could fall into a turn that
        // has already been announced, and the spy would count 0.
        QCoreApplication::processEvents();
        QSignalSpy spy(store.get(), &Store::shownRowsChanged);
        c.change(*store);
        // Gives a second, delayed announcement the chance to arrive before the count, so 1 means
        // once for the whole turn.
        QCoreApplication::processEvents();
        EXPECT_EQ(spy.count(), c.announced);
        // The next turn's change is announced again.
        spy.clear();
        store->setSearch(store->search() + u"X"_qs);
        // Counted before the event loop runs again, so the first change of a turn is announced at
        // once and not put off until the turn ends.
        EXPECT_EQ(spy.count(), 1);
        // Puts the search back to empty and ends the turn, so the added letter does not hide rows
        // from the next case or use up its announcement.
        store->setSearch(QString());
        QCoreApplication::processEvents();
    }

    // The custom range narrows nothing while another period is chosen.
    store->setPeriod(PeriodLabel::allDates);
    // Choosing another period is itself a change, so its turn must be over before the spy is set
    // up.
    QCoreApplication::processEvents();
    QSignalSpy spy(store.get(), &Store::shownRowsChanged);
    store->setCustomFrom(march.addYears(-1));
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 0);
}

TEST(StoreFilters, AfterAnEditOfCategoriesTheShownRowsAreThoseAFreshPassGives)
{
    // An edit of categories changes a few rows; the last filter pass and the search index are
    // carried over with only those rows tested again, which must come to what a store that
    // filters the edited state afresh shows.
    SavedState start;
    // The rows differ in sign and type so that a change of category can move some of them in or
    // out of Money Out, and not only change the text a search looks at.
    start.transactions = {
        txn("coffee", QDate(2024, 3, 1), "-12.50", u"BLUE BOTTLE COFFEE"_qs),
        txn("fuel", QDate(2024, 3, 2), "-40.00", u"SHELL OIL"_qs),
        typed(txn("refund", QDate(2024, 3, 3), "5.00", u"GROCER"_qs), "Credit Card Credit"),
        txn("widgets", QDate(2024, 3, 4), "-8.25", u"WIDGETRY"_qs),
        typed(txn("pay", QDate(2024, 3, 5), "900", u"PAYROLL"_qs), "Deposit"),
    };
    // Starts the refund outside Money Out. Setting it to Travel then brings it in, so an edit has
    // to add a row to the carried pass as well as remove one.
    start.overrides.insert(u"refund"_qs, u"Income & Deposits"_qs);

    // Each filter depends on the category in its own way: through the direction of a refund,
    // through hidden transfers, through the search text or through the viewed categories. The
    // first changes nothing and uses the store's defaults.
    const struct {
        const char *name;
        std::function<void(Store &)> set;
    } filters[] = {
        {"money out, own transfers hidden", [](Store &) {}},
        {"both directions, own transfers shown",
         [](Store &s) {
             s.setDirection(Direction::Both);
             s.setHideOwnTransfers(false);
         }},
        {"a search for a category", [](Store &s) { s.setSearch(u"travel"_qs); }},
        {"viewed categories", [](Store &s) { s.setViewCategories({u"Travel"_qs}); }},
    };
    // The steps run in this order on one store and build on each other. After four edits the two
    // undos take back the fourth and the third, and the redo clears the categories again.
    const struct {
        const char *name;
        std::function<void(Store &, QUndoStack &)> step;
    } steps[] = {
        {"set", [](Store &s, QUndoStack &) { s.setCategory(u"Travel"_qs, {u"coffee"_qs, u"refund"_qs}); }},
        {"own transfer", [](Store &s, QUndoStack &) { s.setCategory(Categorizer::ownTransfer, {u"fuel"_qs}); }},
        {"cleared", [](Store &s, QUndoStack &) { s.setCategory(std::nullopt, {u"coffee"_qs, u"refund"_qs}); }},
        // Ids taken from the rows, as the table's selection gives them, share the rows' text.
        {"set by the rows' own ids",
         [](Store &s, QUndoStack &) {
             // Positions 3 and 2 are "widgets" and "refund", handed over in the reverse of the row
             // order.
             s.setCategory(u"Travel"_qs, {s.rows()[3].id(), s.rows()[2].id()});
         }},
        {"undo", [](Store &, QUndoStack &u) { u.undo(); }},
        {"undo again", [](Store &, QUndoStack &u) { u.undo(); }},
        {"redo", [](Store &, QUndoStack &u) { u.redo(); }},
    };
    for (const auto &f : filters) {
        SCOPED_TRACE(f.name);
        StoreHarness h;
        const auto store = storeWith(h, start);
        f.set(*store);
        // Called for its effect, with the result ignored: without a pass made before the edits
        // there would be nothing to carry over, and the test would compare two fresh passes.
        store->filteredPositions();   // the pass the edits carry over
        for (const auto &s : steps) {
            SCOPED_TRACE(s.name);
            s.step(*store, h.undoStack);
            // A harness of its own for each comparison, so the fresh store shares neither settings
            // nor undo steps with the one under test.
            StoreHarness freshHarness;
            const auto fresh = storeWith(freshHarness, store->state());
            // The fresh store gets only the saved state, so the same filter has to be set again
            // before the two can be compared.
            f.set(*fresh);
            EXPECT_EQ(idsOf(shownRows(*store)), idsOf(shownRows(*fresh)));
            // Positions are compared besides the ids because the carried pass holds positions; the
            // full rows follow, so a category left stale in a hidden row is noticed too.
            EXPECT_EQ(store->filteredPositions(), fresh->filteredPositions());
            EXPECT_EQ(store->rows(), fresh->rows());
        }
    }
}

TEST(StoreFilters, AnEditByARowsOwnIdReachesEveryRowWithThatId)
{
    // A file edited by hand can hold two transactions with one id. The choice is stored by id,
    // so both rows show it, also when the id handed in is the very text of one of them.
    SavedState start;
    start.transactions = {
        txn("twice", QDate(2024, 3, 1), "-12.50", u"BLUE BOTTLE COFFEE"_qs),
        txn("other", QDate(2024, 3, 2), "-40.00", u"SHELL OIL"_qs),
        txn("twice", QDate(2024, 3, 3), "-8.25", u"WIDGETRY"_qs),
    };
    StoreHarness h;
    const auto store = storeWith(h, start);
    store->setSearch(u"a"_qs);   // a search makes the index an edit looks rows up with
    // Run for its effect, while the search is set, so that the pass really looks at the search
    // text. The search is then cleared again, which leaves both outgoing "twice" rows free to be
    // shown.
    store->filteredPositions();
    store->setSearch(QString());

    // The id comes straight from row 0, so an edit that looked only for that one string and
    // stopped there would miss row 2.
    store->setCategory(u"Travel"_qs, {store->rows()[0].id()});

    StoreHarness freshHarness;
    const auto fresh = storeWith(freshHarness, store->state());
    EXPECT_EQ(store->rows(), fresh->rows());
    // Read by position, because a lookup by id would stop at row 0 and say nothing about the
    // second row with that id.
    EXPECT_EQ(store->rows()[2].category, u"Travel"_qs);
}
