/*
 * Checks what a store makes of the files it finds at start: the index of workspaces, one JSON file
 * per workspace, and data.json from the older layout. A test lays out files and settings in a
 * temporary folder, calls start, and compares the state in memory, the problem shown to the user
 * and the bytes on disk. The layout has to be in place before start, because that is when it is
 * read, older data are migrated and the remembered filters are restored. Much of the checking is
 * about what must stay untouched: a file that could not be read or copied first is not written
 * over. Where a later failure is to be seen, the reported problem is cleared before it.
 */
#include "support/StoreTesting.h"
#include "support/StoreAccess.h"
#include "support/WorkspaceFileFixtures.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::testing;

namespace {

// Closes several of the problem texts, so tests match it with endsWith and leave the system's own
// wording in the middle unchecked.
const QString hint = u"Daily backups are in File ▸ Show Backups in File Manager."_qs;

// Gives the path of the copy taken before a migration step, such as the workspace id followed by
// .before-rules-v5.json.
QString backupFile(const StoreHarness &h, const QString &id, const char *step)
{
    return backupsPath(h) + u'/' + id + u".before-"_qs + QLatin1String(step) + u".json"_qs;
}

// Turns "no problem" into an empty text, so a test that expects a message fails in its comparison
// instead of reading an empty optional.
QString problem(const Store &store)
{
    return store.storageProblem().value_or(QString());
}

} // namespace

// Three layouts are tried, and the file in the application's own folder wins when both exist. The
// older file becomes a workspace named Main and goes through both migrations.
TEST(StoreLoading, BringsInTheOlderSingleFileLayoutOnce)
{
    struct Case {
        const char *name;
        bool here;       // data.json in the application's folder
        bool earlier;    // data.json in the earlier version's folder beside it
    };
    for (const Case c : {Case{"here", true, false}, Case{"earlier folder", false, true}, Case{"both", true, true}}) {
        SCOPED_TRACE(c.name);
        StoreHarness h;
        // The older settings live in a file inside the temporary folder, so the test does not
        // depend on what the user's machine holds.
        QSettings legacy(h.dir.filePath(u"legacy.ini"_qs), QSettings::IniFormat);
        legacy.setValue(u"account"_qs, u"Checking (0773)"_qs);
        const QString here = h.dataFolder() + u"/data.json"_qs;
        const QString earlier = h.dir.filePath(u"Ottermere/data.json"_qs);
        // The earlier folder's file has another merchant, to tell which one was taken.
        QByteArray other = olderFile;
        // The id expected further down is the same for both files, so changing the merchant leaves
        // the user's category and check mark attached.
        other.replace("BLUE MOOSE CAFE", "ELSEWHERE");
        if (c.here) {
            ASSERT_TRUE(writeBytes(here, olderFile));
        }
        if (c.earlier) {
            ASSERT_TRUE(writeBytes(earlier, other));
        }
        const QByteArray expected = c.here ? olderFile : other;

        // The environment is copied into the store, not moved, because a second store is built
        // from it at the end.
        StoreEnvironment env = h.environment();
        env.legacySettings = &legacy;
        Store store(env);
        store.start();

        ASSERT_EQ(store.workspaces().size(), 1);
        const QString id = store.workspaceID();
        EXPECT_EQ(store.workspaces()[0].name, u"Main");
        // Both copies hold the file as it was before either step.
        EXPECT_EQ(readBytes(backupFile(h, id, "rules-v5")), expected);
        EXPECT_EQ(readBytes(backupFile(h, id, "ids-v2")), expected);

        // Migrated in memory and saved.
        store.waitForSaves();
        // Reading the workspace file back shows that the migrated state was saved and does not
        // just exist in memory.
        const auto saved = workspaceOnDisk(h, id);
        ASSERT_TRUE(saved);
        EXPECT_EQ(*saved, store.state());
        EXPECT_EQ(saved->rulesVersion, 5);
        EXPECT_EQ(saved->idScheme, 2);
        ASSERT_EQ(saved->transactions.size(), 1);
        EXPECT_EQ(saved->transactions[0].id, olderId);
        EXPECT_EQ(saved->transactions[0].merchant, c.here ? u"BLUE MOOSE CAFE" : u"ELSEWHERE");
        // Categories and check marks are stored by transaction id. An id migration that left them
        // under the old ids would lose the user's choices.
        EXPECT_EQ(saved->overrides, (QHash<QString, QString>{{olderId, u"Coffee"_qs}}));
        EXPECT_EQ(saved->checked, QSet<QString>{olderId});
        EXPECT_EQ(saved->rules, Categorizer::mergeDefaults(Categorizer::defaultRules()));
        EXPECT_EQ(store.rows().size(), 1);

        // The older files stay where they were, and the older account setting is carried over.
        EXPECT_EQ(QFileInfo::exists(here), c.here);
        EXPECT_EQ(QFileInfo::exists(earlier), c.earlier);
        // The single account setting becomes one per workspace, under a key that ends in the
        // workspace's id.
        EXPECT_EQ(h.settings->value(u"account."_qs + id).toString(), u"Checking (0773)");
        EXPECT_EQ(store.account(), u"Checking (0773)");
        EXPECT_FALSE(store.storageProblem());

        // Only a new index brings them in.
        Store again(env);
        // By now the index exists, so data.json is left alone although it is still there; a second
        // import would show up as another workspace.
        again.start();
        EXPECT_EQ(again.workspaces(), store.workspaces());
        EXPECT_EQ(again.state(), store.state());
    }
}

