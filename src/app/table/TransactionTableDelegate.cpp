#include "TransactionTableDelegate.h"

#include "TableStyle.h"
#include "TableSymbols.h"
#include "TransactionTableModel.h"
#include "app/widgets/PlainText.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace bw {

namespace {

constexpr int buttonPadding = 4;
constexpr int indicatorGap = 5;
constexpr int indicatorWidth = 7;

bool rowIsSelected(const QStyleOptionViewItem &option)
{
    return option.state & QStyle::State_Selected;
}

QColor highlightedText(const QStyleOptionViewItem &option)
{
    const QPalette::ColorGroup group = option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    return option.palette.color(group, QPalette::HighlightedText);
}

} // namespace

TransactionTableDelegate::TransactionTableDelegate(QObject *parent) : QStyledItemDelegate(parent)
{
}

QRect TransactionTableDelegate::checkBoxRect(const QRect &cell)
{
    return QRect(cell.center().x() - 11 + 1, cell.center().y() - 10 + 1, 22, 20);
}

QRect TransactionTableDelegate::categoryButtonRect(const QRect &cell, const QString &category, const QFont &font)
{
    const QFontMetrics metrics(font);
    const int width = buttonPadding + metrics.horizontalAdvance(category) + indicatorGap + indicatorWidth + buttonPadding;
    const int height = std::min(cell.height(), metrics.height() + 4);
    return QRect(cell.left() + 2, cell.center().y() - height / 2 + 1, width, height);
}

void TransactionTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    switch (index.column()) {
    case TransactionTableModel::CheckColumn:
        paintCheckBox(painter, option, index);
        return;
    case TransactionTableModel::CategoryColumn:
        paintCategory(painter, option, index);
        return;
    default:
        break;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The selection marks whole rows; a focus frame around one cell would only distract.
    opt.state &= ~QStyle::State_HasFocus;
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // The style draws the cell's background and selection; the text, one line cut at the end
    // when the column is too narrow, is drawn here, where it costs a fraction of the style's
    // general text layout (most of painting a screenful of rows). On a selected row it takes
    // the highlighted text colour, money in included.
    const QString text = opt.text;
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    if (text.isEmpty())
        return;
    opt.text = text;
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect inner = textRect.adjusted(margin, 0, -margin, 0);
    QColor color = opt.palette.color(opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled,
                                     QPalette::Text);
    const QVariant foreground = index.data(Qt::ForegroundRole);
    if (foreground.canConvert<QColor>())
        color = foreground.value<QColor>();
    if (rowIsSelected(opt))
        color = highlightedText(opt);
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(color);
    painter->drawText(inner, int(opt.displayAlignment) | Qt::TextSingleLine,
                      opt.fontMetrics.elidedText(text, Qt::ElideRight, inner.width()));
    painter->restore();
}

void TransactionTableDelegate::paintCheckBox(QPainter *painter, const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The selection marks whole rows; a focus frame around one cell would only distract.
    opt.state &= ~QStyle::State_HasFocus;
    opt.text.clear();
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // The row's background and selection highlight, without the platform's check indicator.
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const bool checked = index.data(TransactionTableModel::CheckedRole).toBool();
    const bool selected = rowIsSelected(opt);
    QColor color;
    if (checked && selected) {
        color = Qt::white;
    } else if (checked) {
        color = TableStyle::green(opt.palette);
    } else if (selected) {
        color = Qt::white;
        color.setAlphaF(0.85f);
    } else {
        color = TableStyle::secondary(opt.palette);
    }
    const QRect button = checkBoxRect(opt.rect);
    const int side = std::min({15, button.width() - 2, button.height() - 2});
    const QRectF symbol(button.center().x() - side / 2.0 + 0.5, button.center().y() - side / 2.0 + 0.5, side, side);
    drawTableSymbol(*painter, checked ? TableSymbol::CheckedBox : TableSymbol::EmptyBox, symbol, color);
}

void TransactionTableDelegate::paintCategory(QPainter *painter, const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The selection marks whole rows; a focus frame around one cell would only distract.
    opt.state &= ~QStyle::State_HasFocus;
    const QString category = opt.text;
    opt.text.clear();
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    QColor color = opt.palette.color(QPalette::Text);
    const QVariant foreground = index.data(Qt::ForegroundRole);
    if (foreground.canConvert<QColor>())
        color = foreground.value<QColor>();
    if (rowIsSelected(opt))
        color = highlightedText(opt);

    // A menu button at its natural width: the name is never shortened; a long one runs to the
    // cell's edge and is cut there.
    const QRect button = categoryButtonRect(opt.rect, category, opt.font);
    painter->save();
    painter->setClipRect(opt.rect);
    painter->setFont(opt.font);
    painter->setPen(color);
    const QRect textRect(button.left() + buttonPadding, opt.rect.top(), button.width() - 2 * buttonPadding, opt.rect.height());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, category);

    // The menu indicator: a small chevron pointing down.
    const qreal x = button.right() - buttonPadding - indicatorWidth + 1;
    const qreal y = opt.rect.center().y() + 0.5;
    QPainterPath chevron;
    chevron.moveTo(x, y - 1.5);
    chevron.lineTo(x + indicatorWidth / 2.0, y + 2);
    chevron.lineTo(x + indicatorWidth, y - 1.5);
    QColor indicator = color;
    indicator.setAlphaF(indicator.alphaF() * 0.7f);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(indicator, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->drawPath(chevron);
    painter->restore();
}

bool TransactionTableDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                         const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!event || !view || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);

    QString text = index.data(Qt::ToolTipRole).toString();
    // The check box and the category menu are buttons: their tooltips belong to the button.
    if (index.column() == TransactionTableModel::CheckColumn && !checkBoxRect(option.rect).contains(event->pos()))
        text.clear();
    if (index.column() == TransactionTableModel::CategoryColumn
        && !categoryButtonRect(option.rect, index.data(Qt::DisplayRole).toString(), option.font).contains(event->pos()))
        text.clear();
    if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    QToolTip::showText(event->globalPos(), PlainText::toolTip(text), view->viewport(), option.rect);
    return true;
}

} // namespace bw
