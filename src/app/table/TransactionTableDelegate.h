#pragma once

#include <QStyledItemDelegate>

namespace bw {

// Draws the transaction table's cells: the check box (its colour following the row's checked
// and selected states), the category as a borderless menu button at its natural width, and the
// text columns as plain text. Tooltips show their text literally.
class TransactionTableDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TransactionTableDelegate(QObject *parent = nullptr);

    // The check box button's frame in a check box cell: 22 × 20, centred.
    static QRect checkBoxRect(const QRect &cell);
    // The category button's frame in a category cell: its text and menu indicator at their
    // natural width from the cell's leading edge (it may reach past the cell).
    static QRect categoryButtonRect(const QRect &cell, const QString &category, const QFont &font);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    void paintCheckBox(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintCategory(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
};

} // namespace bw
