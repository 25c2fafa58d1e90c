// One process per data folder, tried with the real program: each test gives the program a home
// of its own, so its data folder is a temporary one.

#include "app/application/SingleInstance.h"

#include "store/SavedState.h"
#include "store/Workspace.h"

#include "support/Waiting.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace bw;
using bw::testing::waitUntil;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Home
{
    QTemporaryDir dir;
    std::vector<std::unique_ptr<QProcess>> processes;

    ~Home()
    {
        for (auto &process : processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(10000);
            }
        }
    }

    QString dataFolder() const { return dir.filePath(QStringLiteral("data/Brindlewick")); }
    QString lockFile() const { return SingleInstance::lockFilePath(dataFolder()); }

    // The program, started in the given folder of this home (made when missing).
    QProcess *start(const QStringList &arguments, const QString &folder = QStringLiteral("."))
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        QDir().mkpath(dir.filePath(folder));
        process->setWorkingDirectory(dir.filePath(folder));
        process->start(QStringLiteral(BRINDLEWICK_PROGRAM), arguments);
        EXPECT_TRUE(process->waitForStarted(10000));
        processes.push_back(std::move(process));
        return processes.back().get();
    }

    // The workspaces the index lists, by name, with each one's file as it is on disk.
    QMap<QString, std::optional<SavedState>> workspaces() const
    {
        QMap<QString, std::optional<SavedState>> found;
        const auto index = Workspace::indexFromJson(readAll(dataFolder() + QStringLiteral("/workspaces.json")));
        for (const Workspace &w : index.value_or(QList<Workspace>{})) {
            const QByteArray bytes = readAll(dataFolder() + QStringLiteral("/Workspaces/") + w.id + QStringLiteral(".json"));
            found.insert(w.name, bytes.isEmpty() ? std::nullopt : SavedState::fromJson(bytes));
        }
        return found;
    }

    bool lists(const QString &name) const { return workspaces().contains(name); }

    bool write(const QString &relative, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(dir.filePath(relative)).absolutePath());
        QFile f(dir.filePath(relative));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
};

std::string output(QProcess *process)
{
    return (process->readAllStandardError() + process->readAllStandardOutput()).toStdString();
}

} // namespace

TEST(SingleInstance, TwoStartsAtOnceEndAsOneProcessWithBothStartsOptions)
{
    Home home;
    ASSERT_TRUE(home.dir.isValid());
    ASSERT_TRUE(home.write(u"statements/harbor.csv"_qs, "Date,Description,Amount\n03/05/2024,HARBOR COFFEE,-12.50\n"));

    // The import path is relative to the second start's own folder, not the first one's.
    QProcess *alpha = home.start({u"--workspace"_qs, u"Alpha"_qs}, u"elsewhere"_qs);
    QProcess *beta = home.start({u"--workspace"_qs, u"Beta"_qs, u"--import"_qs, u"harbor.csv"_qs,
                                 u"--institution"_qs, u"Harbor Bank"_qs},
                                u"statements"_qs);

    // Whichever start took the folder keeps running; the other hands over and leaves at once.
    ASSERT_TRUE(waitUntil([&] { return alpha->state() == QProcess::NotRunning || beta->state() == QProcess::NotRunning; }));
    QProcess *left = alpha->state() == QProcess::NotRunning ? alpha : beta;
    QProcess *running = left == alpha ? beta : alpha;
    EXPECT_EQ(left->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(left->exitCode(), 0) << output(left);

    ASSERT_TRUE(waitUntil([&] {
        const auto w = home.workspaces();
        return w.contains(u"Alpha"_qs) && w.value(u"Beta"_qs) && !w.value(u"Beta"_qs)->transactions.isEmpty();
    })) << output(running);
    const SavedState beta2 = *home.workspaces().value(u"Beta"_qs);
    ASSERT_EQ(beta2.transactions.size(), 1);
    EXPECT_EQ(beta2.transactions[0].institution, u"Harbor Bank"_qs);
    EXPECT_EQ(running->state(), QProcess::Running) << output(running);
}

TEST(SingleInstance, TheLockOfAKilledProcessIsTakenOver)
{
    Home home;
    QProcess *crashed = home.start({});
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(home.lockFile()) && home.lists(u"Main"_qs); })) << output(crashed);
    crashed->kill();
    ASSERT_TRUE(crashed->waitForFinished(10000));
    ASSERT_TRUE(QFile::exists(home.lockFile()));

    // The next start runs on the folder as its own, and takes later starts' options too.
    QProcess *next = home.start({u"--workspace"_qs, u"Gamma"_qs});
    ASSERT_TRUE(waitUntil([&] { return home.lists(u"Gamma"_qs); })) << output(next);
    QProcess *later = home.start({u"--workspace"_qs, u"Delta"_qs});
    ASSERT_TRUE(later->waitForFinished(30000));
    EXPECT_EQ(later->exitCode(), 0) << output(later);
    EXPECT_TRUE(waitUntil([&] { return home.lists(u"Delta"_qs); })) << output(next);
    EXPECT_EQ(next->state(), QProcess::Running) << output(next);
}

TEST(SingleInstance, AHolderThatDoesNotAnswerIsReportedAndTheFolderLeftAlone)
{
    Home home;
    // A live process holds the lock but takes no messages.
    QDir().mkpath(home.dataFolder());
    QLockFile held(home.lockFile());
    held.setStaleLockTime(0);
    ASSERT_TRUE(held.tryLock(0));

    QProcess *second = home.start({u"--workspace"_qs, u"Beta"_qs});
    ASSERT_TRUE(second->waitForFinished(60000));
    EXPECT_NE(second->exitCode(), 0);
    EXPECT_NE(output(second).find("does not answer"), std::string::npos);
    EXPECT_EQ(QDir(home.dataFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{u"Brindlewick.lock"_qs});
}
