// Loading: the workspace index, the current workspace's file with its migrations, and the
// category names of the other workspaces.

#include "StorageText.h"
#include "Store.h"

#include "AtomicFile.h"
#include "ContentIds.h"
#include "DataFolder.h"
#include "StateReader.h"
#include "WorkspaceFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QUuid>

namespace bw {

namespace {

const QString indexFileName = QStringLiteral("workspaces.json");

QString quotedName(const QString &name)
{
    return u'“' + name + u'”';
}

bool isThere(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();   // a dangling link is something that is there
}

} // namespace

// ---- workspace index ---------------------------------------------------------------------------

void Store::loadWorkspaceIndex()
{
    const QString support = supportDir();
    const QString indexPath = support + u'/' + indexFileName;

    // A new index of one workspace, "Main", holding an earlier version's data when there are
    // any: the one time those are brought in.
    const auto freshIndex = [&] {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        const QString workspacePath = workspacesDir() + u'/' + id + QStringLiteral(".json");
        const QString here = support + QStringLiteral("/data.json");
        const QString earlier = QFileInfo(support).absolutePath() + QStringLiteral("/Ottermere/data.json");
        const QString legacy = QFileInfo::exists(here) ? here : QFileInfo::exists(earlier) ? earlier : QString();
        if (!legacy.isEmpty()) {
            const auto link = DataFolder::linkReason(support, workspacePath);
            QString copyError;
            if (link || !DataFolder::copyRegularFile(legacy, workspacePath, &copyError)) {
                // The earlier data stay where they are, but without a word the user would only
                // see an empty workspace, and the next start would not try again.
                reportStorageProblem(QStringLiteral("Your data from an earlier version couldn't be copied from %1 (%2), "
                                                    "so the workspace “Main” starts empty; the file itself is unchanged.")
                                         .arg(QDir::toNativeSeparators(legacy), reasonFragment(link ? *link : copyError)));
            }
        }

        const QString accountKey = QStringLiteral("account");
        QVariant account = settings().value(accountKey);
        if (!account.isValid() && m_env.legacySettings)
            account = m_env.legacySettings->value(accountKey);
        if (account.isValid())
            settings().setValue(QStringLiteral("account.") + id, account.toString());
        return Workspace{id, QStringLiteral("Main")};
    };

    if (!isThere(indexPath)) {
        setWorkspaces({freshIndex()});
        saveWorkspaceIndex();
        return;
    }

    QString reason;
    std::optional<QList<Workspace>> read;
    {
        QFile file(indexPath);
        if (DataFolder::openRegularFile(file, &reason))
            read = Workspace::indexFromJson(file.readAll(), &reason);
    }
    if (read && read->isEmpty()) {
        reason = QStringLiteral("it lists no workspaces");
        read.reset();
    }
    if (read) {
        // Two entries of one id would share one file, and deleting either would delete both.
        QList<Workspace> list;
        QSet<QString> ids;
        for (Workspace &w : *read) {
            if (!ids.contains(w.id)) {
                ids.insert(w.id);
                list.append(std::move(w));
            }
        }
        setWorkspaces(std::move(list));
        return;
    }

    // The index holds the only record of the workspaces' names, but their files are still
    // there: listing each of them keeps every workspace reachable, where a fresh "Main" would
    // hide them all.
    const QString aside = support + QStringLiteral("/workspaces.unreadable-")
        + QString::number(now().toSecsSinceEpoch()) + QStringLiteral(".json");
    QString copyError;
    const QString indexAside = setAsideOnce(indexPath, aside, QStringLiteral("workspaces.unreadable-"), &copyError);
    const bool setAside = !indexAside.isEmpty();
    m_unreadableIndex = !setAside;

    QList<Workspace> found;
    const QStringList files = QDir(workspacesDir()).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        const QString id = file.chopped(5);
        if (isWorkspaceID(id))
            found.append(Workspace{id, QStringLiteral("Workspace %1").arg(found.size() + 1)});
    }

