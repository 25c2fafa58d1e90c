#include "SavedState.h"

#include "PoolRanges.h"
#include "StateReader.h"

#include "kit/Json.h"
#include "kit/UtcCalendar.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace bw {

namespace {

// ---- reading ------------------------------------------------------------------------------

bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

QString quoted(QStringView key)
{
    return u'"' + key.toString() + u'"';
}

// A value to read: nullptr when the key is missing or holds null (both mean "use the default").
const JsonValue *present(const JsonValue &object, QStringView key)
{
    const JsonValue *v = object.find(key);
    return v && !v->isNull() ? v : nullptr;
}

bool readText(const JsonValue &v, QString &out, const QString &what, QString *error)
{
    if (!v.isString())
        return fail(error, what + QStringLiteral(" is not text"));
    out = v.text();
    return true;
}

bool readTextList(const JsonValue &v, QStringList &out, const QString &what, QString *error)
{
    if (!v.isArray())
        return fail(error, what + QStringLiteral(" is not a list"));
    out.clear();
    out.reserve(v.items().size());
    for (const JsonValue &item : v.items()) {
        if (!item.isString())
            return fail(error, what + QStringLiteral(" holds something that is not text"));
        out.append(item.text());
    }
    return true;
}

bool readInt(const JsonValue &v, int &out, const QString &what, QString *error)
{
    const auto n = v.toInteger();
    if (!n || *n < INT_MIN || *n > INT_MAX)
        return fail(error, what + QStringLiteral(" is not a whole number"));
    out = int(*n);
    return true;
}

bool readDay(const JsonValue &v, QDate &out, const QString &what, QString *error)
{
    const auto seconds = v.toDouble();
    const auto day = seconds ? UtcCalendar::dayFromSecondsSinceReference(*seconds) : std::nullopt;
    if (!day)
        return fail(error, what + QStringLiteral(" is not a date"));
    out = *day;
    return true;
}

bool readInstant(const JsonValue &v, QDateTime &out, const QString &what, QString *error)
{
    const auto seconds = v.toDouble();
    const QDateTime instant = seconds ? UtcCalendar::instantFromSecondsSinceReference(*seconds) : QDateTime();
    if (!instant.isValid())
        return fail(error, what + QStringLiteral(" is not a date"));
    out = instant;
    return true;
}

// An object whose every value is read by `readValue(value, out, what, error)`.
template<typename Map, typename ReadValue>
bool readMap(const JsonValue &v, Map &out, QStringView key, QString *error, ReadValue readValue)
{
    if (!v.isObject())
        return fail(error, quoted(key) + QStringLiteral(" is not an object"));
    out.clear();
    for (const auto &[name, value] : v.members()) {
        typename Map::mapped_type item;
        if (!readValue(value, item, quoted(key) + QStringLiteral(" at ") + quoted(name), error))
            return false;
        out.insert(name, std::move(item));
    }
    return true;
}

// ---- writing ------------------------------------------------------------------------------

// The one way writing goes wrong: a file with such an amount would no longer read back.
QString notANumberReason()
{
    return QStringLiteral("an amount in the workspace is not a number");
}

template<typename Map>
QList<typename Map::const_iterator> sortedEntries(const Map &map)
{
    QList<typename Map::const_iterator> entries;
    entries.reserve(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        entries.append(it);
    std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.key() < b.key(); });
    return entries;
}

void writeTextMap(JsonWriter &w, const QMap<QString, QString> &map)
{
    w.startObject();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        w.key(it.key());
        w.string(it.value());
    }
    w.endObject();
}

void writeTextList(JsonWriter &w, const QStringList &list)
{
    w.startArray();
    for (const QString &s : list)
        w.string(s);
    w.endArray();
}

} // namespace

// ---- SourceInfo ---------------------------------------------------------------------------

