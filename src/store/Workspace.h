#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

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

// Where the labelled files of a parked import batch go: an existing workspace, or one to create.
// The labelling sheet answers with it and the store carries it out.
struct ImportTarget
{
    enum class Kind { Existing, New };
    Kind kind = Kind::Existing;
    QString value;   // the workspace id, or the name of the workspace to create

    static ImportTarget existing(QString id) { return {Kind::Existing, std::move(id)}; }
    static ImportTarget newWorkspace(QString name) { return {Kind::New, std::move(name)}; }
    bool operator==(const ImportTarget &other) const = default;
};

// The kind first, then the text, as equality compares them.
inline size_t qHash(const ImportTarget &target, size_t seed = 0) noexcept
{
    return qHashMulti(seed, int(target.kind), target.value);
}

// True for the 36-character text of a UUID (either case), the only form a workspace id may take
// before it is used as a file name.
bool isWorkspaceID(QStringView text);

} // namespace bw
