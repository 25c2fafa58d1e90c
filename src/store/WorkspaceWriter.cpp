#include "WorkspaceWriter.h"

#include "AtomicFile.h"

#include <algorithm>

namespace bw {

bool writeWorkspaceFile(const SavedState &state, const QString &path, QString *reason)
{
    const auto bytes = state.toJson(reason);
    return bytes && writeFileAtomically(path, *bytes, reason);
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
        const bool written = m_write(job.snapshot, job.path, &reason);
        const QString path = std::move(job.path);
        job = {};   // the snapshot's share of the state goes before the lock is taken again

        lock.lock();
        m_writing = false;
        if (!written) {
            m_failures.append(Failure{path, reason});
            if (m_failed) {
                lock.unlock();
                m_failed();
                lock.lock();
            }
        }
        m_idle.notify_all();
    }
}

} // namespace bw
