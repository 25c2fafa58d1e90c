#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

class QTableView;

namespace bw {

// The colours and fonts of the transaction table, the selection bar and the inspector, named by
// their role. Fonts are sized from the application's body font so that the proportions hold
// under any desktop's font settings; colours are a shade lighter on a dark palette.
namespace TableStyle {

bool isDark(const QPalette &palette);

// Money in, a checked check box, the "Check" button.
QColor green(const QPalette &palette);
// An uncategorized transaction's category.
QColor orange(const QPalette &palette);
// The secondary text colour: an unchecked check box, the selected sum, hints and captions.
QColor secondary(const QPalette &palette);
// The accent colour: the selection bar's icon and its background tint.
QColor accent(const QPalette &palette);

QFont headlineFont();      // body size, semibold
QFont captionFont();       // a little smaller than the body
QFont largeTitleFont();    // twice the body, semibold
QFont monospacedCalloutFont();

// Rows of one fixed height, from the body font, with no row header: the view never asks a row
// for its size, whatever the row count. Called before the view gets its model: afterwards Qt
// gives the new height to each row the model already has, with a signal for each.
void useFixedRowHeight(QTableView &view);

} // namespace TableStyle
} // namespace bw
