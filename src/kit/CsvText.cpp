/*
 * Trims, joins, compares, lower-cases and parses table cells held as views of UTF-8 or UTF-16
 * units, building a QString where the work needs one. Code units are widened to char32_t first, so
 * one template body can serve both encodings. Comparison, joining and lower-casing test for ASCII
 * and work unit by unit if they can, else they convert through toQString. Trimming decodes UTF-8
 * in place and returns a narrower view of the caller's text, which must outlive it. Amounts are
 * cleaned into a local buffer and handed to Decimal::fromString.
 */
#include "CsvText.h"

#include <QChar>

namespace bw::CSV {

namespace {

// Goes through unsigned char because plain char may be signed: byte 0xC2 would otherwise widen to
// 0xFFFFFFC2 and miss the range tests below.
constexpr char32_t unit(char c) { return static_cast<unsigned char>(c); }
constexpr char32_t unit(char16_t c) { return c; }

constexpr bool isAsciiSpace(char32_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

constexpr char32_t asciiLower(char32_t c)
{
    return c >= u'A' && c <= u'Z' ? c + 32 : c;
}

// The code point of the UTF-8 sequence that starts at `at`, with its length; length 0 when no
// whole sequence starts there.
std::pair<char32_t, qsizetype> decodeAt(std::string_view text, size_t at)
{
    // C2 A0, for example, gives (0x02 << 6) | 0x20 = 0xA0, the no-break space, with length 2.
    const char32_t lead = unit(text[at]);
    qsizetype length = 0;
    char32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
    } else {
        return {0, 0};
    }
    // Checked before the loop, which would otherwise read past the view when a sequence is cut off
    // at its end.
    if (at + size_t(length) > text.size())
        return {0, 0};
    for (qsizetype k = 1; k < length; ++k) {
        const char32_t next = unit(text[at + size_t(k)]);
        if ((next & 0xC0) != 0x80)
            return {0, 0};
        cp = (cp << 6) | (next & 0x3F);
    }
    return {cp, length};
}

// The text must hold at least as many units as the prefix; the caller checks that.
template<typename Char>
bool asciiPrefixEqualIgnoringCase(Text<Char> text, QLatin1StringView prefix)
{
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (asciiLower(unit(text[size_t(i)])) != asciiLower(unit(prefix[i].toLatin1())))
            return false;
    }
    return true;
}

} // namespace

