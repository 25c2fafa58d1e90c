#include "EdgeFlowLayout.h"

#include <QWidget>
#include <QWidgetItem>

#include <algorithm>
#include <numeric>

namespace bw {

namespace {

struct Sized
{
    QLayoutItem *item;
    bool trailing;
    // An item that wraps its own content (one with a height for its width) keeps its preferred
    // width beside others: the bar takes another line before such an item grows taller. Alone
    // on a line it narrows as far as its floor, its own minimum width.
    int minimum;
    int preferred;
};

struct Line
{
    QList<Sized> items;
    bool trailing = false;   // a line of the trailing run alone
};

int widthOf(const QList<Sized> &items, int spacing, int Sized::*measure)
{
    int width = 0;
    for (const Sized &s : items)
        width += s.*measure;
    return width + std::max<int>(0, int(items.size()) - 1) * spacing;
}

// The run's items in lines, each line as full as the minimum widths allow.
void flow(const QList<Sized> &run, bool trailing, int width, int spacing, QList<Line> &lines)
{
    int x = 0;
    bool open = false;
    for (const Sized &s : run) {
        if (!open || x + spacing + s.minimum > width) {
            lines.append(Line{{}, trailing});
            open = true;
            x = s.minimum;
        } else {
            x += spacing + s.minimum;
        }
        lines.last().items.append(s);
    }
}

// The width of each item of a line: its preferred width where the line has room, otherwise
// the items that can give way share the shortfall in proportion to what each can give.
QList<int> widths(const QList<Sized> &items, int width, int spacing)
{
    QList<int> result;
    const int preferred = widthOf(items, spacing, &Sized::preferred);
    int shortfall = std::max(0, preferred - width);
    int room = 0;
    for (const Sized &s : items)
        room += s.preferred - s.minimum;
    int roomLeft = room;
    for (const Sized &s : items) {
        const int give = s.preferred - s.minimum;
        int cut = 0;
        if (shortfall > 0 && give > 0) {
            // The last item that can give takes the rounding, so the line ends where it should.
            cut = roomLeft == give ? std::min(give, shortfall)
                                   : std::min(give, int((qint64(shortfall) * give + room - 1) / room));
            roomLeft -= give;
        }
        result.append(s.preferred - cut);
    }
    // A lone item too wide for the line gets the whole line: one that wraps its content takes
    // more height for it, and only one wider than the line even at its floor is cut.
    if (items.size() == 1 && result.first() > width)
        result.first() = std::max(0, width);
    return result;
}

int heightAt(QLayoutItem *item, int width)
{
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

} // namespace

EdgeFlowLayout::EdgeFlowLayout(QWidget *parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent), m_hSpacing(horizontalSpacing), m_vSpacing(verticalSpacing)
{
}

EdgeFlowLayout::~EdgeFlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void EdgeFlowLayout::addWidget(QWidget *widget, Edge edge)
{
    addChildWidget(widget);
    m_entries.append({new QWidgetItem(widget), edge});
    invalidate();
}

void EdgeFlowLayout::addItem(QLayoutItem *item)
{
    m_entries.append({item, Edge::Leading});
}

QLayoutItem *EdgeFlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).item : nullptr;
}

QLayoutItem *EdgeFlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_entries.size() ? m_entries.takeAt(index).item : nullptr;
}

int EdgeFlowLayout::count() const
{
    return int(m_entries.size());
}

Qt::Orientations EdgeFlowLayout::expandingDirections() const
{
    return {};
}

bool EdgeFlowLayout::hasHeightForWidth() const
{
    return true;
}

int EdgeFlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize EdgeFlowLayout::minimumSize() const
{
    // The widest item decides: anything narrower can always take a line of its own.
    QSize size;
    for (const Entry &e : m_entries) {
        if (!e.item->isEmpty())
            size = size.expandedTo(e.item->minimumSize());
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize EdgeFlowLayout::sizeHint() const
{
    // Everything on one line at its preferred width.
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const Entry &e : m_entries) {
        if (e.item->isEmpty())
            continue;
        const QSize hint = e.item->sizeHint();
        width += hint.width();
        height = std::max(height, hint.height());
        ++shown;
    }
    width += std::max(0, shown - 1) * m_hSpacing;
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void EdgeFlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int EdgeFlowLayout::lineCount(int width) const
{
    int lines = 0;
    arrange(QRect(0, 0, width, 0), false, &lines);
    return lines;
}

int EdgeFlowLayout::arrange(const QRect &rect, bool apply, int *lineTotal) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    const int width = std::max(0, area.width());

    QList<Sized> all;
    QList<Sized> leading;
    QList<Sized> trailing;
    for (const Entry &e : m_entries) {
        if (e.item->isEmpty())
            continue;
        const int floor = e.item->minimumSize().width();
        const int preferred = std::max(floor, e.item->sizeHint().width());
        const int minimum = e.item->hasHeightForWidth() ? preferred : floor;
        const Sized s{e.item, e.edge == Edge::Trailing, minimum, preferred};
        all.append(s);
        (s.trailing ? trailing : leading).append(s);
    }

    QList<Line> lines;
    if (!all.isEmpty() && widthOf(all, m_hSpacing, &Sized::minimum) <= width) {
        lines.append(Line{all, false});
    } else {
        flow(leading, false, width, m_hSpacing, lines);
        flow(trailing, true, width, m_hSpacing, lines);
    }

    int y = area.y();
    for (const Line &line : std::as_const(lines)) {
        const QList<int> w = widths(line.items, width, m_hSpacing);
        int height = 0;
        for (qsizetype i = 0; i < line.items.size(); ++i)
            height = std::max(height, heightAt(line.items.at(i).item, w.at(i)));
        if (apply) {
            // The leading items from the left, the trailing ones from the right.
            int left = area.x();
            int right = area.x() + width;
            for (qsizetype i = line.items.size() - 1; i >= 0; --i) {
                const Sized &s = line.items.at(i);
                if (!s.trailing)
                    break;
                right -= w.at(i);
                const int h = heightAt(s.item, w.at(i));
                s.item->setGeometry(QRect(right, y + (height - h) / 2, w.at(i), h));
                right -= m_hSpacing;
            }
            for (qsizetype i = 0; i < line.items.size(); ++i) {
                const Sized &s = line.items.at(i);
                if (s.trailing)
                    break;
                const int h = heightAt(s.item, w.at(i));
                s.item->setGeometry(QRect(left, y + (height - h) / 2, w.at(i), h));
                left += w.at(i) + m_hSpacing;
            }
        }
        y += height + m_vSpacing;
    }
    if (!lines.isEmpty())
        y -= m_vSpacing;
    if (lineTotal)
        *lineTotal = int(lines.size());
    return y - area.y() + m.top() + m.bottom();
}

} // namespace bw
