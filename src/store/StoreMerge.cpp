// Merging a batch that has been read: one undo step "Import" that replaces what earlier
// readings brought, carries category choices and check marks over and composes the import
// messages.

#include "Store.h"

#include "ContentIds.h"

#include "kit/MerchantKey.h"

#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <tuple>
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

    // Every live transaction with the id, whichever statement holds it.
    void removeID(const QString &id)
    {
        Q_ASSERT(m_askedIDs.contains(id));
        const auto chain = m_ids.constFind(id);
        if (chain == m_ids.cend())
            return;
        for (qsizetype i = *chain; i >= 0; i = m_nextWithID[size_t(i)])
            m_alive[size_t(i)] = 0;
    }

    void append(Transaction t)
    {
        m_added.append(std::move(t));
        m_alive.push_back(1);
        m_nextInSource.push_back(-1);
        m_nextWithID.push_back(-1);
        link(m_heldCount + m_added.size() - 1);
    }

    // The live transactions by date, then source name, equal ones in the order they have here.
    QList<Transaction> takeSorted(QList<qsizetype> *origins)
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
            return x.sourceFile < y.sourceFile;
        };
        // What the workspace held is in order already, unless an older file stored it
        // otherwise; then only the batch's few transactions need sorting and merging in. A
        // stable merge of the two runs equals a stable sort of the whole.
        const auto split = std::partition_point(order.begin(), order.end(),
                                                [this](qsizetype i) { return i < m_heldCount; });
        if (std::is_sorted(order.begin(), split, before)) {
            std::stable_sort(split, order.end(), before);
            std::inplace_merge(order.begin(), split, order.end(), before);
        } else {
            std::stable_sort(order.begin(), order.end(), before);
        }

        QList<Transaction> sorted;
        sorted.reserve(qsizetype(order.size()));
        if (origins) {
            origins->clear();
            origins->reserve(qsizetype(order.size()));
        }
        for (qsizetype i : order) {
            if (i < m_heldCount)
                sorted.append(m_held[i]);
            else
                sorted.append(std::move(m_added[i - m_heldCount]));
            if (origins)
                origins->append(i < m_heldCount ? i : -1);
        }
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

} // namespace

