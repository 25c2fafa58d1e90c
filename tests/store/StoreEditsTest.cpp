/*
 * Edits a store through its public calls and checks the state in memory, the rows built from it,
 * the state read back from disk and the undo stack against each other. A test seeds the store
 * through storeWith, makes its edits, and then reads how many steps the harness's stack holds,
 * because that count separates a recorded edit from a call that did nothing. The store and the
 * stack are tied together without either owning the other, so several tests take one away, or
 * switch the workspace, while a step is still waiting. StoreAccess reaches the few internals that
 * public calls do not offer, such as a forced rebuild or the importing flag.
 */
#include "support/StoreScenario.h"
#include "support/StoreAccess.h"
#include "store/ContentIds.h"

#include <QAction>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace bw;
using namespace bw::testing;

namespace {

// The first two entries name no account and so get the default of txn, which the rename tests rely
// on being "Checking (0773)"; only "c" is put in another account. The ids are plain letters, so
// tests can name a transaction directly in overrides and check marks.
QList<Transaction> twoMonths()
{
    return {
        txn("a", QDate(2024, 3, 4), "-12.50", u"BLUE BOTTLE COFFEE"_qs),
        txn("b", QDate(2024, 3, 9), "-40.00", u"SHELL OIL 57442"_qs),
        txn("c", QDate(2024, 4, 2), "-8.25", u"WIDGETRY SUPPLY LTD"_qs, u"Savings (0001)"_qs),
    };
}

// The rows an edit leaves must be what building them afresh from the state gives.
::testing::AssertionResult rowsMatchTheState(Store &store)
{
    // The list is kept by value because the rebuild below replaces the store's rows; a reference
    // would compare the rebuilt list with itself and pass whatever the edit had left.
    const QList<Row> rows = store.rows();
    bw::testing::StoreAccess::rebuild(store);
    if (rows == store.rows())
        return ::testing::AssertionSuccess();
    // The result is returned rather than asserted here, so that a failure is reported at the line
    // of the calling test, with its SCOPED_TRACE.
    return ::testing::AssertionFailure() << "the rows differ from a rebuild";
}

// Looks the row up by id and returns the first match. The result is a reference, so callers read
// or copy the one field they need at once, before a further edit can replace the rows.
const Row &rowOf(const Store &store, const QString &id)
{
    for (const Row &row : store.rows()) {
        if (row.id() == id)
            return row;
    }
    // Static, because the function returns a reference and the fallback must outlive the call.
    // ADD_FAILURE does not stop the test, so the caller goes on with this default row after the
    // missing id has been reported.
    static const Row none;
    ADD_FAILURE() << "no row " << id.toStdString();
    return none;
}

} // namespace

