/*
 * Finds symbolic links below the data folder's root and reads, writes, copies and compares files
 * with a reason for failures. linkReason() words what linkOnPath() finds. Copying and hashing open
 * their source through openRegularFile(), so a pipe or device is refused before a byte is read,
 * and copyRegularFile() writes through writeAll(). identicalCopy() compares sizes first and hashes
 * only where they agree. The functions share no state; errors come back through an optional string
 * pointer or as an empty result.
 */
#include "DataFolder.h"

#include <QStandardPaths>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bw::DataFolder {

QString defaultLocation()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Brindlewick");
}

std::optional<QString> linkOnPath(const QString &root, const QString &path)
{
    const QString base = QDir::cleanPath(root);
    const QString relative = QDir(base).relativeFilePath(QDir::cleanPath(path));
    // The root itself and paths outside it give nothing, the same answer as a path without links,
    // so this result does not show that a path lies inside the root.
    if (relative.isEmpty() || relative == u"." || relative.startsWith(QStringLiteral("../")) || relative == u"..")
        return std::nullopt;
    QString current = base;
    const QStringList parts = relative.split(u'/', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        current += u'/' + part;
        const QFileInfo info(current);
        // Asked before exists(), which follows the link and is false for a dangling one; the other
        // way round, a dangling link would end the walk unnoticed.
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
    // A device may take only part of the bytes, so the rest is offered again from where it
    // stopped. A write of zero counts as a failure, since repeating it could loop forever. Empty
    // input succeeds without a write.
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

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

bool openRegularFile(QFile &file, QString *error)
{
    // Of the flags below, O_NOCTTY keeps a terminal from becoming the process's controlling one,
    // and O_CLOEXEC keeps the descriptor out of programs started later.
    const QByteArray name = QFile::encodeName(file.fileName());
    int fd = -1;
    do {
        // Without O_NONBLOCK, opening a pipe waits for a writer that may never come.
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (error)
            *error = systemReason(errno);
        return false;
    }
    struct stat st {};
    // Stays empty while nothing speaks against the file. O_NONBLOCK is cleared only after the kind
    // is known to be regular, so later reads run in the ordinary mode.
    QString refusal;
    if (::fstat(fd, &st) != 0)
        refusal = systemReason(errno);
    else if (S_ISDIR(st.st_mode))
        refusal = QStringLiteral("it is a folder, not a file");
    else if (S_ISFIFO(st.st_mode))
        refusal = QStringLiteral("it is a pipe, not a file");
    else if (S_ISSOCK(st.st_mode))
        refusal = QStringLiteral("it is a socket, not a file");
    else if (!S_ISREG(st.st_mode))
        refusal = QStringLiteral("it is a device, not a file");
    else if (const int flags = ::fcntl(fd, F_GETFL); flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1)
        refusal = systemReason(errno);
    // With AutoCloseHandle the descriptor passes to the file, which closes it; on a refusal it is
    // closed here instead.
    if (refusal.isEmpty() && !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        refusal = file.errorString();
    if (refusal.isEmpty())
        return true;
    ::close(fd);
    if (error)
        *error = refusal;
    return false;
}

bool copyRegularFile(const QString &from, const QString &to, QString *error)
{
    QFile source(from);
    if (!openRegularFile(source, error))
        return false;
    QFile target(to);
    // NewOnly makes the open fail when something already exists at the target, so the remove()
    // after a failed copy deletes only a file this call created.
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = target.errorString();
        return false;
    }
    bool copied = true;
    QString why;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = source.read(buffer, sizeof buffer);
        if (n < 0) {
            why = source.errorString();
            copied = false;
            break;
        }
        if (n == 0)
            break;
        if (!writeAll(target, QByteArrayView(buffer, n), &why)) {
            copied = false;
            break;
        }
    }
    if (copied && !target.flush()) {
        why = target.errorString();
        copied = false;
    }
    target.close();
    if (copied) {
        target.setPermissions(source.permissions());
        return true;
    }
    // Reached only when reading, writing or flushing failed, so no partial copy is left to pass
    // for a whole one.
    target.remove();
    if (error)
        *error = why;
    return false;
}

std::optional<QString> fileHash(const QString &path)
{
    QFile file(path);
    if (!openRegularFile(file, nullptr))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Reads through the device piece by piece, so a large file need not fit in memory.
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
        // The original is hashed at most once, and only when a copy of equal size turns up. If it
        // cannot be read, no copy can be confirmed and the search ends; an unreadable copy merely
        // fails to match.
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
