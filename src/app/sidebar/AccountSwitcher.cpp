/*
 * Shows and changes the store's institution and account, and offers to rename the chosen account.
 * A choice goes straight to the store, whose signals schedule refreshNow(), which writes the
 * selection back into the widgets. The accounts are held twice, as segments with short labels and
 * as a menu with full names, and fitAccounts() shows whichever suits the width. Both are filled
 * together from the store's list, and m_accountNames keeps that order, so an index from either one
 * finds its account there.
 */
#include "AccountSwitcher.h"

#include "app/widgets/Alert.h"
#include "app/widgets/ElidedComboBox.h"
#include "app/widgets/PlainText.h"
#include "app/widgets/SegmentedPicker.h"
#include "app/widgets/Style.h"

#include "store/ContentIds.h"
#include "store/Store.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace bw {

namespace {

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = Style::captionFont();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    Style::makeSecondary(label);
    return label;
}

} // namespace

// The segments are missing from the initial layout, because their number depends on the accounts;
// refreshNow() inserts them above the note row, which must therefore stay the last item.
AccountSwitcher::AccountSwitcher(Store *store, QWidget *parent)
    : QWidget(parent), m_store(store), m_layout(new QVBoxLayout(this)), m_institution(new QComboBox(this)),
      m_accountMenu(new ElidedComboBox(this)), m_note(new QLabel(this)), m_renameLink(new QPushButton(QStringLiteral("Rename…"), this))
{
    setObjectName(QStringLiteral("accountSwitcher"));
    m_layout->setContentsMargins(12, 10, 12, 10);
    m_layout->setSpacing(6);

    m_layout->addWidget(caption(QStringLiteral("INSTITUTION"), this));
    m_institution->setObjectName(QStringLiteral("institutionPicker"));
    m_institution->setAccessibleName(QStringLiteral("Institution"));
    m_institution->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_institution->setToolTip(QStringLiteral("Show one bank or card issuer's transactions, or all of them"));
    m_layout->addWidget(m_institution, 0, Qt::AlignLeading);
    // `activated` comes only from the user's choice and not from setCurrentIndex(), so
    // refreshNow() can set the selection without sending it back to the store. The name is read
    // from the item's data, since the text shown for all institutions is different.
    connect(m_institution, &QComboBox::activated, this, [this](int index) {
        m_store->setInstitution(m_institution->itemData(index).toString());
    });

    m_layout->addSpacing(4);
    m_layout->addWidget(caption(QStringLiteral("ACCOUNT"), this));
    // The account picker is made in refreshNow(): its segments follow the store's accounts.
    m_accountMenu->setObjectName(QStringLiteral("accountMenu"));
    m_accountMenu->setAccessibleName(QStringLiteral("Account"));
    // The width is based on 8 characters and not on the longest name, so a long account name can't
    // force the sidebar wider.
    m_accountMenu->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_accountMenu->setMinimumContentsLength(8);
    m_accountMenu->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_accountMenu->setContextMenuPolicy(Qt::CustomContextMenu);
    m_accountMenu->hide();
    m_layout->addWidget(m_accountMenu);
    connect(m_accountMenu, &QComboBox::activated, this, [this](int index) {
        // Also turns away -1, the index of no item.
        if (index >= 0 && index < m_accountNames.size())
            m_store->setAccount(m_accountNames.at(index));
    });
    connect(m_accountMenu, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { showAccountMenu(m_accountMenu, pos); });

    auto *noteRow = new QHBoxLayout;
    noteRow->setSpacing(6);
    m_note->setObjectName(QStringLiteral("scopeNote"));
    // The note contains account and institution names, and plain text keeps characters such as "<"
    // in them from being read as markup.
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    // A wrapped note grows downwards from its first line, never cut at its top.
    m_note->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    m_note->setFont(Style::captionFont());
    Style::makeSecondary(m_note);
    noteRow->addWidget(m_note, 1);
    m_renameLink->setObjectName(QStringLiteral("renameAccountLink"));
    m_renameLink->setFlat(true);
    m_renameLink->setCursor(Qt::PointingHandCursor);
    m_renameLink->setFont(Style::captionFont());
    m_renameLink->setToolTip(QStringLiteral("Fix or change this account's name"));
    QPalette linkPalette = m_renameLink->palette();
    linkPalette.setColor(QPalette::ButtonText, Style::accentColor(palette()));
    m_renameLink->setPalette(linkPalette);
    m_renameLink->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; }"));
    connect(m_renameLink, &QPushButton::clicked, this, [this] { startRename(); });
    noteRow->addWidget(m_renameLink);
    m_layout->addLayout(noteRow);

    // The transactions (and with them the accounts) change with the saved state.
    for (auto signal : {&Store::stateChanged, &Store::institutionChanged,
                        &Store::accountChanged, &Store::isImportingChanged, &Store::workspaceIDChanged})
        connect(store, signal, this, [this] { m_refresh.schedule(); });
    // The first fill is immediate, so the account segments exist once the constructor is done.
    refreshNow();
}

