#pragma once

#include <QString>
#include <QStringView>

namespace bw {

// The text without tabs and Unicode space separators (the blank, the no-break space,
// U+2000..U+200A, ...) at either end.
QString trimmedBlanks(QStringView text);
// The text without blanks (U+0020) and tabs at either end; line breaks, a no-break space or any
// other space stay. Keywords, names typed into the windows and the card readers trim this way.
QString trimmedSpacesAndTabs(QStringView text);

} // namespace bw
