/*
 * Owns what all windows share: the store, the undo stack, the settings and the actions. The store
 * is created and started first, then the actions that connect to it, then on macOS the menu bar
 * that looks the actions up by name. Windows are tracked by guarded pointers, so one that closes
 * and deletes itself simply reads as null. Launch options wait in a list while statements are
 * imported and are applied in order afterwards. The destructor takes down the windows first and
 * the store last.
 */
#include "Application.h"

#include "AboutPanel.h"
#include "Wording.h"
#include "app/widgets/Alert.h"
#include "app/window/MainWindow.h"
#include "app/window/WelcomeWindow.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>

namespace bw {

Application::Application(StoreEnvironment environment, Panels panels, QObject *parent)
    : QObject(parent), m_panels(std::move(panels))
{
    // Copied now, because `environment` is moved into the store further down and must not be read
    // after that.
    m_arguments = environment.arguments;
    // Settings passed in remain the caller's and must live as long as this object, since
    // showWelcome uses them through m_settings. Otherwise a set of its own is created and owned
    // here.
    if (!environment.settings) {
        m_ownSettings = std::make_unique<QSettings>(QStringLiteral("Brindlewick"), QStringLiteral("Brindlewick"));
        environment.settings = m_ownSettings.get();
    }
    m_settings = environment.settings;
    // One undo stack for the whole application: a step recorded in one window can be undone
    // from any other, and closing a window loses nothing.
    environment.undoStack = &m_undoStack;
    m_store = std::make_unique<Store>(std::move(environment));
    m_store->start();

    // Needs the store: the actions connect to its signals, and updateUndoActions asks it at once
    // whether an import is running.
    createActions();
#ifdef Q_OS_MACOS
    // On macOS a menu bar without a parent serves all windows and stays when none is open.
    m_globalMenuBar = std::make_unique<QMenuBar>(nullptr);
    fillMenuBar(m_globalMenuBar.get());
#endif
}

Application::~Application()
{
    // Windows first: they read the store until they are gone.
    for (const QPointer<MainWindow> &window : std::as_const(m_mainWindows))
        delete window.data();
    // A window that was never opened is null here, and deleting null does nothing.
    delete m_welcome.data();
    delete m_about.data();
    // Nothing may reach back into this object or the store while they are taken apart: the
    // stack signals as it empties, and the store may signal while it goes.
    m_undoStack.disconnect(this);
    m_store->disconnect(this);
    // The recorded steps are destroyed while the store still exists. The store was given a pointer
    // to the stack, and resetting it here ends it before the stack, whatever order the members are
    // declared in.
    m_undoStack.clear();
    m_store.reset();
}

MainWindow *Application::newMainWindow()
{
    auto *window = new MainWindow(*this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->resize(1280, 800);
    // Each new window a little below and to the right of the one in front (or the newest).
    m_mainWindows.removeAll(nullptr);
    // Looked up before the new window is shown, as that one may become active itself. If a dialog
    // is active the cast gives null and the newest main window stands in; the closed ones were
    // dropped above, so the last entry is a live one. A front window at (100, 100) puts the new
    // one at (128, 128).
    auto *front = qobject_cast<MainWindow *>(QApplication::activeWindow());
    if (!front && !m_mainWindows.isEmpty())
        front = m_mainWindows.constLast();
    if (front)
        window->move(front->pos() + QPoint(28, 28));
    m_mainWindows.append(window);
    window->show();
    return window;
}

QList<MainWindow *> Application::mainWindows() const
{
    // Closed windows are skipped but stay in the list; newMainWindow and applyLaunchRequest clear
    // them out.
    QList<MainWindow *> windows;
    for (const QPointer<MainWindow> &window : m_mainWindows) {
        if (window)
            windows.append(window);
    }
    return windows;
}

void Application::showWelcome()
{
    // Reuses the existing window, and raising and activating it brings it forward when it is
    // already open behind others.
    if (!m_welcome)
        m_welcome = new WelcomeWindow(*m_settings);
    m_welcome->show();
    m_welcome->raise();
    m_welcome->activateWindow();
}

WelcomeWindow *Application::welcomeWindow() const
{
    return m_welcome;
}

AboutPanel *Application::aboutPanel() const
{
    return m_about;
}

void Application::showAbout()
{
    // The panel deletes itself on closing, so null means not opened yet or closed since, and a new
    // one is built.
    if (!m_about)
        m_about = new AboutPanel;
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

QString Application::currentWorkspaceName() const
{
    for (const Workspace &workspace : m_store->workspaces()) {
        if (workspace.id == m_store->workspaceID())
            return workspace.name;
    }
    // Reached when no workspace has the current id.
    return QStringLiteral("Main");
}

void Application::showStatements()
{
    m_store->setShowStatements(true);
}

void Application::rereadAllStatements()
{
    m_store->reloadAll();
}

void Application::showBackups()
{
    // The callback is optional; without one the command does nothing.
    if (m_panels.openFolder)
        m_panels.openFolder(m_store->backupsDir());
}

Alert *Application::makeRemoveConfirmation(QWidget *parent)
{
    // Only builds the alert, with the removal already connected; the caller runs it and deletes
    // it. The handler compares the pressed button with Remove, so any other answer leaves the data
    // alone.
    auto *alert = new Alert(QStringLiteral("Remove all imported transactions from “%1”?").arg(currentWorkspaceName()),
                            QStringLiteral("Other workspaces and your PDF files are not touched. Category rules are kept."),
                            parent);
    alert->setObjectName(QStringLiteral("removeConfirmation"));
    alert->setWindowModality(Qt::ApplicationModal);
    QPushButton *remove = alert->addButton(QStringLiteral("Remove"), Alert::Role::Default);
    alert->addButton(QStringLiteral("Cancel"), Alert::Role::Cancel);
    connect(alert, &Alert::buttonPressed, this, [this, remove](QPushButton *pressed) {
        if (pressed == remove)
            m_store->removeAllData();
    });
    return alert;
}

void Application::confirmRemoveAllData()
{
    Alert *alert = makeRemoveConfirmation(QApplication::activeWindow());
    // The result is not read, because the handler connected in makeRemoveConfirmation does the
    // removal.
    alert->exec();
    delete alert;
}

QAction *Application::action(const QString &objectName) const
{
    // Names are those given in createActions and must match exactly; an unknown one gives null.
    for (QAction *action : m_actions) {
        if (action->objectName() == objectName)
            return action;
    }
    return nullptr;
}

void Application::createActions()
{
    // Each action belongs to this object and is recorded in m_actions, which is where action()
    // finds it by name.
    auto make = [this](const QString &name, const QString &text, const QKeySequence &shortcut, auto slot) {
        auto *action = new QAction(text, this);
        action->setObjectName(name);
        action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this, slot);
        m_actions.append(action);
        return action;
    };

    make(QStringLiteral("newWindow"), QStringLiteral("New Window"), QKeySequence::New, [this] { newMainWindow(); });
    make(QStringLiteral("statements"), QStringLiteral("Statements…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
         [this] { showStatements(); });
    make(QStringLiteral("rereadAll"), QStringLiteral("Re-read All Statements"),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), [this] { rereadAllStatements(); });
    make(QStringLiteral("showBackups"), Wording::showBackupsMenuItem(), {}, [this] { showBackups(); });
    make(QStringLiteral("removeAllData"), QStringLiteral("Remove All Imported Data…"), {},
         [this] { confirmRemoveAllData(); });
    // Acts on whichever window is active, the About panel as well as a main window.
    make(QStringLiteral("closeWindow"), QStringLiteral("Close Window"), QKeySequence::Close, [] {
        if (QWidget *window = QApplication::activeWindow())
            window->close();
    });
    QAction *quit = make(QStringLiteral("quit"), QStringLiteral("Quit"), QKeySequence::Quit, [] {
        // Nothing to save: every change was handed to the writer when it was made, and the
        // store writes whatever is still queued before it goes. A batch still being read is
        // dropped whole.
        QApplication::quit();
    });
    // The role lets Qt move the item into the application menu on macOS, as AboutRole does for the
    // About item.
    quit->setMenuRole(QAction::QuitRole);

    m_undo = make(QStringLiteral("undo"), QStringLiteral("Undo"), QKeySequence::Undo, [this] {
        // Tested here as well as in updateUndoActions, so that a step cannot run during an import
        // even before the action has been disabled. Redo does the same.
        if (!m_store->isImporting())
            m_undoStack.undo();
    });
    m_redo = make(QStringLiteral("redo"), QStringLiteral("Redo"), QKeySequence::Redo, [this] {
        if (!m_store->isImporting())
            m_undoStack.redo();
    });
    // Connected only once m_undo and m_redo exist, because updateUndoActions writes to both. The
    // direct call below sets their first texts and states.
    connect(&m_undoStack, &QUndoStack::canUndoChanged, this, &Application::updateUndoActions);
    connect(&m_undoStack, &QUndoStack::canRedoChanged, this, &Application::updateUndoActions);
    connect(&m_undoStack, &QUndoStack::undoTextChanged, this, &Application::updateUndoActions);
    connect(&m_undoStack, &QUndoStack::redoTextChanged, this, &Application::updateUndoActions);
    connect(m_store.get(), &Store::isImportingChanged, this, &Application::updateUndoActions);
    // Queued: the store is consistent again by the time the options act on it.
    connect(m_store.get(), &Store::isImportingChanged, this, &Application::applyWaitingLaunchOptions,
            Qt::QueuedConnection);
    updateUndoActions();

    make(QStringLiteral("gettingStarted"), QStringLiteral("Getting Started…"), {}, [this] { showWelcome(); });
    QAction *about = make(QStringLiteral("about"), QStringLiteral("About Brindlewick"), {}, [this] { showAbout(); });
    about->setMenuRole(QAction::AboutRole);
}

void Application::updateUndoActions()
{
    // Undo and redo wait while statements are read: the merge that follows replaces the
    // state a step would put back.
    const bool importing = m_store->isImporting();
    // A step named "Rename" shows as "Undo Rename"; with no step, or one without a name, the plain
    // word stays. An import disables the actions but leaves their texts.
    const QString undoText = m_undoStack.undoText();
    const QString redoText = m_undoStack.redoText();
    m_undo->setText(m_undoStack.canUndo() && !undoText.isEmpty() ? QStringLiteral("Undo ") + undoText
                                                                 : QStringLiteral("Undo"));
    m_redo->setText(m_undoStack.canRedo() && !redoText.isEmpty() ? QStringLiteral("Redo ") + redoText
                                                                 : QStringLiteral("Redo"));
    m_undo->setEnabled(m_undoStack.canUndo() && !importing);
    m_redo->setEnabled(m_undoStack.canRedo() && !importing);
}

void Application::applyLaunchRequest(const LaunchRequest &request)
{
    // Goes through the list even when nothing is being imported, so these options come after any
    // that still wait. The window is brought up and its view set without waiting for them.
    m_waitingLaunchOptions.append(request.options);
    applyWaitingLaunchOptions();

    m_mainWindows.removeAll(nullptr);
    auto *window = qobject_cast<MainWindow *>(QApplication::activeWindow());
    if (!window && !m_mainWindows.isEmpty())
        window = m_mainWindows.constLast();
    if (!window)
        window = newMainWindow();
    // Raising alone does not bring back a minimized window.
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
    // A request without a view leaves the window in the mode it has.
    if (request.view)
        window->setMode(*request.view);
}

// Runs at once for a new request and again, queued, each time isImportingChanged fires. The import
// test is repeated before each entry, so if one of them starts an import, the rest stay in the
// list for the next signal.
void Application::applyWaitingLaunchOptions()
{
    // A batch being read keeps the workspace from switching; the options wait for it, in order.
    while (!m_waitingLaunchOptions.isEmpty() && !m_store->isImporting())
        m_store->applyLaunchOptions(m_waitingLaunchOptions.takeFirst());
}

// Requires createActions to have run. Menu bars filled here share the same action objects, so a
// text or enabled state set by updateUndoActions shows in all of them.
void Application::fillMenuBar(QMenuBar *menuBar)
{
    QMenu *file = menuBar->addMenu(QStringLiteral("&File"));
    file->addAction(action(QStringLiteral("newWindow")));
    file->addSeparator();
    file->addAction(action(QStringLiteral("statements")));
    file->addAction(action(QStringLiteral("rereadAll")));
    file->addAction(action(QStringLiteral("showBackups")));
    file->addSeparator();
    file->addAction(action(QStringLiteral("removeAllData")));
    file->addSeparator();
    file->addAction(action(QStringLiteral("closeWindow")));
    file->addAction(action(QStringLiteral("quit")));

    QMenu *edit = menuBar->addMenu(QStringLiteral("&Edit"));
    edit->addAction(m_undo);
    edit->addAction(m_redo);

    QMenu *help = menuBar->addMenu(QStringLiteral("&Help"));
    help->addAction(action(QStringLiteral("gettingStarted")));
    help->addAction(action(QStringLiteral("about")));
}

} // namespace bw
