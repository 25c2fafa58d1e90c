// Merging a batch that has been read into the store: made on a worker from a copy of the
// state, swapped in on the main thread as one undo step "Import".

#include "Store.h"

#include "PoolRanges.h"

#include "ImportMerge.h"
#include "WorkspaceFiles.h"


#include <QFutureWatcher>


#include <algorithm>
#include <tuple>

namespace bw {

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
    // The search index of `rows`, made for the version of the store's rows they become.
    RowSearchIndex index;
};

namespace {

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
    RowSearchIndex index;             // the search index of `rows`, when one is made
    quint64 indexGeneration = 0;      // the version the merged rows will be
};

// Pure: touches nothing but its input, so it runs on any thread. Its long passes run in ranges
// on `pool`'s threads.
Store::MergeOutcome mergeBatch(MergeInput input, QThreadPool *pool)
{
    Store::MergeOutcome out;
    MergeResult merged = mergeReadings(input.base, input.results, input.rereading, input.now, pool);
    out.state = std::move(merged.state);
    out.messages = importMessages(merged.record, input.workspaceName, input.undoRecorded);
    const QList<qsizetype> &origins = merged.origins;
    out.merchantKeys = std::move(input.merchantKeys);

    // A categorizer of its own: the main thread keeps using its one meanwhile.
    Categorizer categorizer(out.state.rules);
    const QList<Row> &old = input.rows;
    const QList<Transaction> &transactions = out.state.transactions;

    // The rows must be those of the state before, categorized with the same rules; otherwise
    // every row is built again, as rebuild() does.
    const bool rowsCurrent = old.size() == input.base.transactions.size() && input.rowRules == out.state.rules
        && origins.size() == transactions.size();
    addMerchantKeys(out.merchantKeys, transactions, pool);
    const RowMaker make(out.state.overrides, categorizer, out.merchantKeys);
    QList<Row> rows;
    if (!rowsCurrent) {
        rows = makeRows(transactions, make, old, [](qsizetype) { return qsizetype(-1); }, pool);
        out.categorizer = categorizer;
    } else {
        // The choices the merge carried over; every other row keeps its category.
        const QSet<QString> choicesChanged = changedChoices(input.base.overrides, out.state.overrides);
        // Categorizing every transaction again is most of a rebuild; a batch of a few
        // thousand transactions merged into 100,000 needs only its own categorized.
        const auto keep = [&](qsizetype i) {
            const Transaction &t = transactions.at(i);
            const qsizetype at = origins.at(i);
            return at >= 0 && old.at(at).txn == t && !choicesChanged.contains(t.id) ? at : qsizetype(-1);
        };
        rows = makeRows(transactions, make, old, keep, pool);
    }
    out.rowsChanged = rows != old;
    // The search index too, while the window goes on: the rows that were there lend their
    // texts from the index of the rows before, wherever the merge put them.
    if (out.rowsChanged) {
        out.index = RowSearchIndex(rows, input.indexGeneration, input.index, pool,
                                   origins.size() == rows.size() ? origins : QList<qsizetype>());
    }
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
                     m_workspaceRows.list(),
                     m_workspaceRows.categorizer().rules(),
                     m_workspaceRows.merchantKeys(),
                     batch.results,
                     batch.rereading,
                     workspaceNameOf(batch.workspaceID),
                     now(),
                     !m_undoStack.isNull()};
    // The merged rows are indexed for the search by the merge, from the index of these rows
    // when it is made; they become the next version of the rows, as nothing else may change
    // them meanwhile (finishMerge() makes the merge again when something did).
    if (const RowSearchIndex *index = m_workspaceRows.currentSearchIndex())
        input.index = *index;
    input.indexGeneration = m_workspaceRows.generation() + 1;
    SavedState base = m_state;
    const quint64 rowsGeneration = m_workspaceRows.generation();

    if (m_env.synchronousReading || m_mergeRetries >= mergeRetriesOffThread) {
        finishMerge(mergeBatch(std::move(input), QThreadPool::globalInstance()), std::move(base), rowsGeneration);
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
    watcher->setFuture(runInPool([input = std::move(input)]() mutable {
        return mergeBatch(std::move(input), &backgroundPool());
    }));
    if (m_env.mergeStarted)
        m_env.mergeStarted();
}

void Store::finishMerge(MergeOutcome outcome, SavedState base, quint64 rowsGeneration)
{
    if (rowsGeneration != m_workspaceRows.generation() || !(m_state == base)) {
        // The user changed something while the batch merged: the merge is made again from the
        // state as it is now, so that no change is lost.
        ++m_mergeRetries;
        m_merging = false;
        startNextMerge();
        return;
    }

    // The batch's readings are let go of on a worker, with the other large lists below.
    ReadBatch merged = m_mergeQueue.takeFirst();
    m_mergeRetries = 0;
    m_batchesReading = std::max(0, m_batchesReading - 1);

    // One step, holding the state the merge was made from (with every edit made meanwhile).
    recordUndo(QStringLiteral("Import"));
    SavedState previous = std::exchange(m_state, std::move(outcome.state));
    Q_EMIT stateChanged();
    setImportMessages(std::move(outcome.messages));
    setImporting(m_batchesReading > 0);
    const bool newCategorizer = outcome.categorizer.has_value();
    const bool rowsChanged = outcome.rowsChanged;
    std::optional<QList<Row>> rows;
    if (rowsChanged)
        rows = std::move(outcome.rows);
    // The merge's index goes in with its rows, so that no worker is asked to index them.
    auto [previousRows, previousIndex] = m_workspaceRows.adopt(std::move(rows), std::move(outcome.merchantKeys),
                                                               std::move(outcome.categorizer), std::move(outcome.index));
    if (newCategorizer)
        Q_EMIT categorizerChanged();
    if (rowsChanged)
        announceRowsChange(RowsChange::whole());
    resetCustomRange();
    afterChange(EditScope::rowsMade());
    // Freeing 100,000 transactions and rows that nothing holds any more (no undo step, say)
    // takes longer than a frame.
    releaseInBackground(std::move(previous), std::move(previousRows), std::move(base), std::move(previousIndex),
                        std::move(merged.results));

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
    QString why;
    std::optional<SavedState> target;
    if (path)
        target = readToAddTo(batch.workspaceID, &why);
    else
        why = QStringLiteral("that workspace has no valid id.");
    if (!target) {
        setImportMessages({QStringLiteral("Nothing was imported into “") + name + QStringLiteral("”: ") + why});
        return;
    }
    MergeResult merged = mergeReadings(std::move(*target), batch.results, batch.rereading, now());
    if (write(merged.state, *path))
        setImportMessages(bw::importMessages(merged.record, name, false));
}

} // namespace bw
