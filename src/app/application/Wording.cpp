/*
 * Supplies fixed interface texts, with the platform's wording chosen at compile time, so a build
 * holds one variant of each.
 */
#include "Wording.h"

namespace bw::Wording {

QString thisComputer()
{
#ifdef Q_OS_MACOS
    return QStringLiteral("this Mac");
#else
    return QStringLiteral("this computer");
#endif
}

QString privacyLine()
{
    // thisComputer() fills %1, so a Linux build reads "stay on this computer"; without the
    // placeholder, arg() would have nothing to replace.
    return QStringLiteral("Your statements and data stay on %1. Nothing is uploaded.").arg(thisComputer());
}

QString showBackupsMenuItem()
{
#ifdef Q_OS_MACOS
    return QStringLiteral("Show Backups in Finder");
#else
    return QStringLiteral("Show Backups in File Manager");
#endif
}

QString disclaimer()
{
    return QStringLiteral(
        "Brindlewick is not affiliated with, endorsed by or sponsored by Mountain America Credit Union, "
        "Self Financial, Apple, Goldman Sachs or Venmo. It is not tax, legal, accounting or financial "
        "advice: check its results against your statements and talk to a tax professional before filing.");
}

} // namespace bw::Wording
