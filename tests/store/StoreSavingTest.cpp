// Saving off the main thread: snapshots written in order by one writer thread, the newest
// waiting snapshot replacing an older one, failures reported back, nothing lost at the end.

#include "support/ChildProcess.h"
#include "support/StoreScenario.h"
#include "support/StoreTesting.h"
#include "support/SyntheticWorkspace.h"
#include "support/WorkspaceFileFixtures.h"

#include "store/Store.h"
#include "store/WorkspaceWriter.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <mutex>
#include <sys/resource.h>

using namespace bw;
using namespace bw::testing;

namespace {

const QString workspace = u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_qs;

// A state told apart from the others of a test by its rules version.
SavedState numbered(int n)
{
    SavedState s;
    s.rules.clear();
    s.rulesVersion = n;
    return s;
}

} // namespace

TEST(WorkspaceWriter, WritesInOrderAndTheNewestWaitingSnapshotReplacesOlderOnes)
{
    // The first write is held until everything else is queued behind it.
    std::mutex gate;
    gate.lock();
    std::atomic<bool> firstStarted = false;
    std::mutex seenMutex;
    QList<QPair<QString, int>> written;
    WorkspaceWriter writer({}, [&](const SavedState &s, const QString &path, QString *) {
        if (s.rulesVersion == 1) {
            firstStarted = true;
            gate.lock();
            gate.unlock();
        }
        std::lock_guard lock(seenMutex);
        written.append({path, s.rulesVersion});
        return true;
    });
    writer.enqueue(u"a"_qs, numbered(1));
    while (!firstStarted)
        QThread::yieldCurrentThread();
    for (int n = 2; n <= 50; ++n)
        writer.enqueue(n % 2 ? u"a"_qs : u"b"_qs, numbered(n));
    gate.unlock();
    writer.waitForIdle();

    // Behind the running write each file waited once, in the order its first snapshot came
    // ("b" with 2, then "a" with 3), and only its newest snapshot was written.
    const QList<QPair<QString, int>> expected{{u"a"_qs, 1}, {u"b"_qs, 50}, {u"a"_qs, 49}};
    EXPECT_EQ(written, expected);
    EXPECT_TRUE(writer.takeFailures().isEmpty());
}

TEST(WorkspaceWriter, AFailureIsKeptForTheMainThreadAndAnnounced)
{
    int announced = 0;
    std::mutex m;
    WorkspaceWriter writer(
        [&] {
            std::lock_guard lock(m);
            ++announced;
        },
        [](const SavedState &s, const QString &, QString *reason) {
            *reason = u"No room"_qs;
            return s.rulesVersion != 2;
        });
    writer.enqueue(u"x"_qs, numbered(1));
    writer.waitForIdle();
    writer.enqueue(u"y"_qs, numbered(2));
    writer.waitForIdle();
    const auto failures = writer.takeFailures();
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures[0].path, u"y");
    EXPECT_EQ(failures[0].reason, u"No room");
    EXPECT_EQ(announced, 1);
    EXPECT_TRUE(writer.takeFailures().isEmpty());
}

// Leaving a workspace writes its state at once, after everything queued; the state its file
// already holds is not written again, unless the file changed since that write.
TEST(WorkspaceWriter, WritingNowSkipsOnlyTheStateTheFileStillHolds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"w.json"_qs);
    const QString other = dir.filePath(u"other.json"_qs);
    int writes = 0;
    WorkspaceWriter writer({}, [&](const SavedState &s, const QString &p, QString *reason) {
        ++writes;
        return writeWorkspaceFile(s, p, reason);
    });
    const SavedState first = numbered(1);
    writer.enqueue(path, first);
    writer.waitForIdle();
    ASSERT_EQ(writes, 1);

    const struct
    {
        const char *what;
        std::function<void()> before;
        QString path;
        SavedState state;
        bool written;
    } steps[] = {
        {"the state just written", {}, path, first, false},
        {"an equal state of its own", {}, path, numbered(1), false},
        {"a newer state", {}, path, numbered(2), true},
        {"the same file removed", [&] { QFile::remove(path); }, path, numbered(2), true},
        {"the same file written by someone else", [&] { writeBytes(path, "{}"); }, path, numbered(2), true},
        {"another file", {}, other, numbered(2), true},
        {"the first file again, another file written since", {}, path, numbered(2), true},
        {"the state just written, after the writer let go of it", [&] { writer.forgetWritten(); }, path, numbered(2), true},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        if (step.before)
            step.before();
        const int before = writes;
        QString reason;
        ASSERT_TRUE(writer.writeNow(step.path, step.state, &reason)) << reason.toStdString();
        EXPECT_EQ(writes - before, step.written ? 1 : 0);
        EXPECT_EQ(SavedState::fromJson(readBytes(step.path)), step.state);
    }
}