// Runs each edit through the same cycle of edit, undo and redo, comparing state, disk and rows at
// each stop. A new kind of edit needs only a line in the table, as long as the starting state
// gives it something to change.
TEST(StoreEdits, EveryEditIsOneNamedStepAndIsWrittenAtOnce)
{
    // The action is the exact text the step must carry. The Save Group entry ticks a category
    // first, since saving with nothing ticked does nothing, and still has to end with a single
    // step.
    const struct {
        const char *action;
        std::function<void(Store &)> edit;
    } edits[] = {
        {"Set Category", [](Store &s) { s.setCategory(u"Travel"_qs, {u"a"_qs}); }},
        {"Always Categorize", [](Store &s) { s.alwaysCategorize(u"SHELL OIL"_qs, u"Fuel"_qs); }},
        {"Check", [](Store &s) { s.setChecked({u"a"_qs, u"b"_qs}, true); }},
        {"Uncheck", [](Store &s) { s.setChecked({u"a"_qs}, false); }},
        {"Save Group", [](Store &s) { s.toggleCategory(u"Dining"_qs); s.saveGroup(u"Food"_qs); }},
        {"Edit Category Rules", [](Store &s) { s.updateRules({CategoryRule(u"Coffee"_qs, {u"COFFEE"_qs})}); }},
        {"Rename Account", [](Store &s) { s.renameAccount(u"Checking (0773)"_qs, u"Household (0773)"_qs, s.institution()); }},
        {"Remove All Data", [](Store &s) { s.removeAllData(); }},
        {"Delete Group", [](Store &s) { s.deleteGroup(u"Old"_qs); }},
        {"Set Schedule C Line", [](Store &s) { s.setScheduleCLine(u"24b"_qs, u"Dining"_qs); }},
        {"Set Schedule C Line", [](Store &s) { s.setScheduleCLines({{u"Dining"_qs, u"24b"_qs}, {u"Travel"_qs, u"24a"_qs}}); }},
    };
    for (const auto &e : edits) {
        SCOPED_TRACE(e.action);
        // A new harness for each entry keeps the stack count at 0 before the edit and keeps one
        // edit's file from being read as the next one's.
        StoreHarness h;
        SavedState start;
        start.transactions = twoMonths();
        // The check mark on "a" gives Uncheck something to remove, just as the group "Old" does
        // for Delete Group. Without them those two edits would leave the state equal to the start.
        start.checked = {u"a"_qs};
        start.groups.insert(u"Old"_qs, {u"Dining"_qs});
        const auto store = storeWith(h, start);
        // Made before the edit so that it has to follow the stack's text as it changes. It has no
        // parent, so the unique_ptr deletes it, and being declared after the harness it goes
        // before the stack does.
        const std::unique_ptr<QAction> undoAction(h.undoStack.createUndoAction(nullptr));

        e.edit(*store);

        // One call is one step however much it touches: the entry that sets two Schedule C lines
        // also counts 1, so a single undo takes both back.
        EXPECT_EQ(h.undoStack.count(), 1);
        EXPECT_EQ(h.undoStack.undoText(), QString::fromLatin1(e.action));
        EXPECT_EQ(undoAction->text(), u"Undo "_qs + QString::fromLatin1(e.action));
        // Guards the checks after undo: an edit that changed nothing would pass them without
        // proving anything.
        EXPECT_NE(store->state(), start);
        EXPECT_TRUE(rowsMatchTheState(*store));
        const auto onDisk = savedOnDisk(*store);
        // ASSERT rather than EXPECT, because the next line dereferences the optional. It leaves
        // the whole test, so the remaining edits of the table are not run after such a failure.
        ASSERT_TRUE(onDisk);
        EXPECT_EQ(*onDisk, store->state());

        // Undo puts the whole state back and writes it; redo brings the edit again.
        const SavedState edited = store->state();
        // The edited state was copied just before this, since the undo replaces what state() gives
        // and the redo is compared with that copy.
        h.undoStack.undo();
        EXPECT_EQ(store->state(), start);
        // Comparing the optional itself also covers a missing file, because an empty optional is
        // unequal to any state.
        EXPECT_EQ(savedOnDisk(*store), start);
        EXPECT_TRUE(rowsMatchTheState(*store));
        EXPECT_EQ(h.undoStack.redoText(), QString::fromLatin1(e.action));
        h.undoStack.redo();
        EXPECT_EQ(store->state(), edited);
        EXPECT_EQ(savedOnDisk(*store), edited);
        EXPECT_TRUE(rowsMatchTheState(*store));
    }
}

// The undo stack is optional. The count is read from the stack that was detached, which shows that
// the store really let go of it.
TEST(StoreEdits, WithoutAnUndoStackEditsApplyAndSaveWithoutSteps)
{
    StoreHarness h;
    const auto store = storeWith(h, twoMonths());
    store->setUndoStack(nullptr);
    store->setCategory(u"Travel"_qs, {u"a"_qs});
    EXPECT_EQ(rowOf(*store, u"a"_qs).category, u"Travel");
    EXPECT_EQ(savedOnDisk(*store)->overrides.value(u"a"_qs), u"Travel");
    EXPECT_EQ(h.undoStack.count(), 0);
}

