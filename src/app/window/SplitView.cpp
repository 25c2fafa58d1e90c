#include "SplitView.h"

#include <QEvent>

#include <algorithm>

namespace bw {

namespace {

int minimumWidthOf(const QWidget *column)
{
    return column->minimumWidth() > 0 ? column->minimumWidth() : column->minimumSizeHint().width();
}

} // namespace

SplitView::SplitView(QWidget *parent) : QSplitter(Qt::Horizontal, parent)
{
    connect(this, &QSplitter::splitterMoved, this, [this](int, int handle) { keepMovedWidths(handle); });
}

void SplitView::setKeptWidth(int index, int width)
{
    if (index < 0)
        return;
    if (m_kept.size() <= index)
        m_kept.resize(index + 1, 0);
    m_kept[index] = width;
}

int SplitView::keptWidth(int index) const
{
    return m_kept.value(index, 0);
}

void SplitView::keepMovedWidths(int handle)
{
    // The handle lies between the columns before and after it; only those two were dragged.
    const QList<int> now = sizes();
    for (int index : {handle - 1, handle}) {
        if (keptWidth(index) > 0 && index < now.size() && widget(index)->isVisibleTo(this))
            setKeptWidth(index, now.at(index));
    }
}

void SplitView::applyKeptWidths()
{
    if (m_applying || count() == 0)
        return;
    QList<int> shown;
    int stretching = -1;
    for (int i = 0; i < count(); ++i) {
        if (widget(i)->isHidden())
            continue;
        shown << i;
        if (keptWidth(i) <= 0)
            stretching = i;
    }
    if (stretching < 0 || shown.size() < 2)
        return;

    const int room = contentsRect().width() - handleWidth() * int(shown.size() - 1);
    QList<int> wanted = sizes();
    int side = 0;
    for (int i : std::as_const(shown)) {
        if (i == stretching)
            continue;
        const int least = minimumWidthOf(widget(i));
        wanted[i] = std::clamp(keptWidth(i), least, std::max(least, widget(i)->maximumWidth()));
        side += wanted[i];
    }
    // Too narrow: the columns give way from the last, no further than their minimum widths.
    int missing = minimumWidthOf(widget(stretching)) - (room - side);
    for (auto it = shown.crbegin(); it != shown.crend() && missing > 0; ++it) {
        if (*it == stretching)
            continue;
        const int give = std::min(missing, wanted[*it] - minimumWidthOf(widget(*it)));
        wanted[*it] -= give;
        side -= give;
        missing -= give;
    }
    wanted[stretching] = std::max(0, room - side);
    if (wanted == sizes())
        return;
    m_applying = true;
    setSizes(wanted);
    m_applying = false;
}

bool SplitView::event(QEvent *event)
{
    const bool handled = QSplitter::event(event);
    // A column shown or hidden, or content that asks for another minimum: the splitter has just
    // shared the width out again by its own rule.
    if (event->type() == QEvent::LayoutRequest)
        applyKeptWidths();
    return handled;
}

void SplitView::resizeEvent(QResizeEvent *event)
{
    QSplitter::resizeEvent(event);
    applyKeptWidths();
}

} // namespace bw
