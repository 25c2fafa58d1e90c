#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

class QAbstractButton;
class QLabel;
class QWidget;

namespace bw {

// Fonts and colours named by their role, sized relative to the platform's own body font so
// that the windows keep their proportions under any desktop's font settings.
namespace Style {

// Title levels 1 to 3 (level 2 is the sheets' and the empty state's title).
QFont titleFont(int level = 1, QFont::Weight weight = QFont::Normal);
QFont headlineFont();
QFont calloutFont();
QFont captionFont();
QFont caption2Font();

QColor secondaryColor(const QPalette &palette);
QColor tertiaryColor(const QPalette &palette);
QColor accentColor(const QPalette &palette);

// Sets the label's text colour to the secondary or tertiary role.
void makeSecondary(QWidget *widget);
void makeTertiary(QWidget *widget);

// A push button of the large control size.
void makeLarge(QAbstractButton *button);

} // namespace Style
} // namespace bw