// Both places hold an account setting here, and the one in the standard settings must be the one
// carried over.
TEST(StoreLoading, TheStandardAccountSettingWinsOverTheOlderSuite)
{
    StoreHarness h;
    QSettings legacy(h.dir.filePath(u"legacy.ini"_qs), QSettings::IniFormat);
    legacy.setValue(u"account"_qs, u"Old"_qs);
    h.settings->setValue(u"account"_qs, u"Checking (0773)"_qs);
    // Data holding that account, or the choice would fall back to every account at once.
    ASSERT_TRUE(writeBytes(h.dataFolder() + u"/data.json"_qs, olderFile));
    StoreEnvironment env = h.environment();
    env.legacySettings = &legacy;
    Store store(env);
    store.start();
    // The choice is looked up under the new workspace's own key, where it lands after the start.
    EXPECT_EQ(h.settings->value(u"account."_qs + store.workspaceID()).toString(), u"Checking (0773)");
}

// A failed copy leaves the user with an empty workspace, a message that says so, and the older
// file as it was.
TEST(StoreLoading, OlderDataThatCannotBeCopiedAreReported)
{
    StoreHarness h;
    ASSERT_TRUE(writeBytes(h.dataFolder() + u"/data.json"_qs, olderFile));
    // An ordinary file with the folder's name keeps the Workspaces folder from being made, so the
    // copy has nowhere to go.
    ASSERT_TRUE(writeBytes(h.dataFolder() + u"/Workspaces"_qs, "not a folder"));
    const auto store = h.makeStore();
    store->start();
    EXPECT_TRUE(store->state().transactions.isEmpty());
    EXPECT_TRUE(problem(*store).startsWith(u"Your data from an earlier version couldn't be copied from "_qs))
        << problem(*store).toStdString();
    EXPECT_EQ(readBytes(h.dataFolder() + u"/data.json"_qs), olderFile);
}

