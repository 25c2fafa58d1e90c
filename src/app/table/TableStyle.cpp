/*
 * Works out the colours and fonts from the palette passed in and the application's current font at
 * each call; nothing is cached, so a caller picks up a changed theme or font by asking again.
 */
#include "TableStyle.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>

namespace bw::TableStyle {

namespace {

QFont scaled(qreal factor, QFont::Weight weight = QFont::Normal)
{
    QFont font = QApplication::font();
    // A font is sized in points or in pixels; pointSizeF() is -1 for one sized in pixels. At
    // factor 0.85, 10 pt gives 8.5 pt, while 13 px gives 11.05, rounded to 11 px.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else
        font.setPixelSize(qRound(font.pixelSize() * factor));
    font.setWeight(weight);
    return font;
}

} // namespace

bool isDark(const QPalette &palette)
{
    return palette.color(QPalette::Base).lightness() < 128;
}

QColor green(const QPalette &palette)
{
    return isDark(palette) ? QColor(0x32, 0xd7, 0x4b) : QColor(0x1e, 0x8e, 0x3e);
}

QColor orange(const QPalette &palette)
{
    return isDark(palette) ? QColor(0xff, 0x9f, 0x0a) : QColor(0xd9, 0x6c, 0x00);
}

QColor secondary(const QPalette &palette)
{
    QColor color = palette.color(QPalette::Active, QPalette::Text);
    // Translucent text colour, so it blends with whatever background it is drawn on.
    color.setAlphaF(0.55f);
    return color;
}

QColor accent(const QPalette &palette)
{
    return palette.color(QPalette::Active, QPalette::Highlight);
}

QFont headlineFont()
{
    return scaled(1.0, QFont::DemiBold);
}

QFont captionFont()
{
    return scaled(0.85);
}

QFont largeTitleFont()
{
    return scaled(2.0, QFont::DemiBold);
}

QFont monospacedCalloutFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QFont body = QApplication::font();
    // With a body font sized in pixels, the fixed font keeps the system's size.
    if (body.pointSizeF() > 0)
        font.setPointSizeF(body.pointSizeF() * 0.92);
    return font;
}

void useFixedRowHeight(QTableView &view)
{
    Q_ASSERT(!view.model());
    QHeaderView *rows = view.verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // A font height of 15 gives 24 (15 + 8 is less); 20 gives 28.
    rows->setDefaultSectionSize(std::max(24, view.fontMetrics().height() + 8));
}

} // namespace bw::TableStyle