    QString sentence = QStringLiteral("The list of workspaces couldn't be read (%1). ").arg(reasonFragment(reason));
    sentence += setAside ? QStringLiteral("It was set aside as %1").arg(indexAside)
                         : QStringLiteral("It couldn't be set aside as %1 (%2), so it is left in place and not written over")
                               .arg(QFileInfo(aside).fileName(), reasonFragment(copyError));
    if (found.isEmpty()) {
        found.append(freshIndex());
        sentence += QStringLiteral("; no workspace files were found, so a new workspace “Main” was made. ");
    } else {
        sentence += QStringLiteral("; every workspace file found is listed again, and since their names were "
                                   "kept only in that list they are called “Workspace 1”, “Workspace 2” and so "
                                   "on until you rename them. ");
    }
    setWorkspaces(std::move(found));
    if (!m_unreadableIndex)
        saveWorkspaceIndex();
    reportStorageProblem(sentence + backupsHint());
}

bool Store::saveWorkspaceIndex()
{
    const QString path = supportDir() + u'/' + indexFileName;
    QString reason;
    if (m_unreadableIndex)
        reason = QStringLiteral("the list on disk could not be read, and saving would replace it");
    else if (const auto link = DataFolder::linkReason(supportDir(), path))
        reason = *link;
    else if (writeFileAtomically(path, Workspace::indexToJson(m_workspaces), &reason))
        return true;
    reportStorageProblem(QStringLiteral("The list of workspaces couldn't be saved to %1: %2")
                             .arg(indexFileName, sentenceEnd(reason)));
    return false;
}

QString Store::workspaceName() const
{
    for (const Workspace &w : m_workspaces) {
        if (w.id == m_workspaceID)
            return w.name;
    }
    return QStringLiteral("Main");
}

void Store::reportStorageProblem(const QString &sentence)
{
    // Loading can find more than one problem at once (the index and then the workspace file);
    // the alert shows them together instead of the last one hiding the first.
    if (m_storageProblem && !m_storageProblem->isEmpty() && !m_storageProblem->contains(sentence))
        setStorageProblem(*m_storageProblem + u' ' + sentence);
    else
        setStorageProblem(sentence);
}

// ---- current workspace ---------------------------------------------------------------------------

void Store::loadWorkspaceData()
{
    WorkspaceFileReading reading = m_files->read(m_workspaceID, now());
    if (reading.outcome == WorkspaceFileReading::Outcome::Unreadable) {
        QString sentence = quotedName(workspaceName())
            + QStringLiteral(" couldn't be read (%1). ").arg(reasonFragment(reading.reason));
        if (!reading.setAsideAs.isEmpty()) {
            sentence += QStringLiteral("The file was set aside as %1, so this workspace starts empty. ").arg(reading.setAsideAs);
            sentence += QStringLiteral("The file itself stays in place and is not written over: changes "
                                       "to this workspace can't be saved until it is removed. ");
        } else {
            sentence += QStringLiteral("It couldn't be set aside as %1 either (%2), so this workspace starts "
                                       "empty. The file stays in place and is not written over: changes "
                                       "to this workspace can't be saved until it is removed. ")
                            .arg(reading.asideName, reasonFragment(reading.setAsideError));
        }
        reportStorageProblem(sentence + backupsHint());
    }

    // A migrated state is written once, and only when a copy of the file as it was is in
    // Backups; without that copy it is kept in memory and the file stays as it was.
    const bool migrated = !reading.migrations.isEmpty();
    const QString copyError = reading.migrationCopyError;
    setState(std::move(reading.state));
    if (migrated) {
        if (copyError.isEmpty()) {
            save();
        } else {
            reportStorageProblem(quotedName(workspaceName())
                                 + QStringLiteral(" was brought up to date, but its file couldn't first be copied to "
                                                  "Backups (%1), so the file was not saved and stays as it was until "
                                                  "the next change. ")
                                       .arg(reasonFragment(copyError))
                                 + backupsHint());
        }
    }

    setSearch(QString());
    setPeriod(QStringLiteral("All Dates"));
    setSelectedCategories({});
    setViewCategories({});
    setImportMessages({});

    restoreRememberedSelection();

    loadOtherWorkspaceCategories();
    rebuild();
    resetCustomRange();
    normalizeAccountSelection();
}

void Store::loadOtherWorkspaceCategories()
{
    QSet<QString> names;
    for (const Workspace &w : std::as_const(m_workspaces)) {
        if (w.id == m_workspaceID)
            continue;
        const auto path = workspaceFilePath(w.id);
        if (!path)
            continue;
        if (const auto found = readCategoryNamesAt(*path))
            names.unite(*found);
    }
    setOtherWorkspaceCategories(std::move(names));
}

} // namespace bw
