/*
 * Turns JSON text into a tree of JsonValue and writes JSON text back out, keeping numbers as text
 * so that no digits pass through binary floating point unless a caller asks for a double. Parsing
 * feeds SAX events to a builder that keeps open containers on a stack and hands each finished one
 * to its parent. Writing appends to one byte buffer, while a stack of levels decides commas,
 * indents and colons. Calls out of order, such as a value without its key or keys out of sorted
 * order, do not stop the writer but clear m_ok. ok() must therefore be asked after the last write
 * and before takeResult, which resets the root and the levels it looks at.
 */
#include "Json.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <vector>

namespace bw {

JsonValue JsonValue::boolean(bool b)
{
    JsonValue v;
    v.m_type = Type::Bool;
    v.m_bool = b;
    return v;
}

JsonValue JsonValue::number(QString text)
{
    JsonValue v;
    v.m_type = Type::Number;
    v.m_text = std::move(text);
    return v;
}

JsonValue JsonValue::string(QString text)
{
    JsonValue v;
    v.m_type = Type::String;
    v.m_text = std::move(text);
    return v;
}

JsonValue JsonValue::array(QList<JsonValue> items)
{
    JsonValue v;
    v.m_type = Type::Array;
    v.m_items = std::move(items);
    return v;
}

JsonValue JsonValue::object(QList<Member> members)
{
    JsonValue v;
    v.m_type = Type::Object;
    v.m_members = std::move(members);
    return v;
}

std::optional<Decimal> JsonValue::toDecimal() const
{
    if (m_type != Type::Number)
        return std::nullopt;
    return Decimal::fromJsonNumber(m_text);
}

// A number too large for a double, such as 1e999, gives nothing rather than infinity.
std::optional<double> JsonValue::toDouble() const
{
    if (m_type != Type::Number)
        return std::nullopt;
    bool ok = false;
    const double d = m_text.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<long long> JsonValue::toInteger() const
{
    if (m_type != Type::Number)
        return std::nullopt;
    bool ok = false;
    const long long v = m_text.toLongLong(&ok);
    if (ok)
        return v;
    // "3.0" or "3e0" still name a whole number.
    const auto d = Decimal::fromJsonNumber(m_text);
    // Decimal strips trailing zeros, so "3.0" arrives with scale 0 and passes, while "2.5" has
    // scale 1 and gives nothing.
    if (d && d->scale() == 0) {
        const double asDouble = d->toDouble();
        // The bound lies below 2^63 (about 9.22e18), so the cast cannot overflow.
        if (std::fabs(asDouble) < 9.0e18)
            return (long long)asDouble;
    }
    return std::nullopt;
}

// Gives null both for a value that is not an object and for a key that is absent. The pointer
// leads into this object's own member list, so it holds only while that list is unchanged.
const JsonValue *JsonValue::find(QStringView key) const
{
    if (m_type != Type::Object)
        return nullptr;
    // Later duplicates win, as most decoders do.
    for (qsizetype i = m_members.size() - 1; i >= 0; --i) {
        if (m_members[i].first == key)
            return &m_members[i].second;
    }
    return nullptr;
}

namespace {

// Builds a JsonValue tree from the SAX events; numbers arrive as their exact text.
class TreeBuilder : public NumbersAsTextHandler
{
public:
    std::vector<JsonValue> stack;
    // Keys still waiting for their value, innermost last. In {"a":{"b":1}} both "a" and "b" are
    // held at once: the 1 takes "b", and the finished inner object then takes "a".
    std::vector<QString> keys;
    std::optional<JsonValue> root;

    // Places a finished value: as the root when no container is open, otherwise in the innermost
    // one. Returning true tells the reader to go on.
    bool add(JsonValue v)
    {
        if (stack.empty()) {
            root = std::move(v);
            return true;
        }
        JsonValue &top = stack.back();
        if (top.isArray()) {
            top.append(std::move(v));
        } else {
            top.insert(std::move(keys.back()), std::move(v));
            keys.pop_back();
        }
        return true;
    }

    bool Null() { return add(JsonValue::null()); }
    bool Bool(bool b) { return add(JsonValue::boolean(b)); }
    bool RawNumber(const char *str, rapidjson::SizeType length, bool)
    {
        return add(JsonValue::number(QString::fromLatin1(str, qsizetype(length))));
    }
    bool String(const char *str, rapidjson::SizeType length, bool)
    {
        return add(JsonValue::string(QString::fromUtf8(str, qsizetype(length))));
    }
    bool StartObject()
    {
        stack.push_back(JsonValue::object());
        return true;
    }
    bool Key(const char *str, rapidjson::SizeType length, bool)
    {
        keys.push_back(QString::fromUtf8(str, qsizetype(length)));
        return true;
    }
    bool EndObject(rapidjson::SizeType)
    {
        // The container leaves the stack before add runs, so that add finds its parent on top, or
        // an empty stack when this was the root.
        JsonValue v = std::move(stack.back());
        stack.pop_back();
        return add(std::move(v));
    }
    bool StartArray()
    {
        stack.push_back(JsonValue::array());
        return true;
    }
    bool EndArray(rapidjson::SizeType)
    {
        JsonValue v = std::move(stack.back());
        stack.pop_back();
        return add(std::move(v));
    }
};

} // namespace

std::optional<JsonValue> JsonValue::parse(const QByteArray &utf8, QString *error)
{
    // The stream reads a zero byte as the end of the text, which would accept a whole document
    // followed by anything at all; JSON allows no zero byte anywhere.
    if (const qsizetype zero = utf8.indexOf('\0'); zero >= 0) {
        if (error)
            *error = QStringLiteral("a zero byte, which JSON does not allow (at byte %1)").arg(zero);
        return std::nullopt;
    }
    TreeBuilder builder;
    rapidjson::Reader reader;
    // One whole byte order mark is passed over, as the workspace file reader does. The library's
    // own skipping drops any of its three bytes alone, which let a stray byte at the start pass
    // the encoding check.
    const qsizetype start = utf8.startsWith(utf8ByteOrderMark) ? 3 : 0;
    rapidjson::MemoryStream is(utf8.constData() + start, size_t(utf8.size() - start));
    constexpr unsigned flags = rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseValidateEncodingFlag
        | rapidjson::kParseIterativeFlag;   // iterative: deep nesting cannot exhaust the stack
    // Without a stop-when-done flag the reader also reports an error for anything but blanks after
    // the root value.
    const rapidjson::ParseResult result = reader.Parse<flags>(is, builder);
    if (result.IsError() || !builder.root) {
        if (error) {
            *error = QStringLiteral("%1 (at byte %2)")
                         .arg(QString::fromUtf8(rapidjson::GetParseError_En(result.Code())))
                         .arg(result.Offset());
        }
        return std::nullopt;
    }
    return std::move(builder.root);
}

QByteArray JsonValue::serialize() const
{
    JsonWriter writer;
    writer.value(*this);
    return writer.takeResult();
}

// Gives a double as plain decimal text without an exponent. Infinities and NaN, which JSON cannot
// express, become "0".
QString plainDoubleText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // Below 1e15 a whole double converts to long long exactly, and negative zero comes out as "0".
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number((long long)value);
    // The shortest precision that reads back the same double, then written without exponent.
    for (int precision = 1; precision <= 17; ++precision) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*g", precision, value);
        if (std::strtod(buf, nullptr) == value) {
            const auto d = Decimal::fromJsonNumber(QString::fromLatin1(buf));
            if (d)
                return d->toString();
            // The matching text does not fit a Decimal, so more digits would not help; the fixed
            // six-place form below is used instead.
            break;
        }
    }
    return QString::number(value, 'f', 6);
}

