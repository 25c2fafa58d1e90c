/*
 * Checks how the store treats its data folder on disk when something unexpected lies there:
 * symbolic links, pipes, folders in place of files, a full disk or broken JSON. Some tests call
 * DataFolder directly; the others lay out files through a StoreHarness, start a store on them and
 * look at both the reported problem and the files left behind. Files outside the data folder sit
 * in a second temporary folder and must come through unchanged. The harness clock is fixed and
 * moves only when a test moves it, so dated and time-stamped names can be foretold.
 */
#include "support/StoreTesting.h"
#include "support/StoreAccess.h"
#include "support/WorkspaceFileFixtures.h"

#include "store/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace bw;
using namespace bw::testing;

namespace {

// No problem reads as an empty string, so a check for some expected text simply fails.
QString problemText(const Store &store)
{
    return store.storageProblem().value_or(QString());
}

// The System filter also lists pipes and dangling links, which a plain listing leaves out. Sorting
// by name lets the result be compared with a fixed list.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
}

bool link(const QString &target, const QString &at)
{
    return QFile::link(target, at);
}

SavedState oneCafe()
{
    SavedState s;
    s.transactions = {transaction(QDate(2024, 3, 5), "-4.5", u"Cafe"_qs)};
    return s;
}

} // namespace

// linkOnPath answers with the link itself, not the full path asked about:
// "Linked/Deeper/file.json" gives "Linked". Parts that don't exist are no obstacle, and a dangling
// link still counts as a link.
TEST(DataFolder, FindsTheFirstLinkBetweenTheFolderAndThePath)
{
    QTemporaryDir root, elsewhere;
    ASSERT_TRUE(QDir().mkpath(root.filePath(u"Real/Inner"_qs)));
    ASSERT_TRUE(link(elsewhere.path(), root.filePath(u"Linked"_qs)));
    ASSERT_TRUE(link(elsewhere.filePath(u"file.json"_qs), root.filePath(u"Real/dangling.json"_qs)));
    struct Case { const char *path; const char *link; /* nullptr: none */ };
    const Case cases[] = {
        {"Real", nullptr},
        {"Real/Inner/new.json", nullptr},
        {"Missing/new.json", nullptr},
        {"Linked", "Linked"},
        {"Linked/Deeper/file.json", "Linked"},
        {"Real/dangling.json", "Real/dangling.json"},
    };
    for (const Case &c : cases) {
        const auto found = DataFolder::linkOnPath(root.path(), root.filePath(QString::fromLatin1(c.path)));
        if (!c.link)
            EXPECT_FALSE(found.has_value()) << c.path;
        else
            EXPECT_EQ(found.value_or(QString()), root.filePath(QString::fromLatin1(c.link))) << c.path;
    }
    // The data folder itself may live behind a link; only what lies inside it counts.
    EXPECT_FALSE(DataFolder::linkOnPath(root.filePath(u"Linked"_qs), root.filePath(u"Linked/file.json"_qs)));
}

TEST(DataFolder, AFullDiskGivesTheSystemsReason)
{
    // /dev/full refuses every write for lack of space. Unbuffered matters: with a buffer the write
    // could seem to succeed and the error would show only at a later flush.
    QFile full(u"/dev/full"_qs);
    if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        GTEST_SKIP() << "no /dev/full here";
    QString reason;
    EXPECT_FALSE(DataFolder::writeAll(full, QByteArray(4096, 'x'), &reason));
    EXPECT_EQ(reason, u"No space left on device"_qs);
}