// The rule step and the id step are decided separately from the two version numbers in the file.
// The cases cover both, either one, and neither.
TEST(StoreLoading, MigratesOnlyWhatIsOlderAndNeverReplacesAnEarlierCopy)
{
    struct Case {
        const char *name;
        QByteArray file;
        bool rulesStep;
        bool idsStep;
    };
    // Deliberately unfinished JSON: the cases below append the version numbers and the closing
    // brace.
    const QByteArray custom = R"({"rules": [{"id": "7C9E6679-7425-40DE-944B-E07FC1F90AE7", "category": "Pets", "keywords": ["VET"]}], )";
    const QList<Case> cases = {
        {"empty object", "{}", true, true},
        {"newer rules", custom + R"("rulesVersion": 6, "idScheme": 1})", false, true},
        {"older rules only", custom + R"("rulesVersion": 4, "idScheme": 2})", true, false},
        {"current", custom + R"("rulesVersion": 5, "idScheme": 2})", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StoreHarness h;
        ASSERT_TRUE(writeIndex(h, {Workspace{workspaceId(1), u"Main"_qs}}));
        ASSERT_TRUE(writeBytes(workspacePath(h, workspaceId(1)), c.file));
        // A copy left by an earlier attempt is the one that holds the file before any step.
        ASSERT_TRUE(writeBytes(backupFile(h, workspaceId(1), "ids-v2"), "earlier"));

        const auto store = h.makeStore();
        store->start();
        EXPECT_FALSE(store->storageProblem());
        // A version above 5 is kept. Setting it to 5 would mark rules from a newer program as
        // older than they are.
        EXPECT_EQ(store->state().rulesVersion, c.file.contains("\"rulesVersion\": 6") ? 6 : 5);
        EXPECT_EQ(store->state().idScheme, 2);
        // A copy is made just for a step that really runs, so its presence tells which migrations
        // took place.
        EXPECT_EQ(QFileInfo::exists(backupFile(h, workspaceId(1), "rules-v5")), c.rulesStep);
        if (c.rulesStep) {
            EXPECT_EQ(readBytes(backupFile(h, workspaceId(1), "rules-v5")), c.file);
        }
        // The file written beforehand must survive even in the cases where the id step runs and
        // would make a copy of its own.
        EXPECT_EQ(readBytes(backupFile(h, workspaceId(1), "ids-v2")), "earlier");
        if (c.file != "{}") {
            // The user's rule stays first; only the rule migration adds the defaults.
            EXPECT_EQ(store->state().rules.constFirst().category, u"Pets");
            // With a single rule in the file, more than one afterwards means that defaults were
            // merged in, and that belongs to the rule step alone.
            EXPECT_EQ(store->state().rules.size() > 1, c.rulesStep);
        }
        // Either step causes a save, after which file and memory agree. With neither, the file
        // must match byte for byte, which a rewrite of equal content could already break.
        if (c.rulesStep || c.idsStep) {
            EXPECT_EQ(workspaceOnDisk(h, workspaceId(1)), store->state());
        }
        else
            EXPECT_EQ(readBytes(workspacePath(h, workspaceId(1))), c.file);   // not written at all
    }
}

// The copy is the way back from a migration. Without it the migrated state stays in memory and the
// file keeps its older form.
TEST(StoreLoading, AMigrationWhoseCopyFailsIsNotSaved)
{
    StoreHarness h;
    ASSERT_TRUE(writeIndex(h, {Workspace{workspaceId(1), u"Business"_qs}}));
    ASSERT_TRUE(writeBytes(workspacePath(h, workspaceId(1)), olderFile));
    // An ordinary file where the folder should be makes every copy to Backups fail.
    ASSERT_TRUE(writeBytes(backupsPath(h), "a file where the Backups folder belongs"));

    const auto store = h.makeStore();
    store->start();
    // Migrated in memory all the same, so the workspace works...
    ASSERT_EQ(store->state().transactions.size(), 1);
    EXPECT_EQ(store->state().transactions[0].id, olderId);
    // The id step ran in memory even though its copy could not be made.
    EXPECT_EQ(store->state().idScheme, 2);
    // ...but its file is as it was, and the user is told.
    EXPECT_EQ(readBytes(workspacePath(h, workspaceId(1))), olderFile);
    EXPECT_TRUE(problem(*store).startsWith(u"“Business” was brought up to date, but its file couldn't first be copied to Backups ("_qs))
        << problem(*store).toStdString();
    EXPECT_TRUE(problem(*store).endsWith(hint));
}

// Covers content that cannot be parsed, a path that cannot be read as a file, and a set-aside that
// fails. In all of them the workspace starts empty and later saves are refused.
TEST(StoreLoading, AWorkspaceFileThatCannotBeReadIsSetAsideAndNeverWrittenOver)
{
    // The first 120 bytes stop in the middle of the JSON, as after a write that was cut short.
    const QByteArray cutOff = QByteArray(olderFile).left(120);
    // Must agree with the harness's clock, since the set-aside name carries the time in seconds:
    // noon UTC on 1 June 2024 is 1717243200, so the name ends in .unreadable-1717243200.json.
    const qint64 seconds = QDateTime(QDate(2024, 6, 1), QTime(12, 0), QTimeZone::utc()).toSecsSinceEpoch();
    const QString asideName = workspaceId(1) + u".unreadable-"_qs + QString::number(seconds) + u".json"_qs;
    enum class There { bytes, folder, pipe };   // the last two cannot be read at all
    struct Case {
        const char *name;
        There there;
        bool asideIsTaken;       // setting it aside fails
        QString expected;        // the sentence after the reason
    };
    // Ends at the opening bracket because the reason that follows comes from the system and can
    // vary.
    const QString notCopied = u"It couldn't be set aside as "_qs + asideName + u" either ("_qs;
    const QList<Case> cases = {
        {"cut off", There::bytes, false, u"The file was set aside as "_qs + asideName + u", so this workspace starts empty."_qs},
        {"a folder", There::folder, false, notCopied},
        // A pipe would hold the start for ever if it were opened to wait for a writer.
        {"a pipe", There::pipe, false, u"couldn't be read (it is a pipe, not a file)"_qs},
        {"set-aside fails", There::bytes, true, notCopied},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StoreHarness h;
        ASSERT_TRUE(writeIndex(h, {Workspace{workspaceId(1), u"Business"_qs}}));
        const QString path = workspacePath(h, workspaceId(1));
        const QString aside = h.dataFolder() + u"/Workspaces/"_qs + asideName;
        if (c.there == There::folder) {
            ASSERT_TRUE(QDir().mkpath(path));
        } else if (c.there == There::pipe) {
            // mkfifo does not make missing folders, so the folder above the pipe has to exist
            // first.
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
            ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else
            ASSERT_TRUE(writeBytes(path, cutOff));
        // A folder that already has the set-aside name blocks the copy.
        if (c.asideIsTaken) {
            ASSERT_TRUE(QDir().mkpath(aside));
        }

        const auto store = h.makeStore();
        store->start();
        EXPECT_TRUE(store->state().transactions.isEmpty());
        EXPECT_TRUE(store->rows().isEmpty());
        const QString text = problem(*store);
        EXPECT_TRUE(text.startsWith(u"“Business” couldn't be read ("_qs)) << text.toStdString();
        EXPECT_TRUE(text.contains(c.expected)) << text.toStdString();
        EXPECT_TRUE(text.endsWith(hint)) << text.toStdString();
        // The expected text of this case is spent on the reason for the failure, so the set-aside
        // sentence needs a check of its own.
        if (c.there == There::pipe) {
            EXPECT_TRUE(text.contains(notCopied)) << text.toStdString();
        }
        // Setting aside makes a copy. The same bytes are found here under the new name and, at the
        // end of the loop, still under the old one.
        if (c.there == There::bytes && !c.asideIsTaken) {
            EXPECT_EQ(readBytes(aside), cutOff);
        }

        // Nothing the workspace does afterwards writes over the file.
        store->setStorageProblem(std::nullopt);
        // The new state holds a transaction, so the save has something real to write and would
        // visibly replace the file.
        SavedState s;
        s.transactions = {transaction(QDate(2024, 3, 5), "-1", u"Cafe"_qs)};
        bw::testing::StoreAccess::setState(*store, s);
        store->save();
        // The problem was cleared just before, so a new one shows that the save was refused and
        // the user told again, even where a copy had been set aside.
        EXPECT_TRUE(store->storageProblem());
        if (c.there == There::folder) {
            EXPECT_TRUE(QFileInfo(path).isDir());
        } else if (c.there == There::pipe) {
            // A save that put a new file in place of the pipe would turn this into an ordinary
            // file.
            EXPECT_FALSE(QFileInfo(path).isFile());
            EXPECT_TRUE(QFileInfo(path).exists());
        } else
            EXPECT_EQ(readBytes(path), cutOff);
    }
}

// The refusal to write protects a file that is still there. Once the user has removed it, nothing
// can be lost and saving works again without a restart.
TEST(StoreLoading, AnUnreadableFileThatTheUserRemovedIsWrittenAgain)
{
    StoreHarness h;
    ASSERT_TRUE(writeIndex(h, {Workspace{workspaceId(1), u"Main"_qs}}));
    // A lone opening brace is not valid JSON, so the start reports the file as unreadable.
    ASSERT_TRUE(writeBytes(workspacePath(h, workspaceId(1)), "{"));
    const auto store = h.makeStore();
    store->start();
    ASSERT_TRUE(store->storageProblem());
    ASSERT_TRUE(QFile::remove(workspacePath(h, workspaceId(1))));
    store->setStorageProblem(std::nullopt);
    // No problem after this save, and a file equal to the state, show that the refusal has ended.
    store->save();
    EXPECT_FALSE(store->storageProblem());
    EXPECT_EQ(workspaceOnDisk(h, workspaceId(1)), store->state());
}

// The order in the index is kept instead of being sorted by id or name, and a remembered workspace
// that is not listed gives way to the first entry.
TEST(StoreLoading, ReadsTheIndexInItsOrderAndFallsBackToItsFirstEntry)
{
    StoreHarness h;
    // A repeated id would make two entries of one file.
    ASSERT_TRUE(writeIndex(h, {Workspace{workspaceId(2), u"Business"_qs}, Workspace{workspaceId(1), u"Main"_qs},
                               Workspace{workspaceId(2), u"Copy"_qs}}));
    h.settings->setValue(u"workspace"_qs, workspaceId(9));   // no longer listed
    const auto store = h.makeStore();
    store->start();
    // Of the two entries with the same id the first one stays, so the name Copy is gone.
    EXPECT_EQ(store->workspaces(), (QList<Workspace>{{workspaceId(2), u"Business"_qs}, {workspaceId(1), u"Main"_qs}}));
    EXPECT_EQ(store->workspaceID(), workspaceId(2));
    // The fallback is stored as well, so the setting no longer points at a workspace that is not
    // in the list.
    EXPECT_EQ(h.settings->value(u"workspace"_qs).toString(), workspaceId(2));
    EXPECT_EQ(store->workspaceName(), u"Business");
    EXPECT_FALSE(store->storageProblem());
}

// When the index is lost, the list is put together again from the files whose names are workspace
// ids. The names given by the user lived in the index and are replaced by numbered ones.
TEST(StoreLoading, ADamagedIndexIsSetAsideAndRebuiltFromTheWorkspaceFiles)
{
    const qint64 seconds = QDateTime(QDate(2024, 6, 1), QTime(12, 0), QTimeZone::utc()).toSecsSinceEpoch();
    // With the harness's clock at noon UTC on 1 June 2024 this is
    // workspaces.unreadable-1717243200.json.
    const QString asideName = u"workspaces.unreadable-"_qs + QString::number(seconds) + u".json"_qs;
    // Cut-off JSON, an empty list and an object instead of a list are treated alike: valid JSON is
    // not enough if it names no workspace.
    for (const QByteArray &damaged : {QByteArray("[{\"id\": "), QByteArray("[]"), QByteArray("{}")}) {
        SCOPED_TRACE(damaged.toStdString());
        StoreHarness h;
        ASSERT_TRUE(writeBytes(indexPath(h), damaged));
        SavedState business;
        business.rules = {CategoryRule(u"Pets"_qs, {u"VET"_qs})};
        ASSERT_TRUE(writeWorkspace(h, workspaceId(2), business));
        ASSERT_TRUE(writeWorkspace(h, workspaceId(1), SavedState()));
        // Neither a set-aside copy nor a file of another name is a workspace.
        ASSERT_TRUE(writeBytes(workspacePath(h, workspaceId(1)).chopped(5) + u".unreadable-1.json"_qs, "{"));
        // This name ends like a workspace file's but is no id. The file above is named by cutting
        // the five characters of .json off a real path and adding a set-aside ending.
        ASSERT_TRUE(writeBytes(h.dataFolder() + u"/Workspaces/notes.json"_qs, "{}"));
        h.settings->setValue(u"workspace"_qs, workspaceId(2));

        const auto store = h.makeStore();
        store->start();
        // Numbers follow the order of the ids: the second workspace was written first and is still
        // listed second.
        const QList<Workspace> rebuilt = {{workspaceId(1), u"Workspace 1"_qs}, {workspaceId(2), u"Workspace 2"_qs}};
        EXPECT_EQ(store->workspaces(), rebuilt);
        // The rebuilt list is also written to disk, so the next start finds a sound index.
        EXPECT_EQ(indexOnDisk(h), rebuilt);
        // The ids are the files' names, so what was remembered under them still applies.
        EXPECT_EQ(store->workspaceID(), workspaceId(2));
        EXPECT_EQ(store->state().rules, business.rules);
        // The damaged bytes are kept under the new name, from which the user's own names might
        // still be recovered.
        EXPECT_EQ(readBytes(h.dataFolder() + u'/' + asideName), damaged);
        const QString text = problem(*store);
        EXPECT_TRUE(text.startsWith(u"The list of workspaces couldn't be read ("_qs)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"It was set aside as "_qs + asideName)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"“Workspace 1”"_qs)) << text.toStdString();
        EXPECT_TRUE(text.endsWith(hint));
    }
}

