/*
 * Turns noted parser events back into transactions by replaying them on a decoder, and joins the
 * lists that separate runs produced. Events hold only pointers to their text, so that text must
 * outlive the decoding.
 */
#include "RecordEvents.h"

#include "PoolRanges.h"

#include "kit/TransactionDecoder.h"

#include <cstring>
#include <span>
#include <utility>

namespace bw {

// Only the first count events are copied and the rest stays uninitialized, so to must be no less
// than count.
void RecordChunk::grow(size_t to)
{
    auto larger = std::make_unique_for_overwrite<RecordEvent[]>(to);
    std::copy_n(events.get(), count, larger.get());
    events = std::move(larger);
    capacity = to;
}

DecodedRecords decode(const RecordChunk &chunk, TransactionDecoder &decoder)
{
    DecodedRecords decoded;
    decoded.transactions.reserve(chunk.records);
    for (const RecordEvent &e : std::span(chunk.events.get(), chunk.count)) {
        switch (e.kind) {
        case RecordEventKind::Begin: decoder.begin(); break;
        case RecordEventKind::Key: decoder.key(e.text, e.length); break;
        case RecordEventKind::String: decoder.string(e.text, e.length); break;
        case RecordEventKind::Number: decoder.number(e.text, e.length); break;
        case RecordEventKind::Null: decoder.null(); break;
        case RecordEventKind::Bool: decoder.boolean(); break;
        case RecordEventKind::StartObject: decoder.startContainer(false); break;
        case RecordEventKind::StartArray: decoder.startContainer(true); break;
        case RecordEventKind::End: decoder.endContainer(); break;
        case RecordEventKind::Finish: {
            auto t = decoder.finish(&decoded.failure);
            if (!t) {
                // Each finished record added one transaction, so the size is the failed record's
                // index: if the third fails, two are kept and this is 2.
                decoded.failedAt = decoded.transactions.size();
                return decoded;
            }
            decoded.transactions.append(std::move(*t));
            break;
        }
        }
    }
    return decoded;
}

DecodedRecords decode(const RecordChunk &chunk)
{
    TransactionDecoder decoder;
    return decode(chunk, decoder);
}

QList<Transaction> joinInOrder(std::vector<QList<Transaction>> &runs)
{
    // Without handing work to the pool, where a reader running on the pool itself would wait
    // for threads that are busy with the rest of a file's pieces.
    if (runs.size() == 1)
        return std::exchange(runs.front(), QList<Transaction>());
    // Each run's first position in the joined list: runs of 3, 0 and 2 records start at 0, 3 and
    // 3, with a total of 5.
    std::vector<qsizetype> firsts;
    firsts.reserve(runs.size());
    qsizetype total = 0;
    for (const QList<Transaction> &run : runs) {
        firsts.push_back(total);
        total += run.size();
    }
    // Finds a run's index from its address, so it must be given the vector's own element, never a
    // copy.
    const auto firstOf = [&](const QList<Transaction> &run) { return firsts[size_t(&run - runs.data())]; };
    // The list's memory is fresh: touched first on the pool's threads, which take its page
    // faults side by side, it is then only written here.
    QList<Transaction> list;
    list.reserve(total);
    char *const storage = reinterpret_cast<char *>(list.data());
    forEachInPool(runs, [&](QList<Transaction> &run) {
        if (!run.isEmpty())
            std::memset(storage + firstOf(run) * qsizetype(sizeof(Transaction)), 0, size_t(run.size()) * sizeof(Transaction));
    });
    // Stays within the reserved capacity, so the memory touched above is kept. It must come before
    // the moves, which assign to transactions that already exist.
    list.resize(total);
    Transaction *const out = list.data();
    // The runs fill separate stretches of the list, so the threads need no lock. Clearing each run
    // here also frees its emptied records on the pool's threads.
    forEachInPool(runs, [&](QList<Transaction> &run) {
        std::move(run.begin(), run.end(), out + firstOf(run));
        run = QList<Transaction>();
    });
    return list;
}

} // namespace bw
