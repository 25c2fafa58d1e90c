#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace bw {

// What the detail column shows while the workspace has no transactions, in every view mode:
// an invitation to add statements, with the button that opens the import panel (Ctrl+O).
class EmptyState final : public QWidget
{
    Q_OBJECT

public:
    explicit EmptyState(QWidget *parent = nullptr);

    // The current workspace's name, shown in the title.
    void setWorkspace(const QString &name);

    QString titleText() const;
    QPushButton *addButton() const { return m_addButton; }

Q_SIGNALS:
    void importRequested();

private:
    QLabel *m_title;
    QPushButton *m_addButton;
};

} // namespace bw
