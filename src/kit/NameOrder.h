#pragma once

#include <QString>

namespace bw {

// The file-browser order of names shown in lists: the user's locale, case ignored, runs of
// digits compared by value ("Account 2" before "Account 10"). Under the C/POSIX locale, where
// numeric collation is not available, en_US is used. Names that collate equal fall back to
// their exact text, so sorting with it is a strict weak order.
namespace NameOrder {

int compare(const QString &a, const QString &b);
inline bool lessThan(const QString &a, const QString &b) { return compare(a, b) < 0; }

} // namespace NameOrder
} // namespace bw