TEST(StoreEdits, ClearingACategoryFallsBackToTheRules)
{
    StoreHarness h;
    const auto store = storeWith(h, twoMonths());
    // Copied as a string before the edits, so the category given by the rules stays available
    // after the row has changed.
    const QString byRules = rowOf(*store, u"b"_qs).category;
    int rowChanges = 0;
    QObject::connect(store.get(), &Store::rowsChanged, [&] { ++rowChanges; });
    store->setCategory(u"Travel"_qs, {u"a"_qs, u"b"_qs});
    EXPECT_EQ(rowOf(*store, u"b"_qs).category, u"Travel");
    // Two rows changed in one call and the signal came once, so listeners refresh once per edit
    // and not once per row.
    EXPECT_EQ(rowChanges, 1);

    // An absent category removes the override instead of storing an empty one, which is why the
    // key must be gone from the state below.
    store->setCategory(std::nullopt, {u"b"_qs});
    EXPECT_EQ(rowOf(*store, u"b"_qs).category, byRules);
    EXPECT_EQ(rowOf(*store, u"a"_qs).category, u"Travel");
    EXPECT_FALSE(store->state().overrides.contains(u"b"_qs));
    EXPECT_TRUE(rowsMatchTheState(*store));

    // Choosing the category the rules give anyway changes no row.
    store->setCategory(byRules, {u"b"_qs});
    // The total is 2 from the first two edits: setting Travel and clearing "b". This third edit
    // stores an override equal to what the rules give, so the state changes while the row stays as
    // it was.
    EXPECT_EQ(rowChanges, 2);
    store->setCategory(std::nullopt, {u"b"_qs});
    EXPECT_EQ(rowChanges, 2);

    // An empty set of ids still records its step and writes.
    store->setCategory(u"Travel"_qs, {});
    // All five calls count: Travel on two rows, the clearing, the rule's own category, the second
    // clearing and the empty set. Recording a step therefore does not depend on whether a row
    // changed.
    EXPECT_EQ(h.undoStack.count(), 5);
}

// A new rule goes to the front of the list and the first match decides. An earlier rule for the
// same text is kept behind it and no longer reached for that text.
TEST(StoreEdits, TheLaterAlwaysCategorizeRuleWins)
{
    StoreHarness h;
    const auto store = storeWith(h, twoMonths());
    const qsizetype rulesBefore = store->state().rules.size();
    store->alwaysCategorize(u"BLUE BOTTLE COFFEE"_qs, u"Coffee"_qs);
    store->alwaysCategorize(u"BLUE BOTTLE COFFEE"_qs, u"Treats"_qs);

    const QList<CategoryRule> &rules = store->state().rules;
    // Asserted before indexing, since rules[0] and rules[1] need both entries to exist. Growth by
    // exactly two also shows that the second call did not replace the first rule.
    ASSERT_EQ(rules.size(), rulesBefore + 2);
    EXPECT_EQ(rules[0].category, u"Treats");
    EXPECT_EQ(rules[0].keywords, QStringList{u"BLUE BOTTLE COFFEE"_qs});
    EXPECT_EQ(rules[1].category, u"Coffee");
    // Two rules made from the same text still need ids of their own, because the keywords alone
    // could not tell them apart.
    EXPECT_NE(rules[0].id, rules[1].id);
    EXPECT_EQ(rowOf(*store, u"a"_qs).category, u"Treats");
}

TEST(StoreEdits, CheckingNeitherRebuildsNorRecategorizes)
{
    StoreHarness h;
    const auto store = storeWith(h, twoMonths());
    // Taken before the first mark, to show at the end that checking leaves the rows equal. The
    // marks are kept in the state as a set of ids.
    const QList<Row> rows = store->rows();
    int rebuilt = 0;
    QObject::connect(store.get(), &Store::categorizerChanged, [&] { ++rebuilt; });

    store->setChecked({u"a"_qs, u"c"_qs}, true);
    store->setChecked({u"a"_qs}, true);   // already checked: a step all the same
    store->setChecked({u"c"_qs}, false);
    // The marks go from {a, c} to {a, c} again and then to {a}; the repeated mark adds nothing to
    // the set.
    EXPECT_EQ(store->state().checked, QSet<QString>{u"a"_qs});
    EXPECT_EQ(h.undoStack.count(), 3);
    EXPECT_EQ(h.undoStack.undoText(), u"Uncheck");
    EXPECT_EQ(rebuilt, 0);
    EXPECT_EQ(store->rows(), rows);
}

