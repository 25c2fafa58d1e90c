#pragma once

#include <QWidget>

namespace bw {

// The note that floats over the middle of a main window while statements are read: a busy
// indicator and "Reading statements…" on an opaque rounded panel. It takes no clicks, so
// nothing under it is blocked.
class ImportOverlay final : public QWidget
{
    Q_OBJECT

public:
    explicit ImportOverlay(QWidget *parent);

    // Keeps the panel centred over the parent; called when the parent is resized.
    void recentre();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace bw
