#pragma once

#include "Decimal.h"
#include "StatementText.h"

#include <QString>
#include <QVarLengthArray>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace bw::CSV {

// Cells as the statement CSV readers see them: views into the file's text, UTF-8 (Char = char)
// or UTF-16 (Char = char16_t). Each operation gives exactly what the same operation on the
// cell's QString gives (trimmed(), toLower(), a case-insensitive compare): ASCII text takes a
// short way, anything else goes through QString.
template<typename Char>
using Text = std::basic_string_view<Char>;

QString toQString(std::string_view utf8);

inline QString toQString(std::u16string_view utf16)
{
    return QString(reinterpret_cast<const QChar *>(utf16.data()), qsizetype(utf16.size()));
}

template<typename Char>
inline bool isAscii(Text<Char> text)
{
    for (Char c : text) {
        if (char32_t(std::make_unsigned_t<Char>(c)) >= 0x80)
            return false;
    }
    return true;
}

// Without white space at either end, as QString::trimmed() takes it away.
template<typename Char>
Text<Char> trimmed(Text<Char> text);
template<>
Text<char> trimmed(Text<char> text);
template<>
Text<char16_t> trimmed(Text<char16_t> text);

// prefix + text + suffix, made in one allocation when the text is ASCII.
template<typename Char>
QString concat(QStringView prefix, Text<Char> text, QStringView suffix = {});

// Whether the texts are equal but for case, as QString::compare with Qt::CaseInsensitive
// tells (Unicode case folding beyond ASCII).
template<typename Char>
bool equalIgnoringCase(Text<Char> a, Text<Char> b);

// Whether the text starts with the ASCII prefix but for case, as QString::startsWith with
// Qt::CaseInsensitive tells.
template<typename Char>
bool startsWithIgnoringCase(Text<Char> text, QLatin1StringView prefix);

// An amount as csvAmount() reads it.
template<typename Char>
std::optional<Decimal> amount(Text<Char> text, Parentheses parentheses);

// The lower-case form of a cell, as QString::toLower() gives it, for comparing with words.
class Lowered
{
public:
    template<typename Char>
    explicit Lowered(Text<Char> text);
    QStringView view() const { return m_text.isNull() ? QStringView(m_ascii.data(), m_ascii.size()) : QStringView(m_text); }

private:
    QVarLengthArray<char16_t, 64> m_ascii;
    QString m_text;   // for text that is not ASCII
};

// Hashes texts and their views alike, so that a map keyed by texts can be searched by views.
template<typename Char>
struct TextHash
{
    using is_transparent = void;
    size_t operator()(Text<Char> text) const { return std::hash<Text<Char>>()(text); }
};

// Hands out one shared QString per distinct text, for the cells that repeat from row to row
// (types, categories, names): equal texts then cost one allocation between them. At most
// `capacity` texts are kept; past that every text is made anew, so a column of distinct values
// costs no more than it would without the cache.
template<typename Char>
class TextCache
{
public:
    explicit TextCache(size_t capacity = 4096) : m_capacity(capacity) {}

    // The QString that make() gives for the text; make is called once per distinct text.
    template<typename Make>
    QString get(Text<Char> key, Make make)
    {
        if (const auto found = m_texts.find(key); found != m_texts.end())
            return found->second;
        QString value = make();
        if (m_texts.size() < m_capacity)
            m_texts.emplace(std::basic_string<Char>(key), value);
        return value;
    }
    QString get(Text<Char> key) { return get(key, [key] { return toQString(key); }); }

private:
    std::unordered_map<std::basic_string<Char>, QString, TextHash<Char>, std::equal_to<>> m_texts;
    size_t m_capacity;
};

} // namespace bw::CSV
