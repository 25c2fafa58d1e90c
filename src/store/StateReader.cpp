/*
 * Reads workspace JSON into a whole SavedState, or into just the set of category names it uses.
 * Both ways to a whole state meet in readCheckedText, once the bytes have passed isLoadableText or
 * come from readCheckedFile. A large text is first tried in pieces; when that gives nothing, a
 * single pass over the text decides the result and supplies the error.
 */
#include "StateReader.h"

#include "CheckedFile.h"
#include "ListPieces.h"
#include "WorkspaceFileHandler.h"

#include "kit/Categorizer.h"
#include "kit/Json.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <QThreadPool>

#include <algorithm>
#include <utility>

namespace bw {

namespace {

// How many pieces a large text's transaction list is read in; 0: in one pass.
int piecesFor(const ListSplitting &splitting)
{
    // A piece count given by the caller wins whatever the number of threads. Otherwise 8 threads,
    // if that reaches the minimum, give 32 pieces.
    if (splitting.pieces > 0)
        return splitting.pieces;
    const int threads = QThreadPool::globalInstance()->maxThreadCount();
    return threads >= splitting.minimumThreads ? 4 * threads : 0;
}

std::optional<SavedState> readCheckedText(QByteArray utf8, QString *error, const ListSplitting &splitting)
{
    // A fault's place is given in the file as it is, mark included.
    const qsizetype markSize = utf8.startsWith(utf8ByteOrderMark) ? utf8ByteOrderMark.size() : 0;
    if (markSize)
        utf8.remove(0, markSize);
    if (utf8.size() >= splitting.minimumSize) {
        const int pieces = piecesFor(splitting);
        // Nothing from here is not yet a failure: no reason is taken, and the single pass below
        // settles it. The attempt has to come before that pass, which overwrites the buffer as it
        // decodes.
        if (auto state = pieces > 0 ? readInPieces(utf8, pieces) : std::nullopt) {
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
    const rapidjson::ParseResult result = reader.Parse<workspaceParseFlags>(is, handler);
    if (result.IsError() || !handler.root) {
        if (error) {
            *error = QStringLiteral("it is not valid JSON: %1 (at byte %2)")
                         .arg(QString::fromUtf8(rapidjson::GetParseError_En(result.Code())))
                         .arg(result.Offset() + size_t(markSize));
        }
        return std::nullopt;
    }
    // Looked at only once the syntax has passed, so a syntax error is reported ahead of the
    // handler's own reason.
    if (!handler.failure.isEmpty()) {
        if (error)
            *error = handler.failure;
        return std::nullopt;
    }
    auto state = SavedState::fromJson(*handler.root, error);
    // Transactions the handler gathered itself replace the list fromJson made; without them, that
    // list stands.
    if (state && handler.transactions)
        state->transactions = std::move(*handler.transactions);
    return state;
}

} // namespace

std::optional<SavedState> readWorkspaceFile(QByteArray utf8, QString *error)
{
    return readWorkspaceFile(std::move(utf8), error, ListSplitting());
}

std::optional<SavedState> readWorkspaceFile(QByteArray utf8, QString *error, const ListSplitting &splitting)
{
    if (!isLoadableText(utf8, error))
        return std::nullopt;
    // Moving adds no second reference to the bytes, which would make data() copy the whole text
    // before the parse.
    return readCheckedText(std::move(utf8), error, splitting);
}

std::optional<SavedState> readWorkspaceFileAt(const QString &path, QString *error)
{
    auto bytes = readCheckedFile(path, error);
    if (!bytes)
        return std::nullopt;
    return readCheckedText(std::move(*bytes), error, ListSplitting());
}

// Gives the categories named by rules and by overrides, each once however often it is used. An
// empty set means the file names none; nothing means it could not be read or parsed, or holds a
// malformed entry.
std::optional<QSet<QString>> readCategoryNamesAt(const QString &path)
{
    auto utf8 = readCheckedFile(path, nullptr);
    if (!utf8)
        return std::nullopt;
    if (utf8->startsWith(utf8ByteOrderMark))
        utf8->remove(0, utf8ByteOrderMark.size());
    WorkspaceFileHandler handler(WorkspaceFileHandler::List::Skip);
    rapidjson::Reader reader;
    rapidjson::InsituStringStream is(utf8->data());
    if (reader.Parse<workspaceParseFlags>(is, handler).IsError() || !handler.root || !handler.root->isObject())
        return std::nullopt;

    QSet<QString> names;
    const JsonValue *rules = handler.root->find(u"rules");
    // A missing or null key adds no names and is not an error, here and for the overrides.
    if (rules && !rules->isNull()) {
        if (!rules->isArray())
            return std::nullopt;
        for (const JsonValue &item : rules->items()) {
            const auto rule = CategoryRule::fromJson(item);
            // One bad rule gives up the whole result, so a caller never gets a partial set.
            if (!rule)
                return std::nullopt;
            names.insert(rule->category);
        }
    }
    const JsonValue *overrides = handler.root->find(u"overrides");
    if (overrides && !overrides->isNull()) {
        if (!overrides->isObject())
            return std::nullopt;
        // The keys are transaction ids; only the values are category names.
        for (const auto &[id, category] : overrides->members()) {
            if (!category.isString())
                return std::nullopt;
            names.insert(category.text());
        }
    }
    return names;
}

} // namespace bw
