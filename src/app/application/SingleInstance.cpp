#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bw {

namespace {

// The one-byte answers to a message.
constexpr char confirmedByte = 'k';
constexpr char refusedByte = 'x';

// A peer that connects and then says nothing is dropped after this long.
constexpr int silentPeerMs = 10000;

QString canonicalFolder(const QString &dataFolder)
{
    const QString canonical = QFileInfo(dataFolder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(dataFolder).absoluteFilePath()) : canonical;
}

int msLeft(const QDeadlineTimer &deadline)
{
    return int(std::max<qint64>(0, deadline.remainingTime()));
}

// Why the folder at `path` is not a private folder of this user's; empty when it is. Looked at
// without following a link: a link there could lead to any folder.
QString notPrivate(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("it is not a folder");
    if (st.st_uid != ::geteuid())
        return QStringLiteral("it belongs to another user");
    if ((st.st_mode & 077) != 0)
        return QStringLiteral("other users may enter it");
    return {};
}

} // namespace

SingleInstance::SingleInstance(QString dataFolder, QObject *parent)
    : QObject(parent), m_dataFolder(std::move(dataFolder)), m_peerUser(::geteuid())
{
}

SingleInstance::~SingleInstance()
{
    // The connection goes before the lock: once the lock is free, a new holder may already
    // listen under the same name, and closing ours then would remove its socket.
    delete m_server;
    m_server = nullptr;
    m_lock.reset();
}

QString SingleInstance::lockFilePath(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("Brindlewick.lock"));
}

QString SingleInstance::serverName(const QString &dataFolder)
{
    const QByteArray hash = QCryptographicHash::hash(canonicalFolder(dataFolder).toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("brindlewick-") + QString::fromLatin1(hash.toHex().left(32));
}

std::optional<QString> SingleInstance::privateRuntimeFolder(QString *problem)
{
    const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && notPrivate(runtime).isEmpty())
        return QDir::cleanPath(runtime);

    // One folder per user, made private from the start: no moment exists in which another
    // user could enter it. One that is there already must be this user's and private.
    const QString own = QDir::tempPath() + QStringLiteral("/brindlewick-") + QString::number(::geteuid());
    if (::mkdir(QFile::encodeName(own).constData(), 0700) != 0 && errno != EEXIST) {
        if (problem)
            *problem = QStringLiteral("the folder “%1” could not be made (%2)").arg(own, QString::fromLocal8Bit(std::strerror(errno)));
        return std::nullopt;
    }
    if (const QString why = notPrivate(own); !why.isEmpty()) {
        if (problem)
            *problem = QStringLiteral("the folder “%1” is not private to this user (%2)").arg(own, why);
        return std::nullopt;
    }
    return own;
}

std::optional<QString> SingleInstance::serverPath(const QString &dataFolder, QString *problem)
{
    const auto folder = privateRuntimeFolder(problem);
    if (!folder)
        return std::nullopt;
    return *folder + u'/' + serverName(dataFolder);
}

std::optional<uid_t> SingleInstance::peerUser(qintptr socketDescriptor)
{
    if (socketDescriptor < 0)
        return std::nullopt;
#ifdef SO_PEERCRED
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return std::nullopt;
    return credentials.uid;
#else
    uid_t user = 0;
    gid_t group = 0;
    if (::getpeereid(int(socketDescriptor), &user, &group) != 0)
        return std::nullopt;
    return user;
#endif
}

bool SingleInstance::isOwnPeer(qintptr socketDescriptor) const
{
    return peerUser(socketDescriptor) == m_peerUser;
}