void SourceInfo::writeJson(JsonWriter &w) const
{
    w.startObject();
    w.key("accounts");
    writeTextList(w, accounts);
    w.key("checkedAt");
    w.real(UtcCalendar::secondsSinceReference(checkedAt));
    w.key("count");
    w.integer(count);
    if (fileHash) {
        w.key("fileHash");
        w.string(*fileHash);
    }
    if (note) {
        w.key("note");
        w.string(*note);
    }
    if (periodEnd) {
        w.key("periodEnd");
        w.real(UtcCalendar::secondsSinceReference(*periodEnd));
    }
    if (periodStart) {
        w.key("periodStart");
        w.real(UtcCalendar::secondsSinceReference(*periodStart));
    }
    w.key("warnings");
    writeTextList(w, warnings);
    w.endObject();
}

std::optional<SourceInfo> SourceInfo::fromJson(const JsonValue &value, QString *error)
{
    if (!value.isObject()) {
        fail(error, QStringLiteral("the statement information is not an object"));
        return std::nullopt;
    }
    SourceInfo info;
    const auto required = [&](QStringView key) -> const JsonValue * {
        const JsonValue *v = value.find(key);
        if (!v)
            fail(error, QStringLiteral("the key %1 is missing").arg(quoted(key)));
        return v;
    };
    const JsonValue *warnings = required(u"warnings");
    if (!warnings || !readTextList(*warnings, info.warnings, quoted(u"warnings"), error))
        return std::nullopt;
    const JsonValue *count = required(u"count");
    if (!count || !readInt(*count, info.count, quoted(u"count"), error))
        return std::nullopt;
    const JsonValue *accounts = required(u"accounts");
    if (!accounts || !readTextList(*accounts, info.accounts, quoted(u"accounts"), error))
        return std::nullopt;
    const JsonValue *checkedAt = required(u"checkedAt");
    if (!checkedAt || !readInstant(*checkedAt, info.checkedAt, quoted(u"checkedAt"), error))
        return std::nullopt;

    if (const JsonValue *v = present(value, u"periodStart")) {
        QDate day;
        if (!readDay(*v, day, quoted(u"periodStart"), error))
            return std::nullopt;
        info.periodStart = day;
    }
    if (const JsonValue *v = present(value, u"periodEnd")) {
        QDate day;
        if (!readDay(*v, day, quoted(u"periodEnd"), error))
            return std::nullopt;
        info.periodEnd = day;
    }
    if (const JsonValue *v = present(value, u"fileHash")) {
        QString text;
        if (!readText(*v, text, quoted(u"fileHash"), error))
            return std::nullopt;
        info.fileHash = text;
    }
    if (const JsonValue *v = present(value, u"note")) {
        QString text;
        if (!readText(*v, text, quoted(u"note"), error))
            return std::nullopt;
        info.note = text;
    }
    return info;
}

size_t qHash(const SourceInfo &info, size_t seed) noexcept
{
    seed = qHashMulti(seed, info.warnings, info.count, info.accounts, info.checkedAt);
    seed = qHashMulti(seed, info.periodStart.value_or(QDate()), info.periodEnd.value_or(QDate()));
    seed = qHashMulti(seed, info.fileHash.has_value(), info.fileHash.value_or(QString()));
    return qHashMulti(seed, info.note.has_value(), info.note.value_or(QString()));
}

// ---- SavedState ---------------------------------------------------------------------------

void SavedState::writeJson(JsonWriter &w) const
{
    writeJsonUpToTransactions(w);
    for (const Transaction &t : transactions)
        t.writeJson(w);
    writeJsonAfterTransactions(w);
}

