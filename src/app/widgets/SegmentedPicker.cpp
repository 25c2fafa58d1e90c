/*
 * Paints a row of exclusive buttons as one joined control. The picker draws the track, separators
 * and pill in its own paint event, and the child segments draw just their text over that, so a
 * change of choice has to repaint the parent too. A button group holds the choice, with each
 * segment's list position as its id, and both clicks and setCurrentIndex() go through it.
 */
#include "SegmentedPicker.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>

namespace bw {

namespace {

// One segment: only its text; the picker draws the track and the chosen segment's pill.
class Segment final : public QAbstractButton
{
public:
    explicit Segment(const QString &text, QWidget *parent) : QAbstractButton(parent)
    {
        setText(text);
        setCheckable(true);
        // Tab reaches a segment, but a click does not take the keyboard focus from where it was.
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        return QSize(fontMetrics().horizontalAdvance(text()) + 24, fontMetrics().height() + 10);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // An enabled segment keeps the active colours even when its window is in the background.
        QColor color = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
        if (isDown())
            color.setAlphaF(0.6);
        p.setPen(color);
        p.drawText(rect(), Qt::AlignCenter, text());
        if (hasFocus()) {
            QStyleOptionFocusRect option;
            option.initFrom(this);
            option.rect = rect().adjusted(3, 3, -3, -3);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
        }
    }
};

} // namespace

SegmentedPicker::SegmentedPicker(const QString &label, const QStringList &segments, QWidget *parent)
    : QWidget(parent), m_group(new QButtonGroup(this))
{
    setAccessibleName(label);
    setToolTip(label);
    m_group->setExclusive(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    for (int i = 0; i < segments.size(); ++i) {
        auto *segment = new Segment(segments.at(i), this);
        m_group->addButton(segment, i);
        layout->addWidget(segment);
    }
    // Checked before the signals are connected, so construction announces nothing.
    if (!segments.isEmpty())
        m_group->button(0)->setChecked(true);
    connect(m_group, &QButtonGroup::idClicked, this, &SegmentedPicker::activated);
    // A toggle from a click or from code moves the pill, which the picker paints, not the segment.
    connect(m_group, &QButtonGroup::idToggled, this, [this] { update(); });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

int SegmentedPicker::currentIndex() const
{
    // Gives -1 when no segment is checked, as with an empty list.
    return m_group->checkedId();
}

void SegmentedPicker::setCurrentIndex(int index)
{
    // An index without a segment finds no button, and the choice stays as it is.
    if (QAbstractButton *button = m_group->button(index))
        button->setChecked(true);
}

QAbstractButton *SegmentedPicker::segment(int index) const
{
    return m_group->button(index);
}

int SegmentedPicker::count() const
{
    return int(m_group->buttons().size());
}

void SegmentedPicker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();

    // The track…
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor trackFill = pal.color(QPalette::Window).darker(108);
    QColor edge = pal.color(QPalette::WindowText);
    edge.setAlphaF(0.18);
    p.setPen(QPen(edge, 1));
    p.setBrush(trackFill);
    p.drawRoundedRect(track, 6, 6);

    // …thin separators between segments that are not next to the chosen one…
    const int chosen = m_group->checkedId();
    p.setPen(QPen(edge, 1));
    for (int i = 1; i < count(); ++i) {
        // With three segments and the middle one chosen both separators go; with the first chosen
        // only the one before the third is drawn.
        if (i == chosen || i - 1 == chosen)
            continue;
        const qreal x = segment(i)->geometry().left() + 0.5;
        p.drawLine(QPointF(x, 6), QPointF(x, height() - 6));
    }

    // …and the chosen segment raised as a pill.
    if (QAbstractButton *on = m_group->checkedButton()) {
        const QRectF pill = QRectF(on->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(edge, 1));
        p.setBrush(pal.color(QPalette::Base));
        p.drawRoundedRect(pill, 5, 5);
    }
}

} // namespace bw
