// Writing workspace files and the application's folder layout.

#include "StorageText.h"
#include "Store.h"

#include "DataFolder.h"
#include "WorkspaceFiles.h"
#include "WorkspaceWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace bw {

namespace {

QString ensureFolder(const QString &path)
{
    QDir().mkpath(path);   // a failure shows up in the write that follows
    return path;
}

} // namespace

QString Store::supportDir() const
{
    return ensureFolder(m_env.dataFolder.isEmpty() ? DataFolder::defaultLocation() : m_env.dataFolder);
}

QString Store::backupsDir() const
{
    return ensureFolder(supportDir() + QStringLiteral("/Backups"));
}

QString Store::workspacesDir() const
{
    return m_files->workspacesDir();
}

std::optional<QString> Store::workspaceFilePath(const QString &id) const
{
    return m_files->path(id);
}

void Store::save()
{
    const auto path = workspaceFilePath(m_workspaceID);
    if (!path) {
        setStorageProblem(QStringLiteral("Your changes couldn't be saved: the workspace has no valid id (“%1”).")
                              .arg(m_workspaceID));
        return;
    }
    if (const auto refusal = refusalToWrite(m_state, *path)) {
        reportSaveFailure(*path, *refusal);
        return;
    }
    writer().enqueue(*path, m_state);
}

void Store::waitForSaves()
{
    if (!m_writer)
        return;
    m_writer->waitForIdle();
    reportWriterFailures();
}

WorkspaceWriter &Store::writer()
{
    if (!m_writer) {
        // The failure is reported on the main thread; a store gone by then has nothing to show.
        m_writer = std::make_unique<WorkspaceWriter>([this] {
            QMetaObject::invokeMethod(this, &Store::reportWriterFailures, Qt::QueuedConnection);
        });
    }
    return *m_writer;
}

void Store::reportWriterFailures()
{
    if (!m_writer)
        return;
    const auto failures = m_writer->takeFailures();
    for (const WorkspaceWriter::Failure &failure : failures)
        reportSaveFailure(failure.path, failure.reason);
}

std::optional<QString> Store::refusalToWrite(const SavedState &state, const QString &path) const
{
    return m_files->refusal(state, path);
}

void Store::reportSaveFailure(const QString &path, const QString &reason)
{
    setStorageProblem(QStringLiteral("Your changes couldn't be saved to ") + QFileInfo(path).fileName()
                      + QStringLiteral(": ") + sentenceEnd(reason));
}

bool Store::write(const SavedState &state, const QString &path)
{
    QString reason;
    if (const auto refusal = refusalToWrite(state, path)) {
        reason = *refusal;
    } else {
        // Whatever is queued was handed over before this state: it goes first. A state that is
        // already on disk (leaving a workspace right after its last save) is not written again.
        waitForSaves();
        if (writer().writeNow(path, state, &reason))
            return true;
    }
    reportSaveFailure(path, reason);
    return false;
}

} // namespace bw