// The segments have little room, so they show the account's ID; their tool tips carry the full
// name.
QString AccountSwitcher::shortID(const QString &accountName)
{
    if (accountName == Store::allAccounts)
        return QStringLiteral("All");
    return accountID(accountName);
}

// The narrower choice wins: with an account chosen the institution isn't mentioned, even if one is
// set.
QString AccountSwitcher::scopeNote(const Store &store)
{
    if (store.account() != Store::allAccounts)
        return QStringLiteral("Totals are for %1 only").arg(store.account());
    if (store.institution() != Store::allInstitutions)
        return QStringLiteral("Totals include every %1 account").arg(store.institution());
    return QStringLiteral("Totals include every account");
}

// Brings all widgets in line with the store. The lists are rebuilt only when their names changed,
// while selection, note and rename link are set every time.
void AccountSwitcher::refreshNow()
{

    // Refilled only when the list changes, so that a refresh does not close an open pop-up.
    const QStringList institutions = m_store->institutions();
    if (institutions != m_institutionNames) {
        m_institution->clear();
        for (const QString &name : institutions)
            m_institution->addItem(name == Store::allInstitutions ? QStringLiteral("All Institutions") : name, name);
        m_institutionNames = institutions;
    }
    // An institution that is no longer in the list gives -1, which selects the first entry instead
    // of leaving the picker blank.
    m_institution->setCurrentIndex(qMax(0, institutions.indexOf(m_store->institution())));

    const QStringList accounts = m_store->accounts();
    if (!m_accounts || accounts != m_accountNames) {
        // The old picker's place is read before it is deleted, as deletion takes it out of the
        // layout. The first time there is none: the layout holds six items, the note row at index
        // 5, so the picker goes in at 5 and pushes the note row to 6.
        const int at = m_accounts ? m_layout->indexOf(m_accounts) : m_layout->count() - 1;
        delete m_accounts;
        QStringList labels;
        for (const QString &name : accounts)
            labels.append(shortID(name));
        m_accounts = new SegmentedPicker(QStringLiteral("Account"), labels, this);
        m_accounts->setObjectName(QStringLiteral("accountPicker"));
        for (int i = 0; i < accounts.size(); ++i)
            m_accounts->segment(i)->setToolTip(PlainText::toolTip(accounts.at(i)));
        m_accounts->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_accounts, &SegmentedPicker::activated, this, [this](int index) {
            if (index >= 0 && index < m_accountNames.size())
                m_store->setAccount(m_accountNames.at(index));
        });
        connect(m_accounts, &QWidget::customContextMenuRequested, this,
                [this](const QPoint &pos) { showAccountMenu(m_accounts, pos); });
        m_layout->insertWidget(at, m_accounts);
        m_accountNames = accounts;

        // Clearing and refilling moves the current index several times; the blocked signals keep
        // these steps from being announced as changes.
        const QSignalBlocker block(m_accountMenu);
        m_accountMenu->clear();
        for (int i = 0; i < accounts.size(); ++i) {
            // The menu has the room the segments lack: full names, "All Accounts" included.
            m_accountMenu->addItem(accounts.at(i), accounts.at(i));
            m_accountMenu->setItemData(i, accounts.at(i), Qt::ToolTipRole);
        }
        // Other labels need another width, so the choice between segments and menu is made again
        // without waiting for a resize.
        fitAccounts();
    }
    m_accounts->setCurrentIndex(accounts.indexOf(m_store->account()));
    {
        const QSignalBlocker block(m_accountMenu);
        // An account missing from the list gives -1 here, which leaves the menu without a current
        // item; unlike the institution it doesn't fall back to the first entry.
        m_accountMenu->setCurrentIndex(int(accounts.indexOf(m_store->account())));
    }
    m_accountMenu->setToolTip(m_store->account() == Store::allAccounts ? QString() : PlainText::toolTip(m_store->account()));

    const bool oneAccount = m_store->account() != Store::allAccounts;
    m_note->setText(scopeNote(*m_store));
    m_renameLink->setVisible(oneAccount);
    m_renameLink->setEnabled(!m_store->isImporting());
}

