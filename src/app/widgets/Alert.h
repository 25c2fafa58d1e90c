#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace bw {

// A small alert: the application's icon, a bold title, an optional message, an optional text
// field and a row of buttons. Every text is shown as plain text, since messages quote file
// names and statement text. Pressing a button emits buttonPressed and closes the alert; the
// button with the cancel role is also pressed by Escape and by the window's close control.
class Alert final : public QDialog
{
    Q_OBJECT

public:
    enum class Role { Normal, Default, Cancel };

    Alert(const QString &title, const QString &message = {}, QWidget *parent = nullptr);

    QString title() const;
    QString message() const;
    void setMessage(const QString &message);

    // Buttons stand in the order they are added, at the trailing edge.
    QPushButton *addButton(const QString &text, Role role = Role::Normal);
    QPushButton *button(const QString &text) const;
    QList<QPushButton *> buttons() const { return m_buttons; }
    // Texts of the buttons that are shown, in order.
    QStringList buttonTexts() const;

    QLineEdit *addTextField(const QString &placeholder);
    QLineEdit *textField() const { return m_field; }

    // Escape and the close control: the cancel button's press when there is one.
    void reject() override;
    // Closes without pressing any button: the value that showed the alert went away.
    void dismiss();
    // Closes once: a button whose action makes the presenter dismiss the alert ends it there.
    void done(int result) override;

Q_SIGNALS:
    void buttonPressed(QPushButton *button);

private:
    void press(QPushButton *button);

    QLabel *m_title;
    QLabel *m_message;
    QLineEdit *m_field = nullptr;
    QVBoxLayout *m_textColumn;
    QHBoxLayout *m_buttonRow;
    QList<QPushButton *> m_buttons;
    QPushButton *m_cancel = nullptr;
    bool m_closed = false;
};

} // namespace bw
