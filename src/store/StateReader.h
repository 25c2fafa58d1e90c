#pragma once

#include "SavedState.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <optional>

namespace bw {

// The one reader of workspace files. Reads a workspace file's text, with the result and the
// failures of SavedState::fromJson(const JsonValue &) on the parsed file, but without building a
// value tree of the transaction list (see WorkspaceFileHandler). A large file's list is read in
// pieces on several threads (see readInPieces) where the pool has the threads for it to pay.
// The text is parsed in place: handed over with std::move, it is not copied.
std::optional<SavedState> readWorkspaceFile(QByteArray utf8, QString *error);

// How a large text's transaction list is taken apart and parsed on several threads. The
// defaults are the reader's own; tests choose small sizes so that small texts are split too.
struct ListSplitting
{
    qsizetype minimumSize = qsizetype(4) << 20;   // smaller texts are parsed in one pass
    // How many pieces at most; 0: four for each thread of the pool, or none (one pass) on a pool
    // of fewer than `minimumThreads` threads.
    int pieces = 0;
    bool *used = nullptr;   // set to whether the pieces' result is the one returned
    // On a pool of two threads the one-pass parse, which decodes the records on the other
    // thread as it goes, is as fast as the pieces or faster; from three threads on the pieces are.
    int minimumThreads = 3;
};

// readWorkspaceFile with the list taken apart as `splitting` says. The result and every
// failure, with its text and byte position, are those of the one-pass parse.
std::optional<SavedState> readWorkspaceFile(QByteArray utf8, QString *error, const ListSplitting &splitting);

// The same for the file at `path`, which is read and checked on several threads; a file that
// cannot be opened or read fails with the system's reason.
std::optional<SavedState> readWorkspaceFileAt(const QString &path, QString *error);

// The category names that the workspace file at `path` uses: the categories of its rules and its
// hand-set categories. Nothing when the file cannot be read, or those two keys are not what a
// workspace file holds there; the rest of the file is not checked, and its transactions are only
// passed over.
std::optional<QSet<QString>> readCategoryNamesAt(const QString &path);

} // namespace bw
