/*
 * Turns the options of one start into a compact JSON object and back, and puts a length in front
 * of such a body so that it can travel over a byte stream. On the sending side a request is built
 * from the arguments, encoded and framed. On the receiving side a Reader gathers bytes until the
 * body is whole, and decode then rebuilds the request or gives nothing. Both directions share the
 * key names and the format version, so a change to one needs the same change in the other.
 */
#include "LaunchRequest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

namespace bw {

namespace {

constexpr int formatVersion = 1;

const QString kVersion = QStringLiteral("version");
const QString kWorkspace = QStringLiteral("workspace");
const QString kReread = QStringLiteral("reread");
const QString kImport = QStringLiteral("import");
const QString kInstitution = QStringLiteral("institution");
const QString kAccount = QStringLiteral("account");
const QString kView = QStringLiteral("view");

// An absent key gives nothing and leaves the flag alone, while a value of another type clears it.
// The flag is never set back to true, so several calls can share one and check it once at the end.
std::optional<QString> optionalString(const QJsonObject &object, const QString &key, bool *ok)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isString()) {
        *ok = false;
        return std::nullopt;
    }
    return value.toString();
}

} // namespace

LaunchRequest LaunchRequest::fromArguments(const QStringList &arguments, const QDir &workingFolder)
{
    return LaunchRequest{LaunchOptions::parse(arguments, workingFolder), viewModeFromArguments(arguments)};
}

QByteArray LaunchRequest::encode() const
{
    QJsonObject object;
    object.insert(kVersion, formatVersion);
    if (options.workspace)
        object.insert(kWorkspace, *options.workspace);
    if (options.reread)
        object.insert(kReread, true);
    // An empty list is still written, as [], and decodes to an empty list rather than to no list.
    if (options.importPaths)
        object.insert(kImport, QJsonArray::fromStringList(*options.importPaths));
    if (options.label) {
        object.insert(kInstitution, options.label->institution);
        object.insert(kAccount, options.label->account);
    }
    if (view)
        object.insert(kView, toString(*view));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<LaunchRequest> LaunchRequest::decode(const QByteArray &body)
{
    if (body.size() > LaunchFrame::maxBody)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue version = object.value(kVersion);
    // Compared as a double, so 1.5 is refused instead of being cut down to 1.
    if (!version.isDouble() || version.toDouble() != formatVersion)
        return std::nullopt;

    bool ok = true;
    LaunchRequest request;
    request.options.workspace = optionalString(object, kWorkspace, &ok);

    const QJsonValue reread = object.value(kReread);
    if (!reread.isUndefined() && !reread.isBool())
        return std::nullopt;
    request.options.reread = reread.toBool(false);

    const QJsonValue import = object.value(kImport);
    if (!import.isUndefined()) {
        if (!import.isArray())
            return std::nullopt;
        QStringList paths;
        for (const QJsonValue &path : import.toArray()) {
            // Only absolute paths: a relative one would be resolved against the wrong folder.
            if (!path.isString() || path.toString().isEmpty() || QDir::isRelativePath(path.toString()))
                return std::nullopt;
            paths.append(path.toString());
        }
        request.options.importPaths = paths;
    }

    const auto institution = optionalString(object, kInstitution, &ok);
    const auto account = optionalString(object, kAccount, &ok);
    // The two halves of a label travel together or not at all.
    if (institution.has_value() != account.has_value())
        return std::nullopt;
    if (institution)
        request.options.label = BankCSVLabel{*institution, *account};

    if (const auto view = optionalString(object, kView, &ok)) {
        request.view = viewModeFromString(*view);
        if (!request.view)
            return std::nullopt;
    }
    // Catches wrong types that the checks above let through: a numeric account without an
    // institution looks like two absent keys until here.
    if (!ok)
        return std::nullopt;
    return request;
}

namespace LaunchFrame {

// A body of 300 bytes gets the prefix 00 00 01 2C.
QByteArray frame(const QByteArray &body)
{
    QByteArray bytes(4, '\0');
    qToBigEndian<quint32>(quint32(body.size()), bytes.data());
    return bytes + body;
}

Reader::Status Reader::add(const QByteArray &bytes)
{
    if (m_status != Status::Incomplete)
        return m_status = bytes.isEmpty() ? m_status : Status::Invalid;
    m_buffer += bytes;
    if (m_buffer.size() < 4)
        return m_status;
    const quint32 length = qFromBigEndian<quint32>(m_buffer.constData());
    // Checked as soon as the prefix is in, so an oversized length is refused before its body is
    // collected.
    if (length > quint32(maxBody))
        return m_status = Status::Invalid;
    // With a length of 300 the total is 304: 303 bytes keep waiting, 304 complete the message and
    // 305 make it invalid.
    const qsizetype total = 4 + qsizetype(length);
    if (m_buffer.size() < total)
        return m_status;
    if (m_buffer.size() > total)
        return m_status = Status::Invalid;
    m_body = m_buffer.mid(4);
    m_buffer.clear();
    return m_status = Status::Complete;
}

} // namespace LaunchFrame

} // namespace bw
