/*
 * Turns the workspace index into JSON and back, and decides which ids may name a file. Reading is
 * all or nothing: indexFromJson parses the text, passes the items in order to fromJson and stops
 * at the first bad one, so no partial list comes back. Reading doesn't check that an id is a UUID;
 * WorkspaceFiles::path asks isWorkspaceID before building a file name.
 */
#include "Workspace.h"

#include "kit/Json.h"

#include <QUuid>

namespace bw {

QByteArray Workspace::indexToJson(const QList<Workspace> &workspaces)
{
    // "id" before "name" is both the declaration order and the sorted order.
    JsonWriter w(JsonWriter::Layout::Indented);
    w.startArray();
    for (const Workspace &ws : workspaces) {
        w.startObject();
        w.key("id");
        w.string(ws.id);
        w.key("name");
        w.string(ws.name);
        w.endObject();
    }
    w.endArray();
    return w.takeResult();
}

std::optional<Workspace> Workspace::fromJson(const JsonValue &value, QString *error)
{
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return std::nullopt;
    };
    if (!value.isObject())
        return fail(QStringLiteral("a workspace entry is not an object"));
    Workspace ws;
    // The id is looked up first, so an entry lacking both keys is reported for "id"; other keys
    // are ignored.
    for (const auto &[name, field] : {std::pair{u"id", &ws.id}, std::pair{u"name", &ws.name}}) {
        const QStringView key(name);
        const JsonValue *v = value.find(key);
        if (!v)
            return fail(QStringLiteral("the key \"%1\" is missing").arg(key));
        if (!v->isString())
            return fail(QStringLiteral("\"%1\" is not text").arg(key));
        *field = v->text();
    }
    return ws;
}

std::optional<QList<Workspace>> Workspace::indexFromJson(const QByteArray &utf8, QString *error)
{
    QString why;
    const auto root = JsonValue::parse(utf8, &why);
    if (!root) {
        if (error)
            *error = QStringLiteral("it is not valid JSON: ") + why;
        return std::nullopt;
    }
    if (!root->isArray()) {
        if (error)
            *error = QStringLiteral("it does not hold a JSON list");
        return std::nullopt;
    }
    QList<Workspace> list;
    qsizetype n = 0;
    for (const JsonValue &item : root->items()) {
        // Counted from 1 for the message: a bad second item gives "workspace 2: ...".
        ++n;
        auto ws = fromJson(item, &why);
        if (!ws) {
            if (error)
                *error = QStringLiteral("workspace %1: %2").arg(n).arg(why);
            return std::nullopt;
        }
        list.append(std::move(*ws));
    }
    return list;
}

// The all-zero UUID is refused too, because isNull is also how a failed parse shows.
bool isWorkspaceID(QStringView text)
{
    // QUuid also accepts braces; a file name must be the bare 36 characters.
    return text.size() == 36 && !QUuid::fromString(text).isNull();
}

} // namespace bw
