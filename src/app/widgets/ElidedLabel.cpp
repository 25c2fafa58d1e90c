#include "ElidedLabel.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace bw {

ElidedLabel::ElidedLabel(const QString &text, Qt::TextElideMode mode, QWidget *parent)
    : QWidget(parent), m_text(text), m_mode(mode)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setToolTip(text);
}

void ElidedLabel::setText(const QString &text)
{
    // Bars set their texts on every refresh; an unchanged text asks for no new layout.
    if (text == m_text)
        return;
    m_text = text;
    setToolTip(text);
    updateGeometry();
    update();
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(m_text, m_mode, width());
}

QSize ElidedLabel::sizeHint() const
{
    // The whole-pixel advance can fall a fraction short of the text, which would then be elided
    // at the very width it asked for.
    const qreal advance = QFontMetricsF(font()).horizontalAdvance(m_text);
    return QSize(int(std::ceil(advance)), fontMetrics().height());
}

void ElidedLabel::setMinimumLength(int characters)
{
    m_minimumLength = characters;
    updateGeometry();
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    const int ellipsis = metrics.horizontalAdvance(QStringLiteral("…")) * 3;
    const int wanted = std::min(metrics.averageCharWidth() * m_minimumLength, sizeHint().width());
    return QSize(std::max(ellipsis, wanted), metrics.height());
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(rect(), Qt::AlignVCenter | (m_mode == Qt::ElideLeft ? Qt::AlignRight : Qt::AlignLeft), shownText());
}

} // namespace bw
