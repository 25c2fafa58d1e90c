#pragma once

#include <QString>

class QColor;
class QFont;
class QFrame;
class QLabel;
class QWidget;

namespace bw {

// A label that shows its text literally (texts from files are never taken as markup), with an
// object name when one is given so that tests can find it.
QLabel *plainLabel(const QString &text, QWidget *parent, const QString &objectName = {});
// The same in the given font.
QLabel *plainLabel(const QString &text, const QFont &font, QWidget *parent, const QString &objectName = {});

// A horizontal rule between the parts of a list or a panel.
QFrame *divider(QWidget *parent);
// A one-pixel rule in the palette's mid tone, lighter than divider(): the window's detail column.
QFrame *hairline(QWidget *parent);

// Whether the font, or a font the platform falls back to for it, has a glyph for every character
// of the text: a character no installed font has would be drawn as a missing-glyph box.
bool fontsDraw(const QString &text, const QFont &font);

// The colour of a widget's text: labels draw with WindowText, editable and item text with Text,
// so both are set.
void setTextColor(QWidget *widget, const QColor &color);

} // namespace bw
