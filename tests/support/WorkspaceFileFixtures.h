#pragma once

// Builders for the files of the application's folder (index, workspace files, backups), for
// tests that start a store on files left by an earlier run.

#include "support/StoreTesting.h"

#include "store/SavedState.h"
#include "store/Workspace.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace bw::testing {

// A workspace file of an earlier version: no versions, the readers' own row ids, a category
// chosen under such an id, and a keyword that only the rule migration marks as a prefix.
inline const QByteArray olderFile = R"json({
  "transactions": [
    {"id": "March.pdf#3", "date": 731289600, "amount": -12.5, "balance": 100, "account": "Checking (0773)",
     "type": "Point of Sale Withdrawal", "details": [], "merchant": "BLUE MOOSE CAFE", "sourceFile": "March.pdf", "page": 1}
  ],
  "overrides": {"March.pdf#3": "Coffee"},
  "checked": ["March.pdf#3"]
})json";
inline const QString olderId = u"MACU|0773|2024-03-05|-12.5|1"_qs;

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QString indexPath(const StoreHarness &h)
{
    return h.dataFolder() + QStringLiteral("/workspaces.json");
}

inline QString workspacePath(const StoreHarness &h, const QString &id)
{
    return h.dataFolder() + QStringLiteral("/Workspaces/") + id + QStringLiteral(".json");
}

inline QString backupsPath(const StoreHarness &h)
{
    return h.dataFolder() + QStringLiteral("/Backups");
}

inline bool writeIndex(const StoreHarness &h, const QList<Workspace> &workspaces)
{
    return writeBytes(indexPath(h), Workspace::indexToJson(workspaces));
}

inline bool writeWorkspace(const StoreHarness &h, const QString &id, const SavedState &state)
{
    return writeBytes(workspacePath(h, id), *state.toJson());
}

// The workspace file as it is on disk; nothing when missing or unreadable.
inline std::optional<SavedState> workspaceOnDisk(StoreHarness &h, const QString &id)
{
    h.settle();
    QFile f(workspacePath(h, id));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return SavedState::fromJson(f.readAll());
}

inline std::optional<QList<Workspace>> indexOnDisk(const StoreHarness &h)
{
    QFile f(indexPath(h));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return Workspace::indexFromJson(f.readAll());
}

} // namespace bw::testing
