/*
 * Draws the symbols and the application icon as vectors at run time. drawSymbol() works in 24-unit
 * coordinates and expects a painter that its caller has already scaled to that grid. Two callers
 * prepare one: the icon engine, which draws on each request, and symbolPixmap(), which draws once
 * into a pixmap. The application icon has its own 64-unit grid and fixed colours.
 */
#include "Symbols.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <cmath>

namespace bw {

namespace {

// Every symbol is drawn on a 24 × 24 grid and scaled to the size asked for.
void drawSymbol(QPainter &p, Symbol symbol, const QColor &color)
{
    // The width is in grid units, so the stroke grows with the symbol: 1.8 becomes 4.8 pixels at
    // 64.
    QPen pen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);

    // Outlines a page whose top right corner is cut off by fold, then draws the turned-down flap
    // inside the cut.
    auto page = [&p](qreal x, qreal y, qreal w, qreal h, qreal fold) {
        QPainterPath path;
        path.moveTo(x, y);
        path.lineTo(x + w - fold, y);
        path.lineTo(x + w, y + fold);
        path.lineTo(x + w, y + h);
        path.lineTo(x, y + h);
        path.closeSubpath();
        p.drawPath(path);
        p.drawPolyline(QPolygonF{QPointF(x + w - fold, y), QPointF(x + w - fold, y + fold), QPointF(x + w, y + fold)});
    };

    switch (symbol) {
    case Symbol::AddDocument: {
        page(4, 2.5, 12.5, 17, 4);
        // The badge stands out of the page: clear what lies under it first.
        p.save();
        // Clear wipes pixels to transparent whatever the brush colour. The 1.8 pen still applies,
        // so the hole reaches 6.2 + 0.9 = 7.1 units and leaves a gap of 1.7 around the 5.4 badge.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(17, 17), 6.2, 6.2);
        p.restore();
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(17, 17), 5.4, 5.4);
        p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.save();
        // Cuts the plus out of the badge: this mode uses just the opacity of the pen, so the white
        // never shows.
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        p.drawLine(QPointF(17, 14), QPointF(17, 20));
        p.drawLine(QPointF(14, 17), QPointF(20, 17));
        p.restore();
        break;
    }
    case Symbol::Export: {
        p.drawPolyline(QPolygonF{QPointF(8, 9.5), QPointF(5, 9.5), QPointF(5, 21), QPointF(19, 21), QPointF(19, 9.5), QPointF(16, 9.5)});
        p.drawLine(QPointF(12, 2.5), QPointF(12, 14.5));
        p.drawPolyline(QPolygonF{QPointF(8.5, 6), QPointF(12, 2.5), QPointF(15.5, 6)});
        break;
    }
    case Symbol::RuleList: {
        p.drawRoundedRect(QRectF(2.5, 4, 19, 16), 3, 3);
        p.setBrush(color);
        for (qreal y : {8.5, 12.0, 15.5}) {
            // No outline on the dot, or the pen would add 0.9 to its radius of 1.1.
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(7, y), 1.1, 1.1);
            p.setPen(pen);
            p.drawLine(QPointF(10, y), QPointF(17.5, y));
        }
        break;
    }
    case Symbol::Warning: {
        QPainterPath path;
        path.moveTo(12, 3);
        path.lineTo(22, 20.5);
        path.lineTo(2, 20.5);
        path.closeSubpath();
        p.drawPath(path);
        p.drawLine(QPointF(12, 9), QPointF(12, 14.5));
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(12, 17.6), 1.1, 1.1);
        break;
    }
    case Symbol::Seal: {
        p.drawPath(sealPath(8.2, 10));
        p.drawPolyline(QPolygonF{QPointF(8.3, 12.2), QPointF(11, 14.8), QPointF(15.8, 9.4)});
        break;
    }
    case Symbol::SidebarRight: {
        p.drawRoundedRect(QRectF(2.5, 4.5, 19, 15), 2.5, 2.5);
        p.drawLine(QPointF(15, 4.5), QPointF(15, 19.5));
        p.drawLine(QPointF(17.3, 8.5), QPointF(19.2, 8.5));
        p.drawLine(QPointF(17.3, 11), QPointF(19.2, 11));
        break;
    }
    case Symbol::DocumentSearch: {
        page(3.5, 2, 13, 18, 4);
        p.drawLine(QPointF(6.5, 8), QPointF(11, 8));
        p.drawLine(QPointF(6.5, 11), QPointF(9, 11));
        p.save();
        // The hole reaches 5.8 + 0.9 = 6.7 units; restore() then brings back the empty brush, so
        // the lens is a ring with nothing of the page inside it.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(15, 15), 5.8, 5.8);
        p.restore();
        p.drawEllipse(QPointF(15, 15), 4, 4);
        p.drawLine(QPointF(18, 18), QPointF(21.5, 21.5));
        break;
    }
    case Symbol::Lock: {
        // Angles are in sixteenths of a degree, so this is the upper half of the oval. It ends at
        // y = 8, where the two straight sides take over.
        p.drawArc(QRectF(7.5, 3, 9, 10), 0, 180 * 16);
        p.drawLine(QPointF(7.5, 8), QPointF(7.5, 10.5));
        p.drawLine(QPointF(16.5, 8), QPointF(16.5, 10.5));
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(5, 10.5, 14, 10.5), 2, 2);
        break;
    }
    case Symbol::ChevronDown: {
        p.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF{QPointF(6.5, 9.5), QPointF(12, 15), QPointF(17.5, 9.5)});
        break;
    }
    }
}

