// Merging a batch that has been read into a saved state, and the import messages that tell
// what the merge did.

#include "ImportMerge.h"

#include "ContentIds.h"
#include "PoolRanges.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace bw {

namespace {

const QString replacedNote = QStringLiteral(
    "The file at this path has been replaced by a different download, so it can't be read again. "
    "Its transactions here are unchanged.");

// The workspace's transactions while a batch merges: those held before, then the ones the batch
// appends, with what each source name holds and where the ids that the merge asks about are,
// so that no step of the merge walks the whole workspace once per file. The held list is
// never written (the undo step shares it); removed transactions are only marked dead, and
// takeSorted() builds the new list once at the end.
class MergeIndex
{
public:
    // `askedIDs`: every id hasID() and removeID() will be given.
    MergeIndex(QList<Transaction> held, const QSet<QString> &askedIDs)
        : m_held(std::move(held)), m_heldCount(m_held.size()), m_askedIDs(askedIDs)
    {
        m_alive.assign(size_t(m_heldCount), 1);
        m_nextInSource.assign(size_t(m_heldCount), -1);
        m_nextWithID.assign(size_t(m_heldCount), -1);
        m_ids.reserve(askedIDs.size());
        for (qsizetype i = 0; i < m_heldCount; ++i)
            link(i);
    }

    const Transaction &at(qsizetype i) const { return i < m_heldCount ? m_held[i] : m_added[i - m_heldCount]; }

    // The live transactions of a source name, in stored order.
    QList<qsizetype> held(const QString &source) const
    {
        QList<qsizetype> found;
        const auto chain = m_sources.constFind(source);
        if (chain == m_sources.cend())
            return found;
        for (qsizetype i = chain->first; i >= 0; i = m_nextInSource[size_t(i)]) {
            if (m_alive[size_t(i)])
                found.append(i);
        }
        return found;
    }

    bool hasSource(const QString &source) const
    {
        const auto chain = m_sources.constFind(source);
        if (chain == m_sources.cend())
            return false;
        for (qsizetype i = chain->first; i >= 0; i = m_nextInSource[size_t(i)]) {
            if (m_alive[size_t(i)])
                return true;
        }
        return false;
    }

    bool hasID(const QString &id) const
    {
        Q_ASSERT(m_askedIDs.contains(id));
        const auto chain = m_ids.constFind(id);
        if (chain == m_ids.cend())
            return false;
        for (qsizetype i = *chain; i >= 0; i = m_nextWithID[size_t(i)]) {
            if (m_alive[size_t(i)])
                return true;
        }
        return false;
    }

    void remove(qsizetype i) { m_alive[size_t(i)] = 0; }

    // Every live transaction with the id, whichever statement holds it; gives how many there were.
    qsizetype removeID(const QString &id)
    {
        Q_ASSERT(m_askedIDs.contains(id));
        const auto chain = m_ids.constFind(id);
        if (chain == m_ids.cend())
            return 0;
        qsizetype removed = 0;
        for (qsizetype i = *chain; i >= 0; i = m_nextWithID[size_t(i)]) {
            removed += m_alive[size_t(i)];
            m_alive[size_t(i)] = 0;
        }
        return removed;
    }

    void reserveAdded(qsizetype count) { m_added.reserve(m_added.size() + count); }

    void append(Transaction t)
    {
        m_added.append(std::move(t));
        m_alive.push_back(1);
        m_nextInSource.push_back(-1);
        m_nextWithID.push_back(-1);
        link(m_heldCount + m_added.size() - 1);
    }