namespace {

// The escapes rapidjson writes: the short forms JSON has, \u00XX for the other control
// characters, nothing for the rest of ASCII (DEL and "/" included).
struct EscapeTable
{
    // Indexed by an ASCII code. Zero means the character is copied as it is, 'u' asks for the
    // six-character form, and anything else is the letter to put after the backslash.
    char code[128] = {};
    constexpr EscapeTable()
    {
        // This has to come first: the short forms below overwrite some of these entries.
        for (int c = 0; c < 0x20; ++c)
            code[c] = 'u';
        code['\b'] = 'b';
        code['\t'] = 't';
        code['\n'] = 'n';
        code['\f'] = 'f';
        code['\r'] = 'r';
        code['"'] = '"';
        code['\\'] = '\\';
    }
};
constexpr EscapeTable escapes;
constexpr char hexDigits[] = "0123456789ABCDEF";

char *putIndent(char *p, qsizetype levels)
{
    std::memset(p, ' ', size_t(levels) * 2);
    return p + levels * 2;
}

} // namespace

JsonWriter::JsonWriter(Layout layout) : m_indented(layout == Layout::Indented)
{
    m_levels.reserve(16);
}

// Only ever enlarges the buffer. Resizing may move the storage, so m_data is fetched again and a
// write position taken earlier must not be used afterwards.
void JsonWriter::reserve(qsizetype bytes)
{
    if (bytes > m_capacity) {
        m_buffer.resize(bytes);
        m_data = m_buffer.data();
        m_capacity = m_buffer.size();
    }
}

