#include "StateReader.h"

#include "DataFolder.h"

#include "kit/Json.h"
#include "kit/UtcCalendar.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <QByteArrayView>
#include <QFile>
#include <QFuture>
#include <QHashFunctions>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include <unistd.h>

namespace bw {

namespace {

// The fields of a transaction record, in the order a missing one is reported.
enum class Field { Id, Amount, Balance, Account, Type, Merchant, SourceFile, Date, Details, Page, Institution, Unknown };

constexpr struct {
    Field field;
    std::string_view name;
} fieldNames[] = {
    {Field::Id, "id"},
    {Field::Amount, "amount"},
    {Field::Balance, "balance"},
    {Field::Account, "account"},
    {Field::Type, "type"},
    {Field::Merchant, "merchant"},
    {Field::SourceFile, "sourceFile"},
    {Field::Date, "date"},
    {Field::Details, "details"},
    {Field::Page, "page"},
    {Field::Institution, "institution"},
};

Field fieldOf(const char *key, size_t length)
{
    for (const auto &f : fieldNames) {
        if (f.name.size() == length && f.name[0] == key[0] && f.name == std::string_view(key, length))
            return f.field;
    }
    return Field::Unknown;
}

QString nameOf(Field field)
{
    for (const auto &f : fieldNames) {
        if (f.field == field)
            return QString::fromLatin1(f.name.data(), qsizetype(f.name.size()));
    }
    return {};
}

// Decodes one transaction record from parser events, with the checks of Transaction::fromJson:
// the same keys required, the same value kinds accepted, the last of duplicate keys winning.
// A field added to Transaction must be added here too; the store's tests hold the two readers
// to the same results.
class TransactionRecord
{
public:
    QString failure;

    void begin()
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

    bool key(const char *str, size_t length)
    {
        if (m_skipDepth)
            return true;
        m_field = fieldOf(str, length);
        return true;
    }

    bool string(const char *str, size_t length)
    {
        if (m_skipDepth)
            return true;
        if (m_inDetails) {
            m_details.append(shared(str, length));
            return true;
        }
        switch (m_field) {
        case Field::Id: m_t.id = QString::fromUtf8(str, qsizetype(length)); break;
        case Field::Account: m_t.account = shared(str, length); break;
        case Field::Type: m_t.type = shared(str, length); break;
        case Field::Merchant: m_t.merchant = shared(str, length); break;
        case Field::SourceFile: m_t.sourceFile = shared(str, length); break;
        case Field::Institution: m_t.institution = shared(str, length); break;
        case Field::Unknown: return true;
        default: return wrongKind();
        }
        return seen();
    }

    bool number(const char *str, size_t length)
    {
        if (m_skipDepth)
            return true;
        if (m_inDetails)
            return wrongDetail();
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
            if (!page || *page < INT_MIN || *page > INT_MAX)
                return wrongKind();
            m_t.page = int(*page);
            return seen();
        }
        case Field::Unknown: return true;
        default: return wrongKind();
        }
    }

    bool null()
    {
        if (m_skipDepth || m_field == Field::Unknown)
            return true;
        if (m_inDetails)
            return wrongDetail();
        if (m_field == Field::Institution) {
            m_t.institution.reset();
            return true;
        }
        return wrongKind();
    }

    bool boolean()
    {
        if (m_skipDepth || m_field == Field::Unknown)
            return true;
        if (m_inDetails)
            return wrongDetail();
        return wrongKind();
    }

    // A nested object or list inside the record.
    bool startContainer(bool isArray)
    {
        if (m_skipDepth || m_field == Field::Unknown) {
            ++m_skipDepth;
            return true;
        }
        if (m_inDetails) {
            ++m_skipDepth;
            return wrongDetail();
        }
        if (isArray && m_field == Field::Details) {
            m_inDetails = true;
            m_detailsWrong = false;
            m_details.clear();
            return true;
        }
        // Held against the key, and skipped: a later duplicate of the key may still replace it.
        ++m_skipDepth;
        return wrongKind();
    }

