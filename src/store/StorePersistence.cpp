// Writing workspace files and the application's folder layout.

#include "Store.h"

#include "DataFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace bw {

namespace {

QString ensureFolder(const QString &path)
{
    QDir().mkpath(path);   // a failure shows up in the write that follows
    return path;
}

// The reasons Qt gives read as fragments ("Permission denied"); the sentence around them must
// still end as one.
QString asSentenceEnd(QString reason)
{
    reason = reason.trimmed();
    if (reason.isEmpty())
        reason = QStringLiteral("the file could not be written");
    if (!reason.endsWith(u'.') && !reason.endsWith(u'!') && !reason.endsWith(u'?'))
        reason += u'.';
    return reason;
}

} // namespace

QString Store::defaultSupportDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Brindlewick");
}

QString Store::supportDir() const
{
    return ensureFolder(m_env.dataFolder.isEmpty() ? defaultSupportDir() : m_env.dataFolder);
}

QString Store::backupsDir() const
{
    return ensureFolder(supportDir() + QStringLiteral("/Backups"));
}

QString Store::workspacesDir() const
{
    return ensureFolder(supportDir() + QStringLiteral("/Workspaces"));
}

std::optional<QString> Store::workspaceFilePath(const QString &id) const
{
    if (!isWorkspaceID(id))
        return std::nullopt;
    return workspacesDir() + u'/' + id + QStringLiteral(".json");
}

void Store::save()
{
    const auto path = workspaceFilePath(m_workspaceID);
    if (!path) {
        setStorageProblem(QStringLiteral("Your changes couldn't be saved: the workspace has no valid id (“%1”).")
                              .arg(m_workspaceID));
        return;
    }
    write(m_state, *path);
}

bool Store::write(const SavedState &state, const QString &path)
{
    QString reason;
    // Once the user has removed the unreadable file there is nothing left to protect.
    if (!m_unreadableFile.isEmpty() && QFileInfo(path) == QFileInfo(m_unreadableFile)
        && (QFileInfo::exists(path) || QFileInfo(path).isSymLink())) {
        reason = QStringLiteral("the file on disk could not be read, and saving would replace it");
    } else if (const auto link = DataFolder::linkReason(supportDir(), path)) {
        reason = *link;
    } else {
        const auto bytes = state.toJson(&reason);
        if (bytes && writeAtomically(path, *bytes, &reason))
            return true;
    }
    setStorageProblem(QStringLiteral("Your changes couldn't be saved to ") + QFileInfo(path).fileName()
                      + QStringLiteral(": ") + asSentenceEnd(reason));
    return false;
}

bool Store::writeAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    // QSaveFile writes beside the target and renames over it only when everything was
    // written, so a failure at any point leaves the previous file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (!DataFolder::writeAll(file, bytes, error)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace bw