// Doubling keeps the number of copies low over many small appends; the 4096 floor serves the first
// write, when the capacity is still zero.
void JsonWriter::grow(qsizetype needed)
{
    reserve(std::max<qsizetype>({needed, m_capacity * 2, 4096}));
}

void JsonWriter::putRaw(const char *text, qsizetype length)
{
    char *p = room(length);
    std::memcpy(p, text, size_t(length));
    advanceTo(p + length);
}

// Has to run once before the text of each value. It writes whatever separates the value from what
// came before: nothing at the root, a comma and line break in an array, a colon after a key.
void JsonWriter::beforeValue()
{
    if (m_levels.empty()) {
        if (m_hasRoot)
            m_ok = false;   // a second root
        m_hasRoot = true;
        return;
    }
    Level &level = m_levels.back();
    if (level.array) {
        startMember(level);
        return;
    }
    if (!level.awaitingValue)
        m_ok = false;   // a value in an object without its key
    level.awaitingValue = false;
    // The compact layout takes only the first character, leaving out the space.
    putRaw(": ", m_indented ? 2 : 1);
}

// Writes the separator before a key and notes that a value must follow. The colon is left to
// beforeValue, so a key directly after a key is caught here.
void JsonWriter::beforeKey()
{
    if (m_levels.empty()) {
        m_ok = false;
        return;
    }
    Level &level = m_levels.back();
    if (level.array || level.awaitingValue)
        m_ok = false;
    startMember(level);
    level.awaitingValue = true;
}

void JsonWriter::startMember(Level &level)
{
    // The comma after the previous member, then the new line and indent of the pretty layout.
    const qsizetype depth = qsizetype(m_levels.size());
    // Room for the longest case: a comma, a line break and two spaces for each open level.
    char *p = room(2 + depth * 2);
    if (!level.empty)
        *p++ = ',';
    if (m_indented) {
        *p++ = '\n';
        p = putIndent(p, depth);
    }
    advanceTo(p);
    level.empty = false;
}

// Ends the innermost container. A wrong bracket kind or a key left without its value clears m_ok,
// but the level is still popped and the bracket written.
void JsonWriter::closeLevel(char bracket, bool array)
{
    // Levels taken over by continueArray belong to text written elsewhere, so they cannot be
    // closed here.
    if (qsizetype(m_levels.size()) <= m_borrowedLevels) {
        m_ok = false;
        return;
    }
    if (m_levels.back().array != array || m_levels.back().awaitingValue)
        m_ok = false;
    const bool empty = m_levels.back().empty;
    m_levels.pop_back();
    const qsizetype depth = qsizetype(m_levels.size());
    char *p = room(2 + depth * 2);
    // An empty container closes on the same line, as "[]" or "{}". Otherwise the bracket gets its
    // own line, indented by the depth left after the pop, which lines it up with its opening
    // member.
    if (!empty && m_indented) {
        *p++ = '\n';
        p = putIndent(p, depth);
    }
    *p++ = bracket;
    advanceTo(p);
}

void JsonWriter::startObject()
{
    // The separator and brace are written before the level is pushed, so they are laid out by the
    // parent's depth and state.
    beforeValue();
    putRaw("{", 1);
    m_levels.push_back(Level{});
}

void JsonWriter::endObject() { closeLevel('}', false); }

void JsonWriter::startArray()
{
    beforeValue();
    putRaw("[", 1);
    Level level;
    level.array = true;
    m_levels.push_back(level);
}

void JsonWriter::endArray() { closeLevel(']', true); }