    bool endContainer()
    {
        if (m_skipDepth) {
            --m_skipDepth;
            return true;
        }
        // Only the details list is ever open here.
        m_inDetails = false;
        const bool wrong = std::exchange(m_detailsWrong, false);
        m_t.details = m_details;
        m_details.clear();
        if (wrong) {
            m_detailsNotAList = false;
            m_wrong |= bit(Field::Details);
            m_seen &= ~bit(Field::Details);
            return true;
        }
        return seen();
    }

    bool isNested() const { return m_skipDepth > 0 || m_inDetails; }

    // At the record's closing brace.
    std::optional<Transaction> finish()
    {
        for (const auto &f : fieldNames) {
            if (m_wrong & bit(f.field)) {
                fail(wrongKindMessage(f.field));
                return std::nullopt;
            }
            if (f.field != Field::Institution && !(m_seen & bit(f.field))) {
                fail(QStringLiteral("the key \"%1\" is missing").arg(nameOf(f.field)));
                return std::nullopt;
            }
        }
        return std::move(m_t);
    }

private:
    static unsigned bit(Field f) { return 1u << unsigned(f); }

    bool seen()
    {
        m_seen |= bit(m_field);
        m_wrong &= ~bit(m_field);
        return true;
    }

    bool fail(const QString &message)
    {
        failure = message;
        return false;
    }

    // The last of duplicate keys wins, so a value of the wrong kind only counts against the record
    // when no later value of the same key replaces it: it is held until the closing brace.
    bool wrongKind()
    {
        if (m_field == Field::Details)
            m_detailsNotAList = true;
        m_wrong |= bit(m_field);
        m_seen &= ~bit(m_field);
        if (m_field == Field::Institution)
            m_t.institution.reset();
        return true;
    }

    bool wrongDetail()
    {
        m_detailsWrong = true;
        return true;
    }

    QString wrongKindMessage(Field field) const
    {
        switch (field) {
        case Field::Amount:
        case Field::Balance:
            return QStringLiteral("\"%1\" is not a number that can be held exactly").arg(nameOf(field));
        case Field::Date: return QStringLiteral("\"date\" is not a date");
        case Field::Details:
            return m_detailsNotAList ? QStringLiteral("\"details\" is not a list")
                                     : QStringLiteral("\"details\" holds something that is not text");
        case Field::Page: return QStringLiteral("\"page\" is not a whole number");
        default: return QStringLiteral("\"%1\" is not text").arg(nameOf(field));
        }
    }

    // The number's text as UTF-16 without an allocation (numbers are short).
    template<typename Use>
    static auto withText(const char *str, size_t length, Use use)
    {
        char16_t buffer[64];
        if (length <= std::size(buffer)) {
            for (size_t i = 0; i < length; ++i)
                buffer[i] = char16_t(static_cast<unsigned char>(str[i]));
            return use(QStringView(buffer, qsizetype(length)));
        }
        const QString text = QString::fromLatin1(str, qsizetype(length));
        return use(QStringView(text));
    }

    static std::optional<Decimal> decimal(const char *str, size_t length)
    {
        return withText(str, length, [](QStringView text) { return Decimal::fromJsonNumber(text); });
    }

    static std::optional<double> real(const char *str, size_t length)
    {
        double value = 0;
        const auto [end, ec] = std::from_chars(str, str + length, value);
        if (ec != std::errc() || end != str + length || !std::isfinite(value))
            return std::nullopt;
        return value;
    }

    static std::optional<long long> integer(const char *str, size_t length)
    {
        long long value = 0;
        const auto [end, ec] = std::from_chars(str, str + length, value);
        if (ec == std::errc() && end == str + length)
            return value;
        // "3.0" or "3e0" still name a whole number.
        const auto d = decimal(str, length);
        if (d && d->scale() == 0) {
            const double asDouble = d->toDouble();
            if (std::fabs(asDouble) < 9.0e18)
                return (long long)asDouble;
        }
        return std::nullopt;
    }

