/*
 * Builds a centred column of picture, title, explanation, hint and button, once, in the
 * constructor. Afterwards setWorkspace() rewrites the title. The widget imports nothing itself: a
 * click on the button is passed on as importRequested() for the owner to act on.
 */
#include "EmptyState.h"

#include "app/widgets/Style.h"
#include "app/widgets/Symbols.h"

#include <QKeySequence>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace bw {

EmptyState::EmptyState(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("emptyState"));
    auto *outer = new QVBoxLayout(this);
    outer->addStretch(1);

    // The texts wrap within one column of at most 560 points, centred in whatever room the
    // detail column has.
    auto *columnWidget = new QWidget(this);
    columnWidget->setMaximumWidth(560);
    auto *column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto *symbol = new QLabel(this);
    // Drawn once, with the palette and pixel ratio at hand during construction.
    symbol->setPixmap(symbolPixmap(Symbol::DocumentSearch, 64, Style::secondaryColor(palette()), devicePixelRatioF()));
    symbol->setAlignment(Qt::AlignCenter);
    // Adding to the column also moves the label from this widget to columnWidget, the layout's
    // own.
    column->addWidget(symbol, 0, Qt::AlignHCenter);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("emptyStateTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(Style::titleFont(2, QFont::DemiBold));
    m_title->setWordWrap(true);
    column->addWidget(m_title);

    auto *body = new QLabel(QStringLiteral(
        "Add your Mountain America Credit Union PDF statements (or a folder of them). Self Visa and Apple Card "
        "PDFs, Venmo statement CSVs and bank transaction export CSVs work too.\n"
        "You can also drag them onto this window."), this);
    body->setTextFormat(Qt::PlainText);
    body->setAlignment(Qt::AlignCenter);
    body->setWordWrap(true);
    Style::makeSecondary(body);
    column->addWidget(body);

    auto *hint = new QLabel(
        QStringLiteral("Save your monthly statements as PDFs from MACU online banking, then add them here."), this);
    hint->setTextFormat(Qt::PlainText);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    hint->setFont(Style::calloutFont());
    Style::makeSecondary(hint);
    column->addWidget(hint);

    m_addButton = new QPushButton(QStringLiteral("Add Statements…"), this);
    m_addButton->setObjectName(QStringLiteral("emptyStateAddButton"));
    // A button's own shortcut only fires while the button is on screen in the active window,
    // which is exactly while the empty state is shown.
    m_addButton->setShortcut(QKeySequence::Open);
    // Comes after the text is set, since the minimum size is taken from the size hint.
    Style::makeLarge(m_addButton);
    connect(m_addButton, &QPushButton::clicked, this, &EmptyState::importRequested);
    column->addWidget(m_addButton, 0, Qt::AlignHCenter);

    auto *centring = new QHBoxLayout;
    centring->addStretch(1);
    // The stretch of 100 against 1 on each side gives the column nearly all the width until it
    // reaches 560; beyond that the sides share the rest, so 1000 leaves about 220 on each.
    centring->addWidget(columnWidget, 100);
    centring->addStretch(1);
    outer->addLayout(centring);
    outer->addStretch(1);
    // Needs m_title to exist; gives the title a text until the owner names a workspace.
    setWorkspace(QStringLiteral("Main"));
}

void EmptyState::setWorkspace(const QString &name)
{
    // A name that contains %1 itself is shown as it stands, because arg() runs once.
    m_title->setText(QStringLiteral("No statements in “%1” yet").arg(name));
}

QString EmptyState::titleText() const
{
    return m_title->text();
}

} // namespace bw
