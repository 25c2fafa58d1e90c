#pragma once

#include <QString>
#include <QWidget>

namespace bw {

// One line of plain text that gives way with an ellipsis when it does not fit: at its head for
// a folder path (so the end stays visible), at its tail for a description.
class ElidedLabel final : public QWidget
{
    Q_OBJECT

public:
    ElidedLabel(const QString &text, Qt::TextElideMode mode, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    // The text as drawn at the current width.
    QString shownText() const;

    // How many characters (of average width) stay in sight before the text gives way any
    // further; by default it goes down to an ellipsis.
    void setMinimumLength(int characters);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    Qt::TextElideMode m_mode;
    int m_minimumLength = 0;
};

} // namespace bw
