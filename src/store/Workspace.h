#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

namespace bw {

class JsonValue;

// One entry of the workspace index. The id is a UUID text and also names the workspace file.
struct Workspace
{
    QString id;
    QString name;

    bool operator==(const Workspace &other) const = default;

    // The index file "workspaces.json": a pretty-printed array of {"id", "name"} in index order.
    static QByteArray indexToJson(const QList<Workspace> &workspaces);
    // Both keys are required strings; anything else makes the index unreadable.
    static std::optional<QList<Workspace>> indexFromJson(const QByteArray &utf8, QString *error = nullptr);
    static std::optional<Workspace> fromJson(const JsonValue &value, QString *error = nullptr);
};

inline size_t qHash(const Workspace &w, size_t seed = 0) noexcept
{
    return qHashMulti(seed, w.id, w.name);
}

// True for the 36-character text of a UUID (either case), the only form a workspace id may take
// before it is used as a file name.
bool isWorkspaceID(QStringView text);

} // namespace bw