QStringList Store::mergeImport(SavedState &state, const QList<ReadResult> &results, bool rereading,
                               const QString &workspaceName, const QDateTime &now, bool undoRecorded,
                               QList<qsizetype> *origins)
{
    // Every statement's transactions as they will be stored: renamed accounts first, so that
    // the content ids carry the new names.
    QList<QList<Transaction>> freshLists;
    freshLists.reserve(results.size());
    QSet<QString> askedIDs(state.overrides.keyBegin(), state.overrides.keyEnd());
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
        fresh = withContentIDs(std::move(fresh));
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

    QStringList messages;
    qsizetype filesMerged = 0;
    qsizetype transactionsMerged = 0;
    qsizetype filesSkipped = 0;
    qsizetype filesWithWarnings = 0;

    for (qsizetype r = 0; r < results.size(); ++r) {
        const ReadResult &result = results[r];
        const ParsedStatement &statement = result.statement;
        QString f = statement.fileName;

        if (statement.transactions.isEmpty()) {
            messages.append(f + QStringLiteral(": no transactions found. ") + statement.warnings.join(u' '));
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
                messages.append(f + QStringLiteral(": skipped. The file at ") + result.path
                                + QStringLiteral(" now holds different transactions (") + QString::number(matched)
                                + QStringLiteral(" of ") + QString::number(held.size())
                                + QStringLiteral(" match), probably a newer download saved under the same name. "
                                                 "To add it, use Add Statements; you'll be asked which account it's from."));
                ++filesSkipped;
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

        ++filesMerged;
        if (!statement.warnings.isEmpty())
            ++filesWithWarnings;

        QList<Transaction> vanished;
        for (qsizetype i : std::as_const(held)) {
            if (!freshIDs.contains(index.at(i).id))
                vanished.append(index.at(i));
        }
        QList<Transaction> added;
        for (const Transaction &t : std::as_const(fresh)) {
            if (!heldIDs.contains(t.id))
                added.append(t);
        }
        carryOver(state, std::move(vanished), std::move(added));

        // A copy of one of these transactions kept under another statement moves here too.
        for (qsizetype i : std::as_const(held))
            index.remove(i);
        for (const Transaction &t : std::as_const(fresh))
            index.removeID(t.id);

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

        transactionsMerged += fresh.size();
        for (Transaction &t : fresh)
            index.append(std::move(t));
        state.sources.insert(f, result.path);
        state.sourceInfo.insert(f, info);

        for (const QString &warning : statement.warnings)
            messages.append(f + QStringLiteral(": ") + warning);
    }

    // Statements whose every transaction now belongs to another file are forgotten.
    for (auto it = state.sources.begin(); it != state.sources.end();)
        it = index.hasSource(it.key()) ? std::next(it) : state.sources.erase(it);
    for (auto it = state.sourceInfo.begin(); it != state.sourceInfo.end();)
        it = index.hasSource(it.key()) ? std::next(it) : state.sourceInfo.erase(it);

    const qsizetype newOrphans = orphaned() - orphansBefore;
    state.transactions = index.takeSorted(origins);

    QString summary;
    if (filesMerged > 0) {
        summary = QStringLiteral("Imported ") + QString::number(transactionsMerged) + QStringLiteral(" transactions into “")
            + workspaceName + QStringLiteral("” from ") + QString::number(filesMerged) + QStringLiteral(" file(s).");
    } else {
        summary = QStringLiteral("Nothing was imported into “") + workspaceName + QStringLiteral("”.");
    }
    if (filesSkipped > 0)
        summary += u' ' + QString::number(filesSkipped) + QStringLiteral(" file(s) skipped.");
    if (filesMerged > 0) {
        if (filesWithWarnings == 0)
            summary += QStringLiteral(" Every balance checked out.");
        else
            summary += u' ' + QString::number(filesWithWarnings)
                + QStringLiteral(" file(s) didn't fully check out — see Statements.");
    }
    messages.prepend(summary);

    if (newOrphans > 0) {
        QString orphans = QString::number(newOrphans)
            + QStringLiteral(" category choice(s) you made no longer match a transaction.");
        // Pointing at Undo when no step was recorded would send the user to a menu item that
        // undoes something else, or nothing.
        if (undoRecorded)
            orphans += QStringLiteral(" Use Edit ▸ Undo Import to put things back.");
        messages.append(orphans);
    }
    return messages;
}

void Store::carryOver(SavedState &state, QList<Transaction> vanished, QList<Transaction> added)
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

QString Store::workspaceNameOf(const QString &id) const
{
    for (const Workspace &w : m_workspaces) {
        if (w.id == id)
            return w.name;
    }
    return QStringLiteral("Main");
}

// What the merge of one batch gives, made on a worker from a copy of the state: the merged
// state, the import messages and the rows of the merged state.
struct Store::MergeOutcome
{
    SavedState state;
    QStringList messages;
    QList<Row> rows;
    bool rowsChanged = false;
    // Set when every row had to be categorized again with rules compiled afresh.
    std::optional<Categorizer> categorizer;
    // The merchant key cache, with the keys of the batch's merchants added.
    QHash<QString, QString> merchantKeys;
};

namespace {

// Store::rowFor without the store, for a worker.
struct RowMaker
{
    const QHash<QString, QString> &overrides;
    const Categorizer &categorizer;
    QHash<QString, QString> &merchantKeys;

    Row operator()(const Transaction &t) const
    {
        const auto chosen = overrides.constFind(t.id);
        QString category = chosen != overrides.cend() ? *chosen : categorizer.category(t);
        auto key = merchantKeys.constFind(t.merchant);
        if (key == merchantKeys.cend())
            key = merchantKeys.insert(t.merchant, MerchantKey::normalize(t.merchant));
        return Row(t, std::move(category), *key);
    }
};

// Everything the merge of a batch needs, taken on the main thread; copies share their data.
struct MergeInput
{
    SavedState base;
    QList<Row> rows;                  // the rows of `base`, when rowsCurrent
    QList<CategoryRule> rowRules;     // the rules the rows were categorized with
    QHash<QString, QString> merchantKeys;
    QList<Store::ReadResult> results;
    bool rereading = false;
    QString workspaceName;
    QDateTime now;
    bool undoRecorded = false;
};

// Pure: touches nothing but its input, so it runs on any thread.
Store::MergeOutcome mergeBatch(MergeInput input)
{
    Store::MergeOutcome out;
    out.state = input.base;
    QList<qsizetype> origins;
    out.messages = Store::mergeImport(out.state, input.results, input.rereading, input.workspaceName, input.now,
                                      input.undoRecorded, &origins);
    out.merchantKeys = std::move(input.merchantKeys);

    // A categorizer of its own: the main thread keeps using its one meanwhile.
    Categorizer categorizer(out.state.rules);
    const RowMaker rowFor{out.state.overrides, categorizer, out.merchantKeys};
    const QList<Row> &old = input.rows;

    // The rows must be those of the state before, categorized with the same rules; otherwise
    // every row is built again, as rebuild() does.
    const bool rowsCurrent = old.size() == input.base.transactions.size() && input.rowRules == out.state.rules
        && origins.size() == out.state.transactions.size();
    QList<Row> rows;
    rows.reserve(out.state.transactions.size());
    if (!rowsCurrent) {
        for (const Transaction &t : std::as_const(out.state.transactions))
            rows.append(rowFor(t));
        out.categorizer = categorizer;
    } else {
        // The choices the merge carried over; every other row keeps its category.
        const SavedState &before = input.base;
        QSet<QString> choicesChanged;
        if (!before.overrides.isSharedWith(out.state.overrides)) {
            for (auto it = before.overrides.cbegin(); it != before.overrides.cend(); ++it) {
                const auto now = out.state.overrides.constFind(it.key());
                if (now == out.state.overrides.cend() || *now != it.value())
                    choicesChanged.insert(it.key());
            }
            for (auto it = out.state.overrides.cbegin(); it != out.state.overrides.cend(); ++it) {
                if (!before.overrides.contains(it.key()))
                    choicesChanged.insert(it.key());
            }
        }
        // Categorizing every transaction again is most of a rebuild; a batch of a few
        // thousand transactions merged into 100,000 needs only its own categorized.
        for (qsizetype i = 0; i < out.state.transactions.size(); ++i) {
            const Transaction &t = out.state.transactions[i];
            const qsizetype from = origins[i];
            if (from >= 0 && old[from].txn == t && !choicesChanged.contains(t.id))
                rows.append(old[from]);
            else
                rows.append(rowFor(t));
        }
    }
    out.rowsChanged = rows != old;
    out.rows = std::move(rows);
    return out;
}

// Merges made again because the state changed meanwhile, before the next is made on the main
// thread: a user editing without pause must not keep an import from ever landing.
constexpr int mergeRetriesOffThread = 3;

} // namespace

void Store::finishImport(QList<ReadResult> results, bool rereading, const QString &workspaceID)
{
    // The batch stays counted (and the importing flag up) until its merge is swapped in: undo,
    // redo and workspace changes wait for it.
    m_mergeQueue.append({std::move(results), rereading, workspaceID});
    startNextMerge();
}

void Store::startNextMerge()
{
    if (m_merging || m_mergeQueue.isEmpty())
        return;

    if (m_mergeQueue.constFirst().workspaceID != m_workspaceID) {
        const ReadBatch batch = m_mergeQueue.takeFirst();
        m_batchesReading = std::max(0, m_batchesReading - 1);
        setImporting(m_batchesReading > 0);
        mergeIntoOtherWorkspace(batch);
        carryOutWaitingAnswers();
        startNextMerge();
        return;
    }

    m_merging = true;
    const ReadBatch &batch = m_mergeQueue.constFirst();
    MergeInput input{m_state,
                     m_rows,
                     m_categorizer.rules(),
                     m_merchantKeys,
                     batch.results,
                     batch.rereading,
                     workspaceNameOf(batch.workspaceID),
                     now(),
                     !m_undoStack.isNull()};
    SavedState base = m_state;
    const quint64 rowsGeneration = m_rowsGeneration;

    if (m_env.synchronousReading || m_mergeRetries >= mergeRetriesOffThread) {
        finishMerge(mergeBatch(std::move(input)), std::move(base), rowsGeneration);
        return;
    }

    auto *watcher = new QFutureWatcher<MergeOutcome>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, base = std::move(base), rowsGeneration]() mutable {
        MergeOutcome outcome = watcher->result();
        watcher->deleteLater();
        finishMerge(std::move(outcome), std::move(base), rowsGeneration);
    });
    // The worker has copies only; destroying the store destroys the watcher, and the merge is
    // dropped with nothing of it applied.
    watcher->setFuture(QtConcurrent::run(mergeBatch, std::move(input)));
    if (m_env.mergeStarted)
        m_env.mergeStarted();
}

