#pragma once

#include <QString>

namespace bw {

// Text that comes from statement files (merchants, file names, categories, workspace names) is
// shown as written, never interpreted.
namespace PlainText {

// A menu item's or button's text: "&" doubled so that it is not taken as a shortcut mark.
QString menuText(const QString &text);
// A tooltip that shows the text literally, line breaks kept: Qt takes a tooltip that looks
// like markup as rich text, so such a text is escaped into a preformatted paragraph.
QString toolTip(const QString &text);

// The most code units of one text that a cell, a label or a tooltip shows: wider than any
// screen. Laying out a whole text of megabytes (a description gone wrong in an export) holds
// the window for minutes and takes gigabytes.
inline constexpr qsizetype shownLength = 1000;
// The text as shown: itself, or its first shownLength code units (a surrogate pair is never
// split) and "…" when it is longer. Only for showing: what is stored, copied and exported
// stays whole.
QString shown(const QString &text);

} // namespace PlainText
} // namespace bw
