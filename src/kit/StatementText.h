#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace bw {

// The whole file as UTF-8 text; nothing when it cannot be opened or is not valid UTF-8
// (a binary file, another encoding, a multi-byte character cut off at the end). A leading
// byte-order mark is dropped.
std::optional<QString> readUtf8File(const QString &path);

// The CSV splitter lets a quote that never closes run to the end of the text, so one stray
// quote silently swallows every later row into a single field. This gives the warning that
// says so, naming the row where it happened, or nothing when every quote closes.
std::optional<QString> unclosedQuoteWarning(QStringView text, const QList<QStringList> &rows);

} // namespace bw
