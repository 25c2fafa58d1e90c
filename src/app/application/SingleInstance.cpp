#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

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

} // namespace

SingleInstance::SingleInstance(QString dataFolder, QObject *parent)
    : QObject(parent), m_dataFolder(std::move(dataFolder))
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

SingleInstance::Outcome SingleInstance::claim(const LaunchRequest &request, Timing timing)
{
    if (!QDir().mkpath(m_dataFolder)) {
        m_problem = QStringLiteral("The data folder “%1” could not be created.").arg(m_dataFolder);
        return Outcome::Failed;
    }
    m_lock = std::make_unique<QLockFile>(lockFilePath(m_dataFolder));
    // Held for the whole run: only a lock whose process is gone is stale, never an old one.
    m_lock->setStaleLockTime(0);

    const QByteArray message = LaunchFrame::frame(request.encode());
    const QDeadlineTimer deadline(timing.reach);
    for (;;) {
        if (m_lock->tryLock(0)) {
            listen();
            return Outcome::Primary;
        }
        if (m_lock->error() != QLockFile::LockFailedError) {
            m_problem = QStringLiteral("The lock file “%1” could not be created.").arg(lockFilePath(m_dataFolder));
            return Outcome::Failed;
        }
        switch (send(message, timing.confirm)) {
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

SingleInstance::Sent SingleInstance::send(const QByteArray &message, std::chrono::milliseconds confirm)
{
    QLocalSocket socket;
    socket.connectToServer(serverName(m_dataFolder));
    if (!socket.waitForConnected(1000))
        return Sent::NotReached;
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

void SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = serverName(m_dataFolder);
    if (!m_server->listen(name)) {
        // A process that held the lock before us and died leaves its socket behind; the lock
        // tells that no one is listening on it any more.
        QLocalServer::removeServer(name);
        if (!m_server->listen(name)) {
            qWarning("Later starts cannot hand their options to this one: %s",
                     qPrintable(m_server->errorString()));
            return;
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

void SingleInstance::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // A peer may be any local program of this user: its message is bounded, and one that
        // connects and then says nothing is dropped.
        socket->setReadBufferSize(64 * 1024);
        auto reader = std::make_shared<LaunchFrame::Reader>();
        auto *silence = new QTimer(socket);
        silence->setSingleShot(true);
        connect(silence, &QTimer::timeout, socket, &QLocalSocket::abort);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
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