    // Accounts, types, source files, institutions, merchants and detail lines repeat across a
    // workspace's records: a text seen lately is shared instead of allocated again, which also
    // keeps a loaded workspace smaller. A small direct-mapped table of ASCII texts is enough.
    QString shared(const char *str, size_t length)
    {
        if (length > 96)
            return QString::fromUtf8(str, qsizetype(length));
        QString &slot = m_recent[qHashBits(str, length) % std::size(m_recent)];
        if (slot.size() == qsizetype(length)) {
            const char16_t *text = reinterpret_cast<const char16_t *>(slot.constData());
            size_t i = 0;
            while (i < length && text[i] == char16_t(static_cast<unsigned char>(str[i])))
                ++i;
            if (i == length)
                return slot;
        }
        QString text = QString::fromUtf8(str, qsizetype(length));
        // Only ASCII texts compare byte for character above.
        if (text.size() == qsizetype(length))
            slot = text;
        return text;
    }

    Transaction m_t;
    QStringList m_details;
    QString m_recent[1024];
    unsigned m_seen = 0;
    unsigned m_wrong = 0;   // keys whose last value so far is of the wrong kind
    Field m_field = Field::Unknown;
    int m_skipDepth = 0;
    bool m_inDetails = false;
    bool m_detailsWrong = false;
    bool m_detailsNotAList = false;   // what was wrong with the last "details" held against the record
};

// What the parser met inside one transaction record, in order: the calls to make on a
// TransactionRecord, with the text they carry. Texts point into the file's buffer, where the
// in-place parse left them decoded and ended by a zero byte.
enum class Event : quint8 { Begin, Key, String, Number, Null, Bool, StartObject, StartArray, End, Finish };

struct RecordEvent
{
    const char *text;
    quint32 length;
    Event event;
};

// A run of whole records, decoded apart from the parse.
struct Chunk
{
    // Noted for every value of 100,000 records on the parser's thread, so kept to a store and
    // an increment: a plain buffer grown by hand.
    std::unique_ptr<RecordEvent[]> events;
    size_t count = 0;
    size_t capacity = 0;

    Q_ALWAYS_INLINE void add(Event event, const char *text, size_t length)
    {
        if (Q_UNLIKELY(count == capacity))
            grow(std::max<size_t>(capacity * 2, 1024));
        events[count++] = {text, quint32(length), event};
    }

    Q_NEVER_INLINE void grow(size_t to)
    {
        auto larger = std::make_unique_for_overwrite<RecordEvent[]>(to);
        std::copy_n(events.get(), count, larger.get());
        events = std::move(larger);
        capacity = to;
    }
    qsizetype records = 0;
};

struct DecodedChunk
{
    QList<Transaction> transactions;
    qsizetype failedAt = -1;   // the record that failed, counted from the chunk's first
    QString failure;
};

DecodedChunk decode(const Chunk &chunk)
{
    DecodedChunk decoded;
    decoded.transactions.reserve(chunk.records);
    // Large (its table of recent texts): on the heap, since pool threads may have small stacks.
    const auto record = std::make_unique<TransactionRecord>();
    for (const RecordEvent &e : std::span(chunk.events.get(), chunk.count)) {
        switch (e.event) {
        case Event::Begin: record->begin(); break;
        case Event::Key: record->key(e.text, e.length); break;
        case Event::String: record->string(e.text, e.length); break;
        case Event::Number: record->number(e.text, e.length); break;
        case Event::Null: record->null(); break;
        case Event::Bool: record->boolean(); break;
        case Event::StartObject: record->startContainer(false); break;
        case Event::StartArray: record->startContainer(true); break;
        case Event::End: record->endContainer(); break;
        case Event::Finish: {
            auto t = record->finish();
            if (!t) {
                decoded.failedAt = decoded.transactions.size();
                decoded.failure = record->failure;
                return decoded;
            }
            decoded.transactions.append(std::move(*t));
            break;
        }
        }
    }
    return decoded;
}

