#pragma once

#include "SavedState.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace bw {

// The one place a workspace file is written: the state as JSON, atomically (beside the file,
// renamed over it only once everything is on disk). On failure gives false and the reason, and
// the previous file is whole.
bool writeWorkspaceFile(const SavedState &state, const QString &path, QString *reason);

// Writes workspace files on one background thread, so that an edit costs the main thread no
// more than handing over a snapshot (copying a SavedState only shares its containers).
//
// Snapshots are written in the order they were handed over, each starting as soon as the
// thread is free. A snapshot for a file that still waits its turn takes the place of the
// waiting one: the older one is never written, and nothing is ever written after a newer
// snapshot of its file. Whoever hands a snapshot over decides whether the file may be written
// at all; the writer writes whatever it is given.
class WorkspaceWriter
{
public:
    struct Failure
    {
        QString path;
        QString reason;
    };

    using WriteFunction = std::function<bool(const SavedState &, const QString &path, QString *reason)>;

    // `failed` runs on the writer thread after a write failed; it typically posts a call to
    // the main thread, which then takes the failures. `write` is writeWorkspaceFile unless a
    // test watches the writes.
    explicit WorkspaceWriter(std::function<void()> failed = {}, WriteFunction write = writeWorkspaceFile);
    // Writes everything still queued, then ends the thread.
    ~WorkspaceWriter();
    WorkspaceWriter(const WorkspaceWriter &) = delete;
    WorkspaceWriter &operator=(const WorkspaceWriter &) = delete;

    void enqueue(const QString &path, SavedState snapshot);
    // Writes `snapshot` on the calling thread once everything queued is written, and says
    // whether it is on disk. A snapshot equal to the one this writer last wrote, to a file that
    // is still as that write left it, is not written again.
    bool writeNow(const QString &path, const SavedState &snapshot, QString *reason);
    // Lets go of the state last written (kept for writeNow), once its workspace is left: it may
    // be the last share of a large state.
    void forgetWritten();
    // Blocks until every snapshot handed over so far is written (or failed).
    void waitForIdle();
    // The failures since the last call, oldest first.
    QList<Failure> takeFailures();

private:
    struct Job
    {
        QString path;
        SavedState snapshot;
    };
    void run();
    // m_write, remembering what a successful write left on disk.
    bool write(const SavedState &snapshot, const QString &path, QString *reason);

    // The last file written, as the write left it: its size and time of change tell whether
    // anything else wrote it since.
    struct Written
    {
        QString path;
        SavedState snapshot;
        qint64 size = -1;
        QDateTime modified;
    };

    std::function<void()> m_failed;
    WriteFunction m_write;
    std::mutex m_mutex;
    std::condition_variable m_wake;   // work arrived or the end was asked for
    std::condition_variable m_idle;   // the queue ran empty
    std::deque<Job> m_queue;
    bool m_writing = false;
    bool m_stopping = false;
    QList<Failure> m_failures;
    std::mutex m_writtenMutex;
    Written m_written;
    std::thread m_thread;
};

} // namespace bw