    // The live transactions by date, then source name, equal ones in the order they have here.
    // The list is filled in ranges on the pool's threads.
    QList<Transaction> takeSorted(QList<qsizetype> *origins, QThreadPool *pool)
    {
        std::vector<qsizetype> order;
        order.reserve(m_alive.size());
        for (size_t i = 0; i < m_alive.size(); ++i) {
            if (m_alive[i])
                order.push_back(qsizetype(i));
        }
        const auto before = [this](qsizetype a, qsizetype b) {
            const Transaction &x = at(a);
            const Transaction &y = at(b);
            if (x.date != y.date)
                return x.date < y.date;
            // A statement's transactions share their source name's text.
            if (x.sourceFile.constData() == y.sourceFile.constData())
                return false;
            return x.sourceFile < y.sourceFile;
        };
        // What the workspace held is in order already, unless an older file stored it
        // otherwise; then only the batch's few transactions need sorting and merging in. A
        // stable merge of the two runs equals a stable sort of the whole.
        const auto split = std::partition_point(order.begin(), order.end(),
                                                [this](qsizetype i) { return i < m_heldCount; });
        if (std::is_sorted(order.begin(), split, before)) {
            // A statement mostly comes in order already (an export that runs newest first is
            // turned around by its reader).
            if (!std::is_sorted(split, order.end(), before))
                std::stable_sort(split, order.end(), before);
            std::inplace_merge(order.begin(), split, order.end(), before);
        } else {
            std::stable_sort(order.begin(), order.end(), before);
        }

        const qsizetype n = qsizetype(order.size());
        QList<Transaction> sorted(n);
        Transaction *const out = sorted.data();
        Transaction *const added = m_added.data();
        qsizetype *from = nullptr;
        if (origins) {
            origins->resize(n);
            from = origins->data();
        }
        // Each position is written by one range, and each added transaction moved by one.
        inPoolRanges(n, 4096, [&](qsizetype, qsizetype begin, qsizetype end) {
            for (qsizetype k = begin; k < end; ++k) {
                const qsizetype i = order[size_t(k)];
                if (i < m_heldCount)
                    out[k] = m_held.at(i);
                else
                    out[k] = std::move(added[i - m_heldCount]);
                if (from)
                    from[k] = i < m_heldCount ? i : -1;
            }
        }, pool ? pool : QThreadPool::globalInstance());
        return sorted;
    }

private:
    void link(qsizetype i)
    {
        const Transaction &t = at(i);
        // A statement's transactions mostly stand together: the last source name found is
        // usually the next one's too.
        if (!m_lastSource || t.sourceFile != m_lastSourceName) {
            auto chain = m_sources.find(t.sourceFile);
            if (chain == m_sources.end())
                chain = m_sources.insert(t.sourceFile, {i, i});
            m_lastSource = &chain.value();
            m_lastSourceName = t.sourceFile;
        }
        if (m_lastSource->second != i) {
            m_nextInSource[size_t(m_lastSource->second)] = i;
            m_lastSource->second = i;
        }

        if (!m_askedIDs.contains(t.id))
            return;
        auto id = m_ids.find(t.id);
        if (id == m_ids.end()) {
            m_ids.insert(t.id, i);
        } else {
            m_nextWithID[size_t(i)] = *id;
            *id = i;
        }
    }

    const QList<Transaction> m_held;
    const qsizetype m_heldCount;
    QList<Transaction> m_added;
    const QSet<QString> &m_askedIDs;
    std::vector<char> m_alive;
    std::vector<qsizetype> m_nextInSource;                      // next index of the same source name
    std::vector<qsizetype> m_nextWithID;                        // next index of the same id
    QHash<QString, std::pair<qsizetype, qsizetype>> m_sources;  // first and last index
    QHash<QString, qsizetype> m_ids;                            // the latest index with the id
    std::pair<qsizetype, qsizetype> *m_lastSource = nullptr;
    QString m_lastSourceName;
};

QStringList sortedDistinct(QSet<QString> names)
{
    QStringList list(names.cbegin(), names.cend());
    std::sort(list.begin(), list.end());
    return list;
}

// "Statement.pdf" -> "Statement (2).pdf", "Statement (3).pdf"…: the first name that neither
// the workspace's sources nor any of its transactions use.
QString nameBeside(const QString &name, const SavedState &state, const MergeIndex &index)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot > 0 ? name.first(dot) : name;
    const QString extension = dot > 0 ? name.sliced(dot) : QString();
    for (int n = 2;; ++n) {
        const QString candidate = stem + QStringLiteral(" (") + QString::number(n) + u')' + extension;
        if (!state.sources.contains(candidate) && !index.hasSource(candidate))
            return candidate;
    }
}

