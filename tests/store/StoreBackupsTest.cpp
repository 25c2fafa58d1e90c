/*
 * Starts stores on a harness's data folder and checks, by listing folders and comparing bytes,
 * what ends up in the backups folder. Files are laid down first and the store started afterwards,
 * because the start takes the day's backup; the last test calls the backup step directly. The UTC
 * date of the harness clock names the folder, and a second store on the same harness finds what
 * the first left on disk.
 */
#include "support/StoreTesting.h"
#include "support/StoreAccess.h"
#include "support/WorkspaceFileFixtures.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::testing;

namespace {

// Takes in folders as well as files, so an unexpected one of either kind fails the comparison. The
// list is sorted by name, so expected lists must be too.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

// An index of two workspaces with their files, a set-aside copy and a stray file beside them.
void writeTwoWorkspaces(StoreHarness &h)
{
    ASSERT_TRUE(writeIndex(h, {Workspace{workspaceId(1), u"Main"_qs}, Workspace{workspaceId(2), u"Business"_qs}}));
    SavedState one;
    one.transactions = {transaction(QDate(2024, 3, 5), "-4.5", u"Cafe"_qs)};
    ASSERT_TRUE(writeWorkspace(h, workspaceId(1), one));
    ASSERT_TRUE(writeWorkspace(h, workspaceId(2), SavedState()));
    // chopped(5) takes off ".json", so this copy sits beside the first workspace's file and ends
    // in .json itself: the extension alone can't keep it out of a backup.
    ASSERT_TRUE(writeBytes(workspacePath(h, workspaceId(1)).chopped(5) + u".unreadable-1700000000.json"_qs, "{"));
    ASSERT_TRUE(writeBytes(h.dataFolder() + u"/Workspaces/notes.txt"_qs, "x"));
}

} // namespace

TEST(StoreBackups, FirstStartMakesNoBackupAndNoWorkspaceFile)
{
    StoreHarness h;
    const auto store = h.makeStore();
    store->start();

    EXPECT_FALSE(QFileInfo::exists(backupsPath(h)));
    ASSERT_EQ(store->workspaces().size(), 1);
    const Workspace main = store->workspaces().constFirst();
    EXPECT_EQ(main.name, u"Main");
    EXPECT_TRUE(isWorkspaceID(main.id));
    // The new id is in the store, the settings and the index on disk, though the workspace's own
    // file does not exist yet.
    EXPECT_EQ(store->workspaceID(), main.id);
    EXPECT_EQ(h.settings->value(u"workspace"_qs).toString(), main.id);
    EXPECT_EQ(indexOnDisk(h), QList<Workspace>{main});
    EXPECT_FALSE(QFileInfo::exists(workspacePath(h, main.id)));
    EXPECT_FALSE(store->storageProblem());

    // The next start finds the index and makes the day's backup of it.
    const auto later = h.makeStore();
    later->start();
    EXPECT_EQ(later->workspaceID(), main.id);
    EXPECT_EQ(entries(backupsPath(h)), QStringList{u"2024-06-01"_qs});
}

TEST(StoreBackups, CopiesTheIndexAndWorkspaceFilesOnceADay)
{
    StoreHarness h;
    writeTwoWorkspaces(h);
    // 23:30 at UTC−5 is already the next day in UTC.
    h.clock = QDateTime(QDate(2024, 6, 1), QTime(23, 30), QTimeZone(-5 * 3600));
    const QByteArray index = readBytes(indexPath(h));
    const QByteArray first = readBytes(workspacePath(h, workspaceId(1)));
    const QByteArray second = readBytes(workspacePath(h, workspaceId(2)));

    h.makeStore()->start();
    // 23:30 plus five hours is 04:30 on 2 June in UTC.
    const QString day = backupsPath(h) + u"/2024-06-02"_qs;
    EXPECT_EQ(entries(backupsPath(h)), QStringList{u"2024-06-02"_qs});
    EXPECT_EQ(entries(day), (QStringList{u"Workspaces"_qs, u"workspaces.json"_qs}));
    EXPECT_EQ(readBytes(day + u"/workspaces.json"_qs), index);
    // Set-aside copies and files of other kinds stay out.
    EXPECT_EQ(entries(day + u"/Workspaces"_qs),
              (QStringList{workspaceId(1) + u".json"_qs, workspaceId(2) + u".json"_qs}));
    EXPECT_EQ(readBytes(day + u"/Workspaces/"_qs + workspaceId(1) + u".json"_qs), first);
    EXPECT_EQ(readBytes(day + u"/Workspaces/"_qs + workspaceId(2) + u".json"_qs), second);

    // Later the same UTC day: the morning's copies stay as they were.
    SavedState changed;
    changed.transactions = {transaction(QDate(2024, 4, 1), "-9", u"Bakery"_qs)};
    ASSERT_TRUE(writeWorkspace(h, workspaceId(1), changed));
    h.clock = QDateTime(QDate(2024, 6, 2), QTime(23, 59), QTimeZone::utc());
    // A new store object, so one backup a day has to hold without anything the first store kept in
    // its own memory.
    h.makeStore()->start();
    EXPECT_EQ(entries(backupsPath(h)), QStringList{u"2024-06-02"_qs});
    EXPECT_EQ(readBytes(day + u"/Workspaces/"_qs + workspaceId(1) + u".json"_qs), first);
}

TEST(StoreBackups, KeepsTheFourteenNewestDatedFoldersAndNothingElseIsRemoved)
{
    StoreHarness h;
    writeTwoWorkspaces(h);
    // 2024-05-01 to 2024-05-14 already fill the limit of fourteen; today's folder makes fifteen,
    // so just the oldest has to go.
    for (int d = 1; d <= 14; ++d)
        ASSERT_TRUE(QDir().mkpath(backupsPath(h) + u"/2024-05-%1/Workspaces"_qs.arg(d, 2, 10, QLatin1Char('0'))));
    // The first resembles a date but has a one-digit month, so it is neither counted among the
    // dated folders nor removed.
    const QStringList others = {u"2024-1-05"_qs, u"notes.txt"_qs, workspaceId(1) + u".before-rules-v5.json"_qs};
    ASSERT_TRUE(QDir().mkpath(backupsPath(h) + u'/' + others[0]));
    ASSERT_TRUE(writeBytes(backupsPath(h) + u'/' + others[1], "keep"));
    ASSERT_TRUE(writeBytes(backupsPath(h) + u'/' + others[2], "{}"));

    h.makeStore()->start();

    QStringList expected = others;
    for (int d = 2; d <= 14; ++d)
        expected.append(u"2024-05-%1"_qs.arg(d, 2, 10, QLatin1Char('0')));
    expected.append(u"2024-06-01"_qs);
    expected.sort();
    EXPECT_EQ(entries(backupsPath(h)), expected);
}

TEST(StoreBackups, AnIncompleteBackupIsTakenAwayAndPrunesNothing)
{
    StoreHarness h;
    for (int d = 1; d <= 14; ++d)
        ASSERT_TRUE(QDir().mkpath(backupsPath(h) + u"/2024-05-%1"_qs.arg(d, 2, 10, QLatin1Char('0'))));
    // An index that is there but cannot be copied.
    ASSERT_TRUE(QDir().mkpath(indexPath(h)));
    const QStringList before = entries(backupsPath(h));

    // With fourteen folders present, a finished backup would push out 2024-05-01. An unchanged
    // list shows both that no half-made 2024-06-01 stays and that no older backup was given up for
    // it.
    bw::testing::StoreAccess::makeDailyBackup(*h.makeStore());
    EXPECT_EQ(entries(backupsPath(h)), before);
}