// With no workspace file to rebuild from, the start goes on as for a new index, which includes
// bringing in data.json.
TEST(StoreLoading, ADamagedIndexWithoutWorkspaceFilesGetsANewMainWithTheOlderData)
{
    StoreHarness h;
    ASSERT_TRUE(writeBytes(indexPath(h), "[]"));
    ASSERT_TRUE(writeBytes(h.dataFolder() + u"/data.json"_qs, olderFile));
    const auto store = h.makeStore();
    store->start();
    ASSERT_EQ(store->workspaces().size(), 1);
    EXPECT_EQ(store->workspaces()[0].name, u"Main");
    EXPECT_EQ(store->state().transactions.size(), 1);
    EXPECT_EQ(indexOnDisk(h), store->workspaces());
    // The user still learns that the list was damaged, although the older data were found.
    EXPECT_TRUE(problem(*store).contains(u"a new workspace “Main” was made"_qs)) << problem(*store).toStdString();
}

// If the damaged index cannot be set aside, it is the sole copy. The rebuilt list then lives in
// memory and the file is left alone.
TEST(StoreLoading, ADamagedIndexThatCannotBeSetAsideIsNotWrittenOver)
{
    StoreHarness h;
    ASSERT_TRUE(writeBytes(indexPath(h), "[{"));
    ASSERT_TRUE(writeWorkspace(h, workspaceId(1), SavedState()));
    // Taken from the harness's clock so that the folder made next has exactly the name the store
    // will try.
    const qint64 seconds = h.clock.toSecsSinceEpoch();
    ASSERT_TRUE(QDir().mkpath(h.dataFolder() + u"/workspaces.unreadable-%1.json"_qs.arg(seconds)));

    const auto store = h.makeStore();
    store->start();
    EXPECT_EQ(store->workspaces(), (QList<Workspace>{{workspaceId(1), u"Workspace 1"_qs}}));
    EXPECT_TRUE(problem(*store).contains(u"so it is left in place and not written over"_qs)) << problem(*store).toStdString();
    store->setStorageProblem(std::nullopt);
    // A rename normally saves the index, so it puts the refusal to the test.
    store->renameWorkspace(workspaceId(1), u"Main"_qs);
    // The new name applies for this run although it could not be stored.
    EXPECT_EQ(store->workspaces()[0].name, u"Main");
    EXPECT_EQ(readBytes(indexPath(h)), "[{");
    EXPECT_TRUE(problem(*store).startsWith(u"The list of workspaces couldn't be saved to workspaces.json: "_qs))
        << problem(*store).toStdString();
}

