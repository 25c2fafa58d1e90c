/*
 * Exercises a single Store through a StoreHarness, which supplies the data folder, settings, clock
 * and undo stack that the store works on. A test usually puts a SavedState in place with
 * StoreAccess::setState, calls rebuild to turn its transactions into rows, and then checks the
 * rows, the number of signals or the workspace file on disk. The state has to be set before
 * rebuild, because rows and categorizer are derived from it. The later tests follow a state
 * through save and start and check what happens when a file cannot be written or read.
 */
#include "support/StoreTesting.h"
#include "support/StoreAccess.h"
#include "support/SyntheticWorkspace.h"
#include "support/WorkspaceFileFixtures.h"

#include "kit/MerchantKey.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

using namespace bw;
using bw::testing::money;
using bw::testing::StoreHarness;
using bw::testing::transaction;
using bw::testing::workspaceId;

namespace {

// Counts the emissions of one signal.
template<typename Signal>
std::shared_ptr<int> count(Store &store, Signal signal)
{
    // The lambda and the caller share ownership of the counter, so it stays valid after this
    // function returns. The store is also the context object of the connection, which therefore
    // ends with the store.
    auto n = std::make_shared<int>(0);
    QObject::connect(&store, signal, &store, [n] { ++*n; });
    return n;
}

QByteArray readFile(const QString &path)
{
    // A file that cannot be opened and an empty file both give an empty array. A test that
    // compares the content before and after has to know that the first read returned something.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(Store, ConstructionTouchesNeitherDiskNorSettings)
{
    StoreHarness h;
    const auto store = h.makeStore();
    // Constructing a store must have no side effects, so these two checks come before anything
    // else is asked of it. Loading belongs to start, and the setters write the settings.
    EXPECT_FALSE(QFileInfo::exists(h.dataFolder()));
    EXPECT_TRUE(h.settings->allKeys().isEmpty());

    // Initial values.
    EXPECT_TRUE(store->rows().isEmpty());
    EXPECT_EQ(store->state().rulesVersion, 5);
    EXPECT_EQ(store->state().idScheme, 2);
    EXPECT_EQ(store->institution(), u"All");
    EXPECT_EQ(store->account(), u"All Accounts");
    EXPECT_EQ(store->period(), u"All Dates");
    EXPECT_EQ(store->direction(), Direction::Out);
    EXPECT_TRUE(store->hideOwnTransfers());
    EXPECT_EQ(store->reportSource(), ReportSource::Shown);
    // Both ends of the custom range start at the harness clock and not at the system time, which
    // makes an exact comparison possible.
    EXPECT_EQ(store->customFrom(), h.clock);
    EXPECT_EQ(store->customTo(), h.clock);
    EXPECT_FALSE(store->storageProblem());
    // The store works on the undo stack it was given. Tests can therefore push a step from outside
    // and see whether the store clears it.
    EXPECT_EQ(bw::testing::StoreAccess::undoStack(*store), &h.undoStack);
}

TEST(Store, PropertiesNotifyOnlyWhenTheirValueChanges)
{
    StoreHarness h;
    const auto store = h.makeStore();
    struct Case {
        const char *name;
        // assignSame passes the value a new store starts with, so it has to run before assignNew
        // changes the property.
        std::function<void(Store &)> assignSame;
        std::function<void(Store &)> assignNew;
        // All counters are connected while the table is built, before the first assignment. A
        // signal sent too early by another property's setter would show up as a nonzero count when
        // this case's turn comes.
        std::shared_ptr<int> notified;
    };
    Store &s = *store;
    // QDateTime compares instants, not offsets. The customFrom case passes the clock at an offset
    // of 3600 seconds, as 12:00 UTC would read 13:00+01:00, and this must count as unchanged.
    const QList<Case> cases = {
        {"search", [](Store &s) { s.setSearch(QString()); }, [](Store &s) { s.setSearch(u"coffee"_qs); },
         count(s, &Store::searchChanged)},
        {"direction", [](Store &s) { s.setDirection(Direction::Out); }, [](Store &s) { s.setDirection(Direction::Both); },
         count(s, &Store::directionChanged)},
        {"hideOwnTransfers", [](Store &s) { s.setHideOwnTransfers(true); },
         [](Store &s) { s.setHideOwnTransfers(false); }, count(s, &Store::hideOwnTransfersChanged)},
        {"institution", [](Store &s) { s.setInstitution(u"All"_qs); }, [](Store &s) { s.setInstitution(u"MACU"_qs); },
         count(s, &Store::institutionChanged)},
        {"account", [](Store &s) { s.setAccount(u"All Accounts"_qs); },
         [](Store &s) { s.setAccount(u"Checking (0773)"_qs); }, count(s, &Store::accountChanged)},
        {"period", [](Store &s) { s.setPeriod(u"All Dates"_qs); }, [](Store &s) { s.setPeriod(u"Custom Range"_qs); },
         count(s, &Store::periodChanged)},
        {"customFrom", [&h](Store &s) { s.setCustomFrom(h.clock.toOffsetFromUtc(3600)); },   // same instant
         [](Store &s) { s.setCustomFrom(QDateTime(QDate(2024, 1, 1), QTime(), QTimeZone::utc())); },
         count(s, &Store::customFromChanged)},
        {"customTo", [&h](Store &s) { s.setCustomTo(h.clock); },
         [](Store &s) { s.setCustomTo(QDateTime(QDate(2024, 2, 1), QTime(), QTimeZone::utc())); },
         count(s, &Store::customToChanged)},
        {"reportSource", [](Store &s) { s.setReportSource(ReportSource::Shown); },
         [](Store &s) { s.setReportSource(ReportSource::Checked); }, count(s, &Store::reportSourceChanged)},
        {"selectedCategories", [](Store &s) { s.setSelectedCategories({}); },
         [](Store &s) { s.setSelectedCategories({u"Dining"_qs}); }, count(s, &Store::selectedCategoriesChanged)},
        {"viewCategories", [](Store &s) { s.setViewCategories({}); },
         [](Store &s) { s.setViewCategories({u"Dining"_qs, u"Travel"_qs}); }, count(s, &Store::viewCategoriesChanged)},
        {"importMessages", [](Store &s) { s.setImportMessages({}); },
         [](Store &s) { s.setImportMessages({u"Done."_qs}); }, count(s, &Store::importMessagesChanged)},
        {"showStatements", [](Store &s) { s.setShowStatements(false); },
         [](Store &s) { s.setShowStatements(true); }, count(s, &Store::showStatementsChanged)},
        {"storageProblem", [](Store &s) { s.setStorageProblem(std::nullopt); },
         [](Store &s) { s.setStorageProblem(u"Broken."_qs); }, count(s, &Store::storageProblemChanged)},
        {"workspaceID", [](Store &s) { s.setWorkspaceID(QString()); },
         [](Store &s) { s.setWorkspaceID(workspaceId()); }, count(s, &Store::workspaceIDChanged)},
    };
    for (const Case &c : cases) {
        c.assignSame(s);
        EXPECT_EQ(*c.notified, 0) << c.name;
        c.assignNew(s);
        EXPECT_EQ(*c.notified, 1) << c.name;
        // The repeat shows that a setter compares with the current value and not with the initial
        // one: the count has to stay at 1.
        c.assignNew(s);
        EXPECT_EQ(*c.notified, 1) << c.name;
    }
}

TEST(Store, SavedStateAlwaysNotifies)
{
    StoreHarness h;
    const auto store = h.makeStore();
    const auto notified = count(*store, &Store::stateChanged);
    // The store gets back its own current state, so nothing differs, and still each call is
    // counted. Listeners cannot take stateChanged as proof that the content changed.
    bw::testing::StoreAccess::setState(*store, store->state());
    bw::testing::StoreAccess::setState(*store, store->state());
    EXPECT_EQ(*notified, 2);
}

TEST(Store, RememberedChoicesAreStoredOnEveryAssignment)
{
    StoreHarness h;
    const auto store = h.makeStore();
    // The workspace id comes first because the keys of the other two choices end in it, as in
    // "institution." followed by the id.
    store->setWorkspaceID(workspaceId(1));
    store->setInstitution(u"MACU"_qs);
    store->setAccount(u"Checking (0773)"_qs);
    EXPECT_EQ(h.settings->value(u"workspace"_qs).toString(), workspaceId(1));
    EXPECT_EQ(h.settings->value(u"institution."_qs + workspaceId(1)).toString(), u"MACU");
    EXPECT_EQ(h.settings->value(u"account."_qs + workspaceId(1)).toString(), u"Checking (0773)");

    // Assigning the value the store already has still writes it.
    h.settings->clear();
    // With the settings cleared, the values read below can only come from these three calls. The
    // setters thus write even where they would send no signal, so their check for an unchanged
    // value must not skip the write.
    store->setWorkspaceID(workspaceId(1));
    store->setInstitution(u"MACU"_qs);
    store->setAccount(u"Checking (0773)"_qs);
    EXPECT_EQ(h.settings->value(u"workspace"_qs).toString(), workspaceId(1));
    EXPECT_EQ(h.settings->value(u"institution."_qs + workspaceId(1)).toString(), u"MACU");
    EXPECT_EQ(h.settings->value(u"account."_qs + workspaceId(1)).toString(), u"Checking (0773)");

    // A later run reads them back.
    h.settings->sync();
    QSettings again(h.settings->fileName(), QSettings::IniFormat);
    EXPECT_EQ(again.value(u"workspace"_qs).toString(), workspaceId(1));
}

TEST(Store, RebuildPutsTheHandSetCategoryBeforeTheRules)
{
    StoreHarness h;
    const auto store = h.makeStore();
    SavedState s;
    // Rules match on text inside the merchant: "BLUE MOOSE" is found in "SQ *BLUE MOOSE CAFE
    // #123", which gives Coffee. No keyword here occurs in the yarn studio's name.
    s.rules = {CategoryRule(u"Coffee"_qs, {u"BLUE MOOSE"_qs}), CategoryRule(u"Fuel"_qs, {u"SHELL"_qs})};
    const Transaction moose = transaction(QDate(2024, 3, 5), "-4.50", u"SQ *BLUE MOOSE CAFE #123"_qs);
    const Transaction shell = transaction(QDate(2024, 3, 6), "-40", u"SHELL OIL 57442"_qs);
    const Transaction other = transaction(QDate(2024, 3, 7), "-9", u"PRAIRIE YARN STUDIO"_qs);
    s.transactions = {moose, shell, other};
    // SHELL OIL matches the Fuel rule, yet the override stored under its transaction id has to
    // win. The chosen category occurs in no rule, so an override must not be dropped for being
    // unknown to the rules.
    s.overrides = {{shell.id, u"A Category No Rule Names"_qs}};
    bw::testing::StoreAccess::setState(*store, s);

    // The counters are attached after setState, so they count only what rebuild sends.
    const auto rowsNotified = count(*store, &Store::rowsChanged);
    const auto categorizerNotified = count(*store, &Store::categorizerChanged);
    bw::testing::StoreAccess::rebuild(*store);

    ASSERT_EQ(store->rows().size(), 3);
    EXPECT_EQ(store->rows()[0], Row(moose, u"Coffee"_qs, MerchantKey::normalize(moose.merchant)));
    EXPECT_EQ(store->rows()[1].category, u"A Category No Rule Names");
    // The category of a transaction that no rule matches is taken from a Categorizer with the same
    // rules instead of being spelled out, so this check does not depend on the fallback's text.
    EXPECT_EQ(store->rows()[2].category, Categorizer(s.rules).category(other));
    EXPECT_EQ(store->rows()[2].merchantKey, MerchantKey::normalize(other.merchant));
    EXPECT_EQ(*rowsNotified, 1);
    EXPECT_EQ(*categorizerNotified, 1);

    // Nothing changed: the categorizer is replaced (and says so), the rows stay quiet.
    bw::testing::StoreAccess::rebuild(*store);
    EXPECT_EQ(*rowsNotified, 1);
    EXPECT_EQ(*categorizerNotified, 2);

    // A changed rule reaches the rows through the new categorizer.
    s.rules = {CategoryRule(u"Crafts"_qs, {u"YARN"_qs})};
    bw::testing::StoreAccess::setState(*store, s);
    bw::testing::StoreAccess::rebuild(*store);
    // The Coffee rule is gone, so the first row must lose its old category. The third now matches
    // "YARN" and becomes Crafts.
    EXPECT_EQ(store->rows()[0].category, Categorizer(s.rules).category(moose));
    EXPECT_EQ(store->rows()[2].category, u"Crafts");
    EXPECT_EQ(*rowsNotified, 2);
}

TEST(Store, RebuildReplacesOnlyWhatChangedAndLeavesCopiesAlone)
{
    StoreHarness h;
    const auto store = h.makeStore();
    SavedState s;
    for (int i = 0; i < 5; ++i)
        s.transactions.append(transaction(QDate(2024, 3, 1 + i), "-1", u"Shop %1"_qs.arg(i)));
    bw::testing::StoreAccess::setState(*store, s);
    bw::testing::StoreAccess::rebuild(*store);
    // Copying a QList shares its buffer until one side writes. If rebuild changed rows in place
    // without detaching, this copy would change too, which the checks on seen[3] and seen[1] below
    // would reveal.
    const QList<Row> seen = store->rows();   // a view's copy

    // The two edits reach a row by different routes: row 3 changes only through an override, row 1
    // only through its transaction. Both fall into one rebuild and must give one signal.
    s.overrides.insert(s.transactions[3].id, u"Gifts"_qs);
    s.transactions[1].merchant = u"Other Shop"_qs;
    bw::testing::StoreAccess::setState(*store, s);
    const auto rowsNotified = count(*store, &Store::rowsChanged);
    bw::testing::StoreAccess::rebuild(*store);
    EXPECT_EQ(*rowsNotified, 1);
    EXPECT_EQ(store->rows()[3].category, u"Gifts");
    EXPECT_EQ(store->rows()[1].txn.merchant, u"Other Shop");
    // The merchant key is derived from the merchant, so it has to be computed again along with the
    // transaction.
    EXPECT_EQ(store->rows()[1].merchantKey, MerchantKey::normalize(u"Other Shop"_qs));
    EXPECT_EQ(store->rows()[0], seen[0]);
    EXPECT_NE(seen[3].category, u"Gifts");
    EXPECT_EQ(seen[1].txn.merchant, u"Shop 1");

    // One transaction fewer: a new list of the new length.
    s.transactions.removeAt(0);
    bw::testing::StoreAccess::setState(*store, s);
    bw::testing::StoreAccess::rebuild(*store);
    ASSERT_EQ(store->rows().size(), 4);
    // After the removal each remaining transaction sits one place lower, so row 0 must now hold
    // what was at index 1, the one renamed to Other Shop.
    EXPECT_EQ(store->rows()[0].txn, s.transactions[0]);
    EXPECT_EQ(*rowsNotified, 2);
}

TEST(Store, RebuildOfALargeWorkspaceGivesTheRowsOfEachTransactionInOrder)
{
    // Large enough that the rows are built in chunks on several threads.
    StoreHarness h;
    const auto store = h.makeStore();
    SavedState s = bw::testing::syntheticWorkspace(40'000);
    s.rules = Categorizer::defaultRules();
    // Hand-set categories at 0, 997, 1994 and so on are spread over the whole list. Each carries
    // its own index, so a chunk written at the wrong offset gives a visibly wrong "Chosen" number.
    for (qsizetype i = 0; i < s.transactions.size(); i += 997)
        s.overrides.insert(s.transactions[i].id, u"Chosen %1"_qs.arg(i));
    bw::testing::StoreAccess::setState(*store, s);
    bw::testing::StoreAccess::rebuild(*store);

    const Categorizer categorizer(s.rules);
    const QList<Row> &rows = store->rows();
    ASSERT_EQ(rows.size(), s.transactions.size());
    // Mismatches are counted and checked once, so a shifted order gives one failure and not
    // thousands.
    qsizetype mismatches = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Transaction &t = s.transactions[i];
        // This is the same precedence as in the store, worked out here in a plain loop: the
        // override if the id has one, otherwise the categorizer's answer.
        const QString category = s.overrides.value(t.id, categorizer.category(t));
        if (rows[i] != Row(t, category, MerchantKey::normalize(t.merchant)))
            ++mismatches;
    }
    EXPECT_EQ(mismatches, 0);
    // The loop takes its expectation from the overrides themselves. This fixed text checks
    // separately that the choice made for index 997 ended up in row 997.
    EXPECT_EQ(rows[997].category, u"Chosen 997");
}

TEST(Store, RebuildOfAnEmptyWorkspaceStillReplacesTheCategorizer)
{
    StoreHarness h;
    const auto store = h.makeStore();
    SavedState s;
    s.transactions = {transaction(QDate(2024, 3, 5), "-1", u"X"_qs)};
    bw::testing::StoreAccess::setState(*store, s);
    bw::testing::StoreAccess::rebuild(*store);
    // One row has to exist first, or going to an empty workspace would be no change and
    // rowsChanged would have no reason to fire.
    ASSERT_EQ(store->rows().size(), 1);

    bw::testing::StoreAccess::setState(*store, SavedState());
    const auto rowsNotified = count(*store, &Store::rowsChanged);
    const auto categorizerNotified = count(*store, &Store::categorizerChanged);
    bw::testing::StoreAccess::rebuild(*store);
    EXPECT_TRUE(store->rows().isEmpty());
    EXPECT_EQ(*rowsNotified, 1);
    EXPECT_EQ(*categorizerNotified, 1);
}

TEST(Store, SaveWritesTheWorkspaceFileThatStartReadsBack)
{
    StoreHarness h;
    SavedState s;
    s.transactions = {transaction(QDate(2024, 3, 5), "-12.50", u"Cafe"_qs)};
    s.checked = {s.transactions[0].id};
    {
        // The scope ends the store before its file is read. There is no waitForSaves here, so a
        // save still under way has to be finished by the time the store is destroyed.
        const auto store = h.makeStore();
        store->setWorkspaceID(workspaceId());
        bw::testing::StoreAccess::setState(*store, s);
        store->save();
        EXPECT_FALSE(store->storageProblem());
    }
    const QString path = h.dataFolder() + u"/Workspaces/"_qs + workspaceId() + u".json"_qs;
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(SavedState::fromJson(readFile(path)), s);
    // Only the file itself: the temporary file of the atomic write is gone.
    EXPECT_EQ(QDir(h.dataFolder() + u"/Workspaces"_qs).entryList(QDir::Files | QDir::Hidden),
              QStringList{workspaceId() + u".json"_qs});

    // The index lists the workspace, as the run that saved it left it.
    ASSERT_TRUE(bw::testing::writeIndex(h, {Workspace{workspaceId(), u"Main"_qs}}));
    // The second store shares the harness, so it finds the same folder and settings. The current
    // workspace comes from the setting that setWorkspaceID wrote above, and start builds the rows
    // without a separate rebuild call.
    const auto later = h.makeStore();
    later->start();
    EXPECT_EQ(later->workspaceID(), workspaceId());
    EXPECT_EQ(later->state(), s);
    ASSERT_EQ(later->rows().size(), 1);
    // Amounts compare by value: -12.50 went in, and -12.5 is equal to it.
    EXPECT_EQ(later->rows()[0].amount(), money("-12.5"));
}

TEST(Store, AFailedWriteKeepsTheOldFileAndSaysWhy)
{
    StoreHarness h;
    const auto store = h.makeStore();
    store->setWorkspaceID(workspaceId());
    SavedState s;
    s.transactions = {transaction(QDate(2024, 3, 5), "-12.50", u"Cafe"_qs)};
    bw::testing::StoreAccess::setState(*store, s);
    store->save();
    // A save may still be running when save returns, so the file is read only after this wait.
    store->waitForSaves();
    const QString path = *bw::testing::StoreAccess::workspaceFilePath(*store, workspaceId());
    const QByteArray before = readFile(path);
    ASSERT_FALSE(before.isEmpty());

    // An amount past what a decimal holds cannot be written as a number: nothing is written.
    const Decimal huge = money("99999999999999999999999999999999999999");
    s.transactions[0].amount = huge * huge;
    // This guards the premise of the test. If the product were an ordinary number, the save below
    // would succeed. JSON has no number for NaN, so it cannot be written.
    ASSERT_TRUE(s.transactions[0].amount.isNaN());
    bw::testing::StoreAccess::setState(*store, s);
    store->save();
    store->waitForSaves();
    // Comparing bytes shows that the old file is whole, neither emptied nor half replaced.
    EXPECT_EQ(readFile(path), before);
    ASSERT_TRUE(store->storageProblem());
    EXPECT_TRUE(store->storageProblem()->startsWith(u"Your changes couldn't be saved to "_qs + workspaceId()
                                                    + u".json: "_qs))
        << store->storageProblem()->toStdString();

    // A successful write does not clear the problem; the alert does.
    s.transactions[0].amount = money("-1");
    bw::testing::StoreAccess::setState(*store, s);
    store->save();
    store->waitForSaves();
    EXPECT_TRUE(store->storageProblem());
    // The amount went from -12.50 to -1, so different bytes prove that this save went through even
    // though the earlier problem is still reported.
    EXPECT_NE(readFile(path), before);
}

TEST(Store, AWriteOverADirectoryFailsWithTheFileName)
{
    StoreHarness h;
    const auto store = h.makeStore();
    store->setWorkspaceID(workspaceId());
    const QString path = *bw::testing::StoreAccess::workspaceFilePath(*store, workspaceId());
    ASSERT_TRUE(QDir().mkpath(path));   // tests run as root: permissions would not stop the write
    store->save();
    store->waitForSaves();
    ASSERT_TRUE(store->storageProblem());
    const QString problem = *store->storageProblem();
    EXPECT_TRUE(problem.startsWith(u"Your changes couldn't be saved to "_qs + workspaceId() + u".json: "_qs))
        << problem.toStdString();
    EXPECT_TRUE(problem.endsWith(u'.')) << problem.toStdString();
    // The compared text is the message with an empty reason. Being longer than that means that a
    // reason stands between the colon and the final period.
    EXPECT_GT(problem.size(), (u"Your changes couldn't be saved to "_qs + workspaceId() + u".json: ."_qs).size());
    // The failed save must not remove or replace what occupies the path.
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST(Store, NeverWritesUnderAnIdThatIsNoUuid)
{
    StoreHarness h;
    const auto store = h.makeStore();
    // The id becomes part of the file path. From the Workspaces folder this one would climb two
    // levels and put escape.json beside the data folder, so save has to refuse it, and it reports
    // a problem when it does.
    store->setWorkspaceID(u"../../escape"_qs);
    store->save();
    EXPECT_TRUE(store->storageProblem());
    EXPECT_FALSE(QFileInfo::exists(h.dir.filePath(u"escape.json"_qs)));
    EXPECT_FALSE(QFileInfo::exists(h.dataFolder() + u"/Workspaces/../../escape.json"_qs));
}

TEST(Store, AnUnreadableWorkspaceFileIsNeverWrittenOver)
{
    StoreHarness h;
    // start reads this setting to choose the workspace, so it has to be there before the store
    // starts.
    h.settings->setValue(u"workspace"_qs, workspaceId());
    ASSERT_TRUE(bw::testing::writeIndex(h, {Workspace{workspaceId(), u"Main"_qs}}));
    const QString dir = h.dataFolder() + u"/Workspaces"_qs;
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString path = dir + u'/' + workspaceId() + u".json"_qs;
    {
        // The inner scope closes the file, which flushes the text before the store reads it. The
        // JSON breaks off inside a string, so it cannot be parsed.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"transactions": [{"id": "cut off)");
    }
    const QByteArray before = readFile(path);

    const auto store = h.makeStore();
    store->start();
    // A failed load leaves an empty state. Saving that state would wipe out the file, which may
    // still hold something that can be recovered.
    EXPECT_TRUE(store->state().transactions.isEmpty());
    ASSERT_TRUE(store->storageProblem());
    // The reported problem is cleared as if the user had dismissed it. The store must remember by
    // other means that the file was unreadable, because the next save still has to refuse.
    store->setStorageProblem(std::nullopt);
    store->save();
    EXPECT_EQ(readFile(path), before);
    EXPECT_TRUE(store->storageProblem());
}

TEST(Store, ChoiceTextsAreTheOnesShownAndReadBack)
{
    EXPECT_EQ(toString(Direction::Out), u"Money Out");
    EXPECT_EQ(toString(Direction::Inflow), u"Money In");
    EXPECT_EQ(toString(Direction::Both), u"Both");
    EXPECT_EQ(toString(ReportSource::Shown), u"Shown Transactions");
    EXPECT_EQ(toString(ReportSource::Selected), u"Selected Transactions");
    EXPECT_EQ(toString(ReportSource::Checked), u"Checked Transactions");
    // Each choice has to survive the way to text and back, so changing a text in only one
    // direction fails here.
    for (Direction d : allDirections)
        EXPECT_EQ(directionFromString(toString(d)), d);
    for (ReportSource s : allReportSources)
        EXPECT_EQ(reportSourceFromString(toString(s)), s);
    // Reading back is exact: neither a different case nor a shortened text is accepted, and the
    // result is then empty and not a default choice.
    EXPECT_FALSE(directionFromString(u"money out"));
    EXPECT_FALSE(reportSourceFromString(u"Shown"));
}
