#pragma once

#include "LaunchRequest.h"
#include "Panels.h"

#include "store/Store.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUndoStack>

#include <memory>

class QAction;
class QMenuBar;
class QSettings;

namespace bw {

class AboutPanel;
class Alert;
class MainWindow;
class WelcomeWindow;

// The application: the one Store, made and started before any window exists and shared by
// every main window, every sheet and every menu command; the one undo stack; the menu
// commands; the single welcome window and the About panel. It keeps no other state.
class Application final : public QObject
{
    Q_OBJECT

public:
    // Creates the store in the given environment (its undo stack and, when none is given,
    // its settings are the application's) and starts it: the workspace is loaded and the
    // launch options applied before this returns. The arguments are the command line,
    // program path first.
    explicit Application(StoreEnvironment environment = {}, Panels panels = Panels::system(),
                         QObject *parent = nullptr);
    ~Application() override;

    Store &store() { return *m_store; }
    QUndoStack &undoStack() { return m_undoStack; }
    QSettings &settings() { return *m_settings; }
    const QStringList &arguments() const { return m_arguments; }
    Panels &panels() { return m_panels; }

    // A new main window, shown at the default size.
    MainWindow *newMainWindow();
    QList<MainWindow *> mainWindows() const;

    // The welcome window: opened, or brought to the front when it is open already.
    void showWelcome();
    WelcomeWindow *welcomeWindow() const;
    void showAbout();
    AboutPanel *aboutPanel() const;

    // The name the windows give the current workspace: its index entry's, else "Main".
    QString currentWorkspaceName() const;

    // Menu commands. None is ever disabled, and each works whichever window is in front,
    // also with none open or while statements are being read.
    void showStatements();
    void rereadAllStatements();
    void showBackups();
    // Asks first; "Remove" empties the workspace's imported data (one undo step).
    void confirmRemoveAllData();
    // The confirmation itself, not yet shown; "Remove" removes.
    Alert *makeRemoveConfirmation(QWidget *parent);

    // Options a later start on the same data folder handed over: applied as if given at start
    // (once no import is being read, so that a workspace switch among them is not refused),
    // and a main window comes to the front (a new one when none is open) in the given view.
    void applyLaunchRequest(const LaunchRequest &request);

    // Fills a window's menu bar with the application's commands.
    void fillMenuBar(QMenuBar *menuBar);

    QAction *undoAction() const { return m_undo; }
    QAction *redoAction() const { return m_redo; }
    QAction *action(const QString &objectName) const;

private:
    void createActions();
    void updateUndoActions();
    void applyWaitingLaunchOptions();

    QStringList m_arguments;
    std::unique_ptr<QSettings> m_ownSettings;
    QSettings *m_settings = nullptr;
    // The store refers to the undo stack and the steps on it refer to the store: the stack is
    // declared first so that it outlives the store, and the destructor takes both apart in order.
    QUndoStack m_undoStack;
    std::unique_ptr<Store> m_store;
    QList<LaunchOptions> m_waitingLaunchOptions;
    Panels m_panels;

    QList<QPointer<MainWindow>> m_mainWindows;
    QPointer<WelcomeWindow> m_welcome;
    QPointer<AboutPanel> m_about;

    QList<QAction *> m_actions;
    QAction *m_undo = nullptr;
    QAction *m_redo = nullptr;
#ifdef Q_OS_MACOS
    // The menu bar shown while no main window is open.
    std::unique_ptr<QMenuBar> m_globalMenuBar;
#endif
};

} // namespace bw