void SavedState::writeJsonUpToTransactions(JsonWriter &w) const
{
    w.startObject();

    w.key("accountRenames");
    writeTextMap(w, accountRenames);

    w.key("bankCSVLabels");
    w.startObject();
    for (auto it = bankCSVLabels.cbegin(); it != bankCSVLabels.cend(); ++it) {
        w.key(it.key());
        it.value().writeJson(w);
    }
    w.endObject();

    // A set: written sorted so that an unchanged workspace writes the same bytes.
    w.key("checked");
    QStringList ids(checked.cbegin(), checked.cend());
    std::sort(ids.begin(), ids.end());
    writeTextList(w, ids);

    w.key("groups");
    w.startObject();
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        w.key(it.key());
        writeTextList(w, it.value());
    }
    w.endObject();

    w.key("idScheme");
    w.integer(idScheme);

    w.key("overrides");
    w.startObject();
    for (const auto &it : sortedEntries(overrides)) {
        w.key(it.key());
        w.string(it.value());
    }
    w.endObject();

    w.key("rules");
    w.startArray();
    for (const CategoryRule &rule : rules)
        rule.writeJson(w);
    w.endArray();

    w.key("rulesVersion");
    w.integer(rulesVersion);

    w.key("sourceInfo");
    w.startObject();
    for (auto it = sourceInfo.cbegin(); it != sourceInfo.cend(); ++it) {
        w.key(it.key());
        it.value().writeJson(w);
    }
    w.endObject();

    w.key("sources");
    writeTextMap(w, sources);

    w.key("taxLines");
    writeTextMap(w, taxLines);

    // The last key: its items are the bulk of the file.
    w.key("transactions");
    w.startArray();
}

void SavedState::writeJsonAfterTransactions(JsonWriter &w)
{
    w.endArray();
    w.endObject();
}

std::optional<QByteArray> SavedState::toJson(QString *error) const
{
    JsonWriter writer(JsonWriter::Layout::Indented);
    // A transaction takes some 400 bytes; room the text never uses is never touched either.
    writer.reserve(64 * 1024 + transactions.size() * 512);
    writeJson(writer);
    if (!writer.ok()) {
        // The one way this goes wrong is a number JSON cannot hold (an amount that is not a
        // number); writing it anyway would leave a file that no longer reads back.
        fail(error, notANumberReason());
        return std::nullopt;
    }
    return writer.takeResult();
}

namespace {

// Serializes runs of transactions as items of the "transactions" list on the background pool,
// and hands them out in order. Pieces are made in order, by at most `threads` tasks at once and
// never more than a few pieces ahead of the one the writer takes, so that a large workspace is
// never held twice over in text. The writer makes a piece itself when no task has started on it
// (the pool may be busy, or have no thread to spare), so it never waits for a task that cannot
// run.
class TransactionPieces
{
public:
    // Items sit two levels deep: in the list, in the root object.
    static constexpr int itemDepth = 2;

    TransactionPieces(const QList<Transaction> &transactions, qsizetype perPiece, int threads)
        : m_shared(std::make_shared<Shared>(transactions, perPiece, 2 * qsizetype(threads)))
    {
        // The tasks hold the shared part: one that starts after the writer is done finds
        // nothing to do, and nothing of it is gone.
        for (int i = 0; i < threads - 1; ++i)
            backgroundPool().start([shared = m_shared] { shared->work(false); });
    }

    ~TransactionPieces()
    {
        // After a failure the rest are not needed.
        std::lock_guard lock(m_shared->mutex);
        m_shared->stop = true;
        m_shared->changed.notify_all();
    }

    qsizetype count() const { return qsizetype(m_shared->pieces.size()); }

    // Waits for piece `i`, making it here when no task has; false when an item could not be
    // written exactly. Pieces are taken in order.
    bool take(qsizetype i, QByteArray &text)
    {
        Shared &shared = *m_shared;
        std::unique_lock lock(shared.mutex);
        while (!shared.pieces[size_t(i)].done) {
            if (shared.next <= i) {
                lock.unlock();
                shared.work(true);
                lock.lock();
                continue;
            }
            shared.changed.wait(lock);
        }
        text = std::move(shared.pieces[size_t(i)].text);
        shared.taken = i + 1;
        shared.changed.notify_all();
        return shared.pieces[size_t(i)].ok;
    }

private:
    struct Piece
    {
        QByteArray text;
        bool ok = false;
        bool done = false;
    };

