#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QFileDevice>
#include <QString>

#include <optional>

namespace bw::DataFolder {

// "Brindlewick" in the user's application-data folder (not created).
QString defaultLocation();

// The data folder's own folders and files ("Workspaces", "Backups", a day's backup, the index
// and the workspace files) are written only where they are real: a symbolic link among them
// may lead anywhere, and writing or pruning through it would change another folder's files.

// The first entry on the way from `root` down to `path`, `path` itself included, that is a
// symbolic link (a dangling one too); nothing when there is none. The root itself may be a
// link: the user chose where the data folder lives. `path` must lie inside `root`.
std::optional<QString> linkOnPath(const QString &root, const QString &path);

// Why nothing is written at `path`, as a fragment for the storage-problem sentences; nothing
// when the way from `root` to `path` holds no link.
std::optional<QString> linkReason(const QString &root, const QString &path);

// Writes all of `bytes` to a device opened unbuffered, so that a failure (a full disk) is seen
// at the write that met it and its reason is the system's own ("No space left on device"),
// not a later flush's "Unknown error".
bool writeAll(QFileDevice &file, QByteArrayView bytes, QString *error);

// Opens `file` (its name set) for reading when it is a regular file. A pipe, socket or device
// there is refused with a reason, and never blocks: the open itself does not wait for a
// writer, and the kind is told from the opened descriptor, so nothing can be swapped in between.
bool openRegularFile(QFile &file, QString *error);

// Copies the regular file at `from` to `to`, which must not exist yet (as QFile::copy). The
// source is opened as openRegularFile() does; a copy that fails half-way is removed.
bool copyRegularFile(const QString &from, const QString &to, QString *error);

// The SHA-256 of a file's bytes as 64 lower-case hex digits; nothing when it is not a file or
// cannot be read.
std::optional<QString> fileHash(const QString &path);

// A copy of the file at `path` already set aside in its folder under a name that begins with
// `prefix` and ends in ".json", with the same content (same size, then same hash); its file
// name, or nothing. One unreadable file met at every start is set aside once, not once a start.
std::optional<QString> identicalCopy(const QString &path, const QString &prefix);

} // namespace bw::DataFolder
