#include "WorkspaceFiles.h"

#include "ContentIds.h"
#include "DataFolder.h"
#include "StateReader.h"
#include "Workspace.h"

#include "kit/Categorizer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace bw {

namespace {

QString ensureFolder(const QString &path)
{
    QDir().mkpath(path);   // a failure shows up in the write that follows
    return path;
}

bool isThere(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();   // a dangling link is something that is there
}

QString key(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Copies a file that could not be read beside itself. A copy made a moment ago under the same
// name (the same second) with the same bytes counts as made.
bool copyAside(const QString &path, const QString &aside, QString *error)
{
    QString why;
    if (DataFolder::copyRegularFile(path, aside, &why))
        return true;
    QFile a(aside);
    QFile b(path);
    if (DataFolder::openRegularFile(a, nullptr) && DataFolder::openRegularFile(b, nullptr) && a.readAll() == b.readAll())
        return true;
    if (error)
        *error = why;
    return false;
}

} // namespace

QString setAsideOnce(const QString &path, const QString &aside, const QString &prefix, QString *error)
{
    if (const auto existing = DataFolder::identicalCopy(path, prefix))
        return *existing;
    return copyAside(path, aside, error) ? QFileInfo(aside).fileName() : QString();
}

WorkspaceFiles::WorkspaceFiles(QString dataFolder) : m_dataFolder(std::move(dataFolder)) {}

QString WorkspaceFiles::workspacesDir() const
{
    return ensureFolder(m_dataFolder + QStringLiteral("/Workspaces"));
}

QString WorkspaceFiles::backupsDir() const
{
    return ensureFolder(m_dataFolder + QStringLiteral("/Backups"));
}

std::optional<QString> WorkspaceFiles::path(const QString &id) const
{
    if (!isWorkspaceID(id))
        return std::nullopt;
    return workspacesDir() + u'/' + id + QStringLiteral(".json");
}

WorkspaceFileReading WorkspaceFiles::read(const QString &id, const QDateTime &now)
{
    WorkspaceFileReading reading;
    const auto file = path(id);
    if (!file)
        return reading;   // no file can be named for the id: as good as none yet

    if (!isThere(*file)) {
        m_unreadable.remove(key(*file));
        return reading;
    }

    std::optional<SavedState> read = readWorkspaceFileAt(*file, &reading.reason);
    if (!read) {
        // The file may be all there is of this workspace: it is copied aside and then left
        // alone, whatever becomes of the copy.
        reading.outcome = WorkspaceFileReading::Outcome::Unreadable;
        m_unreadable.insert(key(*file));
        const QString aside = file->chopped(5) + QStringLiteral(".unreadable-") + QString::number(now.toSecsSinceEpoch())
            + QStringLiteral(".json");
        reading.asideName = QFileInfo(aside).fileName();
        if (const auto link = DataFolder::linkReason(m_dataFolder, aside))
            reading.setAsideError = *link;
        else
            reading.setAsideAs = setAsideOnce(*file, aside, QFileInfo(*file).completeBaseName() + QStringLiteral(".unreadable-"),
                                              &reading.setAsideError);
        return reading;
    }

    reading.outcome = WorkspaceFileReading::Outcome::Read;
    m_unreadable.remove(key(*file));
    SavedState &state = reading.state;
    state = std::move(*read);

    // Migrations, rules first, then ids, both in memory. Each is preceded by a copy of the file
    // as it was; the first copy that fails is the one reported.
    const auto step = [&](const QString &name) {
        QString why;
        if (!copyBeforeMigration(id, *file, name, &why) && reading.migrationCopyError.isEmpty())
            reading.migrationCopyError = why.isEmpty() ? QStringLiteral("no reason was given") : why;
        reading.migrations.append(name);
    };
    if (state.rulesVersion <= 4) {
        step(QStringLiteral("rules-v%1").arg(Categorizer::rulesVersion));
        state.rules = Categorizer::mergeDefaults(Categorizer::markPrefixKeywords(state.rules, state.transactions));
        state.rulesVersion = Categorizer::rulesVersion;
    }
    if (state.idScheme <= 1) {
        step(QStringLiteral("ids-v%1").arg(SavedState::currentIdScheme));
        reassignIDs(state);
        state.idScheme = SavedState::currentIdScheme;
    }
    return reading;
}

bool WorkspaceFiles::copyBeforeMigration(const QString &id, const QString &path, const QString &step, QString *error) const
{
    if (!QFileInfo(path).isFile())
        return true;   // nothing on disk that the migration could replace
    const QString target = backupsDir() + u'/' + id + QStringLiteral(".before-") + step + QStringLiteral(".json");
    if (const auto link = DataFolder::linkReason(m_dataFolder, target)) {
        if (error)
            *error = *link;
        return false;
    }
    // A copy from an earlier attempt holds the file as it was before any migration ran.
    if (QFileInfo(target).isFile())
        return true;
    return DataFolder::copyRegularFile(path, target, error);
}

std::optional<QString> WorkspaceFiles::refusal(const SavedState &state, const QString &path) const
{
    // Once the user has removed the unreadable file there is nothing left to protect.
    if (isKeptUnwritten(path) && isThere(path))
        return QStringLiteral("the file on disk could not be read, and saving would replace it");
    if (const auto link = DataFolder::linkReason(m_dataFolder, path))
        return *link;
    // A file with such an amount would no longer read back; the writer would refuse it too, but
    // only after the main thread had moved on.
    // An edit that leaves the transactions alone (a category, a check mark) shares their list
    // with the last one checked: the scan is spared.
    const bool checkedBefore = state.transactions.constData() == m_numbersChecked.constData()
        && state.transactions.size() == m_numbersChecked.size();
    if (!checkedBefore) {
        const bool notANumber = std::any_of(state.transactions.cbegin(), state.transactions.cend(),
                                            [](const Transaction &t) { return t.amount.isNaN() || t.balance.isNaN(); });
        if (notANumber)
            return QStringLiteral("an amount in the workspace is not a number");
        m_numbersChecked = state.transactions;
    }
    return std::nullopt;
}

bool WorkspaceFiles::isKeptUnwritten(const QString &path) const
{
    return !m_unreadable.isEmpty() && m_unreadable.contains(key(path));
}

void WorkspaceFiles::forget(const QString &path)
{
    m_unreadable.remove(key(path));
}

} // namespace bw
