// Daily backups.

#include "Store.h"

#include "DataFolder.h"

#include "Fmt.h"

#include "kit/Regex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace bw {

namespace {

// Only folders named exactly like this are backups: anything else in Backups (a folder the
// user made, a note, the migration copies) is never removed.
bool isDatedBackupName(const QString &name)
{
    static const QRegularExpression dated = makeRegex(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    return dated.match(name).hasMatch();
}

// Only a real folder is a backup: a link of that name leads to somebody else's folder, and a
// file of that name is not ours to remove either. removeRecursively() removes a link met inside
// as a link and never descends into it.
bool removeBackupFolder(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isDir() || info.isSymLink())
        return false;
    return QDir(path).removeRecursively();
}

constexpr int keptBackups = 14;

} // namespace

void Store::makeDailyBackup()
{
    const QString support = m_env.dataFolder.isEmpty() ? DataFolder::defaultLocation() : m_env.dataFolder;
    const QString index = support + QStringLiteral("/workspaces.json");
    // Before the first index there is nothing worth keeping, and no Backups folder is made.
    if (!QFileInfo::exists(index))
        return;

    // The copies are of the files as the last edit left them.
    waitForSaves();
    const QString backups = backupsDir();
    if (const auto link = DataFolder::linkReason(support, backups)) {
        reportStorageProblem(QStringLiteral("Today's backup wasn't made: ") + *link + u'.');
        return;
    }
    const QString day = backups + u'/' + Fmt::isoDate(now());
    if (QFileInfo::exists(day) || QFileInfo(day).isSymLink())
        return;

    bool complete = QDir().mkpath(day + QStringLiteral("/Workspaces"));
    if (complete)
        complete = DataFolder::copyRegularFile(index, day + QStringLiteral("/workspaces.json"), nullptr);
    if (complete) {
        const QString workspaces = workspacesDir();
        const QStringList names = QDir(workspaces).entryList(QDir::Files, QDir::Name);
        for (const QString &name : names) {
            if (QFileInfo(name).suffix() != u"json" || name.contains(u".unreadable-"))
                continue;
            if (!DataFolder::copyRegularFile(workspaces + u'/' + name, day + QStringLiteral("/Workspaces/") + name, nullptr)) {
                complete = false;
                break;
            }
        }
    }

    if (!complete) {
        // A partial copy would count as one of the kept days and push out a complete one; taken
        // away, it also lets a later start today try again. Nothing older is touched.
        QDir(day).removeRecursively();
        return;
    }

    QStringList dated = QDir(backups).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    dated.removeIf([&](const QString &name) {
        const QFileInfo info(backups + u'/' + name);
        return !isDatedBackupName(name) || !info.isDir() || info.isSymLink();
    });
    std::sort(dated.begin(), dated.end());
    for (qsizetype i = 0; i + keptBackups < dated.size(); ++i)
        removeBackupFolder(backups + u'/' + dated[i]);
}

} // namespace bw
