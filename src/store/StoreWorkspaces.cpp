// Workspaces: switching, creating, renaming and deleting them, and moving a statement file from
// the current workspace into another.

#include "Store.h"

#include "DataFolder.h"
#include "StorageText.h"
#include "WorkspaceFiles.h"

#include "kit/TextTrim.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QUuid>

#include <algorithm>

namespace bw {

QString Store::uniqueName(const QString &name) const
{
    QSet<QString> taken;
    for (const Workspace &w : m_workspaces)
        taken.insert(w.name.toLower());
    if (!taken.contains(name.toLower()))
        return name;
    for (int k = 2;; ++k) {
        const QString candidate = name + u' ' + QString::number(k);
        if (!taken.contains(candidate.toLower()))
            return candidate;
    }
}

bool Store::saveBeforeLeaving()
{
    const auto path = workspaceFilePath(m_workspaceID);
    // A workspace whose file is kept from being written (it could not be read) or that has no
    // file at all starts from an empty state; as long as nothing was added to it there is
    // nothing to keep, and insisting on the save would make it impossible to leave.
    const bool unwritable = !path || m_files->isKeptUnwritten(*path);
    if (unwritable && m_state == SavedState())
        return true;
    if (!path) {
        save();   // reports why it cannot
        return false;
    }
    return write(m_state, *path);
}

std::optional<SavedState> Store::readToAddTo(const QString &workspaceID, QString *why)
{
    WorkspaceFileReading reading = m_files->read(workspaceID, now());
    if (reading.outcome == WorkspaceFileReading::Outcome::Unreadable) {
        *why = QStringLiteral("its file couldn't be read (%1). ").arg(reasonFragment(reading.reason))
            + setAsideSentence(reading.setAsideAs, reading.asideName, reading.setAsideError).trimmed();
        return std::nullopt;
    }
    if (!reading.migrationCopyError.isEmpty()) {
        *why = QStringLiteral("its file is of an older version and couldn't first be copied to Backups (%1).")
                   .arg(reasonFragment(reading.migrationCopyError));
        return std::nullopt;
    }
    return std::move(reading.state);
}

void Store::switchWorkspace(const QString &id)
{
    if (id == m_workspaceID || m_isImporting)
        return;
    if (std::none_of(m_workspaces.cbegin(), m_workspaces.cend(), [&](const Workspace &w) { return w.id == id; }))
        return;
    waitForSaves();
    // The changes would be lost with the switch; staying keeps them for another try.
    if (!saveBeforeLeaving())
        return;
    clearUndoSteps();
    setWorkspaceID(id);
    loadWorkspaceData();
}

void Store::createWorkspace(const QString &name)
{
    const QString trimmed = trimmedSpacesAndTabs(name);
    if (trimmed.isEmpty() || m_isImporting)
        return;
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const Workspace entry{id, uniqueName(trimmed)};

    SavedState fresh;
    fresh.rules = m_state.rules;
    fresh.rulesVersion = m_state.rulesVersion;
    // A failed write is reported there; the workspace still exists and gets its file with its
    // first save.
    write(fresh, *workspaceFilePath(id));

    QList<Workspace> list = m_workspaces;
    list.append(entry);
    setWorkspaces(std::move(list));
    saveWorkspaceIndex();
    switchWorkspace(id);
}

void Store::renameWorkspace(const QString &id, const QString &name)
{
    const QString trimmed = trimmedSpacesAndTabs(name);
    if (trimmed.isEmpty())
        return;
    const auto it = std::find_if(m_workspaces.cbegin(), m_workspaces.cend(), [&](const Workspace &w) { return w.id == id; });
    if (it == m_workspaces.cend() || it->name == trimmed)
        return;
    QList<Workspace> list = m_workspaces;
    list[it - m_workspaces.cbegin()].name = uniqueName(trimmed);
    setWorkspaces(std::move(list));
    saveWorkspaceIndex();
}

void Store::deleteWorkspace(const QString &id)
{
    if (m_workspaces.size() < 2 || m_isImporting)
        return;
    if (std::none_of(m_workspaces.cbegin(), m_workspaces.cend(), [&](const Workspace &w) { return w.id == id; }))
        return;
    // A write still queued for the file would bring it back after it is removed.
    waitForSaves();

    if (id == m_workspaceID) {
        clearUndoSteps();
        const auto next = std::find_if(m_workspaces.cbegin(), m_workspaces.cend(), [&](const Workspace &w) { return w.id != id; });
        setWorkspaceID(next->id);
        loadWorkspaceData();
    }

    QList<Workspace> list = m_workspaces;
    list.removeIf([&](const Workspace &w) { return w.id == id; });
    setWorkspaces(std::move(list));
    // While the index on disk still lists the workspace, its file stays with it: a failed
    // write of the index must not leave an entry whose data are gone.
    if (saveWorkspaceIndex()) {
        if (const auto path = workspaceFilePath(id)) {
            // Through a linked Workspaces folder this would remove another folder's file.
            if (!DataFolder::linkOnPath(supportDir(), QFileInfo(*path).path()))
                QFile::remove(*path);
            m_files->forget(*path);
        }
    }
    settings().remove(QStringLiteral("account.") + id);
    settings().remove(QStringLiteral("institution.") + id);
    loadOtherWorkspaceCategories();
}

void Store::moveSource(const QString &sourceName, const QString &workspaceID)
{
    if (m_isImporting || workspaceID == m_workspaceID)
        return;
    const auto target = std::find_if(m_workspaces.cbegin(), m_workspaces.cend(), [&](const Workspace &w) { return w.id == workspaceID; });
    if (target == m_workspaces.cend())
        return;
    const QString targetName = target->name;

    QList<Transaction> moved;
    QSet<QString> movedIDs;
    for (const Transaction &t : std::as_const(m_state.transactions)) {
        if (t.sourceFile == sourceName) {
            moved.append(t);
            movedIDs.insert(t.id);
        }
    }
    if (moved.isEmpty())
        return;

    const auto refuse = [&](const QString &why) {
        reportStorageProblem(QStringLiteral("%1 couldn't be moved to “%2”: %3").arg(sourceName, targetName, why));
    };
    const auto targetPath = workspaceFilePath(workspaceID);
    if (!targetPath) {
        refuse(QStringLiteral("that workspace has no valid id."));
        return;
    }

    // A target file that cannot be read is set aside and never replaced by a state that would
    // hold nothing but the moved file; an older one is brought up to date first.
    QString why;
    std::optional<SavedState> read = readToAddTo(workspaceID, &why);
    if (!read) {
        refuse(why + QStringLiteral(" Nothing was moved. ") + backupsHint());
        return;
    }
    SavedState into = std::move(*read);

    const auto pathIt = m_state.sources.constFind(sourceName);
    const std::optional<QString> path = pathIt != m_state.sources.cend() ? std::optional(*pathIt) : std::nullopt;

    QString name = sourceName;
    if (into.sources.contains(name) && (!path || into.sources.value(name) != *path)) {
        for (int k = 2;; ++k) {
            name = sourceName + QStringLiteral(" (%1)").arg(k);
            if (!into.sources.contains(name))
                break;
        }
    }

    into.transactions.removeIf([&](const Transaction &t) { return t.sourceFile == name || movedIDs.contains(t.id); });
    for (Transaction t : std::as_const(moved)) {
        t.sourceFile = name;
        into.transactions.append(std::move(t));
    }
    std::stable_sort(into.transactions.begin(), into.transactions.end(), [](const Transaction &a, const Transaction &b) {
        if (a.date != b.date)
            return a.date < b.date;
        return a.sourceFile < b.sourceFile;
    });

    if (path) {
        into.sources.insert(name, *path);
        const auto label = m_state.bankCSVLabels.constFind(*path);
        if (label != m_state.bankCSVLabels.cend())
            into.bankCSVLabels.insert(*path, *label);
    }
    for (const QString &id : std::as_const(movedIDs)) {
        const auto category = m_state.overrides.constFind(id);
        if (category != m_state.overrides.cend())
            into.overrides.insert(id, *category);
        if (m_state.checked.contains(id))
            into.checked.insert(id);
    }
    const auto info = m_state.sourceInfo.constFind(sourceName);
    if (info != m_state.sourceInfo.cend())
        into.sourceInfo.insert(name, *info);

    // Written first: when that fails the file stays here, whole.
    if (!write(into, *targetPath))
        return;

    SavedState state = m_state;
    state.transactions.removeIf([&](const Transaction &t) { return t.sourceFile == sourceName; });
    state.sources.remove(sourceName);
    state.sourceInfo.remove(sourceName);
    if (path && std::none_of(state.sources.cbegin(), state.sources.cend(), [&](const QString &p) { return p == *path; }))
        state.bankCSVLabels.remove(*path);
    for (const QString &id : std::as_const(movedIDs)) {
        state.overrides.remove(id);
        state.checked.remove(id);
    }
    clearUndoSteps();
    setState(std::move(state));
    afterChange(EditScope::allRows(true));
    // Until this write is on disk the moved transactions would be in both files.
    waitForSaves();
    setImportMessages({QStringLiteral("Moved %1 transactions from %2 to “%3”.").arg(moved.size()).arg(sourceName, targetName)});
}

} // namespace bw
