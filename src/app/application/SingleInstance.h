#pragma once

#include "LaunchRequest.h"

#include <QList>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <sys/types.h>

class QLocalServer;
class QLocalSocket;

namespace bw {

// One process per data folder. The first start takes a lock file in the folder and keeps it until
// it exits, listening on a local connection named after the folder; a later start on the same
// folder hands its launch options over that connection and leaves without reading or writing
// anything there. A lock left by a process that no longer runs is taken over.
//
// The connection lives in the user's private runtime folder, where no other user can put one
// first, and each side checks that the other runs as this user: the options name workspaces
// and files, and a start must not take another user's answer for the running application's.
class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        Primary,       // the lock is ours: run
        Forwarded,     // the running process took the options: exit
        Unreachable,   // another process holds the lock but did not take the options
        Failed,        // the lock could not be taken for another reason (see problem())
    };

    struct Timing
    {
        // How long to keep trying to reach a holder that does not answer the connection (it may
        // be between taking the lock and listening, or be a just-killed process whose lock is
        // not yet recognisable as stale).
        std::chrono::milliseconds reach{5000};
        // How long a holder that took the message may take to confirm it (it may be loading a
        // large workspace before its event loop runs).
        std::chrono::milliseconds confirm{30000};
    };

    explicit SingleInstance(QString dataFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock, or hands the request to the process that holds it. Blocks for at most
    // about timing.reach + timing.confirm.
    Outcome claim(const LaunchRequest &request, Timing timing);
    Outcome claim(const LaunchRequest &request) { return claim(request, Timing{}); }

    // Why claim() did not give Primary or Forwarded, as a sentence.
    QString problem() const { return m_problem; }
    // Why a Primary claim cannot take later starts' options, as a sentence; nothing when it can.
    std::optional<QString> listenProblem() const { return m_listenProblem; }

    // The user a peer must run as: this process's own unless a test sets another, which makes
    // every real peer one that is refused.
    void setPeerUser(uid_t user) { m_peerUser = user; }

    // Where requests from later starts go. Requests that arrived before a handler was set are
    // handed to it, in order, when it is set.
    void setHandler(std::function<void(const LaunchRequest &)> handler);

    // The lock file and the local connection's name of a data folder (derived from its
    // canonical path, so two folders never share one and the name is safe for the system).
    static QString lockFilePath(const QString &dataFolder);
    static QString serverName(const QString &dataFolder);
    // Where the connection of a data folder lives: serverName() in privateRuntimeFolder().
    static std::optional<QString> serverPath(const QString &dataFolder, QString *problem);

    // The user's private runtime folder: XDG_RUNTIME_DIR when it is a folder of this user's
    // that no one else may enter, else a folder of that kind in the temporary folder, made
    // when missing. Nothing, and why, when neither is private.
    static std::optional<QString> privateRuntimeFolder(QString *problem);
    // The user the process at the other end of a connected local socket runs as.
    static std::optional<uid_t> peerUser(qintptr socketDescriptor);

private:
    enum class Sent { Confirmed, Refused, Unanswered, NotReached, OtherUser };
    Sent send(const QString &path, const QByteArray &message, std::chrono::milliseconds confirm);
    bool isOwnPeer(qintptr socketDescriptor) const;
    void listen(const std::optional<QString> &path, const QString &pathProblem);
    void accept();
    void deliver(const LaunchRequest &request);

    QString m_dataFolder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    QString m_problem;
    std::optional<QString> m_listenProblem;
    uid_t m_peerUser;
    std::function<void(const LaunchRequest &)> m_handler;
    QList<LaunchRequest> m_waiting;
};

} // namespace bw
