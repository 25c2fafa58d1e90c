#pragma once

#include "SavedState.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace bw {

// Reads a workspace file in one pass over its bytes, with the result and the failures of
// SavedState::fromJson(const JsonValue &) on the parsed file.
//
// Nearly all of a workspace file is its transaction list. Building a value tree of the whole
// file and decoding it afterwards costs several times the parse itself (allocating and freeing
// the tree, looking up every key of every record), so the transactions are decoded straight
// from the parser's events; only the rest of the file, a few kilobytes, goes through a tree.
// The text is parsed in place: handed over with std::move, it is not copied.
std::optional<SavedState> readWorkspaceFile(QByteArray utf8, QString *error);

// How a large text's transaction list is taken apart and parsed on several threads. The
// defaults are the reader's own; tests choose small sizes so that small texts are split too.
struct ListSplitting
{
    qsizetype minimumSize = qsizetype(4) << 20;   // smaller texts are parsed in one pass
    int pieces = 0;   // how many pieces at most; 0: four for each thread of the pool
    bool *used = nullptr;   // set to whether the pieces' result is the one returned
};

// readWorkspaceFile with the list taken apart as `splitting` says. The result and every
// failure, with its text and byte position, are those of the one-pass parse.
std::optional<SavedState> readWorkspaceFile(QByteArray utf8, QString *error, const ListSplitting &splitting);

// The same for the file at `path`, which is read and checked on several threads; a file that
// cannot be opened or read fails with the system's reason.
std::optional<SavedState> readWorkspaceFileAt(const QString &path, QString *error);

} // namespace bw
