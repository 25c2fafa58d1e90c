/*
 * Builds a framed pane with a centred title, drawn in the palette's placeholder colour.
 */
#include "PlaceholderPane.h"

#include <QLabel>
#include <QVBoxLayout>

namespace bw {

PlaceholderPane::PlaceholderPane(const QString &objectName, const QString &title, QWidget *parent)
    : QFrame(parent), m_title(title)
{
    setObjectName(objectName);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    auto *label = new QLabel(title, this);
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    // Changes a copy of the label's palette and sets it on the label, so the frame keeps its own
    // colours.
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, pal.color(QPalette::PlaceholderText));
    label->setPalette(pal);
    layout->addWidget(label);
}

} // namespace bw
