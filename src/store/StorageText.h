#pragma once

#include <QString>

namespace bw {

// Reasons from Qt and the readers are lower-case fragments ("Permission denied"); at the end of
// a storage-problem sentence they need a full stop. An empty reason reads as a failed write.
QString sentenceEnd(QString reason);

} // namespace bw