SingleInstance::Outcome SingleInstance::claim(const LaunchRequest &request, Timing timing)
{
    if (!QDir().mkpath(m_dataFolder)) {
        m_problem = QStringLiteral("The data folder “%1” could not be created.").arg(m_dataFolder);
        return Outcome::Failed;
    }
    // A pipe or socket of that name would make the lock wait for ever while it reads what it
    // takes for another process's lock.
    const QFileInfo existing(lockFilePath(m_dataFolder));
    if (existing.exists() && !existing.isFile()) {
        m_problem = QStringLiteral("The lock file “%1” could not be created: something that is not a file is in its place.")
                        .arg(lockFilePath(m_dataFolder));
        return Outcome::Failed;
    }
    QString pathProblem;
    const std::optional<QString> path = serverPath(m_dataFolder, &pathProblem);
    m_lock = std::make_unique<QLockFile>(lockFilePath(m_dataFolder));
    // Held for the whole run: only a lock whose process is gone is stale, never an old one.
    m_lock->setStaleLockTime(0);

    const QByteArray message = LaunchFrame::frame(request.encode());
    const QDeadlineTimer deadline(timing.reach);
    for (;;) {
        if (m_lock->tryLock(0)) {
            listen(path, pathProblem);
            return Outcome::Primary;
        }
        if (m_lock->error() != QLockFile::LockFailedError) {
            m_problem = QStringLiteral("The lock file “%1” could not be created.").arg(lockFilePath(m_dataFolder));
            return Outcome::Failed;
        }
        if (!path) {
            m_problem = QStringLiteral("Brindlewick is already running with the data folder “%1”, but this start's "
                                       "options can't be handed to it: %2.")
                            .arg(m_dataFolder, pathProblem);
            return Outcome::Unreachable;
        }
        switch (send(*path, message, timing.confirm)) {
        case Sent::Confirmed:
            return Outcome::Forwarded;
        case Sent::Refused:
            m_problem = QStringLiteral("Brindlewick is already running with this data folder and did not accept "
                                       "this start's options.");
            return Outcome::Unreachable;
        case Sent::Unanswered:
            m_problem = QStringLiteral("Brindlewick is already running with the data folder “%1” but did not "
                                       "confirm this start's options; they may still be applied there.")
                            .arg(m_dataFolder);
            return Outcome::Unreachable;
        case Sent::OtherUser:
            m_problem = QStringLiteral("The connection “%1” that should lead to the running Brindlewick belongs to "
                                       "another user; this start's options were not sent.")
                            .arg(*path);
            return Outcome::Unreachable;
        case Sent::NotReached:
            break;
        }
        if (deadline.hasExpired()) {
            m_problem = QStringLiteral("Brindlewick is already running with the data folder “%1” but does not "
                                       "answer. Nothing was changed; try again in a moment.")
                            .arg(m_dataFolder);
            return Outcome::Unreachable;
        }
        QThread::msleep(100);
    }
}

SingleInstance::Sent SingleInstance::send(const QString &path, const QByteArray &message,
                                          std::chrono::milliseconds confirm)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(1000))
        return Sent::NotReached;
    if (!isOwnPeer(socket.socketDescriptor())) {
        socket.abort();
        return Sent::OtherUser;
    }
    socket.write(message);
    const QDeadlineTimer deadline(confirm);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(msLeft(deadline)))
            return Sent::NotReached;
    }
    // Once the message is out, wait on this connection only: sending it again elsewhere could
    // apply it twice.
    while (socket.bytesAvailable() == 0) {
        if (!socket.waitForReadyRead(msLeft(deadline)))
            return socket.state() == QLocalSocket::UnconnectedState ? Sent::NotReached : Sent::Unanswered;
    }
    char answer = 0;
    socket.getChar(&answer);
    return answer == confirmedByte ? Sent::Confirmed : Sent::Refused;
}

void SingleInstance::listen(const std::optional<QString> &path, const QString &pathProblem)
{
    const auto cannot = [this](const QString &why) {
        m_listenProblem = QStringLiteral("Starting Brindlewick again, or opening files with it, won't reach this window "
                                         "while it runs: %1.")
                              .arg(why);
        qWarning("%s", qPrintable(*m_listenProblem));
    };
    if (!path) {
        cannot(pathProblem);
        return;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(*path)) {
        // A process that held the lock before us and died leaves its socket behind; the lock
        // tells that no one is listening on it any more, and in the private folder no one
        // else can have put it there.
        QLocalServer::removeServer(*path);
        if (!m_server->listen(*path)) {
            cannot(QStringLiteral("the connection “%1” could not be opened (%2)").arg(*path, m_server->errorString()));
            return;
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

void SingleInstance::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!isOwnPeer(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A peer may be any local program of this user: its message is bounded, and one that
        // connects and then says nothing is dropped.
        socket->setReadBufferSize(64 * 1024);
        auto reader = std::make_shared<LaunchFrame::Reader>();
        auto *silence = new QTimer(socket);
        silence->setSingleShot(true);
        connect(silence, &QTimer::timeout, socket, &QLocalSocket::abort);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, reader] {
            while (socket->bytesAvailable() > 0 && reader->status() == LaunchFrame::Reader::Status::Incomplete)
                reader->add(socket->read(64 * 1024));
            if (reader->status() == LaunchFrame::Reader::Status::Incomplete)
                return;
            std::optional<LaunchRequest> request;
            if (reader->status() == LaunchFrame::Reader::Status::Complete)
                request = LaunchRequest::decode(reader->body());
            socket->disconnect(this);
            socket->write(QByteArray(1, request ? confirmedByte : refusedByte));
            socket->flush();
            socket->disconnectFromServer();
            if (request)
                deliver(*request);
        });
        silence->start(silentPeerMs);
    }
}

void SingleInstance::deliver(const LaunchRequest &request)
{
    if (m_handler)
        m_handler(request);
    else
        m_waiting.append(request);
}

void SingleInstance::setHandler(std::function<void(const LaunchRequest &)> handler)
{
    m_handler = std::move(handler);
    const QList<LaunchRequest> waiting = std::exchange(m_waiting, {});
    for (const LaunchRequest &request : waiting)
        deliver(request);
}

} // namespace bw
