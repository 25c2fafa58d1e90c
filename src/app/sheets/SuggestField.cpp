/*
 * Joins a line edit and a menu button over one suggestion function supplied by the owner. The menu
 * is filled each time it opens, but the button's enabled state changes only in refresh(), which
 * the owner calls when the suggestions may have changed.
 */
#include "SuggestField.h"

#include "app/widgets/PlainText.h"
#include "app/widgets/Symbols.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace bw {

SuggestField::SuggestField(const QString &placeholder, std::function<QStringList()> suggestions, QWidget *parent)
    : QWidget(parent), m_suggestions(std::move(suggestions))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    m_edit = new QLineEdit(this);
    m_edit->setPlaceholderText(placeholder);
    layout->addWidget(m_edit, 1);

    m_button = new QToolButton(this);
    m_button->setAutoRaise(true);
    m_button->setIcon(symbolIcon(Symbol::ChevronDown));
    m_button->setToolTip(QStringLiteral("Pick one you've used before"));
    m_button->setPopupMode(QToolButton::InstantPopup);
    // The button already shows a chevron, so the style's own menu arrow is hidden.
    m_button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    auto *menu = new QMenu(m_button);
    connect(menu, &QMenu::aboutToShow, this, &SuggestField::fillMenu);
    m_button->setMenu(menu);
    layout->addWidget(m_button);

    // Passes on typed, chosen and programmatic changes alike, as all of them go through the edit.
    connect(m_edit, &QLineEdit::textChanged, this, &SuggestField::textChanged);
    refresh();
}

QString SuggestField::text() const
{
    return m_edit->text();
}

void SuggestField::setText(const QString &text)
{
    m_edit->setText(text);
}

void SuggestField::refresh()
{
    m_button->setEnabled(!m_suggestions().isEmpty());
}

void SuggestField::fillMenu()
{
    QMenu *menu = m_button->menu();
    menu->clear();
    for (const QString &name : m_suggestions()) {
        // The menu shows a form made for menus, while the action puts the unchanged name into the
        // field.
        QAction *action = menu->addAction(PlainText::menuText(name));
        connect(action, &QAction::triggered, this, [this, name] { m_edit->setText(name); });
    }
}

} // namespace bw
