#include "AtomicFile.h"

#include "DataFolder.h"

#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif

namespace bw {

namespace {

bool failed(QString *reason, const QString &why)
{
    if (reason)
        *reason = why;
    return false;
}

} // namespace

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *reason)
{
    AtomicFileWriter file(path);
    return file.open(reason) && file.append(bytes, reason) && file.commit(reason);
}

AtomicFileWriter::AtomicFileWriter(const QString &path) : m_file(path) {}

bool AtomicFileWriter::open(QString *reason)
{
    // QSaveFile writes beside the target and renames over it only when everything was
    // written and synced, so a failure (or the process dying) at any point leaves the previous
    // file whole.
    // Unbuffered, so that a full disk fails at the write itself and its reason is the system's
    // ("No space left on device") rather than Qt's generic one from a later flush.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed(reason, m_file.errorString());
    return true;
}

bool AtomicFileWriter::append(QByteArrayView bytes, QString *reason)
{
    if (!DataFolder::writeAll(m_file, bytes, reason)) {
        // A failed write leaves the temporary file unfinished: it must never be committed.
        m_file.cancelWriting();
        return false;
    }
#ifdef Q_OS_LINUX
    // The disk starts on this piece now rather than at the sync in commit(): a large file's
    // later pieces are still being made meanwhile. Only a hint: the sync decides durability.
    if (bytes.size() >= 256 * 1024)
        ::sync_file_range(m_file.handle(), m_written, bytes.size(), SYNC_FILE_RANGE_WRITE);
#endif
    m_written += bytes.size();
    return true;
}

bool AtomicFileWriter::commit(QString *reason)
{
    if (!m_file.commit())
        return failed(reason, m_file.errorString());
    return true;
}

} // namespace bw