QString toQString(std::string_view utf8)
{
    // QString::fromUtf8 drops a byte-order mark at the start, which in a cell is text.
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    // The mark is put back by hand and the rest converted by a new call, so a second mark right
    // behind it survives too.
    if (utf8.starts_with(mark))
        return QChar(0xFEFF) + toQString(utf8.substr(mark.size()));
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

template<>
Text<char> trimmed(Text<char> text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end) {
        const char32_t c = unit(text[begin]);
        if (c < 0x80) {
            if (!isAsciiSpace(c))
                break;
            ++begin;
            continue;
        }
        const auto [cp, length] = decodeAt(text, begin);
        if (length == 0 || !QChar::isSpace(cp))
            break;
        begin += size_t(length);
    }
    // Stops at begin, so a cell of nothing but white space ends as an empty view.
    while (end > begin) {
        const char32_t c = unit(text[end - 1]);
        if (c < 0x80) {
            if (!isAsciiSpace(c))
                break;
            --end;
            continue;
        }
        size_t start = end - 1;
        // Steps back over at most three continuation bytes to find the lead byte. For E2 80 83 (em
        // space) it moves two bytes, to E2.
        while (start > begin && end - start < 4 && (unit(text[start]) & 0xC0) == 0x80)
            --start;
        const auto [cp, length] = decodeAt(text, start);
        // The sequence must end exactly at end. A stray continuation byte behind a whole character
        // fails this and stays in the text.
        if (start + size_t(length) != end || !QChar::isSpace(cp))
            break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

template<>
Text<char16_t> trimmed(Text<char16_t> text)
{
    // As QString::trimmed(): unit by unit (no space lies outside the BMP).
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && QChar::isSpace(char32_t(text[begin])))
        ++begin;
    while (end > begin && QChar::isSpace(char32_t(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

template<typename Char>
QString concat(QStringView prefix, Text<Char> text, QStringView suffix)
{
    // Past ASCII, the byte count of UTF-8 differs from its UTF-16 length, so the exact size used
    // below would be wrong. UTF-16 text can be copied as it is.
    if (sizeof(Char) == 1 && !isAscii(text)) {
        QString out;
        const QString middle = toQString(text);
        out.reserve(prefix.size() + middle.size() + suffix.size());
        out.append(prefix).append(middle).append(suffix);
        return out;
    }
    QString out(prefix.size() + qsizetype(text.size()) + suffix.size(), Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    d = std::copy(prefix.utf16(), prefix.utf16() + prefix.size(), d);
    for (Char c : text)
        *d++ = char16_t(unit(c));
    std::copy(suffix.utf16(), suffix.utf16() + suffix.size(), d);
    return out;
}

template<typename Char>
bool equalIgnoringCase(Text<Char> a, Text<Char> b)
{
    // Lengths may be compared only when both are ASCII: the Kelvin sign takes three UTF-8 bytes
    // yet folds to a one-byte "k".
    if (isAscii(a) && isAscii(b)) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (asciiLower(unit(a[i])) != asciiLower(unit(b[i])))
                return false;
        }
        return true;
    }
    return toQString(a).compare(toQString(b), Qt::CaseInsensitive) == 0;
}

template<typename Char>
bool startsWithIgnoringCase(Text<Char> text, QLatin1StringView prefix)
{
    const size_t n = size_t(prefix.size());
    // UTF-8 takes at least one unit per character, so fewer units than the prefix's means
    // fewer characters too.
    if (text.size() < n)
        return false;
    // Only the units facing the prefix matter here, so a cell with accents further on still takes
    // the short way.
    if (isAscii(text.substr(0, n)))
        return asciiPrefixEqualIgnoringCase(text, prefix);
    return toQString(text).startsWith(prefix, Qt::CaseInsensitive);
}

template<typename Char>
std::optional<Decimal> amount(Text<Char> text, Parentheses parentheses)
{
    // What csvAmount does, on units: a unit past ASCII stops a number wherever it stands, so
    // a UTF-8 one can stand in as U+FFFD.
    QVarLengthArray<char16_t, 64> cleaned;
    cleaned.reserve(qsizetype(text.size()));
    for (Char c : text) {
        const char32_t u = unit(c);
        if (u == u'$' || u == u',' || u == u' ')
            continue;
        cleaned.append(sizeof(Char) == 1 && u >= 0x80 ? u'\uFFFD' : char16_t(u));
    }
    qsizetype begin = 0;
    qsizetype end = cleaned.size();
    bool negate = false;
    // Tested after cleaning, so "($1,234.50)" arrives as "(1234.50)" and gives -1234.50. "()"
    // leaves nothing between the parentheses and gives no amount.
    if (parentheses == Parentheses::Negative && end - begin >= 2 && cleaned[begin] == u'('
        && cleaned[end - 1] == u')') {
        ++begin;
        --end;
        negate = true;
    }
    if (begin < end && cleaned[begin] == u'+')
        ++begin;
    if (begin == end)
        return std::nullopt;
    const auto value = Decimal::fromString(QStringView(cleaned.data() + begin, end - begin));
    if (!value)
        return std::nullopt;
    return negate ? -*value : *value;
}

template<typename Char>
Lowered::Lowered(Text<Char> text)
{
    // Text that is not ASCII is never empty, so m_text becomes non-null, which is how view() picks
    // between the two stores. An empty cell stays in m_ascii.
    if (!isAscii(text)) {
        m_text = toQString(text).toLower();
        return;
    }
    m_ascii.resize(qsizetype(text.size()));
    for (size_t i = 0; i < text.size(); ++i)
        m_ascii[qsizetype(i)] = char16_t(asciiLower(unit(text[i])));
}

// The header only declares these templates, so each unit type has to be instantiated here or its
// callers would not link. trimmed needs no line, being fully specialized above.
template QString concat<char>(QStringView, Text<char>, QStringView);
template QString concat<char16_t>(QStringView, Text<char16_t>, QStringView);
template bool equalIgnoringCase<char>(Text<char>, Text<char>);
template bool equalIgnoringCase<char16_t>(Text<char16_t>, Text<char16_t>);
template bool startsWithIgnoringCase<char>(Text<char>, QLatin1StringView);
template bool startsWithIgnoringCase<char16_t>(Text<char16_t>, QLatin1StringView);
template std::optional<Decimal> amount<char>(Text<char>, Parentheses);
template std::optional<Decimal> amount<char16_t>(Text<char16_t>, Parentheses);
template Lowered::Lowered(Text<char>);
template Lowered::Lowered(Text<char16_t>);

} // namespace bw::CSV
