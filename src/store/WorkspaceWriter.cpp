#include "WorkspaceWriter.h"

#include "AtomicFile.h"

#include <QFileInfo>

#include <algorithm>

namespace bw {

bool writeWorkspaceFile(const SavedState &state, const QString &path, QString *reason)
{
    AtomicFileWriter file(path);
    if (!file.open(reason))
        return false;
    // Each piece goes to the file while the next ones are still being made; the file is
    // committed only once the whole text made it.
    return state.toJsonPieces([&](const QByteArray &piece) { return file.append(piece, reason); }, reason)
        && file.commit(reason);
}

WorkspaceWriter::WorkspaceWriter(std::function<void()> failed, WriteFunction write)
    : m_failed(std::move(failed)), m_write(std::move(write))
{
    m_thread = std::thread([this] { run(); });
}

WorkspaceWriter::~WorkspaceWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void WorkspaceWriter::enqueue(const QString &path, SavedState snapshot)
{
    {
        std::lock_guard lock(m_mutex);
        // The waiting snapshot of this file is older than this one: it would only be written
        // to be replaced at once.
        auto waiting = std::find_if(m_queue.begin(), m_queue.end(), [&](const Job &job) { return job.path == path; });
        if (waiting != m_queue.end())
            waiting->snapshot = std::move(snapshot);
        else
            m_queue.push_back(Job{path, std::move(snapshot)});
    }
    m_wake.notify_one();
}

bool WorkspaceWriter::writeNow(const QString &path, const SavedState &snapshot, QString *reason)
{
    waitForIdle();
    {
        std::lock_guard lock(m_writtenMutex);
        const QFileInfo file(path);
        // Snapshots sharing their containers compare at once; only a state rebuilt equal
        // compares item by item, still far cheaper than writing it.
        if (m_written.path == path && file.isFile() && file.size() == m_written.size
            && file.lastModified() == m_written.modified && m_written.snapshot == snapshot)
            return true;
    }
    return write(snapshot, path, reason);
}

void WorkspaceWriter::forgetWritten()
{
    Written stale;
    std::lock_guard lock(m_writtenMutex);
    std::swap(stale, m_written);
}

bool WorkspaceWriter::write(const SavedState &snapshot, const QString &path, QString *reason)
{
    // Whatever happens to the file from here on, the record no longer describes it. The state
    // it holds may be the last share of an old one: it is freed once this write is done.
    Written stale;
    {
        std::lock_guard lock(m_writtenMutex);
        std::swap(stale, m_written);
    }
    if (!m_write(snapshot, path, reason))
        return false;
    const QFileInfo file(path);
    if (file.isFile()) {
        std::lock_guard lock(m_writtenMutex);
        m_written = Written{path, snapshot, file.size(), file.lastModified()};
    }
    return true;
}

void WorkspaceWriter::waitForIdle()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_queue.empty() && !m_writing; });
}

QList<WorkspaceWriter::Failure> WorkspaceWriter::takeFailures()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_failures, {});
}

void WorkspaceWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_queue.empty())
            return;   // stopping, and everything is written
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        m_writing = true;
        lock.unlock();

        QString reason;
        const bool written = write(job.snapshot, job.path, &reason);
        const QString path = std::move(job.path);
        job = {};   // the snapshot's share of the state goes before the lock is taken again

        lock.lock();
        if (!written) {
            m_failures.append(Failure{path, reason});
            if (m_failed) {
                lock.unlock();
                m_failed();
                lock.lock();
            }
        }
        // Idle only once a failure is announced too: a waiter woken while the lock was given
        // up for the announcement would otherwise go on before it.
        m_writing = false;
        m_idle.notify_all();
    }
}

} // namespace bw