// The ticked categories are a selection apart from the saved groups: toggling one makes no step,
// and only a save or a delete goes on the stack.
TEST(StoreEdits, SavingAGroupStoresTheTickedCategoriesSortedUnderTheTrimmedName)
{
    StoreHarness h;
    const auto store = storeWith(h, twoMonths());

    // Nothing ticked, or a blank name: nothing happens.
    store->saveGroup(u"Travel"_qs);
    store->toggleCategory(u"Lodging"_qs);
    store->toggleCategory(u"Airfare"_qs);
    store->toggleCategory(u"Fuel"_qs);
    store->toggleCategory(u"Fuel"_qs);   // unticked again
    store->saveGroup(u" \t "_qs);
    // Still 0 after four toggles and two refused saves. The first save had nothing ticked; the
    // second had ticks, but its name was blank once trimmed.
    EXPECT_EQ(h.undoStack.count(), 0);
    EXPECT_TRUE(store->state().groups.isEmpty());

    store->saveGroup(u"  Travel \t"_qs);
    // Lodging was ticked before Airfare and Fuel was ticked twice, so the stored list shows both
    // the sorting and the removal of Fuel.
    EXPECT_EQ(store->state().groups.value(u"Travel"_qs), (QStringList{u"Airfare"_qs, u"Lodging"_qs}));
    // Saving leaves the ticks in place, and the next save in this test depends on that: it ticks
    // nothing itself.
    EXPECT_EQ(store->selectedCategories(), (QSet<QString>{u"Airfare"_qs, u"Lodging"_qs}));

    // Line breaks are part of the name; an existing group is replaced.
    store->saveGroup(u"Trips\n"_qs);
    // Here only the spaces and tabs around a name are cut. An account name in renameAccount loses
    // its line breaks as well, so the two must not share one trimming rule.
    EXPECT_TRUE(store->state().groups.contains(u"Trips\n"_qs));
    store->toggleCategory(u"Lodging"_qs);
    store->saveGroup(u"Travel"_qs);
    EXPECT_EQ(store->state().groups.value(u"Travel"_qs), QStringList{u"Airfare"_qs});

    store->deleteGroup(u"Travel"_qs);
    EXPECT_FALSE(store->state().groups.contains(u"Travel"_qs));
    // The count after the first deletion is the baseline: deleting a group that is no longer there
    // must not add a step.
    const int steps = h.undoStack.count();
    store->deleteGroup(u"Travel"_qs);
    EXPECT_EQ(h.undoStack.count(), steps);
}

TEST(StoreEdits, UpdatingRulesRecategorizesEveryRow)
{
    StoreHarness h;
    const auto store = storeWith(h, twoMonths());
    // The list given replaces the old one completely. "WIDGETRY SUPPLY LTD" contains neither
    // keyword, so "c" ends up uncategorized.
    store->updateRules({CategoryRule(u"Coffee"_qs, {u"COFFEE"_qs}), CategoryRule(u"Fuel"_qs, {u"SHELL"_qs})});
    EXPECT_EQ(rowOf(*store, u"a"_qs).category, u"Coffee");
    EXPECT_EQ(rowOf(*store, u"b"_qs).category, u"Fuel");
    EXPECT_EQ(rowOf(*store, u"c"_qs).category, Categorizer::uncategorized);

    // The same list again is still an edit.
    store->updateRules(store->state().rules);
    // An equal list is not filtered out here, whereas renameAccount drops a rename to the same
    // name.
    EXPECT_EQ(h.undoStack.count(), 2);
}

