/*
 * Derives fonts and colours from the application font and a palette instead of fixed values. Each
 * font role passes its design size through one scaling function, the two dimmed roles mix text
 * colour into the window colour, and the make functions apply the results to a widget.
 */
#include "Style.h"

#include "WidgetHelpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QWidget>

namespace bw::Style {

namespace {

// The platform's body font stands for 13 points of a design drawn at 13-point body text.
QFont scaled(qreal designPoints, QFont::Weight weight = QFont::Normal)
{
    QFont font = QApplication::font();
    // A font set in pixels reports a point size of -1, so 10 stands in for it.
    const qreal body = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    // With a 10-point body, a 22-point title comes out at 10 * 22 / 13, about 16.9 points.
    font.setPointSizeF(body * designPoints / 13.0);
    font.setWeight(weight);
    return font;
}

QColor blended(const QPalette &palette, qreal textShare)
{
    const QColor text = palette.color(QPalette::WindowText);
    const QColor back = palette.color(QPalette::Window);
    return QColor::fromRgbF(text.redF() * textShare + back.redF() * (1 - textShare),
                            text.greenF() * textShare + back.greenF() * (1 - textShare),
                            text.blueF() * textShare + back.blueF() * (1 - textShare));
}

} // namespace

QFont titleFont(int level, QFont::Weight weight)
{
    switch (level) {
    case 1:
        return scaled(22, weight);
    case 2:
        return scaled(17, weight);
    default:
        return scaled(15, weight);
    }
}

QFont headlineFont()
{
    return scaled(13, QFont::Bold);
}

QFont calloutFont()
{
    return scaled(12);
}

QFont captionFont()
{
    return scaled(10.5);
}

QFont caption2Font()
{
    return scaled(10);
}

QColor secondaryColor(const QPalette &palette)
{
    return blended(palette, 0.62);
}

QColor tertiaryColor(const QPalette &palette)
{
    return blended(palette, 0.42);
}

QColor accentColor(const QPalette &palette)
{
    return palette.color(QPalette::Highlight);
}

void makeSecondary(QWidget *widget)
{
    // The blend starts from the widget's current text colour, so a second call would fade it
    // further.
    setTextColor(widget, secondaryColor(widget->palette()));
}

void makeTertiary(QWidget *widget)
{
    setTextColor(widget, tertiaryColor(widget->palette()));
}

void makeLarge(QAbstractButton *button)
{
    QFont font = button->font();
    font.setPointSizeF(font.pointSizeF() * 1.1);
    button->setFont(font);
    // Measured after setFont(), so the hint already allows for the larger text.
    button->setMinimumHeight(button->sizeHint().height() + 8);
    button->setMinimumWidth(button->sizeHint().width() + 24);
}

} // namespace bw::Style
