#pragma once

#include <QByteArray>
#include <QString>

namespace bw {

// Writes bytes to the file at `path` atomically: beside it first, renamed over it only once
// everything is on disk, so the file is either the old one whole or the new one whole. On
// failure gives false and the system's reason ("No space left on device"). Every file this
// application writes (workspaces, the index, exports) goes through here.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *reason);

} // namespace bw
