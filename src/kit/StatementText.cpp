/*
 * Loads statement exports as checked UTF-8 bytes, words the warnings about bad rows and reads
 * amounts. readUtf8Bytes() passes the whole file through isUtf8() before handing it out; the other
 * functions work on their arguments alone and keep no state.
 */
#include "StatementText.h"

#include "CsvText.h"

#include <QFile>

#include <cstring>

namespace bw {

std::optional<Utf8File> readUtf8Bytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    Utf8File result{file.readAll()};
    // readAll() cannot report a failure itself, so without the error check a partly read file
    // would pass for a whole one.
    if (file.error() != QFileDevice::NoError
        || !isUtf8(std::string_view(result.bytes.constData(), size_t(result.bytes.size()))))
        return std::nullopt;
    // The mark stays in the bytes and is only skipped by the offset, which saves moving the text.
    if (result.bytes.startsWith("\xEF\xBB\xBF"))
        result.offset = 3;
    return result;
}

bool isUtf8(std::string_view bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        // Eight ASCII bytes at a time: statement exports are nearly all ASCII.
        if (end - p >= 8) {
            quint64 word;
            // Copied because p may not be aligned for a quint64. The mask tests the top bit of
            // each byte, so byte order does not matter.
            std::memcpy(&word, p, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                p += 8;
                continue;
            }
        }
        const unsigned char lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        // The well-formed sequences of the Unicode standard (its table of UTF-8 byte ranges):
        // the second byte's range depends on the first, the rest are 80..BF.
        int length = 0;
        // The narrowed ranges shut out, for example, E0 9F BF (a longer form of U+07FF) and ED A0
        // 80 (the surrogate U+D800).
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead == 0xE0) {
            length = 3;
            low = 0xA0;
        } else if (lead >= 0xE1 && lead <= 0xEC) {
            length = 3;
        } else if (lead == 0xED) {
            length = 3;
            high = 0x9F;
        } else if (lead >= 0xEE && lead <= 0xEF) {
            length = 3;
        } else if (lead == 0xF0) {
            length = 4;
            low = 0x90;
        } else if (lead >= 0xF1 && lead <= 0xF3) {
            length = 4;
        } else if (lead == 0xF4) {
            length = 4;
            high = 0x8F;
        } else {
            return false;
        }
        // The length is tested first so that p[1] and the bytes after it are never read past the
        // end.
        if (end - p < length || p[1] < low || p[1] > high)
            return false;
        for (int k = 2; k < length; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
        }
        p += length;
    }
    return true;
}

std::optional<QString> unclosedQuoteWarning(bool endedInQuotes, qsizetype rows)
{
    if (!endedInQuotes || rows == 0)
        return std::nullopt;
    return QStringLiteral("Row %1: a quoted field is never closed, so the rest of the file was read as part of it.")
        .arg(rows);
}

QString unreadableDateWarning(qsizetype rowIndex, const QString &dateText)
{
    // Both values go into one arg() call, so a "%1" inside the date text is not itself replaced.
    return QStringLiteral("Row %1: unreadable date “%2”").arg(QString::number(rowIndex + 1), dateText);
}

std::optional<Decimal> csvAmount(QStringView text, Parentheses parentheses)
{
    return CSV::amount(std::u16string_view(text.utf16(), size_t(text.size())), parentheses);
}

} // namespace bw
