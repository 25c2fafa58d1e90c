/*
 * Builds the wording of storage-problem messages as plain text, without touching a file itself.
 */
#include "StorageText.h"

namespace bw {

QString sentenceEnd(QString reason)
{
    // Trimmed first, so blanks alone count as empty and a trailing blank cannot hide a full stop.
    reason = reason.trimmed();
    if (reason.isEmpty())
        reason = QStringLiteral("the file could not be written");
    if (!reason.endsWith(u'.') && !reason.endsWith(u'!') && !reason.endsWith(u'?'))
        reason += u'.';
    return reason;
}

QString reasonFragment(QString reason)
{
    reason = reason.trimmed();
    // "Denied..." becomes "Denied"; a reason of full stops alone ends up empty and gets the
    // fallback.
    while (reason.endsWith(u'.'))
        reason.chop(1);
    return reason.isEmpty() ? QStringLiteral("no reason was given") : reason;
}

QString backupsHint()
{
#ifdef Q_OS_MACOS
    return QStringLiteral("Daily backups are in File ▸ Show Backups in Finder.");
#else
    return QStringLiteral("Daily backups are in File ▸ Show Backups in File Manager.");
#endif
}

QString setAsideSentence(const QString &setAsideAs, const QString &asideName, const QString &error)
{
    if (!setAsideAs.isEmpty())
        return QStringLiteral("The file was set aside as %1; it stays in place and is not written over. ").arg(setAsideAs);
    // One arg() call fills both places, so a "%2" inside the file name stays as it is.
    return QStringLiteral("It couldn't be set aside as %1 (%2); it stays in place and is not written over. ")
        .arg(asideName, reasonFragment(error));
}

} // namespace bw