// Compares a key with the one before it in the same object; equal keys count as out of order too.
// Constant and run-time names may be mixed, and a constant is widened to a QString only for a
// mixed comparison.
void JsonWriter::checkOrder(Level &level, const char *constant, QStringView name)
{
    // A key inside an array is flagged by beforeKey, which both key functions call next.
    if (level.array)
        return;
    if (level.hasKey) {
        bool inOrder;
        if (constant && level.lastConstant)
            inOrder = std::strcmp(level.lastConstant, constant) < 0;
        else if (!constant && !level.lastConstant)
            inOrder = level.lastKey < name;
        else if (constant)
            inOrder = level.lastKey < QString::fromLatin1(constant);
        else
            inOrder = QString::fromLatin1(level.lastConstant) < name;
        if (!inOrder)
            m_ok = false;   // keys must come in sorted order
    }
    level.hasKey = true;
    level.lastConstant = constant;
    level.lastKey = name;
}

void JsonWriter::key(QStringView name)
{
    if (!m_levels.empty())
        checkOrder(m_levels.back(), nullptr, name);
    beforeKey();
    writeQuoted(name);
}

// The name is copied without escaping, so it must be plain ASCII with no quote, backslash or
// control character. Other names go through the QStringView form.
void JsonWriter::key(const char *name)
{
    if (!m_levels.empty())
        checkOrder(m_levels.back(), name, {});
    beforeKey();
    const qsizetype length = qsizetype(std::strlen(name));
    char *p = room(length + 2);
    *p++ = '"';
    std::memcpy(p, name, size_t(length));
    p += length;
    *p++ = '"';
    advanceTo(p);
}

void JsonWriter::string(QStringView value)
{
    beforeValue();
    writeQuoted(value);
}

void JsonWriter::writeQuoted(QStringView text)
{
    // UTF-16 to UTF-8 and escaping in one pass; an unpaired surrogate becomes "?", as
    // QString::toUtf8 makes it.
    const qsizetype n = text.size();
    const char16_t *u = text.utf16();
    char *p = room(n * 6 + 2);
    *p++ = '"';
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = u[i];
        if (c < 0x80) {
            const char code = escapes.code[c];
            if (!code) {
                *p++ = char(c);
            } else {
                *p++ = '\\';
                *p++ = code;
                if (code == 'u') {
                    *p++ = '0';
                    *p++ = '0';
                    *p++ = hexDigits[c >> 4];
                    *p++ = hexDigits[c & 0xF];
                }
            }
        } else if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
        } else if (c < 0xD800 || c > 0xDFFF) {
            *p++ = char(0xE0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        } else if (c <= 0xDBFF && i + 1 < n && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
            // Each half of the pair carries ten bits. D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600, written as F0 9F 98 80.
            const char32_t cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(u[i + 1]) - 0xDC00);
            // The low half has been used up and must not be seen again as an unpaired surrogate.
            ++i;
            *p++ = char(0xF0 | (cp >> 18));
            *p++ = char(0x80 | ((cp >> 12) & 0x3F));
            *p++ = char(0x80 | ((cp >> 6) & 0x3F));
            *p++ = char(0x80 | (cp & 0x3F));
        } else {
            *p++ = '?';
        }
    }
    *p++ = '"';
    advanceTo(p);
}

void JsonWriter::number(const Decimal &value)
{
    beforeValue();
    if (value.isNaN()) {
        // A zero keeps the text well formed, and the cleared m_ok is what tells the caller that
        // the value was lost.
        m_ok = false;
        putRaw("0", 1);
        return;
    }
    // The text Decimal::toString gives, written here without a QString in between.
    const __int128 coeff = value.coefficient();
    // Negating in unsigned arithmetic is defined even for the lowest 128-bit value, which has no
    // positive counterpart.
    unsigned __int128 m = coeff < 0 ? (unsigned __int128)0 - (unsigned __int128)coeff : (unsigned __int128)coeff;
    // Holds the digits lowest first; a 128-bit magnitude has at most 39.
    char digits[48];
    int len = 0;
    do {
        digits[len++] = char('0' + int(m % 10));
        m /= 10;
    } while (m != 0);
    const int scale = value.scale();
    // Pads with zeros so that a digit stands before the point. Coefficient 5 with scale 2 has one
    // digit but a total of 3, giving "0.05"; 12345 with scale 1 needs no padding and gives
    // "1234.5".
    const int total = std::max(len, scale + 1);
    char *p = room(total + 2);
    if (coeff < 0)
        *p++ = '-';
    for (int i = total - 1; i >= 0; --i) {
        *p++ = i < len ? digits[i] : '0';
        if (i == scale && scale > 0)
            *p++ = '.';
    }
    advanceTo(p);
}

