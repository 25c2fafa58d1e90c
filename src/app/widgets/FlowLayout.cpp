/*
 * Places items in lines that wrap at the available width. One pass, arrange, does all the line
 * breaking: setGeometry runs it to move the items, while heightForWidth and lineCount run it only
 * to measure, so the height asked for matches the height used. Empty items, such as those of
 * hidden widgets, take neither room nor spacing. The layout owns its items until takeAt hands one
 * to the caller.
 */
#include "FlowLayout.h"

#include <QWidget>
#include <QWidgetItem>

#include <algorithm>

namespace bw {

FlowLayout::FlowLayout(QWidget *parent, int horizontalSpacing, int verticalSpacing, Qt::Alignment lineAlignment)
    : QLayout(parent), m_hSpacing(horizontalSpacing), m_vSpacing(verticalSpacing), m_lineAlignment(lineAlignment)
{
}

FlowLayout::~FlowLayout()
{
    // takeAt returns null once the list is empty, which ends the loop. Deleting a widget's item
    // leaves the widget itself to its parent.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

void FlowLayout::insertWidget(int index, QWidget *widget)
{
    addChildWidget(widget);
    auto *item = new QWidgetItem(widget);
    // A position past the end appends as well, because QList::insert accepts only indexes from 0
    // to the size.
    if (index < 0 || index > m_items.size())
        m_items.append(item);
    else
        m_items.insert(index, item);
    invalidate();
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    // No direction is named, so the layout does not ask for space beyond its size hint.
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    // The widest item decides: anything narrower can always start a line of its own.
    QSize size;
    for (const QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // Everything on one line.
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += hint.width();
        height = std::max(height, hint.height());
        ++shown;
    }
    // The max keeps the width from going one spacing below zero when nothing is shown.
    width += std::max(0, shown - 1) * m_hSpacing;
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::lineCount(int width) const
{
    int lines = 0;
    arrange(QRect(0, 0, width, 0), false, &lines);
    return lines;
}

int FlowLayout::arrange(const QRect &rect, bool apply, int *lines) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const QMargins m = contentsMargins();

    // Break the items into lines first, then place each line with its own height.
    QList<QList<QLayoutItem *>> rows;
    int x = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        // An item wider than the area is narrowed to it, but not below its own minimum. In an area
        // of 200, a hint of 260 becomes 200 with a minimum of 120, and 230 with a minimum of 230.
        const int w = std::min(item->sizeHint().width(), std::max(area.width(), item->minimumSize().width()));
        // With an area of 300 and spacing 8, widths 140 and 150 share a line (298), and a third of
        // 100 would reach 406, so it starts the next. The x > 0 test keeps an item too wide for
        // the area from leaving an empty line before it.
        if (rows.isEmpty() || (x > 0 && x + m_hSpacing + w > area.width())) {
            rows.append(QList<QLayoutItem *>());
            x = 0;
        } else if (x > 0) {
            x += m_hSpacing;
        }
        rows.last().append(item);
        x += w;
    }

    int y = area.y();
    for (const QList<QLayoutItem *> &row : std::as_const(rows)) {
        int height = 0;
        for (const QLayoutItem *item : row)
            height = std::max(height, item->sizeHint().height());
        int left = area.x();
        for (QLayoutItem *item : row) {
            const QSize hint = item->sizeHint();
            // Must stay the same formula as in the breaking loop above, or items would be placed
            // at widths their line was not broken for.
            const int w = std::min(hint.width(), std::max(area.width(), item->minimumSize().width()));
            const int h = hint.height();
            // Without AlignTop the item is centred: 20 high in a line of 30, it starts 5 below the
            // line's top.
            const int top = m_lineAlignment & Qt::AlignTop ? y : y + (height - h) / 2;
            if (apply)
                item->setGeometry(QRect(left, top, w, h));
            left += w + m_hSpacing;
        }
        y += height + m_vSpacing;
    }
    // Each line added a spacing after itself, and the last one has none below it: heights 20 and
    // 30 with spacing 6 give 62, less 6 is 56.
    if (!rows.isEmpty())
        y -= m_vSpacing;
    if (lines)
        *lines = int(rows.size());
    return y - area.y() + m.top() + m.bottom();
}

} // namespace bw
