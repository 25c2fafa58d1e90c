/*
 * Builds a dialog with an icon beside a column of title, message and buttons; the buttons and the
 * text field are added after construction. A button's click, Escape and dismiss all end in done,
 * where m_closed lets only the first close through. That flag is never reset, so an alert serves
 * for one showing.
 */
#include "Alert.h"

#include "Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace bw {

Alert::Alert(const QString &title, const QString &message, QWidget *parent) : QDialog(parent)
{
    // The question is the alert's bold title; the window's title bar names only the application,
    // so a long question is not repeated there cut short. A title equal to the application's
    // display name gets no " — Brindlewick" added by the platform.
    setWindowTitle(QStringLiteral("Brindlewick"));
    setMinimumWidth(500);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 16);
    outer->setSpacing(16);

    auto *icon = new QLabel(this);
    icon->setPixmap(applicationPixmap(52, devicePixelRatioF()));
    outer->addWidget(icon, 0, Qt::AlignTop);

    m_textColumn = new QVBoxLayout;
    m_textColumn->setSpacing(8);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("alertTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_textColumn->addWidget(m_title);

    m_message = new QLabel(message, this);
    m_message->setObjectName(QStringLiteral("alertMessage"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A hidden label takes no room in the column, so an alert without a message shows no gap under
    // its title.
    m_message->setVisible(!message.isEmpty());
    m_message->setMinimumWidth(400);
    m_textColumn->addWidget(m_message);

    m_textColumn->addSpacing(6);
    m_buttonRow = new QHBoxLayout;
    // The stretch comes before the buttons and takes the spare width, which pushes them to the
    // trailing edge.
    m_buttonRow->addStretch(1);
    m_textColumn->addLayout(m_buttonRow);
    outer->addLayout(m_textColumn, 1);
}

QString Alert::title() const
{
    return m_title->text();
}

QString Alert::message() const
{
    return m_message->text();
}

void Alert::setMessage(const QString &message)
{
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
    adjustSize();
}

QPushButton *Alert::addButton(const QString &text, Role role)
{
    auto *button = new QPushButton(text, this);
    // Inside a dialog a push button is auto-default unless told otherwise, and Enter could then
    // press one that was not given the Default role.
    button->setAutoDefault(false);
    if (role == Role::Default)
        button->setDefault(true);
    if (role == Role::Cancel)
        m_cancel = button;
    m_buttonRow->addWidget(button);
    m_buttons.append(button);
    connect(button, &QPushButton::clicked, this, [this, button] { press(button); });
    return button;
}

QPushButton *Alert::button(const QString &text) const
{
    // Hidden buttons are searched too; of several with the same text the first added is returned.
    for (QPushButton *b : m_buttons) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

QStringList Alert::buttonTexts() const
{
    QStringList texts;
    for (QPushButton *b : m_buttons) {
        // Asks isHidden rather than isVisible, because isVisible is false for every button until
        // the alert itself is on screen.
        if (!b->isHidden())
            texts << b->text();
    }
    return texts;
}

QLineEdit *Alert::addTextField(const QString &placeholder)
{
    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(placeholder);
    // The message keeps its place in the column even while hidden, so the field always lands right
    // below it, above the buttons.
    m_textColumn->insertWidget(m_textColumn->indexOf(m_message) + 1, m_field);
    m_field->setFocus();
    return m_field;
}

void Alert::press(QPushButton *button)
{
    if (m_closed)
        return;
    // Emitted while the alert is still open, so a handler can read the text field. If the handler
    // dismisses the alert, the accept that follows finds it closed and does nothing.
    Q_EMIT buttonPressed(button);
    accept();
}

void Alert::reject()
{
    if (m_cancel && !m_closed) {
        press(m_cancel);
        return;
    }
    QDialog::reject();
}

void Alert::dismiss()
{
    // Goes straight to done, since reject would press the cancel button and emit its signal.
    done(Rejected);
}

void Alert::done(int result)
{
    if (m_closed)
        return;
    // Set before the base call, which emits finished and rejected or accepted: a handler that
    // closes the alert again is then ignored.
    m_closed = true;
    QDialog::done(result);
}

} // namespace bw
