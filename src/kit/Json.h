#pragma once

#include "Decimal.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>
#include <optional>
#include <utility>

namespace bw {

// A UTF-8 byte order mark; JSON readers pass over one at the start of a file.
inline constexpr QByteArrayView utf8ByteOrderMark{"\xEF\xBB\xBF", 3};

// The numeric callbacks of a rapidjson SAX handler that parses with kParseNumbersAsStringsFlag:
// that flag hands every number over as RawNumber, so these are never called. Every handler of
// ours derives from it and writes RawNumber alone.
struct NumbersAsTextHandler
{
    bool Int(int) { return false; }
    bool Uint(unsigned) { return false; }
    bool Int64(int64_t) { return false; }
    bool Uint64(uint64_t) { return false; }
    bool Double(double) { return false; }
};

// A parsed JSON value. Numbers keep their exact text, so money reads back digit for digit
// and a number can still be told apart from a string holding digits.
class JsonValue
{
public:
    enum class Type { Null, Bool, Number, String, Array, Object };
    using Member = std::pair<QString, JsonValue>;

    JsonValue() = default;
    static JsonValue null() { return {}; }
    static JsonValue boolean(bool b);
    static JsonValue number(QString text);
    static JsonValue string(QString text);
    static JsonValue array(QList<JsonValue> items = {});
    static JsonValue object(QList<Member> members = {});

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }
    bool isBool() const { return m_type == Type::Bool; }
    bool isNumber() const { return m_type == Type::Number; }
    bool isString() const { return m_type == Type::String; }
    bool isArray() const { return m_type == Type::Array; }
    bool isObject() const { return m_type == Type::Object; }

    bool toBool() const { return m_bool; }
    // The string, or the number's exact text.
    const QString &text() const { return m_text; }
    std::optional<Decimal> toDecimal() const;         // numbers only
    std::optional<double> toDouble() const;           // numbers only
    std::optional<long long> toInteger() const;       // numbers with no fraction only

    const QList<JsonValue> &items() const { return m_items; }
    const QList<Member> &members() const { return m_members; }
    // The member's value, or nullptr when the object has no such key (or this is no object).
    const JsonValue *find(QStringView key) const;

    void append(JsonValue v) { m_items.append(std::move(v)); }
    void insert(QString key, JsonValue v) { m_members.append({std::move(key), std::move(v)}); }

    // Parses UTF-8 JSON text; on failure gives nothing and a reason with its offset.
    static std::optional<JsonValue> parse(const QByteArray &utf8, QString *error = nullptr);
    // Serializes with every object's keys in sorted order.
    QByteArray serialize() const;

private:
    Type m_type = Type::Null;
    bool m_bool = false;
    QString m_text;
    QList<JsonValue> m_items;
    QList<Member> m_members;
};

// A streaming writer for large files: UTF-8 straight into one growing buffer, in the layout
// rapidjson's writers use, so files keep their bytes whichever writer made them. Objects must be
// written with their keys in sorted order (UTF-16 order, as QString compares); a key out of
// order is recorded and ok() turns false, so tests catch it. The check keeps no copy of the key:
// a key's text must stay alive until the next key of its object or the object's end.
class JsonWriter
{
public:
    // Indented: two blanks per level, one member or item per line, for files a person may open.
    enum class Layout { Compact, Indented };

    explicit JsonWriter(Layout layout = Layout::Compact);
    JsonWriter(const JsonWriter &) = delete;
    JsonWriter &operator=(const JsonWriter &) = delete;

    // A first guess at the size of the whole text, to spare the buffer from growing step by step.
    void reserve(qsizetype bytes);

    void startObject();
    void endObject();
    void startArray();
    void endArray();
    void key(QStringView name);
    // A constant key: ASCII text that needs no escaping ("amount").
    void key(const char *name);
    void string(QStringView value);
    void number(const Decimal &value);         // exact plain decimal text, never an exponent
    void integer(long long value);
    void real(double value);                    // shortest text that reads back, never an exponent
    void boolean(bool value);
    void null();
    void value(const JsonValue &value);         // a parsed value, keys sorted

    // Pieces of one document made by several writers, so that a long array can be written on
    // several threads: the writer holding the document hands over the text so far (takeText),
    // other writers continue the open array (continueArray) and write its items exactly as it
    // would have, and the first writer closes the array knowing items went elsewhere
    // (itemsWrittenElsewhere). The pieces in order are the text one writer would have made.
    //
    // Continues an array opened `depth` levels deep (the array itself counted, 1 for a root
    // array); `afterItems` when items came before this writer's, so that its first is preceded by
    // a comma. Only for a writer that has written nothing yet. The writer's ok() then means every
    // level it opened was closed, and the borrowed array must not be closed here.
    void continueArray(int depth, bool afterItems);
    // Items of the innermost open array were written by other writers.
    void itemsWrittenElsewhere();
    // The text written so far, without copying it; the writer goes on where it was.
    QByteArray takeText();

    bool ok() const;
    QByteArray result() const;
    // The text, without copying it; the writer is empty afterwards.
    QByteArray takeResult();

private:
    struct Level
    {
        bool array = false;
        bool empty = true;
        bool awaitingValue = false;   // an object whose key was written
        bool hasKey = false;
        // The previous key, for the order check: a constant or a view of the caller's text.
        const char *lastConstant = nullptr;
        QStringView lastKey;
    };

    // Where `bytes` more can be written. Inline and on a plain pointer: it runs for every token.
    char *room(qsizetype bytes)
    {
        if (m_used + bytes > m_capacity)
            grow(m_used + bytes);
        return m_data + m_used;
    }
    void advanceTo(char *end) { m_used = end - m_data; }
    void grow(qsizetype needed);
    void putRaw(const char *text, qsizetype length);
    void beforeValue();
    void beforeKey();
    // Opens the next member of the innermost array or object.
    void startMember(Level &level);
    void closeLevel(char bracket, bool array);
    void writeQuoted(QStringView text);
    void checkOrder(Level &level, const char *constant, QStringView name);

    QByteArray m_buffer;
    char *m_data = nullptr;     // m_buffer's bytes, m_capacity of them
    qsizetype m_capacity = 0;
    qsizetype m_used = 0;
    bool m_indented = false;
    bool m_ok = true;
    bool m_hasRoot = false;
    std::vector<Level> m_levels;
    // Levels another writer opened (continueArray): never closed here.
    qsizetype m_borrowedLevels = 0;
};

// Decimal places written for a double without an exponent ("725846400", "0.5").
QString plainDoubleText(double value);

} // namespace bw
