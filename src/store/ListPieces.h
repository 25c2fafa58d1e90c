#pragma once

#include "SavedState.h"

#include <QByteArrayView>

#include <optional>

namespace bw {

// A large workspace file's text (checked as loadable, its byte order mark removed) read with its
// transaction list taken apart into about `pieceCount` pieces, each parsed and decoded on a thread
// of its own while another thread reads the rest of the file. Nothing where the list is not laid
// out as our writer lays it, or anything fails: the one-pass parse of the untouched text must
// then decide, so that a refused file gives the same reason at the same byte.
std::optional<SavedState> readInPieces(QByteArrayView text, int pieceCount);

} // namespace bw
