#include "ImportOverlay.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>

namespace bw {

ImportOverlay::ImportOverlay(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("importOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    auto *busy = new QProgressBar(this);
    busy->setRange(0, 0);   // no known end: the indicator just runs
    busy->setTextVisible(false);
    busy->setFixedWidth(120);
    layout->addWidget(busy);
    auto *label = new QLabel(QStringLiteral("Reading statements…"), this);
    label->setObjectName(QStringLiteral("importOverlayLabel"));
    layout->addWidget(label);

    parent->installEventFilter(this);
    hide();
}

void ImportOverlay::recentre()
{
    adjustSize();
    const QSize size = sizeHint();
    const QRect area = parentWidget()->rect();
    setGeometry(QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size));
    raise();
}

void ImportOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Opaque: without the blur of a desktop's material, any of the table's text left showing
    // through would run into "Reading statements…". The parent still shows at the rounded corners.
    const QColor material = palette().color(QPalette::Window);
    QColor edge = palette().color(QPalette::WindowText);
    edge.setAlphaF(0.15);
    p.setPen(QPen(edge, 1));
    p.setBrush(material);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

bool ImportOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        recentre();
    return QWidget::eventFilter(watched, event);
}

} // namespace bw