// Links put in place of the data folder's own folders and files are never written through.
TEST(DataFolder, NothingIsWrittenThroughALinkedWorkspacesFolderOrFile)
{
    enum class Linked { WorkspacesFolder, WorkspaceFile, Index };
    for (const Linked linked : {Linked::WorkspacesFolder, Linked::WorkspaceFile, Linked::Index}) {
        SCOPED_TRACE(int(linked));
        StoreHarness h;
        QTemporaryDir elsewhere;
        const QString id = workspaceId(1);
        // A valid, empty saved state, so what stands behind the link is a proper workspace file
        // and not refused for being broken.
        const QByteArray theirFile = SavedState().toJson(nullptr).value_or(QByteArray());
        ASSERT_TRUE(writeBytes(elsewhere.filePath(id + u".json"_qs), theirFile));
        ASSERT_TRUE(writeBytes(elsewhere.filePath(u"index.json"_qs), "their index"));
        // The index is written as a regular file first; the Index case below swaps it for a link.
        ASSERT_TRUE(writeIndex(h, {Workspace{id, u"Main"_qs}}));
        QString expected;
        if (linked == Linked::WorkspacesFolder) {
            // Here the whole folder is the link, and the workspace file found through it belongs
            // to someone else.
            ASSERT_TRUE(link(elsewhere.path(), h.dataFolder() + u"/Workspaces"_qs));
            expected = u"Your changes couldn't be saved to "_qs + id
                + u".json: “Workspaces” in the data folder is a symbolic link, and nothing is written through a link there."_qs;
        } else if (linked == Linked::WorkspaceFile) {
            ASSERT_TRUE(QDir().mkpath(h.dataFolder() + u"/Workspaces"_qs));
            ASSERT_TRUE(link(elsewhere.filePath(id + u".json"_qs), workspacePath(h, id)));
            expected = u"“Workspaces/"_qs + id + u".json” in the data folder is a symbolic link"_qs;
        } else {
            ASSERT_TRUE(QFile::remove(indexPath(h)));
            ASSERT_TRUE(link(elsewhere.filePath(u"index.json"_qs), indexPath(h)));
            expected = u"The list of workspaces couldn't be saved to workspaces.json: “workspaces.json” in the data "
                       "folder is a symbolic link, and nothing is written through a link there."_qs;
        }

        const auto store = h.makeStore();
        store->start();
        // Clears what the start reported, so the text checked below comes from the writes that
        // follow.
        store->setStorageProblem(std::nullopt);
        bw::testing::StoreAccess::setState(*store, oneCafe());
        // The two calls cover both kinds of write: the save is for the workspace file, and a new
        // workspace has to go into the list of workspaces.
        store->save();
        store->createWorkspace(u"Second"_qs);
        EXPECT_TRUE(problemText(*store).contains(expected)) << problemText(*store).toStdString();
        EXPECT_EQ(readBytes(elsewhere.filePath(id + u".json"_qs)), theirFile);
        EXPECT_EQ(readBytes(elsewhere.filePath(u"index.json"_qs)), "their index");
        // No new file either: in the linked folder case the second workspace must not appear
        // there.
        EXPECT_EQ(entries(elsewhere.path()), (QStringList{id + u".json"_qs, u"index.json"_qs}));
        // The link must still be a link, not replaced by a regular file. In the linked folder case
        // the file itself is no link, so the second condition lets that case through.
        EXPECT_TRUE(QFileInfo(linked == Linked::Index ? indexPath(h) : workspacePath(h, id)).isSymLink()
                    || linked == Linked::WorkspacesFolder);
    }
}

TEST(DataFolder, ALinkedBackupsFolderIsNeitherWrittenNorPruned)
{
    StoreHarness h;
    QTemporaryDir elsewhere;
    QStringList theirs;
    // Fifteen folders with names like those of backups, one more than the 14 that are kept.
    // Pruning through the link would delete the oldest, photo and all.
    for (int day = 1; day <= 15; ++day) {
        const QString name = QDate(2024, 5, day).toString(u"yyyy-MM-dd"_qs);
        ASSERT_TRUE(writeBytes(elsewhere.filePath(name + u"/photo.jpg"_qs), "keep me"));
        theirs.append(name);
    }
    ASSERT_TRUE(writeIndex(h, {Workspace{workspaceId(1), u"Main"_qs}}));
    ASSERT_TRUE(writeWorkspace(h, workspaceId(1), oneCafe()));
    ASSERT_TRUE(link(elsewhere.path(), backupsPath(h)));

    const auto store = h.makeStore();
    store->start();
    // The same list as before shows both halves: no folder for today was added and none was
    // removed.
    EXPECT_EQ(entries(elsewhere.path()), theirs);
    EXPECT_EQ(readBytes(elsewhere.filePath(u"2024-05-01/photo.jpg"_qs)), "keep me");
    EXPECT_TRUE(problemText(*store).contains(
        u"Today's backup wasn't made: “Backups” in the data folder is a symbolic link, and nothing is written through a link there."_qs))
        << problemText(*store).toStdString();
    EXPECT_EQ(store->state().transactions.size(), 1) << "the workspace still loads";
}

