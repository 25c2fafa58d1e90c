#pragma once

#include <QLayout>
#include <QList>

namespace bw {

// A bar's items in two runs, one at the leading edge and one at the trailing edge of a line, with
// the free space between them. When the line is short, the items that can give way (labels that
// elide, whose minimum width is under their preferred one) give way first; only when the items do
// not fit even at their minimum widths does the bar take more lines: the trailing run moves to
// lines of its own below, still at the trailing edge, and each run breaks where its items run
// out of room. So no item is drawn narrower than its minimum width unless it alone is wider
// than the whole bar, and a narrow column never pushes its neighbours aside.
class EdgeFlowLayout final : public QLayout
{
public:
    enum class Edge { Leading, Trailing };

    EdgeFlowLayout(QWidget *parent, int horizontalSpacing, int verticalSpacing);
    ~EdgeFlowLayout() override;

    void addWidget(QWidget *widget, Edge edge);
    // Adds to the leading run.
    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

    // The number of lines the items take at a width.
    int lineCount(int width) const;

private:
    struct Entry
    {
        QLayoutItem *item;
        Edge edge;
    };

    // Lays the items out in the rectangle (only measures when apply is false); returns the
    // height used.
    int arrange(const QRect &rect, bool apply, int *lines = nullptr) const;

    QList<Entry> m_entries;
    int m_hSpacing;
    int m_vSpacing;
};

} // namespace bw
