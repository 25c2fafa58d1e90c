#pragma once

// Merging a batch of statement readings into a workspace's saved state: a pure function that
// gives the new state and a record of what it did, and apart from it the import messages that
// record reads as. Neither touches a store, a file or an undo stack, so the merge runs on any
// thread and a test checks each half on its own.

#include "SavedState.h"

#include "kit/Transaction.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QThreadPool;

namespace bw {

// What the background reading hands back for one file.
struct ReadResult
{
    QString path;
    ParsedStatement statement;
    std::optional<QString> fileHash;   // nothing when the file could not be read for it
};

// What the merge did with one file of the batch, in batch order.
struct MergedFile
{
    enum class Outcome {
        Empty,     // the reading gave no transactions; nothing changed
        Skipped,   // a re-read that now holds mostly other transactions; nothing changed
        Merged,    // its transactions are stored under sourceName
    };
    Outcome outcome = Outcome::Merged;
    QString fileName;          // the name the reader gave
    QString sourceName;        // the name it is stored under: fileName, or "name (2).pdf" beside a namesake
    QString path;
    QStringList warnings;      // the reader's warnings
    qsizetype transactions = 0;   // Merged: the transactions stored under the name
    qsizetype added = 0;          // Merged: of those, the ones the name did not hold before
    qsizetype replaced = 0;       // Merged: transactions the name held that the reading no longer has
    qsizetype takenOver = 0;      // Merged: copies held under other statements, now here instead
    qsizetype held = 0;           // Skipped: transactions the name holds
    qsizetype matching = 0;       // Skipped: of those, the ones the reading still has

    bool operator==(const MergedFile &other) const = default;
};

// What merging one batch did.
struct MergeRecord
{
    QList<MergedFile> files;
    // Statements forgotten because every one of their transactions now belongs to another file.
    QStringList forgottenSources;
    // Category choices that matched a transaction before the merge and match none after it.
    qsizetype newOrphans = 0;

    qsizetype filesMerged() const;
    qsizetype transactionsMerged() const;
    qsizetype filesSkipped() const;
    // Merged files whose reader had warnings.
    qsizetype filesWithWarnings() const;

    bool operator==(const MergeRecord &other) const = default;
};

struct MergeResult
{
    SavedState state;
    MergeRecord record;
    // For each transaction of `state`, its index in the state merged into, or -1 for one the
    // batch brought.
    QList<qsizetype> origins;
};

// Merges one batch's readings into a saved state: account renames, content ids, the re-read
// safety test, carrying choices over, replacing earlier readings, statement records, order,
// and the orphan count. `rereading`: the batch reads the workspace's own statements again;
// `now` stamps the statement records. The work on long lists is done in ranges on the pool's
// threads (the global pool by default).
MergeResult mergeReadings(SavedState state, const QList<ReadResult> &results, bool rereading, const QDateTime &now,
                          QThreadPool *pool = nullptr);

// The import messages for a merge into the named workspace, summary first. `undoRecorded`
// tells whether the orphan message may point at Undo.
QStringList importMessages(const MergeRecord &record, const QString &workspaceName, bool undoRecorded);

} // namespace bw
