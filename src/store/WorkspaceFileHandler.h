#pragma once

#include "RecordEvents.h"

#include "kit/Json.h"

#include <rapidjson/reader.h>

#include <QByteArray>
#include <QFuture>
#include "PoolRanges.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace bw {

// How every workspace file text is parsed: numbers as their exact text, iteratively (nesting
// however deep cannot exhaust the stack, which matters on the pool's threads above all) and in
// place (each string decoded where it stands instead of copied aside first).
inline constexpr unsigned workspaceParseFlags =
    rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseIterativeFlag | rapidjson::kParseInsituFlag;

// Builds a value tree of a workspace file except for the root's "transactions" list, whose
// records are decoded as they arrive (or only passed over). As with any duplicate key, a later
// "transactions" replaces an earlier one, together with whatever was wrong with it.
//
// Nearly all of a workspace file is its transaction list. Building a value tree of the whole
// file and decoding it afterwards costs several times the parse itself (allocating and freeing
// the tree, looking up every key of every record), so the records are noted from the parser's
// events; only the rest of the file, a few kilobytes, goes through a tree. Decoding the records
// (their texts, numbers and dates) costs more than parsing them, so runs of records are decoded
// on the pool's threads while the parse goes on; they are joined in order at the end of the
// list, the first failure in the file's order being the one reported.
class WorkspaceFileHandler : public NumbersAsTextHandler
{
public:
    enum class List {
        Decode,   // the records become `transactions`, or a failure
        Skip,     // the records are passed over: only the rest of the file is wanted
    };

    explicit WorkspaceFileHandler(List list = List::Decode);
    // The decoding chunks read the parsed text: none may outlive the parse, even one the parser
    // gave up on halfway.
    ~WorkspaceFileHandler();

    std::optional<JsonValue> root;   // without the root's "transactions"
    std::optional<QList<Transaction>> transactions;
    QString failure;   // why the list of transactions that counts is unreadable
    // Where the parse stands, for the checks below; may be left unset.
    rapidjson::InsituStringStream *stream = nullptr;
    int rootListKeys = 0;   // how many times the root has a "transactions" key
    qsizetype listAt = -1;   // where the last root "transactions" list opened, in the text

    bool Null()
    {
        if (inList()) {
            m_events->value(RecordEventKind::Null);
            return true;
        }
        return add(JsonValue::null());
    }
    bool Bool(bool b)
    {
        if (inList()) {
            m_events->value(RecordEventKind::Bool);
            return true;
        }
        return add(JsonValue::boolean(b));
    }
    bool RawNumber(const char *str, rapidjson::SizeType length, bool)
    {
        if (inList()) {
            m_events->value(RecordEventKind::Number, str, length);
            return true;
        }
        return add(JsonValue::number(QString::fromLatin1(str, qsizetype(length))));
    }
    bool String(const char *str, rapidjson::SizeType length, bool)
    {
        if (inList()) {
            m_events->value(RecordEventKind::String, str, length);
            return true;
        }
        return add(JsonValue::string(QString::fromUtf8(str, qsizetype(length))));
    }
    bool Key(const char *str, rapidjson::SizeType length, bool)
    {
        if (inList()) {
            m_events->key(str, length);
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
            m_events->startObject();
            return true;
        }
        m_stack.emplace_back();
        return true;
    }
    bool EndObject(rapidjson::SizeType)
    {
        if (inList()) {
            // A full chunk is decoded on the pool while the parse goes on.
            if (m_events->endObject())
                m_chunks.push_back(runInPool([chunk = m_events->takeChunk()] { return decode(chunk); }, QThreadPool::globalInstance()));
            return true;
        }
        JsonValue v = JsonValue::object(std::move(m_stack.back().members));
        m_stack.pop_back();
        return add(std::move(v));
    }
    bool StartArray()
    {
        if (inList()) {
            m_events->startArray();
            return true;
        }
        if (m_stack.size() == 1 && m_stack.back().key == u"transactions") {
            // The iterative parser announces a list before it takes its bracket.
            listAt = stream ? qsizetype(stream->Tell()) : -1;
            m_listOpen = true;
            discardChunks();
            m_events.emplace();
            if (m_list == List::Skip)
                m_events->skip();
            return true;
        }
        Frame frame;
        frame.isArray = true;
        m_stack.push_back(std::move(frame));
        return true;
    }
    bool EndArray(rapidjson::SizeType)
    {
        if (!inList()) {
            Frame frame = std::move(m_stack.back());
            m_stack.pop_back();
            return add(JsonValue::array(std::move(frame.items)));
        }
        if (!m_events->betweenItems()) {
            m_events->endArray();
            return true;
        }
        // The end of the list itself.
        m_listOpen = false;
        m_stack.back().members.removeIf([](const JsonValue::Member &m) { return m.first == u"transactions"; });
        m_stack.back().key.clear();
        finishList();
        return true;
    }

private:
    struct Frame
    {
        bool isArray = false;
        QList<JsonValue> items;
        QList<JsonValue::Member> members;
        QString key;
    };

    bool inList() const { return m_listOpen; }
    bool add(JsonValue v);
    void finishList();
    void discardChunks();

    const List m_list;
    std::vector<Frame> m_stack;
    std::optional<ListEvents> m_events;   // while a root list is open
    std::vector<QFuture<DecodedRecords>> m_chunks;
    bool m_listOpen = false;
};

} // namespace bw