// The part in parentheses is the account's id, so "Checking (0773)" and "Business Checking (0773)"
// at one institution are one account. A new name that keeps 0773 changes only the label, and ids
// built from the account must stay as they are.
TEST(StoreEdits, RenamingKeepingTheAccountIdKeepsEveryTransactionId)
{
    StoreHarness h;
    SavedState state;
    state.transactions = {
        txn("x", QDate(2024, 3, 1), "-1", u"A"_qs, u"Checking (0773)"_qs),
        txn("y", QDate(2024, 3, 2), "-2", u"B"_qs, u"Business Checking (0773)"_qs),
        txn("z", QDate(2024, 3, 3), "-3", u"C"_qs, u"Savings (0001)"_qs),
        txn("w", QDate(2024, 3, 4), "-4", u"D"_qs, u"Checking (0773)"_qs, u"Apple Card"_qs, u"Card.pdf"_qs),
    };
    // The letters x, y, z and w are placeholders with no account in them; they are replaced first
    // so that the comparison of ids below means something.
    reassignIDs(state);
    const auto store = storeWith(h, state);
    // Copies the ids out before the rename; reading them from the state afterwards would compare
    // the new list with itself.
    const QStringList idsBefore = [&] {
        QStringList ids;
        for (const Transaction &t : store->state().transactions)
            ids.append(t.id);
        return ids;
    }();

    // The spaces in front and the line break behind are cut before the name is stored, as the
    // results below show.
    store->renameAccount(u"Checking (0773)"_qs, u"  Household (0773)\n"_qs, u"MACU"_qs);

    const QList<Transaction> &after = store->state().transactions;
    EXPECT_EQ(after[0].account, u"Household (0773)");
    EXPECT_EQ(after[1].account, u"Household (0773)");
    EXPECT_EQ(after[2].account, u"Savings (0001)");
    EXPECT_EQ(after[3].account, u"Checking (0773)");   // another institution
    for (qsizetype i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].id, idsBefore[i]);
    // The rename is remembered under institution and account id, "MACU|0773", not under the old
    // name. That is why two differently named transactions leave a single entry.
    EXPECT_EQ(store->state().accountRenames, (QMap<QString, QString>{{u"MACU|0773"_qs, u"Household (0773)"_qs}}));
}

TEST(StoreEdits, RenamingFindsTheAccountByItsInstitutionNotByTheFirstMatch)
{
    // Two banks with an account of the same name; the other bank's transactions come first.
    StoreHarness h;
    SavedState state;
    state.transactions = {
        txn("1", QDate(2024, 3, 1), "-1", u"A"_qs, u"Checking (0773)"_qs, u"First Bank"_qs, u"First.csv"_qs),
        txn("2", QDate(2024, 3, 2), "-2", u"B"_qs, u"Checking (0773)"_qs, u"MACU"_qs),
    };
    const auto store = storeWith(h, state);
    store->setInstitution(u"MACU"_qs);
    store->renameAccount(u"Checking (0773)"_qs, u"Household (0773)"_qs, store->institution());
    EXPECT_EQ(store->state().transactions[0].account, u"Checking (0773)");
    EXPECT_EQ(store->state().transactions[1].account, u"Household (0773)");
    // Only the institution passed in gets an entry; the transaction of First Bank is first in the
    // list and matches by name, yet it is passed over.
    EXPECT_EQ(store->state().accountRenames.keys(), QStringList{u"MACU|0773"_qs});

    // With every institution chosen, the name stands for the account at each of them.
    store->setInstitution(Store::allInstitutions);
    store->renameAccount(u"Checking (0773)"_qs, u"Household (0773)"_qs, store->institution());
    EXPECT_EQ(store->state().transactions[0].account, u"Household (0773)");
    // By now only First Bank still has the old name, and its entry joins the one from the earlier
    // rename. QMap gives its keys sorted, so First Bank comes first whatever the order of the
    // renames.
    EXPECT_EQ(store->state().accountRenames.keys(), (QStringList{u"First Bank|0773"_qs, u"MACU|0773"_qs}));
}

