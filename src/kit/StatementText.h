#pragma once

#include "Decimal.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>

namespace bw {

// The whole file as UTF-8 text, kept as its bytes (half the memory of the decoded text, for
// readers that look at it through views); nothing when it cannot be opened or is not valid
// UTF-8 (a binary file, another encoding, a multi-byte character cut off at the end). Text
// that is not UTF-8 is refused rather than read with replacement characters, which would turn
// a Latin-1 export into garbled descriptions without a word.
struct Utf8File
{
    QByteArray bytes;
    qsizetype offset = 0;   // past a leading byte-order mark, which is no part of the text

    std::string_view text() const
    {
        return std::string_view(bytes.constData() + offset, size_t(bytes.size() - offset));
    }
};
std::optional<Utf8File> readUtf8Bytes(const QString &path);

// Whether the bytes are well-formed UTF-8 (the byte sequences of the Unicode standard's table):
// no byte that begins no sequence, no sequence cut short, no longer form than needed, no
// surrogate, nothing past U+10FFFF. What Qt's strict UTF-8 decoder accepts.
bool isUtf8(std::string_view bytes);

// The CSV splitter lets a quote that never closes run to the end of the text, so one stray
// quote silently swallows every later row into a single field. This gives the warning that
// says so, naming the row where it happened (the last of `rows`), or nothing when every quote
// closes.
std::optional<QString> unclosedQuoteWarning(bool endedInQuotes, qsizetype rows);

// "Row 7: unreadable date “…”", for the row at 0-based index `rowIndex` and its date as given.
QString unreadableDateWarning(qsizetype rowIndex, const QString &dateText);

// Whether "(15.00)" is an amount (-15) or no number at all.
enum class Parentheses { Negative, NotANumber };

// An amount as a statement CSV gives it: blanks, "$" and "," are dropped wherever they stand,
// then text in parentheses is negated (when they count), then a leading "+" is dropped. Nothing
// when nothing is left or what is left does not start with a number.
std::optional<Decimal> csvAmount(QStringView text, Parentheses parentheses);

} // namespace bw
