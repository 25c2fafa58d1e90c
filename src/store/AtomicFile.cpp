#include "AtomicFile.h"

#include "DataFolder.h"

#include <QSaveFile>

namespace bw {

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *reason)
{
    // QSaveFile writes beside the target and renames over it only when everything was
    // written and synced, so a failure (or the process dying) at any point leaves the previous
    // file whole.
    // Unbuffered, so that a full disk fails at the write itself and its reason is the system's
    // ("No space left on device") rather than Qt's generic one from a later flush.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    if (!DataFolder::writeAll(file, bytes, reason)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    return true;
}

} // namespace bw
