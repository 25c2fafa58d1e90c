#pragma once

#include <QLayout>
#include <QList>

namespace bw {

// Items side by side in their order, moving on to a new line where the width runs out, so a
// narrow window shows every item whole instead of cutting or overlapping them. Each line's
// items stand at its leading edge; within a line they are centred vertically or set at its top.
class FlowLayout final : public QLayout
{
public:
    FlowLayout(QWidget *parent, int horizontalSpacing, int verticalSpacing, Qt::Alignment lineAlignment = Qt::AlignVCenter);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;
    // Inserts a widget at a position in the order (a negative index appends).
    void insertWidget(int index, QWidget *widget);

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

    // The number of lines the items take at a width.
    int lineCount(int width) const;

private:
    // Lays the items out in the rectangle (only measures when apply is false); returns the height used.
    int arrange(const QRect &rect, bool apply, int *lines = nullptr) const;

    QList<QLayoutItem *> m_items;
    int m_hSpacing;
    int m_vSpacing;
    Qt::Alignment m_lineAlignment;
};

} // namespace bw