TEST(DataFolder, PruningRemovesOnlyRealDatedFoldersAndNeverFollowsALinkInside)
{
    StoreHarness h;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(writeBytes(elsewhere.filePath(u"Photos/photo.jpg"_qs), "keep me"));
    ASSERT_TRUE(writeIndex(h, {Workspace{workspaceId(1), u"Main"_qs}}));
    const QString backups = backupsPath(h);
    // Fourteen real backups, so the one made at the start is one too many and 2024-05-01 has to
    // go.
    for (int day = 1; day <= 14; ++day)
        ASSERT_TRUE(writeBytes(backups + u'/' + QDate(2024, 5, day).toString(u"yyyy-MM-dd"_qs) + u"/workspaces.json"_qs, "[]"));
    // The oldest real backup holds a link to a folder of the user's, and a link of the dated form
    // (older than all of them) leads to that folder too.
    ASSERT_TRUE(link(elsewhere.filePath(u"Photos"_qs), backups + u"/2024-05-01/Photos"_qs));
    // Its name sorts before all the real backups, which would make it the first to be pruned if
    // links counted.
    ASSERT_TRUE(link(elsewhere.filePath(u"Photos"_qs), backups + u"/2024-04-30"_qs));

    h.makeStore()->start();   // 2024-06-01 makes the 15th real one
    const QStringList left = entries(backups);
    EXPECT_FALSE(left.contains(u"2024-05-01"_qs));
    EXPECT_TRUE(left.contains(u"2024-05-02"_qs)) << "the link is no backup and does not count among the 14";
    EXPECT_TRUE(left.contains(u"2024-06-01"_qs));
    EXPECT_TRUE(QFileInfo(backups + u"/2024-04-30"_qs).isSymLink());
    // Removing 2024-05-01 takes away the link inside it, not the photos it leads to.
    EXPECT_EQ(readBytes(elsewhere.filePath(u"Photos/photo.jpg"_qs)), "keep me");
}

TEST(DataFolder, AnUnreadableFileIsSetAsideOncePerContent)
{
    StoreHarness h;
    const QString id = workspaceId(1);
    ASSERT_TRUE(writeIndex(h, {Workspace{id, u"Main"_qs}}));
    // Cut off in the middle, so it does not parse as JSON.
    ASSERT_TRUE(writeBytes(workspacePath(h, id), "{\"sources\": {"));
    const auto asides = [&] {
        return QDir(h.dataFolder() + u"/Workspaces"_qs).entryList({id + u".unreadable-*.json"_qs}, QDir::Files, QDir::Name);
    };
    // Worked out before the clock moves on: the name carries the time of the first start.
    const QString first = id + u".unreadable-"_qs + QString::number(h.clock.toSecsSinceEpoch()) + u".json"_qs;

    h.makeStore()->start();
    h.clock = h.clock.addSecs(3600);
    const auto again = h.makeStore();
    again->start();
    // The second start, an hour later, finds the same content. It makes no new copy and its
    // message names the first one.
    EXPECT_EQ(asides(), QStringList{first});
    EXPECT_TRUE(problemText(*again).contains(u"The file was set aside as "_qs + first)) << problemText(*again).toStdString();

    // Other content is another copy.
    ASSERT_TRUE(writeBytes(workspacePath(h, id), "{\"sources\": {}"));
    h.clock = h.clock.addSecs(3600);
    h.makeStore()->start();
    EXPECT_EQ(asides().size(), 2);
}

