#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace bw {

// The small drawings of the table, the selection bar and the row menu, drawn here so that they
// look the same under any icon theme, or none.
enum class TableSymbol {
    CheckedBox,      // a filled rounded square with a check mark cut out: checked
    EmptyBox,        // a rounded square outline: not checked
    CheckedCircle,   // a filled circle with a check mark cut out: the selection bar's icon
    BarChart,        // three bars on an axis: "Chart"
};

// Draws the symbol into the rectangle (kept square, centred) in one colour.
void drawTableSymbol(QPainter &painter, TableSymbol symbol, const QRectF &rect, const QColor &color);

// The symbol as an icon in the colour (the palette's button text colour when invalid).
QIcon tableSymbolIcon(TableSymbol symbol, QColor color = {});

} // namespace bw
