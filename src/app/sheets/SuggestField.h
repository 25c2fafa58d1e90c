#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

namespace bw {

// A text field with a menu of names used before: choosing one replaces the whole text. The
// menu's button is disabled while there is nothing to suggest.
class SuggestField final : public QWidget
{
    Q_OBJECT

public:
    // The suggestions are asked for afresh whenever the field may need them, so they can
    // follow another field's text.
    SuggestField(const QString &placeholder, std::function<QStringList()> suggestions, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    QLineEdit *lineEdit() const { return m_edit; }
    QToolButton *menuButton() const { return m_button; }
    QStringList suggestions() const { return m_suggestions(); }

    // Re-reads whether there is anything to suggest.
    void refresh();

Q_SIGNALS:
    void textChanged(const QString &text);

private:
    void fillMenu();

    std::function<QStringList()> m_suggestions;
    QLineEdit *m_edit;
    QToolButton *m_button;
};

} // namespace bw
