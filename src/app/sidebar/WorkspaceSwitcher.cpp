/*
 * Shows the current workspace's name on a tool button whose menu switches, creates, renames and
 * deletes workspaces. The widget keeps no copy of the workspace list: names and ids are read from
 * the store when needed, and choices go back to it as calls. The store's signals schedule
 * refreshNow(), which brings the button and the menu up to date; the menu is also rebuilt whenever
 * it is about to show. New and rename share nameAlert(), which keeps the typed text in m_nameField
 * until the confirming button is pressed.
 */
#include "WorkspaceSwitcher.h"

#include "app/widgets/Alert.h"
#include "app/widgets/PlainText.h"
#include "app/widgets/Style.h"

#include "store/Store.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace bw {

WorkspaceSwitcher::WorkspaceSwitcher(Store *store, QWidget *parent)
    : QWidget(parent), m_store(store), m_caption(new QLabel(QStringLiteral("WORKSPACE"), this)),
      m_button(new QToolButton(this)), m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("workspaceSwitcher"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(6);

    m_caption->setFont(Style::captionFont());
    QFont captionFont = Style::captionFont();
    captionFont.setWeight(QFont::DemiBold);
    m_caption->setFont(captionFont);
    Style::makeSecondary(m_caption);
    layout->addWidget(m_caption);

    m_button->setObjectName(QStringLiteral("workspaceMenu"));
    m_button->setAutoRaise(true);
    // The button has no action of its own, so a press opens the menu at once.
    m_button->setPopupMode(QToolButton::InstantPopup);
    m_button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_button->setIcon(style()->standardIcon(QStyle::SP_DirHomeIcon));
    m_button->setFont(Style::headlineFont());
    m_button->setMenu(m_menu);
    m_button->setToolTip(QStringLiteral("Each workspace keeps its own statements, categories and totals. "
                                        "Statements you add go into the workspace shown here."));
    layout->addWidget(m_button, 0, Qt::AlignLeading);

    // The menu is built when it opens, so it always lists the index as it is then.
    connect(m_menu, &QMenu::aboutToShow, this, &WorkspaceSwitcher::rebuildMenu);
    connect(store, &Store::workspacesChanged, this, [this] { m_refresh.schedule(); });
    connect(store, &Store::workspaceIDChanged, this, [this] { m_refresh.schedule(); });
    connect(store, &Store::isImportingChanged, this, [this] { m_refresh.schedule(); });
    // No store signal has come yet, so the first name and enabled state are set by a direct call.
    refreshNow();
    rebuildMenu();
}

QString WorkspaceSwitcher::currentID() const
{
    return m_store->workspaceID();
}

QString WorkspaceSwitcher::currentName() const
{
    for (const Workspace &entry : m_store->workspaces()) {
        if (entry.id == m_store->workspaceID())
            return entry.name;
    }
    return QStringLiteral("Main");
}

void WorkspaceSwitcher::refreshNow()
{
    // An ampersand in button or menu text marks a shortcut in Qt, so the name goes through
    // menuText() first.
    m_button->setText(PlainText::menuText(currentName()));
    // Switching, creating or deleting while a batch is read would merge it into the wrong data.
    m_button->setEnabled(!m_store->isImporting());
    rebuildMenu();
}

void WorkspaceSwitcher::rebuildMenu()
{
    // clear() deletes the actions the menu owns, together with their connections, so a QAction
    // from an earlier build must not be kept.
    m_menu->clear();
    const QString current = currentID();
    for (const Workspace &entry : m_store->workspaces()) {
        // Copied for the lambda, which runs after the loop's reference to the entry has ended.
        const QString id = entry.id;
        QAction *item = m_menu->addAction(PlainText::menuText(entry.name), this, [this, id] {
            m_store->switchWorkspace(id);
        });
        // Only the current one carries a mark: a checkable item draws an empty box when unchecked.
        item->setCheckable(entry.id == current);
        item->setChecked(entry.id == current);
    }
    m_menu->addSeparator();
    QAction *create = m_menu->addAction(QStringLiteral("New Workspace…"), this, [this] { showNewAlert(); });
    create->setObjectName(QStringLiteral("newWorkspace"));
    const QString name = PlainText::menuText(currentName());
    QAction *rename = m_menu->addAction(QStringLiteral("Rename “%1”…").arg(name), this, [this] { showRenameAlert(); });
    rename->setObjectName(QStringLiteral("renameWorkspace"));
    QAction *remove = m_menu->addAction(QStringLiteral("Delete “%1”…").arg(name), this, [this] { confirmDelete(); });
    remove->setObjectName(QStringLiteral("deleteWorkspace"));
    // With a single workspace the item is greyed, so the last one cannot be deleted from this
    // menu; from two on it is enabled.
    remove->setEnabled(m_store->workspaces().size() >= 2);
}