// A pipe, socket or device where the data folder has a file is refused at once: opened the
// ordinary way, a pipe waits for a writer that never comes, and the start hangs.
TEST(DataFolder, OnlyRegularFilesAreOpenedOrCopied)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"file.json"_qs);
    const QString pipe = dir.filePath(u"pipe.json"_qs);
    ASSERT_TRUE(writeBytes(file, "[1]"));
    // The mode lets the owner read and write, so a refusal is due to the kind of file and not to
    // its permissions.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"folder.json"_qs));

    struct Case { const char *name; const char *reason; /* nullptr: opens */ };
    const Case cases[] = {
        {"file.json", nullptr},
        {"pipe.json", "it is a pipe, not a file"},
        {"folder.json", "it is a folder, not a file"},
        {"missing.json", "No such file or directory"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile f(path);
        QString reason;
        // A null reason stands for success, so !c.reason is the expected result here and in the
        // checks below.
        EXPECT_EQ(DataFolder::openRegularFile(f, &reason), !c.reason);
        if (c.reason) {
            EXPECT_EQ(reason, QString::fromLatin1(c.reason));
            // A refused file must not be left open.
            EXPECT_FALSE(f.isOpen());
        } else {
            EXPECT_EQ(f.readAll(), "[1]");
        }

        const QString copy = dir.filePath(u"copy-"_qs + QString::fromLatin1(c.name));
        // Emptied so that the text checked next comes from the copy and not from the open before
        // it.
        reason.clear();
        EXPECT_EQ(DataFolder::copyRegularFile(path, copy, &reason), !c.reason);
        EXPECT_EQ(QFileInfo::exists(copy), !c.reason) << "a failed copy leaves nothing behind";
        if (c.reason)
            EXPECT_EQ(reason, QString::fromLatin1(c.reason));
        else
            EXPECT_EQ(readBytes(copy), "[1]");
        EXPECT_EQ(DataFolder::fileHash(path).has_value(), !c.reason);
    }
    // Like QFile::copy, a copy never replaces what is there.
    QString reason;
    // Relies on the loop: its first case has already made copy-file.json.
    EXPECT_FALSE(DataFolder::copyRegularFile(file, dir.filePath(u"copy-file.json"_qs), &reason));
    EXPECT_FALSE(reason.isEmpty());
}

// The start goes on with a pipe in place of the index or of a workspace file; the daily backup
// copies the regular files and leaves the pipes out.
TEST(DataFolder, APipeInPlaceOfTheIndexOrAWorkspaceFileDoesNotHoldTheStart)
{
    StoreHarness h;
    // Comes before the pipes because mkfifo creates no parent folders, and this call makes the
    // Workspaces folder that the second pipe needs.
    ASSERT_TRUE(writeWorkspace(h, workspaceId(1), oneCafe()));
    ASSERT_EQ(mkfifo(QFile::encodeName(indexPath(h)).constData(), 0600), 0);
    ASSERT_EQ(mkfifo(QFile::encodeName(workspacePath(h, workspaceId(2))).constData(), 0600), 0);

    const auto store = h.makeStore();
    store->start();
    // Only the readable workspace file is listed (a pipe is no workspace file).
    EXPECT_EQ(store->workspaces(), (QList<Workspace>{{workspaceId(1), u"Workspace 1"_qs}}));
    EXPECT_EQ(store->state().transactions.size(), 1);
    const QString text = problemText(*store);
    EXPECT_TRUE(text.contains(u"it is a pipe, not a file"_qs)) << text.toStdString();
    // The index couldn't be copied either, so today's backup is not there; the pipes are as they were.
    EXPECT_FALSE(QFileInfo::exists(backupsPath(h) + u"/2024-06-01"_qs));
    EXPECT_FALSE(QFileInfo(indexPath(h)).isFile());

    // With a readable index the backup is made, of the regular files only.
    ASSERT_TRUE(QFile::remove(indexPath(h)));
    ASSERT_TRUE(writeIndex(h, {Workspace{workspaceId(1), u"Main"_qs}}));
    // Called directly on a store that was not started, so the backup is the only step under test.
    bw::testing::StoreAccess::makeDailyBackup(*h.makeStore());
    EXPECT_EQ(entries(backupsPath(h) + u"/2024-06-01/Workspaces"_qs), QStringList{workspaceId(1) + u".json"_qs});
    // The pipe for the second workspace is left out of the backup but stays where it was.
    EXPECT_TRUE(QFileInfo(workspacePath(h, workspaceId(2))).exists());
}