    struct Shared
    {
        Shared(const QList<Transaction> &list, qsizetype per, qsizetype ahead)
            : transactions(list), perPiece(per), piecesAhead(ahead), pieces(size_t((list.size() + per - 1) / per))
        {
        }

        // Makes the next pieces in turn; the writer's own call makes one and returns.
        void work(bool once)
        {
            for (;;) {
                qsizetype i;
                {
                    std::unique_lock lock(mutex);
                    // A task stays within reach of the writer; the writer never waits here.
                    changed.wait(lock, [&] { return stop || once || next < taken + piecesAhead; });
                    if (stop || next >= qsizetype(pieces.size()))
                        return;
                    i = next++;
                }
                const qsizetype first = i * perPiece;
                const qsizetype end = std::min(transactions.size(), first + perPiece);
                JsonWriter writer(JsonWriter::Layout::Indented);
                writer.reserve((end - first) * 512);
                writer.continueArray(itemDepth, i > 0);
                for (qsizetype k = first; k < end; ++k)
                    transactions.at(k).writeJson(writer);
                const bool ok = writer.ok();
                QByteArray text = writer.takeText();
                {
                    std::lock_guard lock(mutex);
                    Piece &piece = pieces[size_t(i)];
                    piece.text = std::move(text);
                    piece.ok = ok;
                    piece.done = true;
                }
                changed.notify_all();
                if (once)
                    return;
            }
        }

        // A copy: the tasks may outlive the caller's list.
        const QList<Transaction> transactions;
        const qsizetype perPiece;
        const qsizetype piecesAhead;
        std::vector<Piece> pieces;
        std::mutex mutex;
        std::condition_variable changed;
        qsizetype next = 0;    // the first piece nobody has started
        qsizetype taken = 0;   // the pieces the writer has taken
        bool stop = false;
    };

    std::shared_ptr<Shared> m_shared;
};

} // namespace

bool SavedState::toJsonPieces(const PieceSink &put, QString *error, JsonPieceOptions options) const
{
    const qsizetype perPiece = std::max<qsizetype>(1, options.transactionsPerPiece);
    const qsizetype pieceCount = (transactions.size() + perPiece - 1) / perPiece;
    const int threads = int(std::min<qsizetype>(
        pieceCount, options.threads > 0 ? options.threads : std::clamp(int(std::thread::hardware_concurrency()), 1, 8)));
    if (pieceCount < 2 || threads < 2) {
        const auto bytes = toJson(error);
        return bytes && put(*bytes);
    }

    // The threads start on the transactions while this one writes everything before them.
    TransactionPieces items(transactions, perPiece, threads);
    JsonWriter writer(JsonWriter::Layout::Indented);
    writeJsonUpToTransactions(writer);
    if (!put(writer.takeText()))
        return false;
    for (qsizetype i = 0; i < items.count(); ++i) {
        QByteArray text;
        if (!items.take(i, text)) {
            fail(error, notANumberReason());
            return false;
        }
        if (!put(text))
            return false;
    }
    writer.itemsWrittenElsewhere();
    writeJsonAfterTransactions(writer);
    if (!writer.ok()) {
        fail(error, notANumberReason());
        return false;
    }
    return put(writer.takeResult());
}

std::optional<SavedState> SavedState::fromJson(QByteArray utf8, QString *error)
{
    return readWorkspaceFile(std::move(utf8), error);
}