void JsonWriter::integer(long long value)
{
    beforeValue();
    // The longest long long takes 20 characters with its sign, so to_chars cannot run out of room.
    char *p = room(24);
    advanceTo(std::to_chars(p, p + 24, value).ptr);
}

void JsonWriter::real(double value)
{
    // Dates are whole seconds nearly always: those need no search for the shortest text.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
        // integer calls beforeValue itself; calling it here as well would count one value twice.
        integer((long long)value);
        return;
    }
    beforeValue();
    const QString text = plainDoubleText(value);
    char *p = room(text.size());
    for (QChar c : text)
        *p++ = char(c.unicode());
    advanceTo(p);
}

void JsonWriter::boolean(bool value)
{
    beforeValue();
    if (value)
        putRaw("true", 4);
    else
        putRaw("false", 5);
}

void JsonWriter::null()
{
    beforeValue();
    putRaw("null", 4);
}

void JsonWriter::value(const JsonValue &v)
{
    switch (v.type()) {
    case JsonValue::Type::Null:
        null();
        break;
    case JsonValue::Type::Bool:
        boolean(v.toBool());
        break;
    case JsonValue::Type::Number: {
        // The stored text goes out unchanged, so a number read as 1.50 is written as 1.50 again.
        // It must already be a valid ASCII JSON number.
        beforeValue();
        const QString &text = v.text();
        char *p = room(text.size());
        for (QChar c : text)
            *p++ = char(c.unicode());
        advanceTo(p);
        break;
    }
    case JsonValue::Type::String:
        string(v.text());
        break;
    case JsonValue::Type::Array:
        startArray();
        for (const JsonValue &item : v.items())
            value(item);
        endArray();
        break;
    case JsonValue::Type::Object: {
        // Members are sorted through pointers, which leaves the value untouched and copies no
        // subtree. The sort meets the key order that checkOrder demands.
        QList<const JsonValue::Member *> sorted;
        for (const auto &m : v.members())
            sorted.append(&m);
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto *a, const auto *b) { return a->first < b->first; });
        startObject();
        for (const auto *m : sorted) {
            key(m->first);
            value(m->second);
        }
        endObject();
        break;
    }
    }
}

// Prepares a fresh writer to produce items for an array opened elsewhere, depth levels deep. With
// depth 2 in the indented layout, items start four spaces in, and afterItems makes the first one
// begin with a comma.
void JsonWriter::continueArray(int depth, bool afterItems)
{
    if (depth < 1 || m_hasRoot || !m_levels.empty()) {
        m_ok = false;
        return;
    }
    // Only the number of levels shapes the text of an item (its indent); the outer ones are
    // there to be counted.
    m_levels.assign(size_t(depth), Level{});
    Level &array = m_levels.back();
    array.array = true;
    array.empty = !afterItems;
    m_borrowedLevels = depth;
    // Counts the borrowed array as the root, so ok() can hold even when no item is written.
    m_hasRoot = true;
}

// Marks the open array as non-empty after its items were added by other means, so that the next
// item gets a comma and an indented closing bracket its own line.
void JsonWriter::itemsWrittenElsewhere()
{
    if (m_levels.empty() || !m_levels.back().array) {
        m_ok = false;
        return;
    }
    m_levels.back().empty = false;
}

// Hands over the text so far but keeps the levels and the root flag, so a document can be taken in
// pieces. The next write starts a new buffer.
QByteArray JsonWriter::takeText()
{
    m_buffer.resize(m_used);
    m_used = 0;
    m_data = nullptr;
    m_capacity = 0;
    return std::exchange(m_buffer, QByteArray());
}

// True when no misuse was seen, a root was begun and every level opened by this writer is closed
// again; borrowed levels are expected to remain.
bool JsonWriter::ok() const
{
    return m_ok && m_hasRoot && qsizetype(m_levels.size()) == m_borrowedLevels;
}

// Copies the text written since the last take and leaves the writer as it was.
QByteArray JsonWriter::result() const
{
    return QByteArray(m_data, m_used);
}

// Also forgets the root and the levels, so another document can be started. m_ok is not reset: an
// earlier misuse still shows in ok() for later documents.
QByteArray JsonWriter::takeResult()
{
    m_hasRoot = false;
    m_levels.clear();
    m_borrowedLevels = 0;
    return takeText();
}

} // namespace bw