// "Household" has no number in parentheses, so the whole name becomes the account id and the
// transaction ids change with it. Whatever is keyed by those ids or holds the old name has to move
// in the same edit, or it would point at nothing.
TEST(StoreEdits, RenamingToANewAccountIdMovesChoicesMarksLabelsAndSelection)
{
    StoreHarness h;
    SavedState state;
    Transaction a = txn("", QDate(2024, 3, 1), "-1", u"COFFEE"_qs, u"Checking (0773)"_qs, u"Home CU"_qs, u"Export.csv"_qs);
    Transaction b = txn("", QDate(2024, 3, 2), "-2", u"FUEL"_qs, u"Checking (0773)"_qs, u"Home CU"_qs, u"Export.csv"_qs);
    state.transactions = withContentIDs({a, b});
    // Links the file name the transactions carry to the full path, which is the key of the labels.
    // Other.csv has the same account name at another institution and must keep it.
    state.sources.insert(u"Export.csv"_qs, u"/statements/Export.csv"_qs);
    state.bankCSVLabels.insert(u"/statements/Export.csv"_qs, {u"Home CU"_qs, u"Checking (0773)"_qs});
    state.bankCSVLabels.insert(u"/statements/Other.csv"_qs, {u"Other CU"_qs, u"Checking (0773)"_qs});
    // An earlier rename of another account number to this name.
    state.accountRenames.insert(u"Home CU|9999"_qs, u"Checking (0773)"_qs);
    // The ids depend on the contents, so they are read back here and then used to seed one choice
    // and one check mark under the old keys.
    const QString oldA = state.transactions[0].id;
    const QString oldB = state.transactions[1].id;
    state.overrides.insert(oldA, u"Coffee"_qs);
    state.checked.insert(oldB);
    const auto store = storeWith(h, state);
    store->setAccount(u"Checking (0773)"_qs);

    store->renameAccount(u"Checking (0773)"_qs, u"Household"_qs, store->institution());

    const SavedState &now = store->state();
    // Found by position, since the old ids no longer exist; the rename keeps the order of the
    // transactions.
    const QString newA = now.transactions[0].id;
    const QString newB = now.transactions[1].id;
    EXPECT_TRUE(newA.startsWith(u"Home CU|Household|2024-03-01|")) << newA.toStdString();
    // The whole map is compared, not just the new key, so an entry left behind under the old id
    // would fail too.
    EXPECT_EQ(now.overrides, (QHash<QString, QString>{{newA, u"Coffee"_qs}}));
    EXPECT_EQ(now.checked, QSet<QString>{newB});
    EXPECT_EQ(now.bankCSVLabels.value(u"/statements/Export.csv"_qs), (BankCSVLabel{u"Home CU"_qs, u"Household"_qs}));
    EXPECT_EQ(now.bankCSVLabels.value(u"/statements/Other.csv"_qs).account, u"Checking (0773)");
    // The older entry led from 9999 to "Checking (0773)". It has to be carried on to "Household",
    // or account 9999 would still be sent to a name that is gone.
    EXPECT_EQ(now.accountRenames.value(u"Home CU|9999"_qs), u"Household");
    EXPECT_EQ(now.accountRenames.value(u"Home CU|0773"_qs), u"Household");
    EXPECT_EQ(store->account(), u"Household");
    // The choice is also written to the settings under the workspace's own key, so a restored
    // selection finds the new name.
    EXPECT_EQ(h.settings->value(u"account."_qs + workspaceId(1)).toString(), u"Household");
    EXPECT_EQ(rowOf(*store, newA).category, u"Coffee");
}

TEST(StoreEdits, RenamingKeepsAnAccountAtTheInstitutionItsOldNameImplied)
{
    // Stored before transactions carried their institution: "Apple Card" came from the name.
    StoreHarness h;
    const auto store = storeWith(h, {txn("a", QDate(2024, 3, 1), "-5", u"A"_qs, u"Apple Card"_qs, std::nullopt)});
    store->renameAccount(u"Apple Card"_qs, u"My Card"_qs, store->institution());
    const Transaction &t = store->state().transactions[0];
    EXPECT_EQ(t.account, u"My Card");
    // With no institution stored, bank() works from the account name. Renaming to "My Card" would
    // lose that hint, so the edit has to keep "Apple Card" as the institution.
    EXPECT_EQ(t.bank(), u"Apple Card");
    EXPECT_EQ(store->institutions(), (QStringList{u"All"_qs, u"Apple Card"_qs}));
}

