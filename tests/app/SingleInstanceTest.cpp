// One process per data folder, tried with the real program: each test gives the program a home
// of its own, so its data folder is a temporary one.

#include "app/application/SingleInstance.h"

#include "store/SavedState.h"
#include "store/Workspace.h"

#include "support/ChildProcess.h"
#include "support/Waiting.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace bw;
using bw::testing::endWithTest;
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
    // The user's private runtime folder in this home.
    QString runtimeFolder() const
    {
        const QString path = dir.filePath(QStringLiteral("runtime"));
        QDir().mkpath(path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }
    QString lockFile() const { return SingleInstance::lockFilePath(dataFolder()); }

    // The program, started in the given folder of this home (made when missing).
    QProcess *start(const QStringList &arguments, const QString &folder = QStringLiteral("."))
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        auto process = std::make_unique<QProcess>();
        endWithTest(*process);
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

namespace {

// An environment variable set for the life of a test, and put back after it.
struct ScopedVariable
{
    QByteArray name;
    QByteArray before;
    bool wasSet;

    ScopedVariable(const char *variable, const QString &value)
        : name(variable), before(qgetenv(variable)), wasSet(qEnvironmentVariableIsSet(variable))
    {
        qputenv(variable, QFile::encodeName(value));
    }
    ~ScopedVariable()
    {
        if (wasSet)
            qputenv(name.constData(), before);
        else
            qunsetenv(name.constData());
    }
};

bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

} // namespace

TEST(SingleInstance, TheConnectionLivesInAFolderOnlyThisUserCanEnter)
{
    QTemporaryDir temp;
    const QString runtime = temp.filePath(u"runtime"_qs);
    const QString tmp = temp.filePath(u"tmp"_qs);
    ASSERT_TRUE(QDir().mkpath(runtime) && QDir().mkpath(tmp));
    const ScopedVariable runtimeDir("XDG_RUNTIME_DIR", runtime);
    const ScopedVariable tmpDir("TMPDIR", tmp);
    const QString own = tmp + u"/brindlewick-"_qs + QString::number(::geteuid());

    ASSERT_TRUE(setMode(runtime, 0700));
    QString problem;
    EXPECT_EQ(SingleInstance::privateRuntimeFolder(&problem), runtime);
    EXPECT_EQ(SingleInstance::serverPath(u"/some/folder"_qs, &problem),
              runtime + u'/' + SingleInstance::serverName(u"/some/folder"_qs));

    // A runtime folder others may enter is passed over for one of our own, made private.
    ASSERT_TRUE(setMode(runtime, 0755));
    EXPECT_EQ(SingleInstance::privateRuntimeFolder(&problem), own);
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(own).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Our own folder that others may enter, or that is a link, is used for nothing.
    ASSERT_TRUE(setMode(own, 0777));
    EXPECT_FALSE(SingleInstance::privateRuntimeFolder(&problem));
    EXPECT_TRUE(problem.contains(u"other users may enter it"_qs)) << problem.toStdString();
    ASSERT_TRUE(QDir(own).removeRecursively());
    ASSERT_TRUE(QFile::link(runtime, own));
    EXPECT_FALSE(SingleInstance::privateRuntimeFolder(&problem));
    EXPECT_TRUE(problem.contains(u"it is not a folder"_qs)) << problem.toStdString();
    ASSERT_TRUE(QFile::remove(own));

    // One made first by another user (possible to arrange only as the superuser).
    if (::geteuid() == 0) {
        ASSERT_EQ(::mkdir(QFile::encodeName(own).constData(), 0700), 0);
        ASSERT_EQ(::chown(QFile::encodeName(own).constData(), 4242, 4242), 0);
        EXPECT_FALSE(SingleInstance::privateRuntimeFolder(&problem));
        EXPECT_TRUE(problem.contains(u"it belongs to another user"_qs)) << problem.toStdString();
    }
}

TEST(SingleInstance, ARunningInstanceThatCannotListenSaysWhy)
{
    QTemporaryDir temp;
    const QString tmp = temp.filePath(u"tmp"_qs);
    ASSERT_TRUE(QDir().mkpath(tmp));
    const ScopedVariable runtimeDir("XDG_RUNTIME_DIR", QString());
    const ScopedVariable tmpDir("TMPDIR", tmp);
    const QString own = tmp + u"/brindlewick-"_qs + QString::number(::geteuid());
    ASSERT_EQ(::mkdir(QFile::encodeName(own).constData(), 0755), 0);

    SingleInstance instance(temp.filePath(u"data"_qs));
    EXPECT_EQ(instance.claim(LaunchRequest()), SingleInstance::Outcome::Primary);
    ASSERT_TRUE(instance.listenProblem());
    EXPECT_TRUE(instance.listenProblem()->startsWith(u"Starting Brindlewick again, or opening files with it, won't reach "_qs))
        << instance.listenProblem()->toStdString();
    EXPECT_TRUE(instance.listenProblem()->contains(own)) << instance.listenProblem()->toStdString();

    // With a private folder it listens, and says nothing.
    ASSERT_TRUE(setMode(own, 0700));
    SingleInstance other(temp.filePath(u"other"_qs));
    EXPECT_EQ(other.claim(LaunchRequest()), SingleInstance::Outcome::Primary);
    EXPECT_FALSE(other.listenProblem());
}

// Both sides check the user at the other end. The hook makes this user count as another, so
// that the refusal is seen without a second account on the machine.
TEST(SingleInstance, NoOptionsGoToOrComeFromAnotherUser)
{
    QTemporaryDir temp;
    const QString runtime = temp.filePath(u"runtime"_qs);
    ASSERT_TRUE(QDir().mkpath(runtime) && setMode(runtime, 0700));
    const ScopedVariable runtimeDir("XDG_RUNTIME_DIR", runtime);
    const QString data = temp.filePath(u"data"_qs);
    QString problem;
    const QString path = SingleInstance::serverPath(data, &problem).value_or(QString());
    ASSERT_FALSE(path.isEmpty()) << problem.toStdString();
    LaunchRequest request = LaunchRequest::fromArguments({u"brindlewick"_qs, u"--workspace"_qs, u"Taxes"_qs});

    {
        // A stand-in holds the lock and listens where the running application would.
        ASSERT_TRUE(QDir().mkpath(data));
        QLockFile held(SingleInstance::lockFilePath(data));
        held.setStaleLockTime(0);
        ASSERT_TRUE(held.tryLock(0));
        QLocalServer standIn;
        ASSERT_TRUE(standIn.listen(path)) << standIn.errorString().toStdString();

        SingleInstance second(data);
        second.setPeerUser(::geteuid() + 1);
        EXPECT_EQ(second.claim(request), SingleInstance::Outcome::Unreachable);
        EXPECT_TRUE(second.problem().contains(u"belongs to another user; this start's options were not sent."_qs))
            << second.problem().toStdString();
        standIn.waitForNewConnection(2000);
        QLocalSocket *came = standIn.nextPendingConnection();
        ASSERT_TRUE(came);
        came->waitForReadyRead(200);
        EXPECT_EQ(came->readAll(), QByteArray()) << "nothing was sent";
    }

    // The running side takes nothing from a peer of another user, and answers nothing.
    SingleInstance running(data);
    running.setPeerUser(::geteuid() + 1);
    ASSERT_EQ(running.claim(LaunchRequest()), SingleInstance::Outcome::Primary);
    EXPECT_FALSE(running.listenProblem());
    QList<LaunchRequest> delivered;
    running.setHandler([&](const LaunchRequest &r) { delivered.append(r); });
    QLocalSocket peer;
    peer.connectToServer(path);
    ASSERT_TRUE(peer.waitForConnected(5000));
    peer.write(LaunchFrame::frame(request.encode()));
    ASSERT_TRUE(waitUntil([&] { return peer.state() == QLocalSocket::UnconnectedState; }, 10000));
    EXPECT_EQ(peer.readAll(), QByteArray());
    EXPECT_TRUE(delivered.isEmpty());
}