TEST(StoreSaving, ABurstOfEditsEndsWithTheNewestStateOnDisk)
{
    StoreHarness h;
    const auto store = storeWith(h, syntheticWorkspace(3000));
    const QList<Transaction> transactions = store->state().transactions;
    for (int i = 0; i < 40; ++i)
        store->setCategory(u"Burst %1"_qs.arg(i), {transactions[i * 7].id});
    store->setChecked({transactions[1].id, transactions[2].id}, true);
    const SavedState last = store->state();
    EXPECT_EQ(savedOnDisk(*store), last);
    EXPECT_FALSE(store->storageProblem());

    // The writer thread also ends with it: a later edit is written after this one, never before.
    store->setCategory(u"After"_qs, {transactions[0].id});
    EXPECT_EQ(savedOnDisk(*store)->overrides.value(transactions[0].id), u"After");
}

TEST(StoreSaving, EndingTheStoreRightAfterAnEditLeavesTheEditOnDisk)
{
    StoreHarness h;
    SavedState start = syntheticWorkspace(3000);
    QString id;
    {
        const auto store = storeWith(h, start);
        id = store->state().transactions[5].id;
        store->setCategory(u"Last word"_qs, {id});
    }
    // No store is left to wait for: the file is as the destruction left it.
    const auto onDisk = workspaceOnDisk(h, workspaceId(1));
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(onDisk->overrides.value(id), u"Last word");
}

TEST(StoreSaving, AFailedBackgroundWriteReportsTheStorageProblemAndKeepsTheOldFile)
{
    StoreHarness h;
    const auto store = storeWith(h, syntheticWorkspace(200));
    const QString path = *bw::testing::StoreAccess::workspaceFilePath(*store, store->workspaceID());
    store->save();
    store->waitForSaves();
    const QByteArray before = readBytes(path);
    ASSERT_FALSE(before.isEmpty());

    // A file size limit below the new file makes the write fail part way, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = rlim_t(before.size() + 1000);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    SavedState bigger = store->state();
    bigger.transactions += syntheticWorkspace(400, 7).transactions;
    StoreAccess::edit(*store, u"Grow"_qs, [&](SavedState &live) {
        live = bigger;
        return Store::EditScope::allRows();
    });
    store->waitForSaves();
    setrlimit(RLIMIT_FSIZE, &old);

    ASSERT_TRUE(store->storageProblem());
    EXPECT_TRUE(store->storageProblem()->startsWith(u"Your changes couldn't be saved to "_qs + QFileInfo(path).fileName()
                                                    + u": "_qs))
        << store->storageProblem()->toStdString();
    EXPECT_EQ(readBytes(path), before);
    // Nothing half-written is left beside it.
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(path).fileName()});
}

TEST(StoreSaving, AFailureReachesTheMainThreadThroughTheEventLoop)
{
    StoreHarness h;
    const auto store = storeWith(h, SavedState());
    const QString path = *bw::testing::StoreAccess::workspaceFilePath(*store, store->workspaceID());
    store->waitForSaves();
    QFile::remove(path);
    ASSERT_TRUE(QDir().mkpath(path));   // tests run as root: permissions would not stop the write
    bool reported = false;
    QObject::connect(store.get(), &Store::storageProblemChanged, [&] { reported = true; });
    store->save();
    for (int i = 0; i < 500 && !reported; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    EXPECT_TRUE(reported);
}

TEST(StoreSaving, AProcessKilledAtAnyMomentLeavesAWholeWorkspaceFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Workspaces/"_qs + workspace + u".json"_qs);
    auto *random = QRandomGenerator::global();
    // Enough transactions for the file to be made and written in several pieces.
    const int count = 10000;
    for (int round = 0; round < 6; ++round) {
        QProcess helper;
        endWithTest(helper);
        helper.start(QStringLiteral(BW_SAVE_LOOP_HELPER), {dir.path(), workspace, QString::number(count)});
        ASSERT_TRUE(helper.waitForStarted());
        ASSERT_TRUE(helper.waitForReadyRead(20000));
        QThread::msleep(random->bounded(20, 300));
        helper.kill();   // SIGKILL: no teardown, no flush
        helper.waitForFinished();
        if (!QFileInfo::exists(path))
            continue;   // killed before its first write finished
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QString error;
        const auto state = SavedState::fromJson(file.readAll(), &error);
        ASSERT_TRUE(state) << "round " << round << ": " << error.toStdString();
        EXPECT_EQ(state->transactions.size(), count);
    }
    EXPECT_TRUE(QFileInfo::exists(path));
}