// Builds the alert without opening it, so the caller can still connect its confirming button. The
// button text doubles as the key by which the callers look that button up with alert->button().
Alert *WorkspaceSwitcher::nameAlert(const QString &title, const QString &placeholder, const QString &button,
                                    const QString &message, const QString &text)
{
    auto *alert = new Alert(title, message, this);
    QLineEdit *field = alert->addTextField(placeholder);
    // Set by hand because textChanged is connected only after the field is filled: pressing Rename
    // without typing must still pass the prefilled name, and a new alert must not start with text
    // left from the last one.
    m_nameField = text;
    field->setText(text);
    connect(field, &QLineEdit::textChanged, this, [this](const QString &typed) { m_nameField = typed; });
    alert->addButton(button, Alert::Role::Default);
    alert->addButton(QStringLiteral("Cancel"), Alert::Role::Cancel);
    // The alert frees itself once it has finished, so a returned pointer must not be kept beyond
    // that.
    connect(alert, &QDialog::finished, alert, &QObject::deleteLater);
    return alert;
}

Alert *WorkspaceSwitcher::showNewAlert()
{
    Alert *alert = nameAlert(QStringLiteral("New Workspace"), QStringLiteral("Name, e.g. Personal or My Business LLC"),
                             QStringLiteral("Create"),
                             QStringLiteral("A separate place to import statements into. It starts empty, with a copy "
                                            "of your current category rules."),
                             QString());
    alert->setObjectName(QStringLiteral("newWorkspaceAlert"));
    QPushButton *create = alert->button(QStringLiteral("Create"));
    connect(alert, &Alert::buttonPressed, this, [this, create](QPushButton *pressed) {
        // Only the Create button acts; the name is read at the press, so it is the last text
        // typed.
        if (pressed == create)
            m_store->createWorkspace(m_nameField);
    });
    alert->open();
    return alert;
}

Alert *WorkspaceSwitcher::showRenameAlert()
{
    Alert *alert = nameAlert(QStringLiteral("Rename Workspace"), QStringLiteral("Name"), QStringLiteral("Rename"),
                             QString(), currentName());
    alert->setObjectName(QStringLiteral("renameWorkspaceAlert"));
    QPushButton *rename = alert->button(QStringLiteral("Rename"));
    // The id is taken when the alert opens, so a switch in between cannot rename another entry.
    const QString id = currentID();
    connect(alert, &Alert::buttonPressed, this, [this, rename, id](QPushButton *pressed) {
        if (pressed == rename)
            m_store->renameWorkspace(id, m_nameField);
    });
    alert->open();
    return alert;
}

Alert *WorkspaceSwitcher::confirmDelete()
{
    // Taken once, when the alert opens, so the title and the deletion mean the same workspace:
    // opened on A and followed by a switch to B, Delete still removes A.
    const QString id = currentID();
    const QString name = currentName();
    auto *alert = new Alert(QStringLiteral("Delete the workspace “%1”?").arg(name),
                            QStringLiteral("Its %1 imported transactions, categories and check marks are removed. "
                                           "Your PDF files are not touched.")
                                .arg(m_store->state().transactions.size()),
                            this);
    alert->setObjectName(QStringLiteral("deleteWorkspaceAlert"));
    alert->setWindowModality(Qt::ApplicationModal);
    // Delete has the normal role, unlike Create and Rename, which are given the default one.
    QPushButton *remove = alert->addButton(QStringLiteral("Delete"), Alert::Role::Normal);
    alert->addButton(QStringLiteral("Cancel"), Alert::Role::Cancel);
    connect(alert, &Alert::buttonPressed, this, [this, remove, id](QPushButton *pressed) {
        if (pressed == remove)
            m_store->deleteWorkspace(id);
    });
    connect(alert, &QDialog::finished, alert, &QObject::deleteLater);
    alert->open();
    return alert;
}

} // namespace bw
