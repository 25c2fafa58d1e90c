/*
 * Tests a path with canOpen(), then passes a file URL for it, or for its folder, to the
 * replacement held by opener() if one is set, otherwise to QDesktopServices.
 */
#include "StatementFile.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace bw::StatementFile {

namespace {

std::function<bool(const QUrl &)> &opener()
{
    // Shared by the whole process and empty at first, which the callers test as false.
    static std::function<bool(const QUrl &)> replaced;
    return replaced;
}

} // namespace

bool canOpen(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    // Only the part after the last dot counts: "june.2.PDF" passes, "june.pdf.txt" does not.
    const QString suffix = info.suffix();
    return suffix.compare(u"pdf", Qt::CaseInsensitive) == 0 || suffix.compare(u"csv", Qt::CaseInsensitive) == 0;
}

bool open(const QString &path)
{
    if (!canOpen(path))
        return false;
    const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    if (opener())
        return opener()(url);
    QDesktopServices::openUrl(url);
    return true;
}

bool showInFolder(const QString &path)
{
    if (!canOpen(path))
        return false;
    const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    if (opener())
        return opener()(url);
    QDesktopServices::openUrl(url);
    return true;
}

void setOpenerForTesting(std::function<bool(const QUrl &)> replacement)
{
    opener() = std::move(replacement);
}

} // namespace bw::StatementFile
