#include "DataFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace bw::DataFolder {

std::optional<QString> linkOnPath(const QString &root, const QString &path)
{
    const QString base = QDir::cleanPath(root);
    const QString relative = QDir(base).relativeFilePath(QDir::cleanPath(path));
    if (relative.isEmpty() || relative == u"." || relative.startsWith(QStringLiteral("../")) || relative == u"..")
        return std::nullopt;
    QString current = base;
    const QStringList parts = relative.split(u'/', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        current += u'/' + part;
        const QFileInfo info(current);
        if (info.isSymLink())
            return current;
        if (!info.exists())
            break;   // nothing below a missing entry can be a link yet
    }
    return std::nullopt;
}

std::optional<QString> linkReason(const QString &root, const QString &path)
{
    const auto link = linkOnPath(root, path);
    if (!link)
        return std::nullopt;
    const QString name = QDir(QDir::cleanPath(root)).relativeFilePath(*link);
    return QStringLiteral("“%1” in the data folder is a symbolic link, and nothing is written through a link there")
        .arg(QDir::toNativeSeparators(name));
}

bool writeAll(QFileDevice &file, QByteArrayView bytes, QString *error)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            if (error)
                *error = file.errorString();
            return false;
        }
        done += qsizetype(n);
    }
    return true;
}

std::optional<QString> fileHash(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return std::nullopt;
    return QString::fromLatin1(hash.result().toHex());
}

std::optional<QString> identicalCopy(const QString &path, const QString &prefix)
{
    const QFileInfo original(path);
    const QDir folder = original.absoluteDir();
    std::optional<QString> hash;
    const QStringList names = folder.entryList({prefix + QStringLiteral("*.json")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        const QFileInfo copy(folder.filePath(name));
        if (copy.isSymLink() || copy.size() != original.size())
            continue;
        if (!hash)
            hash = fileHash(path);
        if (!hash)
            return std::nullopt;
        if (fileHash(copy.filePath()) == hash)
            return name;
    }
    return std::nullopt;
}

} // namespace bw::DataFolder