// A statement read again whose transactions all changed their ids, one for one by date and
// amount (a relabelled export moves to another institution), keeps its category choices and
// check marks on the new ids.
void carryOver(SavedState &state, QList<Transaction> vanished, QList<Transaction> added)
{
    if (vanished.isEmpty() || vanished.size() != added.size())
        return;
    const auto byDate = [](const Transaction &a, const Transaction &b) { return a.date < b.date; };
    std::stable_sort(vanished.begin(), vanished.end(), byDate);
    std::stable_sort(added.begin(), added.end(), byDate);
    for (qsizetype k = 0; k < vanished.size(); ++k) {
        if (vanished[k].date != added[k].date || vanished[k].amount != added[k].amount)
            return;
    }
    for (qsizetype k = 0; k < vanished.size(); ++k) {
        const QString &from = vanished[k].id;
        const QString &to = added[k].id;
        if (const auto category = state.overrides.constFind(from); category != state.overrides.cend()) {
            const QString chosen = *category;
            state.overrides.remove(from);
            state.overrides.insert(to, chosen);
        }
        if (state.checked.remove(from))
            state.checked.insert(to);
    }
}

} // namespace

qsizetype MergeRecord::filesMerged() const
{
    return std::count_if(files.cbegin(), files.cend(), [](const MergedFile &f) { return f.outcome == MergedFile::Outcome::Merged; });
}

qsizetype MergeRecord::transactionsMerged() const
{
    qsizetype n = 0;
    for (const MergedFile &f : files)
        n += f.outcome == MergedFile::Outcome::Merged ? f.transactions : 0;
    return n;
}

qsizetype MergeRecord::filesSkipped() const
{
    return std::count_if(files.cbegin(), files.cend(), [](const MergedFile &f) { return f.outcome == MergedFile::Outcome::Skipped; });
}

qsizetype MergeRecord::filesWithWarnings() const
{
    return std::count_if(files.cbegin(), files.cend(), [](const MergedFile &f) {
        return f.outcome == MergedFile::Outcome::Merged && !f.warnings.isEmpty();
    });
}