QColor resolved(QColor color)
{
    // For an icon this runs at each paint, so one without a colour of its own follows a palette
    // change.
    return color.isValid() ? color : QApplication::palette().color(QPalette::WindowText);
}

// Draws at whatever size and mode the icon is asked for, so toolbars and high-density
// screens get sharp lines and disabled buttons a dimmed symbol.
class SymbolIconEngine final : public QIconEngine
{
public:
    SymbolIconEngine(Symbol symbol, QColor color) : m_symbol(symbol), m_color(color) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor color = resolved(m_color);
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.4);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Moved before scaling, so that the offset counts in the target's pixels and not in grid
        // units.
        painter->translate(rect.topLeft());
        painter->scale(rect.width() / 24.0, rect.height() / 24.0);
        drawSymbol(*painter, m_symbol, color);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

    QIconEngine *clone() const override { return new SymbolIconEngine(m_symbol, m_color); }

private:
    Symbol m_symbol;
    QColor m_color;
};

} // namespace

QIcon symbolIcon(Symbol symbol, QColor color)
{
    // The icon takes ownership of the engine.
    return QIcon(new SymbolIconEngine(symbol, color));
}

QPixmap symbolPixmap(Symbol symbol, int size, QColor color, qreal devicePixelRatio)
{
    // The size is in logical pixels: 64 at a ratio of 1.5 gives 96 device pixels and a scale of 4
    // per grid unit.
    const int device = qRound(size * devicePixelRatio);
    QPixmap pm(device, device);
    pm.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is changed and returned.
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(device / 24.0, device / 24.0);
        drawSymbol(p, symbol, resolved(color));
    }
    // Set after drawing: a painter opened on a pixmap with a ratio scales by it too, and the
    // symbol would be enlarged twice.
    pm.setDevicePixelRatio(devicePixelRatio);
    return pm;
}

QPixmap applicationPixmap(int size, qreal devicePixelRatio)
{
    const int device = qRound(size * devicePixelRatio);
    QPixmap pm(device, device);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(device / 64.0, device / 64.0);

        // A teal rounded square…
        QLinearGradient background(0, 0, 0, 64);
        background.setColorAt(0, QColor(0x2f, 0x8f, 0x83));
        background.setColorAt(1, QColor(0x1d, 0x5e, 0x6b));
        p.setPen(Qt::NoPen);
        p.setBrush(background);
        p.drawRoundedRect(QRectF(3, 3, 58, 58), 13, 13);

        // …holding a white ledger page with ruled lines and a total.
        p.setBrush(QColor(0xfb, 0xfa, 0xf5));
        p.drawRoundedRect(QRectF(15, 11, 34, 42), 3, 3);
        p.setPen(QPen(QColor(0x9d, 0xb7, 0xb3), 2, Qt::SolidLine, Qt::RoundCap));
        for (qreal y : {20.0, 26.0, 32.0, 38.0})
            p.drawLine(QPointF(20, y), QPointF(44, y));
        p.setPen(QPen(QColor(0xd9, 0x8b, 0x2b), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(30, 45.5), QPointF(44, 45.5));
    }
    pm.setDevicePixelRatio(devicePixelRatio);
    return pm;
}

QIcon applicationIcon()
{
    QIcon icon;
    // Each size is drawn afresh rather than scaled from another, at a ratio of 1.
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(applicationPixmap(size));
    return icon;
}

QPainterPath sealPath(qreal inner, qreal outer, int teeth)
{
    QPainterPath path;
    for (int i = 0; i <= teeth * 2; ++i) {
        // Steps of 180 / teeth degrees from the top, as y grows downwards: 12 teeth give 15
        // degrees each, with even steps on the outer circle and odd ones on the inner. Step 24
        // lands on the first point again and closes the outline.
        const qreal angle = M_PI * i / teeth - M_PI / 2;
        const qreal r = (i % 2) ? inner : outer;
        const QPointF point(12 + r * std::cos(angle), 12 + r * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    return path;
}

} // namespace bw
