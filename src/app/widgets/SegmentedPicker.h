#pragma once

#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QAbstractButton;

namespace bw {

// A row of joined buttons of which exactly one is on: the toolbar's view-mode picker.
class SegmentedPicker final : public QWidget
{
    Q_OBJECT

public:
    SegmentedPicker(const QString &label, const QStringList &segments, QWidget *parent = nullptr);

    int currentIndex() const;
    void setCurrentIndex(int index);
    QAbstractButton *segment(int index) const;
    int count() const;

protected:
    void paintEvent(QPaintEvent *event) override;

Q_SIGNALS:
    // Only when the user picks another segment, not on setCurrentIndex().
    void activated(int index);

private:
    QButtonGroup *m_group;
};

} // namespace bw