MergeResult mergeReadings(SavedState state, const QList<ReadResult> &results, bool rereading, const QDateTime &now,
                          QThreadPool *pool)
{
    // Every statement's transactions as they will be stored: renamed accounts first, so that
    // the content ids carry the new names.
    QList<QList<Transaction>> freshLists;
    freshLists.reserve(results.size());
    QSet<QString> askedIDs(state.overrides.keyBegin(), state.overrides.keyEnd());
    qsizetype batchSize = 0;
    for (const ReadResult &result : results)
        batchSize += result.statement.transactions.size();
    askedIDs.reserve(askedIDs.size() + batchSize);
    for (const ReadResult &result : results) {
        QList<Transaction> fresh = result.statement.transactions;
        if (!state.accountRenames.isEmpty()) {
            for (Transaction &t : fresh) {
                const auto renamed = state.accountRenames.constFind(accountKey(t));
                if (renamed == state.accountRenames.cend())
                    continue;
                // The institution is pinned first: without one it is told by the account name,
                // and the new name could move the transaction to another institution.
                if (!t.institution)
                    t.institution = t.bank();
                t.account = *renamed;
            }
        }
        fresh = withContentIDs(std::move(fresh), pool);
        for (const Transaction &t : std::as_const(fresh))
            askedIDs.insert(t.id);
        freshLists.append(std::move(fresh));
    }

    MergeIndex index(std::move(state.transactions), askedIDs);
    const auto orphaned = [&] {
        qsizetype n = 0;
        for (auto it = state.overrides.cbegin(); it != state.overrides.cend(); ++it) {
            if (!index.hasID(it.key()))
                ++n;
        }
        return n;
    };
    const qsizetype orphansBefore = orphaned();

    MergeResult out;
    MergeRecord &record = out.record;
    record.files.reserve(results.size());

    for (qsizetype r = 0; r < results.size(); ++r) {
        const ReadResult &result = results[r];
        const ParsedStatement &statement = result.statement;
        QString f = statement.fileName;
        MergedFile &file = record.files.emplace_back();
        file.fileName = statement.fileName;
        file.sourceName = f;
        file.path = result.path;
        file.warnings = statement.warnings;

        if (statement.transactions.isEmpty()) {
            file.outcome = MergedFile::Outcome::Empty;
            continue;
        }

        QList<Transaction> fresh = std::move(freshLists[r]);
        QSet<QString> freshIDs;
        freshIDs.reserve(fresh.size());
        for (const Transaction &t : std::as_const(fresh))
            freshIDs.insert(t.id);

        QList<qsizetype> held = index.held(f);

        // Another file of the same name (two banks' "Statement.pdf") that shares no transaction
        // with the statement kept under the name is a different statement: it is kept beside
        // it rather than replacing it. The same file at its own path, a copy of the same
        // statement, or an overlapping one of the same account still replaces.
        if (!rereading && !held.isEmpty()) {
            const QString storedPath = state.sources.value(f);
            const auto info = state.sourceInfo.constFind(f);
            const bool sameBytes = result.fileHash && info != state.sourceInfo.cend() && info->fileHash == result.fileHash;
            const bool shared = std::any_of(held.cbegin(), held.cend(),
                                            [&](qsizetype i) { return freshIDs.contains(index.at(i).id); });
            if (!storedPath.isEmpty() && storedPath != result.path && !sameBytes && !shared) {
                f = nameBeside(f, state, index);
                for (Transaction &t : fresh)
                    t.sourceFile = f;
                held.clear();
                file.sourceName = f;
            }
        }

        QSet<QString> heldIDs;
        heldIDs.reserve(held.size());
        for (qsizetype i : std::as_const(held))
            heldIDs.insert(index.at(i).id);

        if (rereading && !held.isEmpty()) {
            const qsizetype matched = std::count_if(held.cbegin(), held.cend(),
                                                    [&](qsizetype i) { return freshIDs.contains(index.at(i).id); });
            if (matched * 2 < held.size()) {
                file.outcome = MergedFile::Outcome::Skipped;
                file.held = held.size();
                file.matching = matched;
                SourceInfo info;
                if (const auto kept = state.sourceInfo.constFind(f); kept != state.sourceInfo.cend()) {
                    info = *kept;
                } else {
                    QSet<QString> accounts;
                    for (qsizetype i : std::as_const(held)) {
                        const Transaction &t = index.at(i);
                        if (!info.periodStart || t.date < *info.periodStart)
                            info.periodStart = t.date;
                        if (!info.periodEnd || t.date > *info.periodEnd)
                            info.periodEnd = t.date;
                        accounts.insert(t.account);
                    }
                    info.count = int(held.size());
                    info.accounts = sortedDistinct(std::move(accounts));
                    info.checkedAt = now;
                }
                info.note = replacedNote;
                state.sourceInfo.insert(f, info);
                continue;
            }
        }

        QList<Transaction> vanished;
        for (qsizetype i : std::as_const(held)) {
            if (!freshIDs.contains(index.at(i).id))
                vanished.append(index.at(i));
        }
        file.replaced = vanished.size();
        if (vanished.isEmpty()) {
            // Nothing to carry choices over from: only the count of the added ones is needed.
            file.added = std::count_if(fresh.cbegin(), fresh.cend(), [&](const Transaction &t) { return !heldIDs.contains(t.id); });
        } else {
            QList<Transaction> added;
            for (const Transaction &t : std::as_const(fresh)) {
                if (!heldIDs.contains(t.id))
                    added.append(t);
            }
            file.added = added.size();
            carryOver(state, std::move(vanished), std::move(added));
        }

        // A copy of one of these transactions kept under another statement moves here too.
        for (qsizetype i : std::as_const(held))
            index.remove(i);
        for (const Transaction &t : std::as_const(fresh))
            file.takenOver += index.removeID(t.id);

        SourceInfo info;
        info.warnings = statement.warnings;
        QSet<QString> accounts;
        for (const Transaction &t : std::as_const(fresh)) {
            if (!info.periodStart || t.date < *info.periodStart)
                info.periodStart = t.date;
            if (!info.periodEnd || t.date > *info.periodEnd)
                info.periodEnd = t.date;
            accounts.insert(t.account);
        }
        if (statement.periodStart)
            info.periodStart = statement.periodStart;
        if (statement.periodEnd)
            info.periodEnd = statement.periodEnd;
        info.count = int(fresh.size());
        info.accounts = sortedDistinct(std::move(accounts));
        info.checkedAt = now;
        info.fileHash = result.fileHash;

        file.outcome = MergedFile::Outcome::Merged;
        file.transactions = fresh.size();
        index.reserveAdded(fresh.size());
        for (Transaction &t : fresh)
            index.append(std::move(t));
        state.sources.insert(f, result.path);
        state.sourceInfo.insert(f, info);
    }

    // Statements whose every transaction now belongs to another file are forgotten.
    for (auto it = state.sources.begin(); it != state.sources.end();) {
        if (index.hasSource(it.key())) {
            ++it;
        } else {
            record.forgottenSources.append(it.key());
            it = state.sources.erase(it);
        }
    }
    for (auto it = state.sourceInfo.begin(); it != state.sourceInfo.end();)
        it = index.hasSource(it.key()) ? std::next(it) : state.sourceInfo.erase(it);

    record.newOrphans = orphaned() - orphansBefore;
    state.transactions = index.takeSorted(&out.origins, pool);
    out.state = std::move(state);
    return out;
}

