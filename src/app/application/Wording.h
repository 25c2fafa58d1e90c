#pragma once

#include <QString>

namespace bw {

// Texts that name things only a Mac has; elsewhere they name what the desktop has instead.
namespace Wording {

// "this Mac" on macOS, "this computer" elsewhere.
QString thisComputer();
// "Your statements and data stay on this Mac. Nothing is uploaded."
QString privacyLine();
// "Show Backups in Finder" on macOS, "Show Backups in File Manager" elsewhere.
QString showBackupsMenuItem();
// The disclaimer shared by the welcome window and the About panel.
QString disclaimer();

} // namespace Wording
} // namespace bw
