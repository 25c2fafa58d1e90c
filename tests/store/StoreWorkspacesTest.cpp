/*
 * Covers the operations that involve several workspaces: creating, renaming, switching, deleting
 * and moving a statement file from one to another. startedWith writes the index, marks its first
 * entry as current and starts a store; a test then sets a state in memory, runs an operation and
 * compares the store with the index and the workspace files on disk. The workspace being left has
 * to be saved before another is loaded, and a failed save keeps the store where it is. A step
 * pushed on the undo stack tells the outcomes apart: a switch or a completed move clears it, while
 * a rename or a refused operation leaves it.
 */
#include "support/StoreScenario.h"
#include "support/StoreAccess.h"
#include "support/StoreTesting.h"
#include "support/WorkspaceFileFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QUndoCommand>

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::testing;

namespace {

// Something on the undo stack, to see whether an operation clears it.
void pushUndoStep(StoreHarness &h)
{
    // The stack takes ownership of the command. A plain QUndoCommand does nothing when it is
    // pushed, so the workspace state stays as it was.
    h.undoStack.push(new QUndoCommand(u"Set Category"_qs));
}

QString problem(const Store &store)
{
    // With no problem reported this gives an empty string, so a startsWith check fails with a
    // message and does not read an empty optional.
    return store.storageProblem().value_or(QString());
}

// A started store over the given index; the first entry is current.
std::unique_ptr<Store> startedWith(StoreHarness &h, const QList<Workspace> &index)
{
    // EXPECT is used because ASSERT contains a bare return, which does not compile in a function
    // that returns a value.
    EXPECT_TRUE(writeIndex(h, index));
    // The setting has to be in place before start, which reads it. The index must have at least
    // one entry, since constFirst needs one.
    h.settings->setValue(u"workspace"_qs, index.constFirst().id);
    auto store = h.makeStore();
    store->start();
    return store;
}

QStringList names(const Store &store)
{
    QStringList list;
    for (const Workspace &w : store.workspaces())
        list.append(w.name);
    return list;
}

} // namespace

TEST(StoreWorkspaces, CreatingTrimsMakesTheNameUniqueAndSwitches)
{
    StoreHarness h;
    const auto store = startedWith(h, {{workspaceId(1), u"Main"_qs}});
    SavedState main;
    main.rules = {CategoryRule(u"Pets"_qs, {u"VET"_qs})};
    // A version other than the default of a new state shows that it was copied together with the
    // rules.
    main.rulesVersion = 7;
    main.transactions = {transaction(QDate(2024, 3, 5), "-1", u"Cafe"_qs)};
    main.groups = {{u"Fun"_qs, {u"Pets"_qs}}};
    bw::testing::StoreAccess::setState(*store, main);
    pushUndoStep(h);

    store->createWorkspace(u" \t Business  "_qs);
    ASSERT_EQ(store->workspaces().size(), 2);
    const Workspace business = store->workspaces()[1];
    EXPECT_EQ(business.name, u"Business");
    // The id is generated and becomes the name of a file, so it has to pass the store's own check
    // for ids.
    EXPECT_TRUE(isWorkspaceID(business.id));
    EXPECT_EQ(store->workspaceID(), business.id);
    EXPECT_EQ(h.undoStack.count(), 0);
    EXPECT_EQ(indexOnDisk(h), store->workspaces());
    // The workspace left was saved; the new one has its rules and nothing else.
    EXPECT_EQ(workspaceOnDisk(h, workspaceId(1)), main);
    // Transactions and groups are left out on purpose: the new workspace must start without them
    // although the old one has both.
    SavedState expected;
    expected.rules = main.rules;
    expected.rulesVersion = 7;
    EXPECT_EQ(workspaceOnDisk(h, business.id), expected);
    EXPECT_EQ(store->state(), expected);

    // Names clash without regard to case. "business" meets "Business" and becomes "business 2",
    // and the second call finds that taken too and becomes "business 3". The two blank names after
    // them create nothing, so the list ends at four.
    store->createWorkspace(u"business"_qs);
    store->createWorkspace(u"business"_qs);
    store->createWorkspace(u" \t "_qs);
    store->createWorkspace(QString());
    EXPECT_EQ(names(*store), (QStringList{u"Main"_qs, u"Business"_qs, u"business 2"_qs, u"business 3"_qs}));
    // Each creation switches, so the last one made is current. The blank names must not move the
    // store away from it.
    EXPECT_EQ(store->workspaceID(), store->workspaces().constLast().id);
    EXPECT_FALSE(store->storageProblem());
}

