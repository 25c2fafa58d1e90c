/*
 * Draws the symbols as vector shapes whose measures are fractions of the square's side.
 * drawTableSymbol does the drawing for direct callers and for icons alike: tableSymbolIcon wraps a
 * symbol and a colour in a SymbolEngine, whose pixmap() goes through paint(), which calls
 * drawTableSymbol.
 */
#include "TableSymbols.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPalette>
#include <QPixmap>

namespace bw {

namespace {

// Returns the outline of the stroked mark, not its centre line, because the callers subtract it
// from a filled shape and so need an area. The points are fractions of the box: in a box of side
// 100 at the origin the mark runs (26, 52), (44, 70), (75, 32).
QPainterPath checkMark(const QRectF &box, qreal width)
{
    QPainterPath mark;
    mark.moveTo(box.left() + box.width() * 0.26, box.top() + box.height() * 0.52);
    mark.lineTo(box.left() + box.width() * 0.44, box.top() + box.height() * 0.70);
    mark.lineTo(box.left() + box.width() * 0.75, box.top() + box.height() * 0.32);
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(mark);
}

QRectF squareIn(const QRectF &rect)
{
    const qreal side = std::min(rect.width(), rect.height());
    return QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
}

// Paints at any size, so icons stay crisp at every scale.
class SymbolEngine final : public QIconEngine
{
public:
    SymbolEngine(TableSymbol symbol, QColor color) : m_symbol(symbol), m_color(color) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        // An invalid colour is resolved at each paint, so the icon takes the button text colour of
        // the palette then in force.
        QColor color = m_color.isValid() ? m_color : QApplication::palette().color(QPalette::ButtonText);
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.4f);
        // The pixel left free on each side keeps antialiased edges inside the icon: a 16 by 16
        // rectangle leaves 14 by 14 to draw in.
        drawTableSymbol(*painter, m_symbol, QRectF(rect).adjusted(1, 1, -1, -1), color);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        // A new pixmap's content is undefined until it is filled.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QIconEngine *clone() const override { return new SymbolEngine(m_symbol, m_color); }

private:
    TableSymbol m_symbol;
    QColor m_color;
};

} // namespace

void drawTableSymbol(QPainter &painter, TableSymbol symbol, const QRectF &rect, const QColor &color)
{
    const QRectF box = squareIn(rect);
    const qreal side = box.width();
    // The painter is the caller's; its pen, brush and render hints are put back at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    switch (symbol) {
    case TableSymbol::CheckedBox: {
        QPainterPath shape;
        shape.addRoundedRect(box, side * 0.22, side * 0.22);
        // The mark is a hole, so the background shows through it and one colour is enough.
        painter.fillPath(shape.subtracted(checkMark(box, side * 0.14)), color);
        break;
    }
    case TableSymbol::EmptyBox: {
        const qreal pen = std::max(1.0, side * 0.085);
        painter.setPen(QPen(color, pen));
        painter.setBrush(Qt::NoBrush);
        // A pen straddles its path, so the outline moves in by half the pen to stay within the
        // box. At side 20 the pen is 1.7 and the inset 0.85.
        const QRectF inner = box.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
        painter.drawRoundedRect(inner, side * 0.2, side * 0.2);
        break;
    }
    case TableSymbol::CheckedCircle: {
        QPainterPath shape;
        shape.addEllipse(box);
        painter.fillPath(shape.subtracted(checkMark(box, side * 0.13)), color);
        break;
    }
    case TableSymbol::BarChart: {
        const qreal axis = std::max(1.0, side * 0.08);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        // The bars end one axis thickness above the axis line, which leaves a gap between them.
        const qreal bottom = box.bottom() - axis * 2;
        const qreal barWidth = side * 0.18;
        const qreal heights[3] = {0.45, 0.75, 0.3};
        for (int i = 0; i < 3; ++i) {
            // The bars start at 0.12, 0.41 and 0.70 of the side; the last ends at 0.88, so both
            // margins are 0.12.
            const qreal x = box.left() + side * (0.12 + 0.29 * i);
            const qreal h = side * heights[i];
            painter.drawRoundedRect(QRectF(x, bottom - h, barWidth, h), barWidth * 0.2, barWidth * 0.2);
        }
        painter.drawRect(QRectF(box.left(), box.bottom() - axis, side, axis));
        break;
    }
    }
    painter.restore();
}

QIcon tableSymbolIcon(TableSymbol symbol, QColor color)
{
    // QIcon takes ownership of the engine.
    return QIcon(new SymbolEngine(symbol, color));
}

} // namespace bw
