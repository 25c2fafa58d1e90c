#pragma once

#include <QString>

namespace bw {

// Reasons from Qt and the readers are lower-case fragments ("Permission denied"); at the end of
// a storage-problem sentence they need a full stop. An empty reason reads as a failed write.
QString sentenceEnd(QString reason);

// Inside parentheses a reason reads as it is, without a full stop; an empty one reads as "no
// reason was given".
QString reasonFragment(QString reason);

// What the storage sentences add so the user knows where the older copies are.
QString backupsHint();

// What became of a workspace file that could not be read, for the sentence that reports it:
// the copy set aside, or why none could be made. `setAsideAs` empty: no copy was made.
QString setAsideSentence(const QString &setAsideAs, const QString &asideName, const QString &error);

} // namespace bw