TEST(StoreWorkspaces, RenamingKeepsThePlaceAndCountsTheOwnNameAsTaken)
{
    struct Case {
        const char *name;
        QStringList before;
        QString to;
        QStringList after;
    };
    // The entry being renamed counts as taken as well, so Taxes to "taxes" gives "taxes 2". Only a
    // name that equals the old one exactly after trimming is left alone, which is why "Taxes" with
    // trailing blanks does not turn into "Taxes 2".
    const QList<Case> cases = {
        {"other case of its own name", {u"Main"_qs, u"Taxes"_qs}, u"taxes"_qs, {u"Main"_qs, u"taxes 2"_qs}},
        {"taken by another", {u"Main"_qs, u"Taxes"_qs, u"taxes"_qs}, u"taxes"_qs, {u"Main"_qs, u"taxes 2"_qs, u"taxes"_qs}},
        {"same name with blanks", {u"Main"_qs, u"Taxes"_qs}, u"Taxes \t"_qs, {u"Main"_qs, u"Taxes"_qs}},
        {"blank", {u"Main"_qs, u"Taxes"_qs}, u"  "_qs, {u"Main"_qs, u"Taxes"_qs}},
        {"free name", {u"Main"_qs, u"Taxes"_qs}, u"  Travel "_qs, {u"Main"_qs, u"Travel"_qs}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own harness, so no index, setting or undo step carries over from the
        // case before.
        StoreHarness h;
        QList<Workspace> index;
        for (qsizetype i = 0; i < c.before.size(); ++i)
            index.append({workspaceId(int(i) + 1), c.before[i]});
        const auto store = startedWith(h, index);
        pushUndoStep(h);
        store->renameWorkspace(workspaceId(2), c.to);
        // The index has no entry with this id, so the call must change nothing. The list of names
        // below would show an extra or altered entry.
        store->renameWorkspace(workspaceId(9), u"Unknown"_qs);
        EXPECT_EQ(names(*store), c.after);
        // The id stays the same through a rename. The file name and the remembered choices are
        // built from it, so they remain valid without being touched.
        EXPECT_EQ(store->workspaces()[1].id, workspaceId(2));
        EXPECT_EQ(indexOnDisk(h), store->workspaces());
        EXPECT_EQ(h.undoStack.count(), 1);
    }
}

TEST(StoreWorkspaces, SwitchingSavesTheWorkspaceLeftAndLoadsTheOther)
{
    StoreHarness h;
    SavedState business;
    business.transactions = {transaction(QDate(2024, 3, 5), "-1", u"Cafe"_qs)};
    // Only the second workspace gets a file. The first has none, so a file for it can appear only
    // through a save by the store.
    ASSERT_TRUE(writeWorkspace(h, workspaceId(2), business));
    const auto store = startedWith(h, {{workspaceId(1), u"Main"_qs}, {workspaceId(2), u"Business"_qs}});
    pushUndoStep(h);

    // The current id or one the index lacks: nothing at all, not even a save.
    store->switchWorkspace(workspaceId(1));
    store->switchWorkspace(workspaceId(9));
    EXPECT_EQ(store->workspaceID(), workspaceId(1));
    EXPECT_FALSE(QFileInfo::exists(workspacePath(h, workspaceId(1))));
    EXPECT_EQ(h.undoStack.count(), 1);

    SavedState main;
    main.groups = {{u"Fun"_qs, {u"Pets"_qs}}};
    // This change exists only in memory, so the switch itself has to write it before it loads the
    // other workspace.
    bw::testing::StoreAccess::setState(*store, main);
    store->switchWorkspace(workspaceId(2));
    EXPECT_EQ(store->workspaceID(), workspaceId(2));
    EXPECT_EQ(h.settings->value(u"workspace"_qs).toString(), workspaceId(2));
    EXPECT_EQ(store->state(), business);
    // The rows have to follow the loaded state, without an explicit rebuild.
    EXPECT_EQ(store->rows().size(), 1);
    EXPECT_EQ(workspaceOnDisk(h, workspaceId(1)), main);
    EXPECT_EQ(h.undoStack.count(), 0);
}

TEST(StoreWorkspaces, ASwitchWhoseSaveFailsKeepsTheWorkspaceAndItsChanges)
{
    StoreHarness h;
    const auto store = startedWith(h, {{workspaceId(1), u"Main"_qs}, {workspaceId(2), u"Business"_qs}});
    // The folder is created after start, so loading is not affected and only the later save runs
    // into it.
    ASSERT_TRUE(QDir().mkpath(workspacePath(h, workspaceId(1))));   // the write cannot succeed
    SavedState changed;
    changed.transactions = {transaction(QDate(2024, 3, 5), "-1", u"Cafe"_qs)};
    bw::testing::StoreAccess::setState(*store, changed);
    pushUndoStep(h);

    store->switchWorkspace(workspaceId(2));
    // The changes exist nowhere but in memory at this point. Loading the other workspace would
    // lose them, so the store stays put and also keeps its undo step.
    EXPECT_EQ(store->workspaceID(), workspaceId(1));
    EXPECT_EQ(store->state(), changed);
    EXPECT_EQ(h.undoStack.count(), 1);
    EXPECT_TRUE(problem(*store).startsWith(u"Your changes couldn't be saved to "_qs + workspaceId(1)))
        << problem(*store).toStdString();
}

TEST(StoreWorkspaces, AnUnreadableWorkspaceCanBeLeftWhileNothingWasAddedToIt)
{
    StoreHarness h;
    ASSERT_TRUE(writeBytes(workspacePath(h, workspaceId(1)), "{\"transactions\": ["));
    const auto store = startedWith(h, {{workspaceId(1), u"Main"_qs}, {workspaceId(2), u"Business"_qs}});
    ASSERT_TRUE(store->storageProblem());
    // Clearing the message first makes the later check meaningful: a problem seen after the switch
    // would have been raised by the switch.
    store->setStorageProblem(std::nullopt);

    store->switchWorkspace(workspaceId(2));
    // The state is still empty, as the failed load left it, so leaving loses nothing. The store
    // may go without saving and without a new complaint, and the damaged file keeps its bytes.
    EXPECT_EQ(store->workspaceID(), workspaceId(2));
    EXPECT_FALSE(store->storageProblem());
    EXPECT_EQ(readBytes(workspacePath(h, workspaceId(1))), "{\"transactions\": [");

    // Back in it with something added, the change cannot be saved, so the switch stays.
    store->switchWorkspace(workspaceId(1));
    // Coming back loads the damaged file again and reports it again. That message is cleared so
    // that the one checked below comes from the refused switch.
    store->setStorageProblem(std::nullopt);
    SavedState added;
    added.transactions = {transaction(QDate(2024, 3, 5), "-1", u"Cafe"_qs)};
    bw::testing::StoreAccess::setState(*store, added);
    store->switchWorkspace(workspaceId(2));
    EXPECT_EQ(store->workspaceID(), workspaceId(1));
    EXPECT_TRUE(store->storageProblem());
    EXPECT_EQ(readBytes(workspacePath(h, workspaceId(1))), "{\"transactions\": [");
}

TEST(StoreWorkspaces, DeletingRemovesTheFileAndTheRememberedChoices)
{
    StoreHarness h;
    SavedState business;
    business.rules = {CategoryRule(u"Pets"_qs, {u"VET"_qs})};
    ASSERT_TRUE(writeWorkspace(h, workspaceId(2), business));
    SavedState taxes;
    taxes.rules = {CategoryRule(u"Deductible"_qs, {u"IRS"_qs})};
    taxes.transactions = {transaction(QDate(2024, 3, 5), "-1", u"Cafe"_qs)};
    ASSERT_TRUE(writeWorkspace(h, workspaceId(3), taxes));
    // Both workspaces get remembered choices, since each of them is deleted below, one while
    // another is current and one while it is current itself.
    for (int n : {2, 3}) {
        h.settings->setValue(u"institution."_qs + workspaceId(n), u"MACU"_qs);
        h.settings->setValue(u"account."_qs + workspaceId(n), u"Checking (0773)"_qs);
    }
    const auto store = startedWith(h, {{workspaceId(2), u"Business"_qs}, {workspaceId(1), u"Main"_qs},
                                       {workspaceId(3), u"Taxes"_qs}});
    // The categories of the other workspaces come from the rules in their files. Deductible is
    // found only in Taxes, so it has to vanish from this set once Taxes is deleted.
    EXPECT_TRUE(bw::testing::StoreAccess::otherWorkspaceCategories(*store).contains(u"Deductible"_qs));

    // Another workspace: the current one and its undo history stay.
    pushUndoStep(h);
    store->deleteWorkspace(workspaceId(3));
    EXPECT_EQ(names(*store), (QStringList{u"Business"_qs, u"Main"_qs}));
    EXPECT_EQ(indexOnDisk(h), store->workspaces());
    EXPECT_FALSE(QFileInfo::exists(workspacePath(h, workspaceId(3))));
    EXPECT_FALSE(h.settings->contains(u"institution."_qs + workspaceId(3)));
    EXPECT_FALSE(h.settings->contains(u"account."_qs + workspaceId(3)));
    EXPECT_FALSE(bw::testing::StoreAccess::otherWorkspaceCategories(*store).contains(u"Deductible"_qs));
    EXPECT_EQ(store->workspaceID(), workspaceId(2));
    EXPECT_EQ(h.undoStack.count(), 1);

    // The current one: the first other entry takes over.
    SavedState changed = store->state();
    changed.groups = {{u"Fun"_qs, {u"Pets"_qs}}};
    // The workspace holds an unsaved change when it is deleted. Saving it on the way out, as a
    // switch does, would bring its file back, and the check on the path below would find it.
    bw::testing::StoreAccess::setState(*store, changed);
    store->deleteWorkspace(workspaceId(2));
    // Business stood first and Main second, so Main is the first entry left.
    EXPECT_EQ(store->workspaceID(), workspaceId(1));
    EXPECT_EQ(names(*store), QStringList{u"Main"_qs});
    EXPECT_FALSE(QFileInfo::exists(workspacePath(h, workspaceId(2))));
    EXPECT_FALSE(h.settings->contains(u"account."_qs + workspaceId(2)));
    EXPECT_EQ(h.undoStack.count(), 0);
    // Main is now the only workspace, so there is no other one to take categories from.
    EXPECT_TRUE(bw::testing::StoreAccess::otherWorkspaceCategories(*store).isEmpty());

    // Never the last one.
    store->deleteWorkspace(workspaceId(1));
    EXPECT_EQ(names(*store), QStringList{u"Main"_qs});
}

TEST(StoreWorkspaces, ADeletionTheIndexCannotRecordKeepsTheFile)
{
    StoreHarness h;
    ASSERT_TRUE(writeWorkspace(h, workspaceId(2), SavedState()));
    const auto store = startedWith(h, {{workspaceId(1), u"Main"_qs}, {workspaceId(2), u"Business"_qs}});
    // The index file has to go first, because mkpath cannot make a folder where a file exists.
    // With a folder in its place the index can no longer be written.
    ASSERT_TRUE(QFile::remove(indexPath(h)));
    ASSERT_TRUE(QDir().mkpath(indexPath(h)));
    store->deleteWorkspace(workspaceId(2));
    // The file may go only once the index no longer lists the workspace. Otherwise a later start
    // could find an entry whose data is gone.
    EXPECT_TRUE(QFileInfo::exists(workspacePath(h, workspaceId(2))));
    EXPECT_TRUE(problem(*store).startsWith(u"The list of workspaces couldn't be saved"_qs));
}

namespace {

// Bank labels are stored under this path, while sources and statement information go by the file's
// name. The move has to carry both kinds of key.
const QString marchPath = u"/statements/March.pdf"_qs;

Transaction withId(Transaction t, const char *id)
{
    // Fixed ids replace the ones transaction() gives, so that overrides, check marks and expected
    // lists can name them directly.
    t.id = QString::fromLatin1(id);
    return t;
}

// The current workspace of the move tests: March.pdf (two transactions, labelled, one chosen
// category, one check mark, statement information) and April.pdf.
SavedState mainWithMarch()
{
    SavedState s;
    // m1 and m2 name no source file and get the default, March.pdf. Only a1 belongs to April.pdf
    // and has to stay behind when March is moved.
    s.transactions = {
        withId(transaction(QDate(2024, 3, 5), "-1", u"Cafe"_qs), "m1"),
        withId(transaction(QDate(2024, 3, 20), "-2", u"Bakery"_qs), "m2"),
        withId(transaction(QDate(2024, 4, 2), "-3", u"Books"_qs, u"Checking (0773)"_qs, u"April.pdf"_qs), "a1"),
    };
    s.sources = {{u"March.pdf"_qs, marchPath}, {u"April.pdf"_qs, u"/statements/April.pdf"_qs}};
    s.bankCSVLabels = {{marchPath, BankCSVLabel{u"Harbor Bank"_qs, u"Checking"_qs}}};
    // Overrides and check marks each hold one entry of March and one of April. A move that took
    // all of them, or none, would fail the checks.
    s.overrides = {{u"m1"_qs, u"Coffee"_qs}, {u"a1"_qs, u"Reading"_qs}};
    s.checked = {u"m2"_qs, u"a1"_qs};
    SourceInfo info;
    info.count = 2;
    info.accounts = {u"Checking (0773)"_qs};
    info.checkedAt = QDateTime(QDate(2024, 4, 1), QTime(9, 0), QTimeZone::utc());
    s.sourceInfo = {{u"March.pdf"_qs, info}};
    return s;
}

QStringList sourceFiles(const SavedState &s)
{
    // The list keeps the order of the transactions, so a wrong position fails as well as a wrong
    // file name.
    QStringList list;
    for (const Transaction &t : s.transactions)
        list.append(t.id + u'@' + t.sourceFile);
    return list;
}

} // namespace

TEST(StoreWorkspaces, MovingAStatementFileTakesEverythingOfItToTheOtherWorkspace)
{
    struct Case {
        const char *name;
        QMap<QString, QString> targetSources;   // what the target already has
        QList<Transaction> targetTransactions;
        QString movedAs;
        QStringList expected;                    // id@sourceFile, in the target's order
    };
    // These two share their date with m1 and have source names on either side of March.pdf. The
    // expected order g1, m1, z1 shows that the source file's name decides within one day.
    const Transaction early = withId(transaction(QDate(2024, 3, 5), "-9", u"Gas"_qs, u"Checking (0773)"_qs, u"Alpha.pdf"_qs), "g1");
    const Transaction sameDay = withId(transaction(QDate(2024, 3, 5), "-8", u"Gym"_qs, u"Checking (0773)"_qs, u"Zed.pdf"_qs), "z1");
    const Transaction oldMarch = withId(transaction(QDate(2024, 3, 1), "-7", u"Old"_qs), "o1");
    // The target already has an m1 from another file. The arriving one replaces it: had the old
    // one stayed, it would come first because of its February date.
    const Transaction sameId = withId(transaction(QDate(2024, 2, 1), "-1", u"Cafe"_qs, u"Checking (0773)"_qs, u"Other.pdf"_qs), "m1");
    // The path decides whether a March.pdf in the target is the same file. With the same path, its
    // old content is replaced and o1 disappears. With another path, o1 stays and the arriving file
    // takes the first free name, "March.pdf (2)", or "(3)" when that is taken too.
    const QList<Case> cases = {
        {"no such name there", {}, {sameDay, early, sameId}, u"March.pdf"_qs,
         {u"g1@Alpha.pdf"_qs, u"m1@March.pdf"_qs, u"z1@Zed.pdf"_qs, u"m2@March.pdf"_qs}},
        {"the same file there", {{u"March.pdf"_qs, marchPath}}, {oldMarch}, u"March.pdf"_qs,
         {u"m1@March.pdf"_qs, u"m2@March.pdf"_qs}},
        {"another file of that name", {{u"March.pdf"_qs, u"/elsewhere/March.pdf"_qs}}, {oldMarch}, u"March.pdf (2)"_qs,
         {u"o1@March.pdf"_qs, u"m1@March.pdf (2)"_qs, u"m2@March.pdf (2)"_qs}},
        {"and its first other name taken",
         {{u"March.pdf"_qs, u"/elsewhere/March.pdf"_qs}, {u"March.pdf (2)"_qs, u"/x/March.pdf"_qs}}, {}, u"March.pdf (3)"_qs,
         {u"m1@March.pdf (3)"_qs, u"m2@March.pdf (3)"_qs}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StoreHarness h;
        SavedState target;
        target.sources = c.targetSources;
        target.transactions = c.targetTransactions;
        // The target has a rule of its own, which a move must leave as it is.
        target.rules = {CategoryRule(u"Pets"_qs, {u"VET"_qs})};
        ASSERT_TRUE(writeWorkspace(h, workspaceId(2), target));
        const auto store = startedWith(h, {{workspaceId(1), u"Main"_qs}, {workspaceId(2), u"Business"_qs}});
        bw::testing::StoreAccess::setState(*store, mainWithMarch());
        // rebuild gives the store three rows before the move, so the single row checked afterwards
        // shows that moveSource brought the rows up to date.
        bw::testing::StoreAccess::rebuild(*store);
        pushUndoStep(h);

        store->moveSource(u"March.pdf"_qs, workspaceId(2));

        const auto moved = workspaceOnDisk(h, workspaceId(2));
        ASSERT_TRUE(moved);
        EXPECT_EQ(sourceFiles(*moved), c.expected);
        EXPECT_EQ(moved->sources.value(c.movedAs), marchPath);
        EXPECT_EQ(moved->bankCSVLabels.value(marchPath), (BankCSVLabel{u"Harbor Bank"_qs, u"Checking"_qs}));
        // Only the choice for m1 arrives. The one for a1 belongs to April.pdf and is checked on
        // this side below.
        EXPECT_EQ(moved->overrides, (QHash<QString, QString>{{u"m1"_qs, u"Coffee"_qs}}));
        EXPECT_EQ(moved->checked, QSet<QString>{u"m2"_qs});
        EXPECT_EQ(moved->sourceInfo.value(c.movedAs), mainWithMarch().sourceInfo.value(u"March.pdf"_qs));
        EXPECT_EQ(moved->rules, target.rules);

        // Nothing of it is left here, and the workspace here is saved that way.
        const SavedState &here = store->state();
        EXPECT_EQ(sourceFiles(here), QStringList{u"a1@April.pdf"_qs});
        EXPECT_EQ(here.sources.keys(), QStringList{u"April.pdf"_qs});
        EXPECT_TRUE(here.sourceInfo.isEmpty());
        EXPECT_TRUE(here.bankCSVLabels.isEmpty());
        EXPECT_EQ(here.overrides, (QHash<QString, QString>{{u"a1"_qs, u"Reading"_qs}}));
        EXPECT_EQ(here.checked, QSet<QString>{u"a1"_qs});
        EXPECT_EQ(store->rows().size(), 1);
        // The file has to match the state in memory. If it still held March, the next start would
        // show the statement in both workspaces.
        EXPECT_EQ(workspaceOnDisk(h, workspaceId(1)), here);
        EXPECT_EQ(store->importMessages(), QStringList{u"Moved 2 transactions from March.pdf to “Business”."_qs});
        // Steps recorded before the move belong to a state that still had the March transactions,
        // so they must not be applied afterwards.
        EXPECT_EQ(h.undoStack.count(), 0);
        EXPECT_EQ(store->workspaceID(), workspaceId(1));
    }
}

TEST(StoreWorkspaces, MovingKeepsALabelAnotherFileHereStillUses)
{
    StoreHarness h;
    const auto store = startedWith(h, {{workspaceId(1), u"Main"_qs}, {workspaceId(2), u"Business"_qs}});
    SavedState s = mainWithMarch();
    s.transactions.append(withId(transaction(QDate(2024, 3, 9), "-4", u"Deli"_qs, u"Checking (0773)"_qs, u"March copy.pdf"_qs), "c1"));
    // Two source names now point at one path, and the label is stored by path. Moving March.pdf
    // has to copy the label to the target while March copy.pdf still needs it here.
    s.sources.insert(u"March copy.pdf"_qs, marchPath);
    bw::testing::StoreAccess::setState(*store, s);

    store->moveSource(u"April.pdf"_qs, workspaceId(2));
    EXPECT_EQ(store->importMessages(), QStringList{u"Moved 1 transactions from April.pdf to “Business”."_qs});
    store->moveSource(u"March.pdf"_qs, workspaceId(2));
    EXPECT_TRUE(store->state().bankCSVLabels.contains(marchPath));
    EXPECT_TRUE(workspaceOnDisk(h, workspaceId(2))->bankCSVLabels.contains(marchPath));
    // The target's file did not exist before the first move: it started empty.
    EXPECT_EQ(sourceFiles(*workspaceOnDisk(h, workspaceId(2))),
              (QStringList{u"m1@March.pdf"_qs, u"m2@March.pdf"_qs, u"a1@April.pdf"_qs}));
}

TEST(StoreWorkspaces, MovesThatCannotHappenChangeNothing)
{
    StoreHarness h;
    const auto store = startedWith(h, {{workspaceId(1), u"Main"_qs}, {workspaceId(2), u"Business"_qs},
                                       {workspaceId(3), u"Broken"_qs}});
    // The damaged file is written after start, so the store first meets it when the move tries to
    // read the target.
    ASSERT_TRUE(writeBytes(workspacePath(h, workspaceId(3)), "{\"sources\": {"));
    bw::testing::StoreAccess::setState(*store, mainWithMarch());
    // This puts a known version on disk, against which the failed moves are compared at the end.
    store->save();
    pushUndoStep(h);

    // Silently refused: nothing to move, the current workspace, an unknown one.
    store->moveSource(u"May.pdf"_qs, workspaceId(2));
    store->moveSource(u"March.pdf"_qs, workspaceId(1));
    store->moveSource(u"March.pdf"_qs, workspaceId(9));
    EXPECT_FALSE(store->storageProblem());
    // None of the three refused moves may leave even an empty file behind in the target workspace.
    EXPECT_FALSE(QFileInfo::exists(workspacePath(h, workspaceId(2))));

    // A target file that cannot be read is never replaced.
    store->moveSource(u"March.pdf"_qs, workspaceId(3));
    EXPECT_EQ(readBytes(workspacePath(h, workspaceId(3))), "{\"sources\": {");
    EXPECT_TRUE(problem(*store).startsWith(u"March.pdf couldn't be moved to “Broken”: its file couldn't be read ("_qs))
        << problem(*store).toStdString();

    // A target file that cannot be written: the file stays here.
    store->setStorageProblem(std::nullopt);
    SavedState unwritable = mainWithMarch();
    const Decimal huge = money("99999999999999999999999999999999999999");
    // The unwritable amount sits in m1, which is part of March.pdf, so the target's file is the
    // one that cannot be written.
    unwritable.transactions[0].amount = huge * huge;   // not a number: cannot be written
    bw::testing::StoreAccess::setState(*store, unwritable);
    store->moveSource(u"March.pdf"_qs, workspaceId(2));
    EXPECT_TRUE(problem(*store).startsWith(u"Your changes couldn't be saved to "_qs + workspaceId(2)));

    // After a failed write to the target, the statement must still be here both in memory and in
    // the file saved earlier. Had it been taken out first, it would be in neither workspace.
    EXPECT_EQ(store->state(), unwritable);
    EXPECT_EQ(workspaceOnDisk(h, workspaceId(1)), mainWithMarch());
    EXPECT_FALSE(QFileInfo::exists(workspacePath(h, workspaceId(2))));
    // The message about moved transactions belongs to a completed move and must not appear for one
    // that failed.
    EXPECT_TRUE(store->importMessages().isEmpty());
    EXPECT_EQ(h.undoStack.count(), 1);
}

TEST(StoreWorkspaces, NothingButRenamingWhileAnImportIsRead)
{
    StoreHarness h;
    const auto store = startedWith(h, {{workspaceId(1), u"Main"_qs}, {workspaceId(2), u"Business"_qs}});
    bw::testing::StoreAccess::setState(*store, mainWithMarch());
    store->save();
    pushUndoStep(h);
    // The flag is set directly, which puts the store in the middle of an import without a file
    // having to be read.
    StoreAccess::setImporting(*store, true);

    // These five calls would change the current state or the list of entries while the import is
    // under way. They are ignored without a message, as the check on storageProblem confirms.
    store->switchWorkspace(workspaceId(2));
    store->createWorkspace(u"Taxes"_qs);
    store->deleteWorkspace(workspaceId(2));
    store->deleteWorkspace(workspaceId(1));
    store->moveSource(u"March.pdf"_qs, workspaceId(2));
    // A rename changes only a name in the index and leaves the state alone, so it goes through
    // even now.
    store->renameWorkspace(workspaceId(2), u"Side Job"_qs);

    EXPECT_EQ(store->workspaceID(), workspaceId(1));
    EXPECT_EQ(names(*store), (QStringList{u"Main"_qs, u"Side Job"_qs}));
    EXPECT_EQ(store->state(), mainWithMarch());
    // The second workspace had no file at the start. Its absence shows that neither the switch nor
    // the move got as far as writing one.
    EXPECT_FALSE(QFileInfo::exists(workspacePath(h, workspaceId(2))));
    EXPECT_EQ(h.undoStack.count(), 1);
    EXPECT_FALSE(store->storageProblem());
}