// Unlike the test before, the index was fine at start and the writing itself fails later.
TEST(StoreLoading, AFailedWriteOfTheIndexIsReported)
{
    StoreHarness h;
    const auto store = h.makeStore();
    store->start();
    // The start has written an index, which is swapped for a folder here so that the next write
    // cannot succeed.
    ASSERT_TRUE(QFile::remove(indexPath(h)));
    ASSERT_TRUE(QDir().mkpath(indexPath(h)));
    store->renameWorkspace(store->workspaceID(), u"Household"_qs);
    const QString text = problem(*store);
    EXPECT_TRUE(text.startsWith(u"The list of workspaces couldn't be saved to workspaces.json: "_qs)) << text.toStdString();
    // The system's reason is followed by a full stop, so the message reads as a whole sentence.
    EXPECT_TRUE(text.endsWith(u'.'));
}

// An id from the index would become part of a path. One that is not a UUID stays in the list but
// is given no file, for reading, saving or deleting.
TEST(StoreLoading, IdsThatAreNoUuidsNeverBecomeFileNames)
{
    StoreHarness h;
    // Seen from the Workspaces folder this leads two levels up, to escape.json in the temporary
    // folder, which is where the test puts a readable file.
    const QString odd = u"../../escape"_qs;
    ASSERT_TRUE(writeIndex(h, {Workspace{odd, u"Odd"_qs}, Workspace{workspaceId(1), u"Main"_qs}}));
    ASSERT_TRUE(writeBytes(h.dir.filePath(u"escape.json"_qs), olderFile));
    h.settings->setValue(u"workspace"_qs, odd);

    const auto store = h.makeStore();
    store->start();
    // The entry can still be chosen and opens empty, so the user is able to leave it and delete
    // it.
    EXPECT_EQ(store->workspaceID(), odd);
    EXPECT_TRUE(store->state().transactions.isEmpty());   // the file outside was not read

    // Nothing was added, so leaving needs no save; afterwards the entry can be deleted.
    store->switchWorkspace(workspaceId(1));
    EXPECT_EQ(store->workspaceID(), workspaceId(1));
    store->deleteWorkspace(odd);
    EXPECT_EQ(store->workspaces(), (QList<Workspace>{{workspaceId(1), u"Main"_qs}}));
    // Deleting the entry must not delete the file its id would have pointed to.
    EXPECT_EQ(readBytes(h.dir.filePath(u"escape.json"_qs)), olderFile);
}

