#include "CheckedFile.h"

#include "DataFolder.h"

#include <QFile>
#include "PoolRanges.h"


#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace bw {

namespace {

// Checked up front, where Qt's ASCII fast path makes it nearly free, instead of character by
// character inside the parser. A file that is not UTF-8 must not load with its bad bytes
// replaced, or the next save would write the damage back. JSON allows no zero byte anywhere,
// and parsing in place would take the first one for the end of the text (accepting a whole
// document followed by anything).
// Of text both not UTF-8 and holding a zero byte, the reason given is the encoding's.
bool loadable(bool utf8, bool zero, QString *error)
{
    if (utf8 && !zero)
        return true;
    if (error)
        *error = !utf8 ? QStringLiteral("it is not UTF-8 text") : QStringLiteral("it is not valid JSON: it holds a zero byte");
    return false;
}

} // namespace

bool isLoadableText(QByteArrayView bytes, QString *error)
{
    return loadable(bytes.isValidUtf8(), bytes.contains('\0'), error);
}

// The file's bytes, read and checked as isLoadableText() does in pieces on the pool's threads:
// a large workspace file is tens of megabytes, and copying it in and checking it took a sixth
// of a load. Each piece read fills its own part of one buffer; the pieces checked begin where a
// character begins (never at a continuation byte), so a character is always checked whole and
// the pieces together are valid exactly when the whole is.
std::optional<QByteArray> readCheckedFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!DataFolder::openRegularFile(file, error))
        return std::nullopt;
    const qint64 size = file.size();
    constexpr qint64 pieceSize = 4 << 20;
    if (size < 2 * pieceSize || file.isSequential()) {
        QByteArray bytes = file.readAll();
        if (!isLoadableText(bytes, error))
            return std::nullopt;
        return bytes;
    }
    QByteArray bytes(size, Qt::Uninitialized);
    const int fd = file.handle();
    struct Piece
    {
        qint64 begin = 0;
        qint64 end = 0;
        QString readError;   // why the piece could not be read
        bool utf8 = true;
        bool zero = false;
    };
    std::vector<Piece> pieces;
    for (qint64 begin = 0; begin < size; begin += pieceSize)
        pieces.push_back({begin, std::min(begin + pieceSize, size), {}, true, false});

    forEachInPool(pieces, [&](Piece &piece) {
        qint64 at = piece.begin;
        while (at < piece.end) {
            const ssize_t n = ::pread(fd, bytes.data() + at, size_t(piece.end - at), off_t(at));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                piece.readError = n < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : QStringLiteral("the file got shorter while it was read");
                return;
            }
            at += n;
        }
    });
    for (const Piece &piece : pieces) {
        if (!piece.readError.isEmpty()) {
            if (error)
                *error = piece.readError;
            return std::nullopt;
        }
    }

    // Moved to where a character begins: past at most three continuation bytes.
    const auto characterStart = [&](qint64 at) {
        for (int i = 0; i < 3 && at < size && (static_cast<unsigned char>(bytes[at]) & 0xC0) == 0x80; ++i)
            ++at;
        return at;
    };
    for (size_t i = 1; i < pieces.size(); ++i) {
        pieces[i].begin = characterStart(pieces[i].begin);
        pieces[i - 1].end = pieces[i].begin;
    }
    forEachInPool(pieces, [&](Piece &piece) {
        const QByteArrayView view(bytes.constData() + piece.begin, piece.end - piece.begin);
        piece.utf8 = view.isValidUtf8();
        piece.zero = view.contains('\0');
    });
    const bool utf8 = std::all_of(pieces.cbegin(), pieces.cend(), [](const Piece &p) { return p.utf8; });
    const bool zero = std::any_of(pieces.cbegin(), pieces.cend(), [](const Piece &p) { return p.zero; });
    if (!loadable(utf8, zero, error))
        return std::nullopt;
    return bytes;
}

} // namespace bw
