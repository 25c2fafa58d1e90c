#pragma once

// The records of a transaction list as the parser meets them. Both ways of reading a workspace
// file's list (in one pass, and in pieces) note each record's events here and decode them with
// the one TransactionDecoder, so they cannot read a record differently.

#include "kit/Transaction.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace bw {

class TransactionDecoder;

// What the parser met inside one transaction record, in order: the calls to make on a
// TransactionDecoder, with the text they carry. Texts point into the text being parsed, where
// the in-place parse left them decoded and ended by a zero byte.
enum class RecordEventKind : quint8 { Begin, Key, String, Number, Null, Bool, StartObject, StartArray, End, Finish };

struct RecordEvent
{
    const char *text;
    quint32 length;
    RecordEventKind kind;
};

// A run of whole records' events.
struct RecordChunk
{
    // Noted for every value of 100,000 records on the parser's thread, so kept to a store and
    // an increment: a plain buffer grown by hand.
    std::unique_ptr<RecordEvent[]> events;
    size_t count = 0;
    size_t capacity = 0;
    qsizetype records = 0;

    Q_ALWAYS_INLINE void add(RecordEventKind kind, const char *text, size_t length)
    {
        if (Q_UNLIKELY(count == capacity))
            grow(std::max<size_t>(capacity * 2, 1024));
        events[count++] = {text, quint32(length), kind};
    }

    Q_NEVER_INLINE void grow(size_t to);
};

// A run of records decoded.
struct DecodedRecords
{
    QList<Transaction> transactions;
    qsizetype failedAt = -1;   // the record that failed, counted from the run's first
    QString failure;
};

// Decodes the records of `chunk` in order with `decoder`, up to the first that fails.
DecodedRecords decode(const RecordChunk &chunk, TransactionDecoder &decoder);
// The same with a decoder of its own.
DecodedRecords decode(const RecordChunk &chunk);

// Notes the events inside one transaction list, in chunks of whole records. The parser's events
// inside the list go here, never the list's own brackets. An item that is not an object refuses
// the list: from there on nothing is noted, as when the list is only to be skipped.
class ListEvents
{
public:
    // Enough records that starting a chunk costs little beside decoding it, few enough that
    // the first chunks start early and threads share the work evenly.
    static constexpr qsizetype chunkRecords = 2048;

    ListEvents() { m_chunk.grow(eventsPerChunk); }

    // A scalar value: false when it is an item of the list (and so refuses it).
    bool value(RecordEventKind kind, const char *text = nullptr, size_t length = 0)
    {
        if (!m_noting)
            return false;
        if (m_depth == 0) {
            refuse();
            return false;
        }
        m_chunk.add(kind, text, length);
        return true;
    }
    void key(const char *text, size_t length)
    {
        if (m_noting)
            m_chunk.add(RecordEventKind::Key, text, length);
    }
    void startObject()
    {
        const bool record = m_depth++ == 0;
        if (m_noting)
            m_chunk.add(record ? RecordEventKind::Begin : RecordEventKind::StartObject, nullptr, 0);
    }
    // True when the object ended a record that fills the chunk.
    bool endObject()
    {
        if (--m_depth > 0) {
            if (m_noting)
                m_chunk.add(RecordEventKind::End, nullptr, 0);
            return false;
        }
        if (!m_noting)
            return false;
        m_chunk.add(RecordEventKind::Finish, nullptr, 0);
        ++m_records;
        return ++m_chunk.records == chunkRecords;
    }
    // False when it is an item of the list (a list where a record should be).
    bool startArray()
    {
        if (m_depth++ == 0) {
            refuse();
            return false;
        }
        if (m_noting)
            m_chunk.add(RecordEventKind::StartArray, nullptr, 0);
        return m_noting;
    }
    void endArray()
    {
        if (--m_depth > 0 && m_noting)
            m_chunk.add(RecordEventKind::End, nullptr, 0);
    }

    // Between two items of the list: the next ']' is the list's own.
    bool betweenItems() const { return m_depth == 0; }
    // The item, counted from 1, that was no record, or -1.
    qsizetype refusedAt() const { return m_refusedAt; }

    // Notes nothing more: the list is only passed over.
    void skip() { m_noting = false; }

    // The records noted since the last chunk was taken.
    RecordChunk takeChunk()
    {
        RecordChunk chunk = std::move(m_chunk);
        m_chunk = RecordChunk();
        m_chunk.grow(eventsPerChunk);
        return chunk;
    }
    const RecordChunk &chunk() const { return m_chunk; }
    // Forgets the chunk's records, keeping its memory for the next.
    void clearChunk()
    {
        m_chunk.count = 0;
        m_chunk.records = 0;
    }

private:
    // A record of a saved file has some 30 events (a key and a value per field, its details).
    static constexpr size_t eventsPerChunk = chunkRecords * 32;

    // Records after it are only skipped.
    void refuse()
    {
        if (m_noting)
            m_refusedAt = m_records + 1;
        m_noting = false;
    }

    RecordChunk m_chunk;
    int m_depth = 0;   // 1 in a record, more in what a record holds
    qsizetype m_records = 0;   // whole records so far
    qsizetype m_refusedAt = -1;
    bool m_noting = true;
};

// Joins runs of records into one list in their order, each run left empty. The records are moved
// into place on the pool's threads: moving 100,000 of them (and touching the list's fresh memory)
// was a tenth of a load.
QList<Transaction> joinInOrder(std::vector<QList<Transaction>> &runs);

} // namespace bw
