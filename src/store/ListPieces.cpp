#include "ListPieces.h"

#include "PoolRanges.h"

#include "RecordEvents.h"
#include "WorkspaceFileHandler.h"

#include "kit/Json.h"
#include "kit/TransactionDecoder.h"

#include <rapidjson/reader.h>


#include <algorithm>
#include <atomic>
#include <iterator>
#include <cstring>
#include <memory>
#include <numeric>
#include <utility>
#include <vector>

namespace bw {

namespace {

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

// One piece's list, parsed as "[" + its records + "]": every item must be an object that
// decodes, or the handler stops the parse. Its records are decoded a chunk at a time on the
// piece's own thread.
class ListPieceHandler : public NumbersAsTextHandler
{
public:
    std::vector<QList<Transaction>> runs;   // the piece's records, a chunk's in each

    bool Null() { return m_events.value(RecordEventKind::Null); }
    bool Bool(bool) { return m_events.value(RecordEventKind::Bool); }
    bool RawNumber(const char *str, rapidjson::SizeType length, bool)
    {
        return m_events.value(RecordEventKind::Number, str, length);
    }
    bool String(const char *str, rapidjson::SizeType length, bool)
    {
        return m_events.value(RecordEventKind::String, str, length);
    }
    bool Key(const char *str, rapidjson::SizeType length, bool)
    {
        m_events.key(str, length);
        return true;
    }
    bool StartObject()
    {
        if (!m_open)
            return false;
        m_events.startObject();
        return true;
    }
    bool EndObject(rapidjson::SizeType) { return !m_events.endObject() || decodeChunk(); }
    bool StartArray()
    {
        if (!m_open)
            return m_open = true;
        return m_events.startArray();   // false for a list where a record should be
    }
    bool EndArray(rapidjson::SizeType)
    {
        if (m_events.betweenItems())
            m_open = false;   // the piece's own list
        else
            m_events.endArray();
        return true;
    }

    // After the parse: the records of the last chunk. False when one fails.
    bool finish() { return decodeChunk(); }

private:
    bool decodeChunk()
    {
        DecodedRecords decoded = decode(m_events.chunk(), m_decoder);
        m_events.clearChunk();
        if (decoded.failedAt >= 0)
            return false;
        if (!decoded.transactions.isEmpty())
            runs.push_back(std::move(decoded.transactions));
        return true;
    }

    ListEvents m_events;
    TransactionDecoder m_decoder;
    bool m_open = false;
};

struct ListPiece
{
    qsizetype begin = 0;
    qsizetype end = 0;
    bool last = false;
    bool read = false;
    std::vector<QList<Transaction>> runs;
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
    if (reader.Parse<workspaceParseFlags>(is, handler).IsError() || !handler.finish() || handler.runs.empty())
        return;
    piece.runs = std::move(handler.runs);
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
    if (reader.Parse<workspaceParseFlags>(is, handler).IsError() || !handler.root || !handler.failure.isEmpty()
        || handler.rootListKeys != 1 || handler.listAt != rest.listAt) {
        return;
    }
    rest.state = SavedState::fromJson(*handler.root, nullptr);
}

} // namespace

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
    forEachInPool(jobs, [&](size_t job) {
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
    std::vector<QList<Transaction>> runs;
    for (ListPiece &piece : pieces)
        std::move(piece.runs.begin(), piece.runs.end(), std::back_inserter(runs));
    rest.state->transactions = joinInOrder(runs);
    return std::move(rest.state);
}

} // namespace bw