// Joins runs of records into one list in their order. The records are moved into place on the
// pool's threads: moving 100,000 of them (and touching the list's fresh memory) was a tenth of
// a load.
template<typename Run>
QList<Transaction> joinInOrder(std::vector<Run> &runs, QList<Transaction> Run::*records)
{
    // Without handing work to the pool, where a reader running on the pool itself would wait
    // for threads that are busy with the rest of a file's pieces.
    if (runs.size() == 1)
        return std::exchange(runs.front().*records, QList<Transaction>());
    std::vector<qsizetype> firsts;
    firsts.reserve(runs.size());
    qsizetype total = 0;
    for (const Run &run : runs) {
        firsts.push_back(total);
        total += (run.*records).size();
    }
    const auto firstOf = [&](const Run &run) { return firsts[size_t(&run - runs.data())]; };
    // The list's memory is fresh: touched first on the pool's threads, which take its page
    // faults side by side, it is then only written here.
    QList<Transaction> list;
    list.reserve(total);
    char *const storage = reinterpret_cast<char *>(list.data());
    QtConcurrent::blockingMap(runs, [&](Run &run) {
        if (!(run.*records).isEmpty())
            std::memset(storage + firstOf(run) * qsizetype(sizeof(Transaction)), 0,
                        size_t((run.*records).size()) * sizeof(Transaction));
    });
    list.resize(total);
    Transaction *const out = list.data();
    QtConcurrent::blockingMap(runs, [&](Run &run) {
        std::move((run.*records).begin(), (run.*records).end(), out + firstOf(run));
        run.*records = QList<Transaction>();
    });
    return list;
}

// Builds a value tree of the file except for the root's "transactions" list, whose records
// are decoded as they arrive. As with any duplicate key, a later "transactions" replaces an
// earlier one, together with whatever was wrong with it.
//
// Decoding the records (their texts, numbers and dates) costs more than parsing them, so the
// parser only notes each record's events, and runs of records are decoded on the pool's
// threads while the parse goes on; they are joined in order at the end of the list, the
// first failure in the file's order being the one reported.
class WorkspaceFileHandler : public NumbersAsTextHandler
{
public:
    WorkspaceFileHandler() { m_chunk.grow(eventsPerChunk); }

    // The decoding chunks read the file's buffer: none may outlive the parse, even one the
    // parser gave up on halfway.
    ~WorkspaceFileHandler() { discardChunks(); }

    std::optional<JsonValue> root;
    std::optional<QList<Transaction>> transactions;
    QString failure;   // why the list of transactions that counts is unreadable

    // Where the parse stands, for the checks below; may be left unset.
    rapidjson::InsituStringStream *stream = nullptr;
    int rootListKeys = 0;   // how many times the root has a "transactions" key
    qsizetype listAt = -1;   // where the last root "transactions" list opened, in the stream

