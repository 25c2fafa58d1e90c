#include "Json.h"

#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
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
    if (d && d->scale() == 0) {
        const double asDouble = d->toDouble();
        if (std::fabs(asDouble) < 9.0e18)
            return (long long)asDouble;
    }
    return std::nullopt;
}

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
class TreeBuilder
{
public:
    std::vector<JsonValue> stack;
    std::vector<QString> keys;
    std::optional<JsonValue> root;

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
    // With kParseNumbersAsStringsFlag only RawNumber is called; the rest satisfy the concept.
    bool Int(int) { return false; }
    bool Uint(unsigned) { return false; }
    bool Int64(int64_t) { return false; }
    bool Uint64(uint64_t) { return false; }
    bool Double(double) { return false; }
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
    rapidjson::MemoryStream ms(utf8.constData(), size_t(utf8.size()));
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> is(ms);
    constexpr unsigned flags = rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseValidateEncodingFlag
        | rapidjson::kParseIterativeFlag;   // iterative: deep nesting cannot exhaust the stack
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
    return writer.result();
}

QString plainDoubleText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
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
            break;
        }
    }
    return QString::number(value, 'f', 6);
}

struct JsonWriter::Impl
{
    explicit Impl(Layout layout)
    {
        if (layout == Layout::Indented) {
            pretty.emplace(buffer);
            pretty->SetIndent(' ', 2);
        } else {
            compact.emplace(buffer);
        }
    }

    rapidjson::StringBuffer buffer;
    std::optional<rapidjson::Writer<rapidjson::StringBuffer>> compact;
    std::optional<rapidjson::PrettyWriter<rapidjson::StringBuffer>> pretty;
    std::vector<QString> lastKey;   // one per open object
    std::vector<bool> hasKey;
    QByteArray utf8;                // reused for every key and string
    bool ok = true;

    template<typename Call>
    bool write(Call call)
    {
        return pretty ? call(*pretty) : call(*compact);
    }

    // The UTF-8 form of a text, in a buffer that is reused: workspace files hold millions of
    // short keys and strings, and a fresh allocation for each would dominate writing them.
    const QByteArray &toUtf8(QStringView text)
    {
        utf8.resize(text.size());
        char *out = utf8.data();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            if (c >= 0x80) {
                utf8 = text.toUtf8();
                break;
            }
            out[i] = char(c);
        }
        return utf8;
    }

    void raw(QStringView text)
    {
        const QByteArray &bytes = toUtf8(text);
        ok &= write([&](auto &w) { return w.RawValue(bytes.constData(), size_t(bytes.size()), rapidjson::kNumberType); });
    }
};

JsonWriter::JsonWriter(Layout layout) : d(std::make_unique<Impl>(layout)) {}
JsonWriter::~JsonWriter() = default;

void JsonWriter::startObject()
{
    d->ok &= d->write([](auto &w) { return w.StartObject(); });
    d->lastKey.emplace_back();
    d->hasKey.push_back(false);
}

void JsonWriter::endObject()
{
    d->ok &= d->write([](auto &w) { return w.EndObject(); });
    if (!d->lastKey.empty()) {
        d->lastKey.pop_back();
        d->hasKey.pop_back();
    }
}

void JsonWriter::startArray() { d->ok &= d->write([](auto &w) { return w.StartArray(); }); }
void JsonWriter::endArray() { d->ok &= d->write([](auto &w) { return w.EndArray(); }); }

void JsonWriter::key(QStringView name)
{
    if (!d->lastKey.empty()) {
        QString &last = d->lastKey.back();
        if (d->hasKey.back() && !(QStringView(last) < name))
            d->ok = false;   // keys must come in sorted order
        last.resize(0);      // keeps its capacity
        last.append(name);
        d->hasKey.back() = true;
    }
    const QByteArray &utf8 = d->toUtf8(name);
    d->ok &= d->write([&](auto &w) { return w.Key(utf8.constData(), rapidjson::SizeType(utf8.size()), true); });
}

void JsonWriter::string(QStringView value)
{
    const QByteArray &utf8 = d->toUtf8(value);
    d->ok &= d->write([&](auto &w) { return w.String(utf8.constData(), rapidjson::SizeType(utf8.size()), true); });
}

void JsonWriter::number(const Decimal &value)
{
    if (value.isNaN()) {
        d->ok = false;
        d->raw(u"0");
        return;
    }
    d->raw(value.toString());
}

void JsonWriter::integer(long long value) { d->ok &= d->write([&](auto &w) { return w.Int64(value); }); }
void JsonWriter::real(double value) { d->raw(plainDoubleText(value)); }
void JsonWriter::boolean(bool value) { d->ok &= d->write([&](auto &w) { return w.Bool(value); }); }
void JsonWriter::null() { d->ok &= d->write([](auto &w) { return w.Null(); }); }

void JsonWriter::value(const JsonValue &v)
{
    switch (v.type()) {
    case JsonValue::Type::Null:
        null();
        break;
    case JsonValue::Type::Bool:
        boolean(v.toBool());
        break;
    case JsonValue::Type::Number:
        d->raw(v.text());
        break;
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

bool JsonWriter::ok() const
{
    return d->ok && (d->pretty ? d->pretty->IsComplete() : d->compact->IsComplete());
}

QByteArray JsonWriter::result() const
{
    return QByteArray(d->buffer.GetString(), qsizetype(d->buffer.GetSize()));
}

} // namespace bw
