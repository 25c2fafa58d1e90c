#include "WorkspaceFileHandler.h"

#include <utility>

namespace bw {

WorkspaceFileHandler::WorkspaceFileHandler(List list) : m_list(list) {}

WorkspaceFileHandler::~WorkspaceFileHandler()
{
    discardChunks();
}

// Joins the chunks in order; the rest of the list is decoded here meanwhile.
void WorkspaceFileHandler::finishList()
{
    if (m_list == List::Skip) {
        m_events.reset();
        transactions = QList<Transaction>();
        failure.clear();
        return;
    }
    DecodedRecords last = decode(m_events->chunk());
    const qsizetype refusedAt = m_events->refusedAt();
    m_events.reset();
    std::vector<DecodedRecords> decoded;
    decoded.reserve(m_chunks.size() + 1);
    for (QFuture<DecodedRecords> &chunk : m_chunks)
        decoded.push_back(chunk.takeResult());
    m_chunks.clear();
    decoded.push_back(std::move(last));

    // Records after an item that is no record were only skipped: the file is unreadable unless a
    // later "transactions" key replaces the list. A record before it that fails comes first in
    // the file, so its failure is the one reported.
    failure = refusedAt >= 0 ? QStringLiteral("transaction %1: a transaction is not an object").arg(refusedAt) : QString();
    for (size_t i = 0; i < decoded.size(); ++i) {
        if (decoded[i].failedAt >= 0) {
            failure = QStringLiteral("transaction %1: %2")
                          .arg(qsizetype(i) * ListEvents::chunkRecords + decoded[i].failedAt + 1)
                          .arg(decoded[i].failure);
            transactions = QList<Transaction>();
            return;
        }
    }
    std::vector<QList<Transaction>> runs;
    runs.reserve(decoded.size());
    for (DecodedRecords &d : decoded)
        runs.push_back(std::move(d.transactions));
    transactions = joinInOrder(runs);
}

void WorkspaceFileHandler::discardChunks()
{
    for (QFuture<DecodedRecords> &chunk : m_chunks)
        chunk.waitForFinished();
    m_chunks.clear();
}

bool WorkspaceFileHandler::add(JsonValue v)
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

} // namespace bw