    bool Null() { return inList() ? listValue(Event::Null) : add(JsonValue::null()); }
    bool Bool(bool b) { return inList() ? listValue(Event::Bool) : add(JsonValue::boolean(b)); }
    bool RawNumber(const char *str, rapidjson::SizeType length, bool)
    {
        if (inList())
            return listValue(Event::Number, str, length);
        return add(JsonValue::number(QString::fromLatin1(str, qsizetype(length))));
    }
    bool String(const char *str, rapidjson::SizeType length, bool)
    {
        if (inList())
            return listValue(Event::String, str, length);
        return add(JsonValue::string(QString::fromUtf8(str, qsizetype(length))));
    }
    bool Key(const char *str, rapidjson::SizeType length, bool)
    {
        if (inList()) {
            if (!m_skipping)
                note(Event::Key, str, length);
            return true;
        }
        m_stack.back().key = QString::fromUtf8(str, qsizetype(length));
        if (m_stack.size() == 1 && m_stack.back().key == u"transactions")
            ++rootListKeys;
        return true;
    }
    bool StartObject()
    {
        if (inList()) {
            if (m_depth++ == 0) {
                if (!m_skipping)
                    note(Event::Begin);
            } else if (!m_skipping) {
                note(Event::StartObject);
            }
            return true;
        }
        m_stack.emplace_back();
        return true;
    }
    bool EndObject(rapidjson::SizeType)
    {
        if (inList()) {
            if (--m_depth > 0) {
                if (!m_skipping)
                    note(Event::End);
            } else if (!m_skipping) {
                note(Event::Finish);
                ++m_records;
                if (++m_chunk.records == chunkRecords)
                    startChunk();
            }
            return true;
        }
        JsonValue v = JsonValue::object(std::move(m_stack.back().members));
        m_stack.pop_back();
        return add(std::move(v));
    }
    bool StartArray()
    {
        if (inList()) {
            if (m_depth++ == 0)
                refuseElement();   // a list where a record should be
            else if (!m_skipping)
                note(Event::StartArray);
            return true;
        }
        Frame frame;
        frame.isArray = true;
        if (m_stack.size() == 1 && m_stack.back().key == u"transactions") {
            // The iterative parser announces a list before it takes its bracket.
            listAt = stream ? qsizetype(stream->Tell()) : -1;
            m_listOpen = true;
            m_skipping = false;
            m_listFailure.clear();
            m_records = 0;
            discardChunks();
            return true;
        }
        m_stack.push_back(std::move(frame));
        return true;
    }
    bool EndArray(rapidjson::SizeType)
    {
        if (inList()) {
            if (m_depth == 0) {
                // The end of the list itself.
                m_listOpen = false;
                m_stack.back().members.removeIf([](const JsonValue::Member &m) { return m.first == u"transactions"; });
                m_stack.back().key.clear();
                finishList();
            } else if (--m_depth > 0 && !m_skipping) {
                note(Event::End);
            }
            return true;
        }
        Frame frame = std::move(m_stack.back());
        m_stack.pop_back();
        return add(JsonValue::array(std::move(frame.items)));
    }

private:
    // Enough records that starting a chunk costs little beside decoding it, few enough that
    // the first chunks start early and the threads share the work evenly.
    static constexpr qsizetype chunkRecords = 2048;
    // A record of a saved file has some 30 events (a key and a value per field, its details).
    static constexpr size_t eventsPerChunk = chunkRecords * 32;

    struct Frame
    {
        bool isArray = false;
        QList<JsonValue> items;
        QList<JsonValue::Member> members;
        QString key;
    };

    bool inList() const { return m_listOpen; }

    Q_ALWAYS_INLINE void note(Event event, const char *text = nullptr, size_t length = 0)
    {
        m_chunk.add(event, text, length);
    }

    // A scalar in the list: a field of the open record, or an element that is no record.
    bool listValue(Event event, const char *text = nullptr, size_t length = 0)
    {
        if (m_skipping)
            return true;
        if (m_depth == 0)
            refuseElement();
        else
            note(event, text, length);
        return true;
    }

    // Records after it are only skipped: the file is unreadable unless a later "transactions"
    // key replaces the list. A record before it that fails comes first in the file, so its
    // failure is the one reported.
    void refuseElement()
    {
        if (m_skipping)
            return;
        m_listFailure = QStringLiteral("transaction %1: a transaction is not an object").arg(m_records + 1);
        m_skipping = true;
    }

    void startChunk()
    {
        m_chunks.push_back(QtConcurrent::run([chunk = std::move(m_chunk)] { return decode(chunk); }));
        m_chunk = Chunk();
        m_chunk.grow(eventsPerChunk);
    }

    // Joins the chunks in order; the rest of the list is decoded here meanwhile.
    void finishList()
    {
        DecodedChunk last = decode(m_chunk);
        m_chunk = Chunk();
        std::vector<DecodedChunk> decoded;
        decoded.reserve(m_chunks.size() + 1);
        for (QFuture<DecodedChunk> &chunk : m_chunks)
            decoded.push_back(chunk.takeResult());
        m_chunks.clear();
        decoded.push_back(std::move(last));

        failure = m_listFailure;
        for (size_t i = 0; i < decoded.size(); ++i) {
            if (decoded[i].failedAt >= 0) {
                failure = QStringLiteral("transaction %1: %2")
                              .arg(qsizetype(i) * chunkRecords + decoded[i].failedAt + 1)
                              .arg(decoded[i].failure);
                transactions = QList<Transaction>();
                return;
            }
        }
        transactions = joinInOrder(decoded, &DecodedChunk::transactions);
    }

    void discardChunks()
    {
        for (QFuture<DecodedChunk> &chunk : m_chunks)
            chunk.waitForFinished();
        m_chunks.clear();
        m_chunk = Chunk();
    }

