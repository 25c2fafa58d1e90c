/*
 * Builds small labels and lines with their defaults already set, recolours a widget's text and
 * checks whether a text can be drawn. The widgets belong to the parent passed in.
 */
#include "WidgetHelpers.h"

#include <QFrame>
#include <QGlyphRun>
#include <QLabel>
#include <QPalette>
#include <QTextLayout>

namespace bw {

QLabel *plainLabel(const QString &text, QWidget *parent, const QString &objectName)
{
    auto *label = new QLabel(text, parent);
    // The default format guesses from the text whether it is markup.
    label->setTextFormat(Qt::PlainText);
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    return label;
}

QLabel *plainLabel(const QString &text, const QFont &font, QWidget *parent, const QString &objectName)
{
    QLabel *label = plainLabel(text, parent, objectName);
    label->setFont(font);
    return label;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QFrame *hairline(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    // A plain frame draws in the foreground role, so this sets the line's colour.
    line->setForegroundRole(QPalette::Mid);
    line->setFixedHeight(1);
    return line;
}

void setTextColor(QWidget *widget, const QColor &color)
{
    // Changes a copy of the current palette, so the widget's other colours stay.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

bool fontsDraw(const QString &text, const QFont &font)
{
    // Laid out as it would be drawn, fallback fonts included: what no font has comes out as
    // glyph 0, the font's "missing" box.
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    for (const QGlyphRun &run : runs) {
        const QList<quint32> glyphs = run.glyphIndexes();
        if (glyphs.contains(0u))
            return false;
    }
    // A text that yields no glyphs at all counts as not drawable, unless it is empty.
    return !runs.isEmpty() || text.isEmpty();
}

} // namespace bw