void Store::finishMerge(MergeOutcome outcome, SavedState base, quint64 rowsGeneration)
{
    if (rowsGeneration != m_rowsGeneration || !(m_state == base)) {
        // The user changed something while the batch merged: the merge is made again from the
        // state as it is now, so that no change is lost.
        ++m_mergeRetries;
        m_merging = false;
        startNextMerge();
        return;
    }

    m_mergeQueue.removeFirst();
    m_mergeRetries = 0;
    m_batchesReading = std::max(0, m_batchesReading - 1);

    // One step, holding the state the merge was made from (with every edit made meanwhile).
    recordUndo(QStringLiteral("Import"));
    SavedState previous = std::exchange(m_state, std::move(outcome.state));
    Q_EMIT stateChanged();
    setImportMessages(std::move(outcome.messages));
    setImporting(m_batchesReading > 0);
    if (outcome.categorizer) {
        m_categorizer = std::move(*outcome.categorizer);
        Q_EMIT categorizerChanged();
    }
    m_merchantKeys = std::move(outcome.merchantKeys);
    QList<Row> previousRows;
    if (outcome.rowsChanged) {
        previousRows = std::exchange(m_rows, std::move(outcome.rows));
        Q_EMIT rowsChanged();
    }
    resetCustomRange();
    normalizeAccountSelection();
    save();
    // Freeing 100,000 transactions and rows that nothing holds any more (no undo step, say)
    // takes longer than a frame: a worker lets go of them. Nothing waits for it.
    std::ignore = QtConcurrent::run([previous = std::move(previous), previousRows = std::move(previousRows),
                       base = std::move(base)]() mutable {
        previous = SavedState();
        previousRows = QList<Row>();
        base = SavedState();
    });

    m_merging = false;
    carryOutWaitingAnswers();
    startNextMerge();
}

void Store::mergeIntoOtherWorkspace(const ReadBatch &batch)
{
    // The workspace changed while the batch was read (nothing offered to the user allows
    // that). The batch still belongs to the workspace it was started for: it goes into that
    // workspace's file, never into the one now shown. There is no undo step: the stack holds
    // the current workspace's steps.
    const QString name = workspaceNameOf(batch.workspaceID);
    const auto path = workspaceFilePath(batch.workspaceID);
    std::optional<SavedState> target;
    QFile file(path.value_or(QString()));
    if (path && !QFileInfo::exists(*path))
        target = SavedState();
    else if (path && file.open(QIODevice::ReadOnly))
        target = SavedState::fromJson(file.readAll());
    if (!target) {
        setImportMessages({QStringLiteral("Nothing was imported into “") + name
                           + QStringLiteral("”: its workspace file couldn't be read.")});
        return;
    }
    QStringList messages = mergeImport(*target, batch.results, batch.rereading, name, now(), false);
    if (write(*target, *path))
        setImportMessages(std::move(messages));
}

} // namespace bw
