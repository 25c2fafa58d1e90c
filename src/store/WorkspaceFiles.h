#pragma once

// The one way a workspace file is read, and the check before one is written (the writing itself
// is WorkspaceWriter's). Loading a workspace, importing a batch into a workspace that is no
// longer the current one and moving a statement file into another workspace all read a file
// that may be damaged or of an older version; each of them must set a damaged one aside and
// never write over it, and bring an older one up to date only after a copy of it is in Backups.

#include "SavedState.h"

#include "kit/Transaction.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace bw {

// What reading one workspace file found.
struct WorkspaceFileReading
{
    enum class Outcome {
        Missing,      // no file yet: the workspace starts empty
        Read,
        Unreadable,   // there, but not readable as a workspace file; it is never written over
    };
    Outcome outcome = Outcome::Missing;
    // Read: the file's state, brought up to date; otherwise an empty state.
    SavedState state;

    // Unreadable: why, as the system or the reader said it.
    QString reason;
    // Unreadable: the name of the copy set aside (an earlier copy with the same bytes counts),
    // or empty when none could be made: then the name it was to have and why it failed.
    QString setAsideAs;
    QString asideName;
    QString setAsideError;

    // The migration steps that ran, in order ("rules-v5", "ids-v2").
    QStringList migrations;
    // Why the file as it was could not first be copied to Backups; empty when the copy is
    // there or none was needed. Without that copy the migrated state must not be written.
    QString migrationCopyError;

    // The state may be written to the file: it was read (and any migration's copy is made),
    // or there was no file.
    bool writable() const
    {
        return outcome != Outcome::Unreadable && migrationCopyError.isEmpty();
    }
};

// Copies a file that could not be read beside itself as `aside`, unless a copy with the same
// bytes is already there under a name beginning with `prefix`: an unreadable file met at every
// start is kept once. Gives the file name of the copy, or an empty text (and the reason) when
// none could be made.
QString setAsideOnce(const QString &path, const QString &aside, const QString &prefix, QString *error);

class WorkspaceFiles
{
public:
    // `dataFolder`: the application's folder, holding "Workspaces" and "Backups". Nothing on
    // disk is touched here.
    explicit WorkspaceFiles(QString dataFolder);

    const QString &dataFolder() const { return m_dataFolder; }
    // "Workspaces" and "Backups" in the data folder, created (with missing parents) on each call.
    QString workspacesDir() const;
    QString backupsDir() const;
    // The file of a workspace, or nothing when the id is not a UUID text.
    std::optional<QString> path(const QString &id) const;

    // Reads the file of a workspace. One that is there but cannot be read is copied aside
    // (<id>.unreadable-<seconds>.json, once for the same bytes) and from then on refused to
    // every write until it is read again or is gone. An older one is migrated in memory, each
    // step preceded by a copy of the file in Backups (<id>.before-<step>.json, never replaced).
    WorkspaceFileReading read(const QString &id, const QDateTime &now);

    // Why the state must not be written to the file: it could not be read and is still there,
    // a symbolic link on the way, an amount that is not a number. Nothing when it may.
    std::optional<QString> refusal(const SavedState &state, const QString &path) const;

    // The file was found unreadable and is kept from being written.
    bool isKeptUnwritten(const QString &path) const;
    // The file is no longer ours to protect (its workspace was deleted).
    void forget(const QString &path);

private:
    // Copies the file to Backups/<id>.before-<step>.json unless that copy exists; false, with
    // the reason, when a copy was needed and failed.
    bool copyBeforeMigration(const QString &id, const QString &path, const QString &step, QString *error) const;

    QString m_dataFolder;
    QSet<QString> m_unreadable;
    // The transactions last found free of amounts that are not numbers (shared, not copied).
    mutable QList<Transaction> m_numbersChecked;
};

} // namespace bw