QStringList importMessages(const MergeRecord &record, const QString &workspaceName, bool undoRecorded)
{
    const qsizetype filesMerged = record.filesMerged();
    const qsizetype filesSkipped = record.filesSkipped();

    QString summary;
    if (filesMerged > 0) {
        summary = QStringLiteral("Imported ") + QString::number(record.transactionsMerged())
            + QStringLiteral(" transactions into “") + workspaceName + QStringLiteral("” from ")
            + QString::number(filesMerged) + QStringLiteral(" file(s).");
    } else {
        summary = QStringLiteral("Nothing was imported into “") + workspaceName + QStringLiteral("”.");
    }
    if (filesSkipped > 0)
        summary += u' ' + QString::number(filesSkipped) + QStringLiteral(" file(s) skipped.");
    if (filesMerged > 0) {
        const qsizetype filesWithWarnings = record.filesWithWarnings();
        if (filesWithWarnings == 0)
            summary += QStringLiteral(" Every balance checked out.");
        else
            summary += u' ' + QString::number(filesWithWarnings)
                + QStringLiteral(" file(s) didn't fully check out — see Statements.");
    }

    QStringList messages{summary};
    for (const MergedFile &file : record.files) {
        switch (file.outcome) {
        case MergedFile::Outcome::Empty:
            messages.append(file.fileName + QStringLiteral(": no transactions found. ") + file.warnings.join(u' '));
            break;
        case MergedFile::Outcome::Skipped:
            // The file's own warnings are not reported: nothing of its reading was kept.
            messages.append(file.sourceName + QStringLiteral(": skipped. The file at ") + file.path
                            + QStringLiteral(" now holds different transactions (") + QString::number(file.matching)
                            + QStringLiteral(" of ") + QString::number(file.held)
                            + QStringLiteral(" match), probably a newer download saved under the same name. "
                                             "To add it, use Add Statements; you'll be asked which account it's from."));
            break;
        case MergedFile::Outcome::Merged:
            for (const QString &warning : file.warnings)
                messages.append(file.sourceName + QStringLiteral(": ") + warning);
            break;
        }
    }

    if (record.newOrphans > 0) {
        QString orphans = QString::number(record.newOrphans)
            + QStringLiteral(" category choice(s) you made no longer match a transaction.");
        // Pointing at Undo when no step was recorded would send the user to a menu item that
        // undoes something else, or nothing.
        if (undoRecorded)
            orphans += QStringLiteral(" Use Edit ▸ Undo Import to put things back.");
        messages.append(orphans);
    }
    return messages;
}

} // namespace bw