void AccountSwitcher::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitAccounts();
}

// Exactly one of the two is visible afterwards. With the margins of 12 on both sides, a sidebar
// 240 wide has room for 216: segments that want 216 stay, and at 217 the menu replaces them.
void AccountSwitcher::fitAccounts()
{
    // A resize can only be judged once refreshNow() has made the segments.
    if (!m_accounts)
        return;
    // The segments at their natural width when the sidebar holds them, else the menu.
    const QMargins margins = m_layout->contentsMargins();
    const int room = width() - margins.left() - margins.right();
    // The size hint is available for hidden segments too, so they return when the sidebar grows
    // wide enough.
    const bool segments = m_accounts->sizeHint().width() <= room;
    m_accounts->setVisible(segments);
    m_accountMenu->setVisible(!segments);
}

// Serves the segments and the menu alike; `from` is the widget whose coordinates `pos` is in. An
// empty menu is never shown and so never closes, which means WA_DeleteOnClose would not delete it:
// that is done by hand.
void AccountSwitcher::showAccountMenu(QWidget *from, const QPoint &pos)
{
    QMenu *menu = makeAccountMenu();
    if (!menu->isEmpty())
        menu->popup(from->mapToGlobal(pos));
    else
        menu->deleteLater();
}

// The menu is empty while all accounts are shown, as there is no single one to rename. Callers
// must check for that before showing it.
QMenu *AccountSwitcher::makeAccountMenu()
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (m_store->account() != Store::allAccounts) {
        // Stays available while an import is read: the rename waits for nothing of it.
        QAction *rename = menu->addAction(QStringLiteral("Rename “%1”…").arg(PlainText::menuText(m_store->account())),
                                          this, [this] { startRename(); });
        rename->setObjectName(QStringLiteral("renameAccount"));
    }
    return menu;
}

// Expects one account to be chosen, as the link and the menu ensure by offering it only then. It
// returns while the alert is still open, and the alert deletes itself after it finishes, so the
// returned pointer is good only until then.
Alert *AccountSwitcher::startRename()
{
    // Keeps the name the alert was opened for, so a change of the store's account in the meantime
    // can't redirect the rename to another one.
    m_renaming = m_store->account();
    auto *alert = new Alert(QStringLiteral("Rename Account"),
                            QStringLiteral("Renames it on every transaction in this workspace. Categories and check "
                                           "marks are kept."),
                            this);
    alert->setObjectName(QStringLiteral("renameAccountAlert"));
    QLineEdit *field = alert->addTextField(QStringLiteral("Account name"));
    field->setText(*m_renaming);
    QPushButton *rename = alert->addButton(QStringLiteral("Rename"), Alert::Role::Default);
    alert->addButton(QStringLiteral("Cancel"), Alert::Role::Cancel);
    // The new name and the institution are read when the button is pressed, the old name when the
    // alert opened. Any button ends the pending rename.
    connect(alert, &Alert::buttonPressed, this, [this, rename, field](QPushButton *pressed) {
        if (pressed == rename && m_renaming)
            m_store->renameAccount(*m_renaming, field->text(), m_store->institution());
        m_renaming.reset();
    });
    // Covers closing without a button as well, such as by Escape. The alert is deleted later
    // because it is still sending this signal.
    connect(alert, &QDialog::finished, this, [this, alert] {
        m_renaming.reset();
        alert->deleteLater();
    });
    alert->open();
    return alert;
}

} // namespace bw
