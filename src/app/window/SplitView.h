#pragma once

#include <QList>
#include <QSplitter>

namespace bw {

// The main window's columns side by side. One column (the one with a stretch factor) takes every
// change of the window's width; the others keep the widths they were given, which only dragging
// a divider changes. When the window is too narrow for those widths, the last column gives way
// first, then the one before it, down to their minimum widths, and each gets its width back as
// soon as there is room again. What a column's content would like as a minimum never moves a
// divider: every column has its minimum width set on itself.
class SplitView final : public QSplitter
{
    Q_OBJECT

public:
    explicit SplitView(QWidget *parent = nullptr);

    // The width a column keeps while it is shown; 0 for the column that stretches.
    void setKeptWidth(int index, int width);
    int keptWidth(int index) const;

    // Gives the shown columns their kept widths as far as the room allows.
    void applyKeptWidths();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void keepMovedWidths(int handle);

    QList<int> m_kept;
    bool m_applying = false;
};

} // namespace bw
