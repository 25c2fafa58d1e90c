/*
 * Works as a small state machine over one record's JSON events. key() selects the field that the
 * next value belongs to; the value methods convert it into m_t and mark the field as seen or wrong
 * in two bit sets, which finish() checks in field order. Values under unknown keys, and containers
 * where none belongs, are passed over by counting their depth in m_skipDepth. begin() resets the
 * record's state but keeps the table of shared texts, so reusing one decoder lets later records
 * share texts with earlier ones.
 */
#include "TransactionDecoder.h"

#include "UtcCalendar.h"

#include <QHashFunctions>
#include <QStringView>

#include <charconv>
#include <climits>
#include <cmath>
#include <iterator>
#include <string_view>
#include <utility>

namespace bw {

namespace {

// The number's text as UTF-16 without an allocation (numbers are short).
template<typename Use>
auto withText(const char *str, size_t length, Use use)
{
    // The view given to `use` points into this function's own storage, so the result must not
    // refer to it. Longer texts take the allocating path below with the same byte-to-character
    // mapping.
    char16_t buffer[64];
    if (length <= std::size(buffer)) {
        for (size_t i = 0; i < length; ++i)
            buffer[i] = char16_t(static_cast<unsigned char>(str[i]));
        return use(QStringView(buffer, qsizetype(length)));
    }
    const QString text = QString::fromLatin1(str, qsizetype(length));
    return use(QStringView(text));
}

std::optional<Decimal> decimal(const char *str, size_t length)
{
    return withText(str, length, [](QStringView text) { return Decimal::fromJsonNumber(text); });
}

std::optional<double> real(const char *str, size_t length)
{
    double value = 0;
    const auto [end, ec] = std::from_chars(str, str + length, value);
    // The whole text must be consumed: "12x" parses as 12 but stops early, and is refused. A value
    // too large for a double is refused as well.
    if (ec != std::errc() || end != str + length || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<long long> integer(const char *str, size_t length)
{
    long long value = 0;
    const auto [end, ec] = std::from_chars(str, str + length, value);
    if (ec == std::errc() && end == str + length)
        return value;
    // "3.0" or "3e0" still name a whole number.
    const auto d = decimal(str, length);
    if (d && d->scale() == 0) {
        const double asDouble = d->toDouble();
        // The bound lies below 2^63 (about 9.22e18), so the cast cannot overflow.
        if (std::fabs(asDouble) < 9.0e18)
            return (long long)asDouble;
    }
    return std::nullopt;
}

// Slots in the table of shared texts; a text's hash modulo this number picks its one slot.
constexpr size_t recentTexts = 1024;

// The keys of a record's fields, in the order of TransactionDecoder::Field, which is the order
// a missing one is reported in.
constexpr std::string_view fieldNames[] = {
    "id", "amount", "balance", "account", "type", "merchant", "sourceFile", "date", "details", "page", "institution",
};

} // namespace

TransactionDecoder::TransactionDecoder() = default;
TransactionDecoder::~TransactionDecoder() = default;

TransactionDecoder::Field TransactionDecoder::fieldOf(const char *key, size_t length)
{
    for (size_t i = 0; i < std::size(fieldNames); ++i) {
        const std::string_view name = fieldNames[i];
        // The size is tested first, so key[0] is not read for an empty key: no field name has
        // length 0.
        if (name.size() == length && name[0] == key[0] && name == std::string_view(key, length))
            return Field(i);
    }
    return Field::Unknown;
}

QString TransactionDecoder::nameOf(Field field)
{
    // Must not be called with Field::Unknown, whose number lies just past the end of the table.
    const std::string_view name = fieldNames[size_t(field)];
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

void TransactionDecoder::begin()
{
    m_t = Transaction();
    m_seen = 0;
    m_wrong = 0;
    m_field = Field::Unknown;
    m_skipDepth = 0;
    m_inDetails = false;
    m_detailsWrong = false;
    m_detailsNotAList = false;
}

void TransactionDecoder::key(const char *utf8, size_t length)
{
    // Keys inside a skipped value are ignored, so an "id" within an unknown object cannot redirect
    // a value into the record.
    if (m_skipDepth)
        return;
    m_field = fieldOf(utf8, length);
}

bool TransactionDecoder::takesText() const
{
    if (m_skipDepth)
        return false;
    if (m_inDetails)
        return true;
    switch (m_field) {
    case Field::Id:
    case Field::Account:
    case Field::Type:
    case Field::Merchant:
    case Field::SourceFile:
    case Field::Institution: return true;
    default: return false;
    }
}

void TransactionDecoder::string(const char *utf8, size_t length)
{
    if (!takesText()) {
        // The bytes are not decoded when no text is kept, but the event still has to reach text(),
        // which records a string under a key such as "amount" as the wrong kind.
        text(QString());
        return;
    }
    // Ids are all different: sharing them would only push out the texts that repeat.
    text(!m_inDetails && m_field == Field::Id ? QString::fromUtf8(utf8, qsizetype(length)) : shared(utf8, length));
}

void TransactionDecoder::string(const QString &value)
{
    text(value);
}

void TransactionDecoder::text(QString value)
{
    if (m_skipDepth)
        return;
    if (m_inDetails) {
        m_details.append(std::move(value));
        return;
    }
    switch (m_field) {
    case Field::Id: m_t.id = std::move(value); break;
    case Field::Account: m_t.account = std::move(value); break;
    case Field::Type: m_t.type = std::move(value); break;
    case Field::Merchant: m_t.merchant = std::move(value); break;
    case Field::SourceFile: m_t.sourceFile = std::move(value); break;
    case Field::Institution: m_t.institution = std::move(value); break;
    // Returns before seen(), as an unknown key has no bit to account for.
    case Field::Unknown: return;
    default: wrongKind(); return;
    }
    seen();
}

void TransactionDecoder::number(const char *str, size_t length)
{
    if (m_skipDepth)
        return;
    if (m_inDetails) {
        // One bad item marks the whole list. The list stays open, and the verdict is drawn when it
        // closes.
        wrongDetail();
        return;
    }
    switch (m_field) {
    case Field::Amount:
    case Field::Balance: {
        const auto value = decimal(str, length);
        if (!value)
            return wrongKind();
        (m_field == Field::Amount ? m_t.amount : m_t.balance) = *value;
        return seen();
    }
    case Field::Date: {
        const auto seconds = real(str, length);
        const auto day = seconds ? UtcCalendar::dayFromSecondsSinceReference(*seconds) : std::nullopt;
        if (!day)
            return wrongKind();
        m_t.date = *day;
        return seen();
    }
    case Field::Page: {
        const auto page = integer(str, length);
        // Checked before narrowing, so a page number beyond int is refused rather than wrapped.
        if (!page || *page < INT_MIN || *page > INT_MAX)
            return wrongKind();
        m_t.page = int(*page);
        return seen();
    }
    case Field::Unknown: return;
    default: return wrongKind();
    }
}

void TransactionDecoder::null()
{
    if (m_skipDepth || m_field == Field::Unknown)
        return;
    if (m_inDetails)
        return wrongDetail();
    if (m_field == Field::Institution) {
        // Null means no institution, and removes a text that an earlier duplicate of the key had
        // set.
        m_t.institution.reset();
        return;
    }
    wrongKind();
}

void TransactionDecoder::boolean()
{
    if (m_skipDepth || m_field == Field::Unknown)
        return;
    if (m_inDetails)
        return wrongDetail();
    wrongKind();
}

void TransactionDecoder::startContainer(bool isArray)
{
    if (m_skipDepth || m_field == Field::Unknown) {
        ++m_skipDepth;
        return;
    }
    if (m_inDetails) {
        // The nested container is skipped while the list stays open. For ["a", ["b"], "c"], "b" is
        // ignored, "c" is still appended, and the list is held wrong at its own closing bracket.
        ++m_skipDepth;
        return wrongDetail();
    }
    if (isArray && m_field == Field::Details) {
        m_inDetails = true;
        m_detailsWrong = false;
        m_details.clear();
        return;
    }
    // Held against the key, and skipped: a later duplicate of the key may still replace it.
    ++m_skipDepth;
    wrongKind();
}

void TransactionDecoder::endContainer()
{
    // Each skipped opening added one, so the depth reaches 0 exactly when the outermost skipped
    // container closes.
    if (m_skipDepth) {
        --m_skipDepth;
        return;
    }
    // Only the details list is ever open here.
    m_inDetails = false;
    const bool wrong = std::exchange(m_detailsWrong, false);
    m_t.details = m_details;
    m_details.clear();
    if (wrong) {
        // Selects the message: the value was a list after all, but with an item that is not text.
        m_detailsNotAList = false;
        m_wrong |= bit(Field::Details);
        m_seen &= ~bit(Field::Details);
        return;
    }
    seen();
}

std::optional<Transaction> TransactionDecoder::finish(QString *failure)
{
    // The first field in order decides the reason: with "amount" missing and "page" wrong, the
    // missing amount is reported. Success moves m_t out, so begin() must come before the next
    // record.
    for (size_t i = 0; i < std::size(fieldNames); ++i) {
        const Field f = Field(i);
        if (m_wrong & bit(f)) {
            if (failure)
                *failure = wrongKindMessage(f);
            return std::nullopt;
        }
        if (f != Field::Institution && !(m_seen & bit(f))) {
            if (failure)
                *failure = QStringLiteral("the key \"%1\" is missing").arg(nameOf(f));
            return std::nullopt;
        }
    }
    return std::move(m_t);
}

void TransactionDecoder::seen()
{
    // A field's two bits are updated together, here and in wrongKind(), so the latest value
    // replaces the verdict of an earlier duplicate.
    m_seen |= bit(m_field);
    m_wrong &= ~bit(m_field);
}

// The last of duplicate keys wins, so a value of the wrong kind only counts against the record
// when no later value of the same key replaces it: it is held until the closing brace.
void TransactionDecoder::wrongKind()
{
    if (m_field == Field::Details)
        m_detailsNotAList = true;
    m_wrong |= bit(m_field);
    m_seen &= ~bit(m_field);
    if (m_field == Field::Institution)
        m_t.institution.reset();
}

void TransactionDecoder::wrongDetail()
{
    m_detailsWrong = true;
}

QString TransactionDecoder::wrongKindMessage(Field field) const
{
    switch (field) {
    case Field::Amount:
    case Field::Balance: return QStringLiteral("\"%1\" is not a number that can be held exactly").arg(nameOf(field));
    case Field::Date: return QStringLiteral("\"date\" is not a date");
    case Field::Details:
        return m_detailsNotAList ? QStringLiteral("\"details\" is not a list")
                                 : QStringLiteral("\"details\" holds something that is not text");
    case Field::Page: return QStringLiteral("\"page\" is not a whole number");
    default: return QStringLiteral("\"%1\" is not text").arg(nameOf(field));
    }
}

QString TransactionDecoder::shared(const char *utf8, size_t length)
{
    // Long texts bypass the table, which bounds what each slot can keep alive.
    if (length > 96)
        return QString::fromUtf8(utf8, qsizetype(length));
    if (!m_recent)
        m_recent = std::make_unique<QString[]>(recentTexts);
    // Each text has one possible slot. A different text with the same slot simply replaces the
    // occupant, at the cost of a later allocation.
    QString &slot = m_recent[qHashBits(utf8, length) % recentTexts];
    if (slot.size() == qsizetype(length)) {
        const char16_t *text = reinterpret_cast<const char16_t *>(slot.constData());
        size_t i = 0;
        while (i < length && text[i] == char16_t(static_cast<unsigned char>(utf8[i])))
            ++i;
        if (i == length)
            return slot;
    }
    // "é" takes two bytes but one UTF-16 unit, so its sizes differ below and it is returned
    // without being kept.
    QString text = QString::fromUtf8(utf8, qsizetype(length));
    // Only ASCII texts compare byte for character above.
    if (text.size() == qsizetype(length))
        slot = text;
    return text;
}

} // namespace bw