    bool add(JsonValue v)
    {
        if (m_stack.empty()) {
            root = std::move(v);
            return true;
        }
        Frame &top = m_stack.back();
        if (top.isArray) {
            top.items.append(std::move(v));
            return true;
        }
        if (m_stack.size() == 1 && top.key == u"transactions") {
            transactions.reset();
            failure.clear();
        }
        top.members.append({std::move(top.key), std::move(v)});
        return true;
    }

    std::vector<Frame> m_stack;
    Chunk m_chunk;                          // the records not yet handed to a thread
    std::vector<QFuture<DecodedChunk>> m_chunks;
    QString m_listFailure;
    bool m_listOpen = false;
    bool m_skipping = false;
    int m_depth = 0;   // inside the list: 1 in a record, more in what a record holds
    qsizetype m_records = 0;   // whole records in the list so far
};

} // namespace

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

    QtConcurrent::blockingMap(pieces, [&](Piece &piece) {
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
    QtConcurrent::blockingMap(pieces, [&](Piece &piece) {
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

std::optional<SavedState> readCheckedText(QByteArray utf8, QString *error, const ListSplitting &splitting);

} // namespace

std::optional<SavedState> readWorkspaceFile(QByteArray utf8, QString *error)
{
    return readWorkspaceFile(std::move(utf8), error, ListSplitting());
}

std::optional<SavedState> readWorkspaceFile(QByteArray utf8, QString *error, const ListSplitting &splitting)
{
    if (!isLoadableText(utf8, error))
        return std::nullopt;
    return readCheckedText(std::move(utf8), error, splitting);
}

std::optional<SavedState> readWorkspaceFileAt(const QString &path, QString *error)
{
    auto bytes = readCheckedFile(path, error);
    if (!bytes)
        return std::nullopt;
    return readCheckedText(std::move(*bytes), error, ListSplitting());
}

namespace {

// Parsed alike by the one-pass reader and by each piece of a split list (the pieces in place
// in copies of their own). Iterative: nesting however deep cannot exhaust the stack, which
// matters on the pool's threads above all.
constexpr unsigned parseFlags =
    rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseIterativeFlag | rapidjson::kParseInsituFlag;

// ---- The transaction list parsed in pieces ------------------------------------------------
//
// Parsing a large file on one thread was most of a load: the records' text is taken apart
// into pieces, each parsed and decoded on a thread of its own, while this thread parses the
// rest of the file with the list left empty. This is only ever a faster way to the same
// result: whatever is not exactly as below, and every failure, is left to the one-pass parse
// of the untouched text, so a refused file gives the same reason at the same byte.
//
// Why the pieces' result is the one-pass result whenever all the checks pass. Let the text be
// P + I + S, where P ends with the list's '[' and S begins with its ']'.
// - The rest, P + S, parses, and its one root "transactions" key opens its list at the end of
//   P. The parser reads P the same way in P + I + S (it reads left to right and has not seen
//   what follows), so there it stands in that same list, before its first item.
// - Each piece parses in a copy as "[" + X + "]", X holding at least one item, every item an
//   object; every piece but the last is X followed by a comma and blanks. So I reads as
//   X1 , X2 , ... , Xn: the items of a list, a comma between two, which the parser takes
//   without leaving the list, and an object's events depend on its text alone.
// - After I the parser meets the ']' that begins S and closes the list, just as in P + S, and
//   reads S the same way from there on.
// So the whole text parses, its events are those of P + S with the pieces' records inside the
// list, and with only one "transactions" key no other list replaces them. None of this rests
// on where the pieces were cut: a file written by hand to look like ours, cut where no record
// begins, either fails a check, and the one-pass parse takes over, or passes them all and so
// reads as in one pass.
//
// The cuts only need to find the records of our own writer's layout quickly: the list is the
// root's key `"transactions"` on a line of its own, indented by two blanks; its records begin
// on lines indented by four; its ']' is on a line indented by two.

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// The events of one piece's list, decoded straight into records: every item must be an object
// that decodes, or the handler stops the parse.
class ListPieceHandler : public NumbersAsTextHandler
{
public:
    QList<Transaction> transactions;

    bool Null() { return m_depth > 1 && (m_record->null(), true); }
    bool Bool(bool) { return m_depth > 1 && (m_record->boolean(), true); }
    bool RawNumber(const char *str, rapidjson::SizeType length, bool)
    {
        return m_depth > 1 && (m_record->number(str, length), true);
    }
    bool String(const char *str, rapidjson::SizeType length, bool)
    {
        return m_depth > 1 && (m_record->string(str, length), true);
    }
    bool Key(const char *str, rapidjson::SizeType length, bool)
    {
        m_record->key(str, length);
        return true;
    }
    bool StartObject()
    {
        if (m_depth == 0)
            return false;
        if (m_depth++ == 1)
            m_record->begin();
        else
            m_record->startContainer(false);
        return true;
    }
    bool EndObject(rapidjson::SizeType)
    {
        if (--m_depth > 1) {
            m_record->endContainer();
            return true;
        }
        auto t = m_record->finish();
        if (!t)
            return false;
        transactions.append(std::move(*t));
        return true;
    }
    bool StartArray()
    {
        if (m_depth == 1)
            return false;   // a list where a record should be
        if (m_depth++ > 0)
            m_record->startContainer(true);
        return true;
    }
    bool EndArray(rapidjson::SizeType)
    {
        if (--m_depth > 0)
            m_record->endContainer();
        return true;
    }

private:
    // Large (its table of recent texts): on the heap, since pool threads may have small stacks.
    std::unique_ptr<TransactionRecord> m_record = std::make_unique<TransactionRecord>();
    int m_depth = 0;   // 1 in the piece's list, 2 in a record, more in what a record holds
};

struct ListPiece
{
    qsizetype begin = 0;
    qsizetype end = 0;
    bool last = false;
    bool read = false;
    QList<Transaction> transactions;
};

void readPiece(const char *text, ListPiece &piece)
{
    qsizetype end = piece.end;
    if (!piece.last) {
        while (end > piece.begin && isJsonSpace(text[end - 1]))
            --end;
        if (end == piece.begin || text[end - 1] != ',')
            return;
        --end;
    }
    // Parsed in place in a copy of its own: the file's text stays whole for the one-pass parse,
    // and the copy's closing zero bounds the parse to the piece.
    const qsizetype size = end - piece.begin;
    const auto copy = std::make_unique_for_overwrite<char[]>(size_t(size) + 3);
    copy[0] = '[';
    std::memcpy(copy.get() + 1, text + piece.begin, size_t(size));
    copy[size + 1] = ']';
    copy[size + 2] = '\0';

    ListPieceHandler handler;
    rapidjson::Reader reader;
    rapidjson::InsituStringStream is(copy.get());
    if (reader.Parse<parseFlags>(is, handler).IsError() || handler.transactions.isEmpty())
        return;
    piece.transactions = std::move(handler.transactions);
    piece.read = true;
}

// The rest of the file, with the list cut out.
struct Rest
{
    QByteArray text;
    qsizetype listAt = 0;   // where the list's '[' is
    std::optional<SavedState> state;
};

void readRest(Rest &rest)
{
    WorkspaceFileHandler handler;
    rapidjson::Reader reader;
    rapidjson::InsituStringStream is(rest.text.data());
    handler.stream = &is;
    if (reader.Parse<parseFlags>(is, handler).IsError() || !handler.root || !handler.failure.isEmpty()
        || handler.rootListKeys != 1 || handler.listAt != rest.listAt) {
        return;
    }
    rest.state = SavedState::fromJson(*handler.root, nullptr);
}

// The state read from the list in pieces, or nothing where the one-pass parse must decide.
std::optional<SavedState> readInPieces(QByteArrayView text, int pieceCount)
{
    constexpr QByteArrayView listKey = "\n  \"transactions\": [";
    constexpr QByteArrayView recordStart = "\n    {";
    constexpr QByteArrayView listEnd = "\n  ]";
    const qsizetype keyAt = text.indexOf(listKey);
    if (keyAt < 0)
        return std::nullopt;
    const qsizetype open = keyAt + listKey.size() - 1;
    if (open + 1 < text.size() && text[open + 1] == ']')
        return std::nullopt;   // an empty list: nothing to share out

    // The pieces begin at records, near where an even share of the text would begin; the first
    // right after the '['.
    std::vector<qsizetype> bounds = {open + 1};
    const qsizetype span = text.size() - (open + 1);
    for (int k = 1; k < pieceCount; ++k) {
        const qsizetype from = std::max(open + 1 + qsizetype(double(span) * k / pieceCount), bounds.back() + 1);
        const qsizetype at = text.indexOf(recordStart, from);
        if (at < 0)
            break;
        bounds.push_back(at + recordStart.size() - 1);
    }
    // The list's end: the first line of its kind after the last piece's first record.
    const qsizetype endAt = text.indexOf(listEnd, bounds.back());
    if (endAt < 0)
        return std::nullopt;
    const qsizetype close = endAt + listEnd.size() - 1;

    std::vector<ListPiece> pieces(bounds.size());
    for (size_t i = 0; i < bounds.size(); ++i) {
        pieces[i].begin = bounds[i];
        pieces[i].end = i + 1 < bounds.size() ? bounds[i + 1] : close;
        pieces[i].last = i + 1 == bounds.size();
    }
    Rest rest;
    rest.listAt = open;
    rest.text.reserve(open + 1 + text.size() - close);
    rest.text.append(text.first(open + 1));
    rest.text.append(text.sliced(close));

    // The rest is the first job: it is read alongside the pieces, not after them. After one
    // piece fails the others are not needed.
    std::vector<size_t> jobs(pieces.size() + 1);
    std::iota(jobs.begin(), jobs.end(), size_t(0));
    std::atomic<bool> failed = false;
    QtConcurrent::blockingMap(jobs, [&](size_t job) {
        if (failed.load(std::memory_order_relaxed))
            return;
        if (job == 0) {
            readRest(rest);
            if (!rest.state)
                failed = true;
        } else {
            readPiece(text.data(), pieces[job - 1]);
            if (!pieces[job - 1].read)
                failed = true;
        }
    });
    if (failed)
        return std::nullopt;
    rest.state->transactions = joinInOrder(pieces, &ListPiece::transactions);
    return std::move(rest.state);
}

std::optional<SavedState> readCheckedText(QByteArray utf8, QString *error, const ListSplitting &splitting)
{
    // A fault's place is given in the file as it is, mark included.
    const qsizetype markSize = utf8.startsWith(utf8ByteOrderMark) ? utf8ByteOrderMark.size() : 0;
    if (markSize)
        utf8.remove(0, markSize);
    if (utf8.size() >= splitting.minimumSize) {
        const int pieces = splitting.pieces > 0 ? splitting.pieces : 4 * QThreadPool::globalInstance()->maxThreadCount();
        if (auto state = readInPieces(utf8, std::max(pieces, 1))) {
            if (splitting.used)
                *splitting.used = true;
            return state;
        }
    }
    if (splitting.used)
        *splitting.used = false;

    WorkspaceFileHandler handler;
    rapidjson::Reader reader;
    // Parsing in place decodes each string where it stands instead of copying it aside first.
    // A QByteArray is always followed by a terminating zero; data() copies a shared one.
    rapidjson::InsituStringStream is(utf8.data());
    const rapidjson::ParseResult result = reader.Parse<parseFlags>(is, handler);
    if (result.IsError() || !handler.root) {
        if (error) {
            *error = QStringLiteral("it is not valid JSON: %1 (at byte %2)")
                         .arg(QString::fromUtf8(rapidjson::GetParseError_En(result.Code())))
                         .arg(result.Offset() + size_t(markSize));
        }
        return std::nullopt;
    }
    if (!handler.failure.isEmpty()) {
        if (error)
            *error = handler.failure;
        return std::nullopt;
    }
    auto state = SavedState::fromJson(*handler.root, error);
    if (state && handler.transactions)
        state->transactions = std::move(*handler.transactions);
    return state;
}

} // namespace

} // namespace bw
