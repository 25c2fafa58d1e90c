#pragma once

#include <QComboBox>

namespace bw {

// A pop-up menu button whose chosen item, when too long for the button, gives way in the middle
// with "…", so that both its start and its end (an account's id) stay in sight. Its list shows
// each item whole when there is room, shortened the same way when there is not.
class ElidedComboBox final : public QComboBox
{
    Q_OBJECT

public:
    explicit ElidedComboBox(QWidget *parent = nullptr);

    // The chosen item's text as the button draws it at its current width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect textRect(const QStyleOptionComboBox &option) const;
};

} // namespace bw