TEST(StoreEdits, RenamesThatChangeNothingRecordNothing)
{
    StoreHarness h;
    const auto store = storeWith(h, twoMonths());
    const SavedState before = store->state();
    // Four ways to change nothing: the same name, a name that is blank once trimmed, an account
    // that does not exist, and one that exists but not at the given institution.
    store->renameAccount(u"Checking (0773)"_qs, u"Checking (0773)"_qs, store->institution());
    store->renameAccount(u"Checking (0773)"_qs, u" \n\t"_qs, store->institution());
    store->renameAccount(u"Nobody (0000)"_qs, u"Somebody"_qs, store->institution());
    store->renameAccount(u"Checking (0773)"_qs, u"Household"_qs, u"Venmo"_qs);   // not at that institution
    EXPECT_EQ(h.undoStack.count(), 0);
    EXPECT_EQ(store->state(), before);
    // Setting up the store writes no file, so a file here could only come from one of the refused
    // renames.
    EXPECT_FALSE(savedOnDisk(*store));
}

TEST(StoreEdits, RemovingAllDataKeepsRulesGroupsRenamesAndTaxLines)
{
    StoreHarness h;
    SavedState state;
    state.transactions = twoMonths();
    state.sources.insert(u"March.pdf"_qs, u"/s/March.pdf"_qs);
    SourceInfo info;
    info.count = 3;
    info.checkedAt = h.clock;
    state.sourceInfo.insert(u"March.pdf"_qs, info);
    state.checked = {u"a"_qs};
    state.overrides.insert(u"b"_qs, u"Fuel"_qs);
    state.bankCSVLabels.insert(u"/s/x.csv"_qs, {u"X"_qs, u"Y"_qs});
    state.groups.insert(u"G"_qs, {u"Fuel"_qs});
    state.accountRenames.insert(u"MACU|0773"_qs, u"Household (0773)"_qs);
    state.taxLines.insert(u"Fuel"_qs, u"9"_qs);
    state.rules = {CategoryRule(u"Fuel"_qs, {u"SHELL"_qs})};
    const auto store = storeWith(h, state);

    store->removeAllData();
    // Starts from a copy of the full state and clears six fields, so the comparison also fails if
    // the edit touches anything that should survive, such as the rules or tax lines.
    SavedState expected = state;
    expected.transactions.clear();
    expected.sources.clear();
    expected.sourceInfo.clear();
    expected.checked.clear();
    expected.overrides.clear();
    expected.bankCSVLabels.clear();
    EXPECT_EQ(store->state(), expected);
    EXPECT_TRUE(store->rows().isEmpty());

    h.undoStack.undo();
    EXPECT_EQ(store->state(), state);
    // The rows have to be built again from the restored transactions; the edit had left the list
    // empty.
    EXPECT_EQ(store->rows().size(), 3);
    EXPECT_EQ(savedOnDisk(*store), state);
}

TEST(StoreEdits, UndoPutsTheAccountChoiceOnWhatTheRestoredStateOffers)
{
    StoreHarness h;
    const auto store = storeWith(h, twoMonths());
    store->setAccount(u"Checking (0773)"_qs);
    store->renameAccount(u"Checking (0773)"_qs, u"Household (0773)"_qs, store->institution());
    EXPECT_EQ(store->account(), u"Household (0773)");
    // After the undo no transaction is called "Household (0773)" any more, so the chosen account
    // has to move to the name that 0773 has again.
    h.undoStack.undo();
    EXPECT_EQ(store->account(), u"Checking (0773)");
}