std::optional<SavedState> SavedState::fromJson(const JsonValue &root, QString *error)
{
    if (!root.isObject()) {
        fail(error, QStringLiteral("it does not hold a JSON object"));
        return std::nullopt;
    }
    // Missing keys read as a file from before they existed: versions 1, so that the
    // migrations run, and empty collections; only the rules fall back to the defaults.
    SavedState s;
    s.rulesVersion = 1;
    s.idScheme = 1;

    const auto text = [error](const JsonValue &v, QString &out, const QString &what, QString *) {
        return readText(v, out, what, error);
    };

    if (const JsonValue *v = present(root, u"sources"); v && !readMap(*v, s.sources, u"sources", error, text))
        return std::nullopt;

    if (const JsonValue *v = present(root, u"transactions")) {
        if (!v->isArray()) {
            fail(error, QStringLiteral("\"transactions\" is not a list"));
            return std::nullopt;
        }
        s.transactions.reserve(v->items().size());
        qsizetype n = 0;
        for (const JsonValue &item : v->items()) {
            ++n;
            QString why;
            auto t = Transaction::fromJson(item, &why);
            if (!t) {
                fail(error, QStringLiteral("transaction %1: %2").arg(n).arg(why));
                return std::nullopt;
            }
            s.transactions.append(std::move(*t));
        }
    }

    if (const JsonValue *v = present(root, u"overrides")) {
        if (!v->isObject()) {
            fail(error, QStringLiteral("\"overrides\" is not an object"));
            return std::nullopt;
        }
        s.overrides.reserve(v->members().size());
        for (const auto &[id, category] : v->members()) {
            QString name;
            if (!readText(category, name, QStringLiteral("\"overrides\" at ") + quoted(id), error))
                return std::nullopt;
            s.overrides.insert(id, name);
        }
    }

    if (const JsonValue *v = present(root, u"rules")) {
        if (!v->isArray()) {
            fail(error, QStringLiteral("\"rules\" is not a list"));
            return std::nullopt;
        }
        s.rules.clear();
        qsizetype n = 0;
        for (const JsonValue &item : v->items()) {
            ++n;
            QString why;
            auto rule = CategoryRule::fromJson(item, &why);
            if (!rule) {
                fail(error, QStringLiteral("rule %1: %2").arg(n).arg(why));
                return std::nullopt;
            }
            s.rules.append(std::move(*rule));
        }
    }

    if (const JsonValue *v = present(root, u"rulesVersion"); v && !readInt(*v, s.rulesVersion, quoted(u"rulesVersion"), error))
        return std::nullopt;

    if (const JsonValue *v = present(root, u"groups");
        v && !readMap(*v, s.groups, u"groups", error, [error](const JsonValue &g, QStringList &out, const QString &what, QString *) {
            return readTextList(g, out, what, error);
        }))
        return std::nullopt;

    if (const JsonValue *v = present(root, u"checked")) {
        QStringList ids;
        if (!readTextList(*v, ids, quoted(u"checked"), error))
            return std::nullopt;
        s.checked = QSet<QString>(ids.cbegin(), ids.cend());
    }

    if (const JsonValue *v = present(root, u"bankCSVLabels");
        v && !readMap(*v, s.bankCSVLabels, u"bankCSVLabels", error,
                      [error](const JsonValue &l, BankCSVLabel &out, const QString &what, QString *) {
                          QString why;
                          auto label = BankCSVLabel::fromJson(l, &why);
                          if (!label)
                              return fail(error, what + QStringLiteral(": ") + why);
                          out = std::move(*label);
                          return true;
                      }))
        return std::nullopt;

    if (const JsonValue *v = present(root, u"accountRenames");
        v && !readMap(*v, s.accountRenames, u"accountRenames", error, text))
        return std::nullopt;

    if (const JsonValue *v = present(root, u"idScheme"); v && !readInt(*v, s.idScheme, quoted(u"idScheme"), error))
        return std::nullopt;

    if (const JsonValue *v = present(root, u"sourceInfo");
        v && !readMap(*v, s.sourceInfo, u"sourceInfo", error,
                      [error](const JsonValue &i, SourceInfo &out, const QString &what, QString *) {
                          QString why;
                          auto info = SourceInfo::fromJson(i, &why);
                          if (!info)
                              return fail(error, what + QStringLiteral(": ") + why);
                          out = std::move(*info);
                          return true;
                      }))
        return std::nullopt;

    if (const JsonValue *v = present(root, u"taxLines"); v && !readMap(*v, s.taxLines, u"taxLines", error, text))
        return std::nullopt;

    return s;
}

} // namespace bw
