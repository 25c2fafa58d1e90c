#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

namespace bw {

// Writes bytes to the file at `path` atomically: beside it first, renamed over it only once
// everything is on disk, so the file is either the old one whole or the new one whole. On
// failure gives false and the system's reason ("No space left on device"). Every file this
// application writes (workspaces, the index, exports) goes through here.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *reason);

// The same, for text that comes in pieces: each piece goes to the file as it arrives, so a
// large file is never gathered in memory. Nothing replaces the old file unless commit() says
// so; a writer dropped before that leaves the old file as it was.
class AtomicFileWriter
{
public:
    explicit AtomicFileWriter(const QString &path);
    AtomicFileWriter(const AtomicFileWriter &) = delete;
    AtomicFileWriter &operator=(const AtomicFileWriter &) = delete;

    bool open(QString *reason);
    bool append(QByteArrayView bytes, QString *reason);
    // Syncs and renames over the old file.
    bool commit(QString *reason);

private:
    QSaveFile m_file;
    qint64 m_written = 0;
};

} // namespace bw