// A step holds a whole state of the workspace it was made in. Restoring it after a switch would
// overwrite the other workspace's data, so undo must leave both state and disk alone.
TEST(StoreEdits, AStepNeverRestoresIntoAnotherWorkspace)
{
    StoreHarness h;
    const auto store = storeWith(h, twoMonths());
    store->setCategory(u"Travel"_qs, {u"a"_qs});

    // Another workspace became current while the step stayed on the stack.
    store->setWorkspaceID(workspaceId(2));
    SavedState other;
    other.groups.insert(u"Other"_qs, {});
    // Puts the state in place without a step or a write, so the checks below see only what the
    // undo does.
    bw::testing::StoreAccess::setState(*store, other);
    h.undoStack.undo();
    EXPECT_EQ(store->state(), other);
    EXPECT_FALSE(savedOnDisk(*store));
    EXPECT_EQ(h.undoStack.count(), 0);   // used up, with nothing to redo
    EXPECT_FALSE(h.undoStack.canRedo());

    store->setCategory(u"Travel"_qs, {u"a"_qs});
    bw::testing::StoreAccess::clearUndoSteps(*store);
    EXPECT_EQ(h.undoStack.count(), 0);
}

TEST(StoreEdits, UndoAndRedoWaitWhileAnImportIsRead)
{
    StoreHarness h;
    const auto store = storeWith(h, twoMonths());
    store->setCategory(u"Travel"_qs, {u"a"_qs});
    store->setChecked({u"b"_qs}, true);
    // Both edits are in this copy. It must hold unchanged through the refused undo and come back
    // after the last redo.
    const SavedState edited = store->state();

    StoreAccess::setImporting(*store, true);
    h.undoStack.undo();
    EXPECT_EQ(store->state(), edited);
    // Index 2 means both steps still count as applied. Had the refused undo moved the index, the
    // stack would say the mark was gone while the state still had it.
    EXPECT_EQ(h.undoStack.index(), 2);
    EXPECT_EQ(h.undoStack.undoText(), u"Check");
    EXPECT_FALSE(h.undoStack.canRedo());

    StoreAccess::setImporting(*store, false);
    h.undoStack.undo();
    EXPECT_TRUE(store->state().checked.isEmpty());
    EXPECT_EQ(h.undoStack.index(), 1);

    // A redo refused the same way stays available too.
    StoreAccess::setImporting(*store, true);
    h.undoStack.redo();
    EXPECT_TRUE(store->state().checked.isEmpty());
    EXPECT_EQ(h.undoStack.index(), 1);
    EXPECT_EQ(h.undoStack.redoText(), u"Check");

    StoreAccess::setImporting(*store, false);
    h.undoStack.redo();
    EXPECT_EQ(store->state(), edited);
    h.undoStack.undo();
    h.undoStack.undo();
    // The index was back at 2 after the redo, so two undos take away the mark and then the
    // category.
    EXPECT_TRUE(store->state().overrides.isEmpty());
}

TEST(StoreEdits, StepsOutliveNeitherTheStoreNorTheirStack)
{
    StoreHarness h;
    {
        // The inner scope destroys the store while its step is still on the harness's stack, which
        // lives on.
        const auto store = storeWith(h, twoMonths());
        store->setCategory(u"Travel"_qs, {u"a"_qs});
    }
    h.undoStack.undo();   // the store is gone: the step is dropped, nothing crashes
    EXPECT_EQ(h.undoStack.count(), 0);

    // On the heap, so that it can be destroyed before the store that was given it.
    auto stack = std::make_unique<QUndoStack>();
    const auto store = storeWith(h, twoMonths());
    store->setUndoStack(stack.get());
    stack.reset();
    store->setCategory(u"Travel"_qs, {u"a"_qs});
    // The store's pointer must have become null by itself when the stack went. Edits then behave
    // as with no stack at all: applied, with no step.
    EXPECT_EQ(bw::testing::StoreAccess::undoStack(*store), nullptr);
    EXPECT_EQ(store->state().overrides.value(u"a"_qs), u"Travel");
}
