#pragma once

#include <QString>

#include <functional>

class QUrl;

namespace bw {

// Handing an imported statement to the desktop: opening it with its default application, as the
// row menu and the inspector offer it, or showing its folder, as the statements sheet does.
namespace StatementFile {

// True for an existing regular file whose name ends in ".pdf" or ".csv" (any letter case):
// the only kind of path that is handed to the desktop. A stored path that has gone, a folder,
// or anything else a damaged workspace file might name is not.
bool canOpen(const QString &path);

// Opens the file through the desktop's file opener (never a shell) when canOpen(); reports
// nothing either way. Gives whether it was handed over.
bool open(const QString &path);

// Opens the folder that holds the file in the desktop's file browser, under the same test as
// open(): an existing statement file. Gives whether it was handed over.
bool showInFolder(const QString &path);

// Replaces the desktop's opener, for tests; an empty function restores it.
void setOpenerForTesting(std::function<bool(const QUrl &)> opener);

} // namespace StatementFile
} // namespace bw