// Category names used in the other workspaces are gathered from their rules and from the
// categories set by hand. Files that are broken, of the wrong shape or absent are passed over.
TEST(StoreLoading, CollectsTheCategoryNamesOfTheOtherReadableWorkspaces)
{
    StoreHarness h;
    ASSERT_TRUE(writeIndex(h, {Workspace{workspaceId(1), u"Main"_qs}, Workspace{workspaceId(2), u"Business"_qs},
                               Workspace{workspaceId(3), u"Broken"_qs}, Workspace{workspaceId(4), u"Wrong"_qs},
                               Workspace{workspaceId(5), u"Unsaved"_qs}}));
    SavedState main;
    main.rules = {CategoryRule(u"Own"_qs, {u"OWN"_qs})};
    ASSERT_TRUE(writeWorkspace(h, workspaceId(1), main));
    SavedState business;
    // A rule without keywords still contributes its category name.
    business.rules = {CategoryRule(u"Pets"_qs, {u"VET"_qs}), CategoryRule(u"Empty"_qs, {})};
    // A category set by hand counts even if no rule uses it.
    business.overrides = {{u"a"_qs, u"Gifts"_qs}};
    business.transactions = {transaction(QDate(2024, 3, 5), "-1", u"Cafe"_qs)};
    ASSERT_TRUE(writeWorkspace(h, workspaceId(2), business));
    // The text breaks off inside a category name, and that half name must not turn up in the
    // result.
    ASSERT_TRUE(writeBytes(workspacePath(h, workspaceId(3)), R"({"rules": [{"id": "7C9E6679-7425-40DE-944B-E07FC1F90AE7", "category": "Cut)"));
    // Only the two keys are read, but they must hold what they should.
    ASSERT_TRUE(writeBytes(workspacePath(h, workspaceId(4)), R"({"rules": "Travel", "overrides": {"b": "Travel"}})"));

    const auto store = h.makeStore();
    store->start();
    EXPECT_EQ(store->workspaceID(), workspaceId(1));
    // The open workspace's own category is absent, as the set describes the others. The fifth
    // workspace has no file and adds nothing.
    EXPECT_EQ(bw::testing::StoreAccess::otherWorkspaceCategories(*store), (QSet<QString>{u"Pets"_qs, u"Empty"_qs, u"Gifts"_qs}));
    EXPECT_FALSE(store->storageProblem());   // others' files are not reported

    // Seen from Business, Main's rule is the other one.
    store->switchWorkspace(workspaceId(2));
    // The set is worked out again after a switch: the categories of the workspace now open drop
    // out and those of the one just left come in.
    EXPECT_EQ(bw::testing::StoreAccess::otherWorkspaceCategories(*store), QSet<QString>{u"Own"_qs});
}

// A switch clears what refers to the old workspace's content, keeps the general view settings, and
// takes institution and account from what was remembered for the new one.
TEST(StoreLoading, ResetsTheWorkspaceFiltersAndRestoresTheRememberedChoice)
{
    StoreHarness h;
    ASSERT_TRUE(writeIndex(h, {Workspace{workspaceId(1), u"Main"_qs}, Workspace{workspaceId(2), u"Business"_qs}}));
    SavedState business;
    Transaction macu = transaction(QDate(2024, 3, 5), "-1", u"Cafe"_qs, u"Checking (0773)"_qs);
    business.transactions = {macu};
    ASSERT_TRUE(writeWorkspace(h, workspaceId(2), business));
    // Both choices are stored under keys that end in the workspace's id, and both match the one
    // transaction written above, so they can be restored.
    h.settings->setValue(u"institution."_qs + workspaceId(2), u"MACU"_qs);
    h.settings->setValue(u"account."_qs + workspaceId(2), u"Checking (0773)"_qs);

    const auto store = h.makeStore();
    store->start();
    // Filters are given values that differ from what is expected after the switch, so a reset can
    // be told from a filter that was not touched.
    store->setSearch(u"cafe"_qs);
    store->setPeriod(u"Custom Range"_qs);
    store->setSelectedCategories({u"Dining"_qs});
    store->setViewCategories({u"Dining"_qs});
    store->setImportMessages({u"Done."_qs});
    store->setDirection(Direction::Both);
    store->setHideOwnTransfers(false);

    store->switchWorkspace(workspaceId(2));
    EXPECT_EQ(store->search(), u"");
    EXPECT_EQ(store->period(), u"All Dates");
    EXPECT_TRUE(store->selectedCategories().isEmpty());
    EXPECT_TRUE(store->viewCategories().isEmpty());
    EXPECT_TRUE(store->importMessages().isEmpty());
    // Direction and the hiding of own transfers are not tied to a workspace's content and carry
    // over.
    EXPECT_EQ(store->direction(), Direction::Both);
    EXPECT_FALSE(store->hideOwnTransfers());
    EXPECT_EQ(store->institution(), u"MACU");
    EXPECT_EQ(store->account(), u"Checking (0773)");
    // The row is visible, so no filter from the first workspace is still at work on the second.
    ASSERT_EQ(store->rows().size(), 1);

    // An institution the workspace no longer has falls back to every institution.
    h.settings->setValue(u"institution."_qs + workspaceId(2), u"Apple Card"_qs);
    // The stored choice is read when a workspace is opened, so the test has to leave and come back
    // for the changed setting to take effect.
    store->switchWorkspace(workspaceId(1));
    store->switchWorkspace(workspaceId(2));
    EXPECT_EQ(store->institution(), u"All");
    // The fallback replaces the stored name, so the missing institution is not looked for again
    // next time.
    EXPECT_EQ(h.settings->value(u"institution."_qs + workspaceId(2)).toString(), u"All");
}

// Setting the institution can reset the account, and a reset that was stored at once would wipe
// out the account about to be restored.
TEST(StoreLoading, RestoringTheInstitutionKeepsTheAccountRememberedForTheWorkspace)
{
    StoreHarness h;
    ASSERT_TRUE(writeIndex(h, {Workspace{workspaceId(1), u"Main"_qs}, Workspace{workspaceId(2), u"Business"_qs}}));
    SavedState main;
    main.transactions = {transaction(QDate(2024, 1, 9), "-5", u"Friend"_qs, u"Venmo (5555)"_qs)};
    ASSERT_TRUE(writeWorkspace(h, workspaceId(1), main));
    SavedState business;
    // Two dates in one account, 5 March and 7 February with the later one first, give the custom
    // range checked at the end two distinct ends.
    business.transactions = {transaction(QDate(2024, 3, 5), "-1", u"Cafe"_qs, u"Checking (0773)"_qs),
                             transaction(QDate(2024, 2, 7), "-2", u"Deli"_qs, u"Checking (0773)"_qs)};
    ASSERT_TRUE(writeWorkspace(h, workspaceId(2), business));
    h.settings->setValue(u"institution."_qs + workspaceId(1), u"Venmo"_qs);
    h.settings->setValue(u"account."_qs + workspaceId(1), u"Venmo (5555)"_qs);
    h.settings->setValue(u"institution."_qs + workspaceId(2), u"MACU"_qs);
    h.settings->setValue(u"account."_qs + workspaceId(2), u"Checking (0773)"_qs);

    const auto store = h.makeStore();
    store->start();
    // The first workspace's account must really be chosen, or the switch would have nothing to
    // drop.
    ASSERT_EQ(store->account(), u"Venmo (5555)");

    // Changing the institution to MACU drops the Venmo account still chosen; that must not
    // take the place of the account remembered for Business.
    store->switchWorkspace(workspaceId(2));
    EXPECT_EQ(store->institution(), u"MACU");
    EXPECT_EQ(store->account(), u"Checking (0773)");
    // Both stored accounts are checked, since a reset during the switch could be written under the
    // new workspace's key or under the old one's.
    EXPECT_EQ(h.settings->value(u"account."_qs + workspaceId(2)).toString(), u"Checking (0773)");
    EXPECT_EQ(h.settings->value(u"account."_qs + workspaceId(1)).toString(), u"Venmo (5555)");
    // The custom range spans the loaded workspace's transactions.
    EXPECT_EQ(store->customFrom(), QDateTime(QDate(2024, 2, 7), QTime(0, 0), QTimeZone::utc()));
    // The range runs from the earliest to the latest date, 7 February to 5 March. The first
    // workspace's 9 January would show if its range had been left in place.
    EXPECT_EQ(store->customTo(), QDateTime(QDate(2024, 3, 5), QTime(0, 0), QTimeZone::utc()));
}
