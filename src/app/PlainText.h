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

} // namespace PlainText
} // namespace bw
