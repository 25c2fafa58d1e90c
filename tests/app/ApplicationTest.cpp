/*
 * Drives a whole application through its menu actions, windows and launch requests, and checks
 * what the user sees and what ends up on disk. Every test builds its own AppHarness, lets it start
 * the application, then triggers actions or changes the store, running the event loop before it
 * looks at windows that open or close through it. Store content is planted through StoreAccess,
 * setState first and rebuild after it. Tests about quitting reset the harness's application and
 * then read the workspace file back.
 */
#include "app/application/AboutPanel.h"
#include "support/StoreAccess.h"
#include "app/window/WelcomeWindow.h"

#include "support/AppTesting.h"
#include "support/StoreScenario.h"
#include "support/WorkspaceFileFixtures.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::testing;

namespace {

// Gives the entries of the top-level menu with this title, in order, with "-" for a separator. A
// title that no menu carries gives an empty list, so the caller's comparison fails instead of
// reaching for a missing menu.
QStringList menuTexts(QMenuBar *bar, const QString &title)
{
    for (QAction *menuAction : bar->actions()) {
        // text() returns a copy, so taking out the mnemonic marks leaves the action alone: "&File"
        // compares as "File".
        if (menuAction->text().remove(u'&') != title)
            continue;
        QStringList texts;
        for (QAction *a : menuAction->menu()->actions())
            texts << (a->isSeparator() ? u"-"_qs : a->text());
        return texts;
    }
    return {};
}

// Answers the next application-modal alert once it is up.
void answerNextAlert(const QString &objectName, const QString &button, QString *title = nullptr, QString *message = nullptr)
{
    // Must be called before the action that raises the alert: that trigger() only returns once the
    // alert is answered, and the zero timer fires in the event loop running meanwhile. The lambda
    // copies its captures because this function has long returned by then; the strings behind the
    // pointers must still be alive.
    QTimer::singleShot(0, [=] {
        const auto alerts = visibleDialogs<Alert>(objectName);
        // An ASSERT leaves only this lambda, not the test. It keeps alerts[0] from being read when
        // no alert, or more than one, is up.
        ASSERT_EQ(alerts.size(), 1);
        if (title)
            *title = alerts[0]->title();
        if (message)
            *message = alerts[0]->message();
        // Clicked last, after the texts are copied out, because the click ends the alert.
        alerts[0]->button(button)->click();
    });
}

} // namespace

TEST(Application, MenusCarryTheCommands)
{
    AppHarness h;
    Application &app = h.start();
    MainWindow *window = app.newMainWindow();
    QMenuBar *bar = window->menuBar();
    // Whole lists are compared, so the order, the separators and the ellipses count too; a new
    // command has to be added here as well.
    EXPECT_EQ(menuTexts(bar, u"File"_qs),
              (QStringList{u"New Window"_qs, u"-"_qs, u"Statements…"_qs, u"Re-read All Statements"_qs,
                           u"Show Backups in File Manager"_qs, u"-"_qs, u"Remove All Imported Data…"_qs, u"-"_qs,
                           u"Close Window"_qs, u"Quit"_qs}));
    EXPECT_EQ(menuTexts(bar, u"Edit"_qs), (QStringList{u"Undo"_qs, u"Redo"_qs}));
    EXPECT_EQ(menuTexts(bar, u"Help"_qs), (QStringList{u"Getting Started…"_qs, u"About Brindlewick"_qs}));

    EXPECT_EQ(app.action(u"statements"_qs)->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    EXPECT_EQ(app.action(u"rereadAll"_qs)->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    EXPECT_EQ(app.action(u"newWindow"_qs)->shortcut(), QKeySequence(QKeySequence::New));
    // No statement has been imported at this point, and all four are enabled all the same.
    for (const char *name : {"statements", "rereadAll", "showBackups", "removeAllData"})
        EXPECT_TRUE(app.action(QString::fromLatin1(name))->isEnabled()) << name;
}

TEST(Application, StatementsCommandShowsTheSheetInEveryWindow)
{
    AppHarness h;
    Application &app = h.start();
    // With no window open the flag is set, and the sheet comes with the first window.
    app.action(u"statements"_qs)->trigger();
    // The flag is set within trigger() itself; only the sheets need a window and a turn of the
    // event loop.
    EXPECT_TRUE(app.store().showStatements());
    MainWindow *first = app.newMainWindow();
    MainWindow *second = app.newMainWindow();
    processEvents();
    ASSERT_NE(first->statementsSheet(), nullptr);
    ASSERT_NE(second->statementsSheet(), nullptr);
    EXPECT_TRUE(first->statementsSheet()->isVisible());

    // Again while shown: nothing changes.
    QDialog *sheet = first->statementsSheet();
    app.action(u"statements"_qs)->trigger();
    // The same pointer as before shows that the open sheet was kept and not replaced by a new one.
    EXPECT_EQ(first->statementsSheet(), sheet);

    // Closed in one window, closed in both.
    first->statementsSheet()->accept();
    // Accepting one sheet clears the store's flag, and the other window's sheet follows from that
    // once events are handled.
    processEvents();
    EXPECT_FALSE(app.store().showStatements());
    EXPECT_EQ(second->statementsSheet(), nullptr);
    EXPECT_TRUE(visibleDialogs(u"statementsSheet"_qs).isEmpty());

    // The toolbar button sets the same flag.
    second->toolbarAction(u"statements"_qs)->trigger();
    processEvents();
    EXPECT_TRUE(app.store().showStatements());
    // One visible sheet for each of the two open windows, although only the second window's button
    // was pressed.
    EXPECT_EQ(visibleDialogs(u"statementsSheet"_qs).size(), 2);
}

TEST(Application, RereadWithoutStatementsSaysSoInImportFinished)
{
    AppHarness h;
    MainWindow *window = h.openWindow();
    Application &app = *h.app;
    app.action(u"rereadAll"_qs)->trigger();
    processEvents();
    // The message is checked twice on its way: first as the store keeps it, then as the window's
    // alert shows it.
    EXPECT_EQ(app.store().importMessages(), QStringList{u"No PDF or CSV statements found."_qs});
    Alert *alert = window->importMessagesAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), QStringLiteral("Import Finished"));
    EXPECT_EQ(alert->message(), QStringLiteral("No PDF or CSV statements found."));
    EXPECT_EQ(alert->buttonTexts(), QStringList{u"OK"_qs});   // one line: nothing to look into
}

TEST(Application, ShowBackupsOpensTheBackupsFolder)
{
    AppHarness h;
    Application &app = h.start();
    app.action(u"showBackups"_qs)->trigger();
    // The harness notes the folder it was asked to open, so the request can be checked here.
    ASSERT_EQ(h.panels.openedFolders.size(), 1);
    EXPECT_EQ(h.panels.openedFolders[0], app.store().backupsDir());
    // The folder has to exist by the time it is handed over, even though no backup was made in
    // this test.
    EXPECT_TRUE(QFileInfo(h.panels.openedFolders[0]).isDir());
}

TEST(Application, RemoveAllImportedDataAsksFirst)
{
    AppHarness h;
    Application &app = h.start();
    app.newMainWindow();
    SavedState state;
    // One transaction and one category group: the first must go with the removal, the second must
    // outlive it.
    state.transactions = {transaction(QDate(2024, 3, 1), "-1", u"SHOP"_qs)};
    state.groups.insert(u"Trips"_qs, {u"Fuel"_qs});
    bw::testing::StoreAccess::setState(app.store(), state);
    bw::testing::StoreAccess::rebuild(app.store());

    QString title, message;
    // Scheduled ahead of the trigger, which blocks until the alert is answered. For the same
    // reason both strings are already filled on the line after it.
    answerNextAlert(u"removeConfirmation"_qs, u"Cancel"_qs, &title, &message);
    app.action(u"removeAllData"_qs)->trigger();
    EXPECT_EQ(title, QStringLiteral("Remove all imported transactions from “Main”?"));
    EXPECT_EQ(message, QStringLiteral("Other workspaces and your PDF files are not touched. Category rules are kept."));
    // Cancel must leave no trace: the transaction is still there, and no empty step was put on the
    // undo stack.
    EXPECT_EQ(app.store().state().transactions.size(), 1);
    EXPECT_FALSE(app.undoStack().canUndo());

    answerNextAlert(u"removeConfirmation"_qs, u"Remove"_qs);
    app.action(u"removeAllData"_qs)->trigger();
    EXPECT_TRUE(app.store().state().transactions.isEmpty());
    // The group is still there, which is what the alert promised about category rules.
    EXPECT_EQ(app.store().state().groups.size(), 1);
    EXPECT_EQ(app.undoAction()->text(), QStringLiteral("Undo Remove All Data"));

    // One undo stack for every window: undone from the Edit menu of any of them.
    app.newMainWindow();
    app.undoAction()->trigger();
    EXPECT_EQ(app.store().state().transactions.size(), 1);
    EXPECT_EQ(app.redoAction()->text(), QStringLiteral("Redo Remove All Data"));
}

TEST(Application, UndoIsSharedAndSurvivesClosingAWindow)
{
    AppHarness h;
    Application &app = h.start();
    MainWindow *first = app.newMainWindow();
    MainWindow *second = app.newMainWindow();
    processEvents();
    auto store = &app.store();
    SavedState state;
    // The fixed id "a" is what setCategory below uses to name this transaction.
    state.transactions = {txn("a", QDate(2024, 3, 1), "-1", u"SHOP"_qs)};
    bw::testing::StoreAccess::setState(*store, state);
    bw::testing::StoreAccess::rebuild(*store);

    store->setCategory(u"Fuel"_qs, {u"a"_qs});
    EXPECT_EQ(app.undoAction()->text(), QStringLiteral("Undo Set Category"));
    // The step was made while both windows were open; closing one of them must not take it along.
    second->close();
    processEvents();
    ASSERT_TRUE(app.undoAction()->isEnabled());
    app.undoAction()->trigger();
    // Setting a category stores an override under the transaction's id, so undoing the only one
    // leaves the map empty.
    EXPECT_TRUE(store->state().overrides.isEmpty());
    // The window left open still has its three menus, File, Edit and Help.
    EXPECT_EQ(first->menuBar()->actions().size(), 3);
}

TEST(Application, WelcomeWindowAtFirstStartOnlyOnceAndUntilAccepted)
{
    // Starts as a user who has not accepted the terms yet, which is what makes the main windows
    // bring up the welcome window.
    AppHarness h(/*termsAccepted=*/false);
    Application &app = h.start();
    app.newMainWindow();
    app.newMainWindow();
    processEvents();
    // Two main windows each ran the check: still one welcome window.
    ASSERT_NE(app.welcomeWindow(), nullptr);
    EXPECT_EQ(visibleDialogs(u"welcome"_qs).size(), 1);
    WelcomeWindow *welcome = app.welcomeWindow();
    EXPECT_EQ(welcome->windowTitle(), QStringLiteral("Welcome to Brindlewick"));
    EXPECT_EQ(welcome->button()->text(), QStringLiteral("I Understand — Get Started"));
    EXPECT_TRUE(welcome->button()->isDefault());
    EXPECT_EQ(welcome->width(), 588);
    auto *disclaimer = welcome->findChild<QLabel *>(u"disclaimer"_qs);
    ASSERT_NE(disclaimer, nullptr);
    EXPECT_TRUE(disclaimer->text().startsWith(QStringLiteral("Brindlewick is not affiliated with")));
    auto *privacy = welcome->findChild<QLabel *>(u"privacyLine"_qs);
    ASSERT_NE(privacy, nullptr);
    EXPECT_EQ(privacy->text(), QStringLiteral("Your statements and data stay on this computer. Nothing is uploaded."));

    // Closed without accepting: nothing stored, and it comes back with the next window.
    welcome->close();
    processEvents();
    // The key must be absent altogether; a stored false would not pass.
    EXPECT_FALSE(h.store.settings->contains(u"acceptedTerms"_qs));
    EXPECT_TRUE(visibleDialogs(u"welcome"_qs).isEmpty());
    app.newMainWindow();
    processEvents();
    ASSERT_EQ(visibleDialogs(u"welcome"_qs).size(), 1);

    // Accepted: stored, closed, and no longer opened by new windows.
    app.welcomeWindow()->button()->click();
    processEvents();
    EXPECT_TRUE(h.store.settings->value(u"acceptedTerms"_qs).toBool());
    EXPECT_TRUE(visibleDialogs(u"welcome"_qs).isEmpty());
    app.newMainWindow();
    processEvents();
    EXPECT_TRUE(visibleDialogs(u"welcome"_qs).isEmpty());

    // From the Help menu it opens any time, and then says "Done"; twice gives one window.
    app.action(u"gettingStarted"_qs)->trigger();
    app.action(u"gettingStarted"_qs)->trigger();
    processEvents();
    // The second trigger must find the window the first one opened, so the count stays at one.
    ASSERT_EQ(visibleDialogs<WelcomeWindow>(u"welcome"_qs).size(), 1);
    EXPECT_EQ(app.welcomeWindow()->button()->text(), QStringLiteral("Done"));
}

TEST(Application, AboutPanelCarriesTheCredits)
{
    // The full wording is compared, so a change to the credits has to be made here too. credits()
    // needs no panel, and is called before any application exists.
    EXPECT_EQ(AboutPanel::credits(),
              QStringLiteral("Search, categorize and total the transactions in your Mountain America Credit Union "
                             "statements.\n\nYour statements and data stay on this computer. Nothing is uploaded.\n\n"
                             "Brindlewick is not affiliated with, endorsed by or sponsored by Mountain America Credit "
                             "Union, Self Financial, Apple, Goldman Sachs or Venmo. It is not tax, legal, accounting or "
                             "financial advice: check its results against your statements and talk to a tax "
                             "professional before filing."));
    AppHarness h;
    Application &app = h.start();
    app.action(u"about"_qs)->trigger();
    app.action(u"about"_qs)->trigger();
    processEvents();
    // Two triggers, one panel: the second must not open another.
    EXPECT_EQ(visibleDialogs(u"about"_qs).size(), 1);
}

TEST(Application, QuitAfterAnUndoableStepKeepsTheStepAndTearsDownCleanly)
{
    // The undo stack signals as it empties during teardown; nothing may then reach the store.
    AppHarness h;
    Application &app = h.start();
    app.newMainWindow();
    SavedState state;
    state.transactions = {txn("a", QDate(2024, 3, 1), "-1", u"SHOP"_qs)};
    bw::testing::StoreAccess::setState(app.store(), state);
    bw::testing::StoreAccess::rebuild(app.store());
    app.store().setCategory(u"Fuel"_qs, {u"a"_qs});
    ASSERT_TRUE(app.undoAction()->isEnabled());
    // Read now, because the store is gone after the reset and the id is needed to find its file.
    const QString workspace = app.store().workspaceID();

    // Ends the application with a window still open and a step still on the undo stack, which is
    // the order of events this test is about.
    h.app.reset();
    const auto saved = workspaceOnDisk(h.store, workspace);
    ASSERT_TRUE(saved);
    // The override is in the file, so emptying the undo stack did not undo the step it held.
    EXPECT_EQ(saved->overrides.value(u"a"_qs), u"Fuel"_qs);
}

TEST(Application, LaterStartsOptionsApplyAsAtStartAndBringAWindowForward)
{
    AppHarness h;
    const QString statement = h.file(u"later/march.pdf"_qs);
    Application &app = h.start();
    const QString mainID = app.store().workspaceID();
    // Starting the application opens no window by itself, so the window found below can only come
    // from the launch request.
    ASSERT_TRUE(app.mainWindows().isEmpty());

    // With no window open, one opens in the asked view.
    LaunchRequest request;
    request.options.workspace = u"Taxes"_qs;
    request.options.importPaths = QStringList{statement};
    request.view = ViewMode::Months;
    app.applyLaunchRequest(request);
    processEvents();
    EXPECT_EQ(app.currentWorkspaceName(), u"Taxes"_qs);
    // The merchant follows from the file's name: later/march.pdf is read as a transaction with
    // MARCH.
    EXPECT_EQ(merchantsOf(app.store()), QStringList{u"MARCH"_qs});
    ASSERT_EQ(app.mainWindows().size(), 1);
    MainWindow *window = app.mainWindows().constFirst();
    EXPECT_TRUE(window->isVisible());
    // The view comes from the request and applies to the window that was opened for it.
    EXPECT_EQ(window->mode(), ViewMode::Months);

    // With one open, it is that window; an existing workspace is found without regard to case.
    LaunchRequest back;
    back.options.workspace = u"main"_qs;
    app.applyLaunchRequest(back);
    processEvents();
    // Asked for as "main", found as "Main": the id is the one from the start, so no second
    // workspace was made for the other spelling.
    EXPECT_EQ(app.store().workspaceID(), mainID);
    EXPECT_EQ(app.mainWindows(), QList<MainWindow *>{window});
}

TEST(Application, LaterStartsWorkspaceWaitsForTheBatchBeingRead)
{
    AppHarness h;
    // Keeps the reading from finishing until releaseReading, so the launch request is certain to
    // arrive in the middle of the import.
    h.holdReading();
    const QString statement = h.file(u"a.pdf"_qs);
    Application &app = h.start();
    MainWindow *window = app.newMainWindow();
    const QString mainID = app.store().workspaceID();
    window->importPaths({statement});
    ASSERT_TRUE(app.store().isImporting());

    // A switch now would be refused and the option lost; it waits instead.
    LaunchRequest request;
    request.options.workspace = u"Taxes"_qs;
    app.applyLaunchRequest(request);
    // Still the old workspace right after the request: the switch is put off, not carried out
    // under the running import.
    EXPECT_EQ(app.store().workspaceID(), mainID);

    h.releaseReading();
    // The switch follows at some moment after the batch is done, so it is waited for rather than
    // expected at once.
    ASSERT_TRUE(waitUntil([&] { return app.currentWorkspaceName() == u"Taxes"_qs; }));
    // The batch went where it was started.
    app.store().switchWorkspace(mainID);
    // a.pdf gives the merchant A, found in the workspace that was current when the import began
    // and not in the one asked for later.
    EXPECT_EQ(merchantsOf(app.store()), QStringList{u"A"_qs});
}

TEST(Application, QuittingRightAfterAnEditLeavesTheEditOnDisk)
{
    AppHarness h;
    Application &app = h.start();
    app.newMainWindow();
    // Starts from the live state, so the edit changes the transactions and leaves the rest of the
    // state as it was.
    SavedState state = app.store().state();
    state.transactions = {transaction(QDate(2024, 3, 5), "-12.50", u"Blue Moose Cafe"_qs)};
    // Goes through the store's edit path, which hands a snapshot to the writer, and names all rows
    // as changed because the whole state is replaced.
    StoreAccess::edit(app.store(), u"Edit"_qs, [&](SavedState &live) {
        live = state;
        return Store::EditScope::allRows();
    });
    const QString id = app.store().workspaceID();
    // The edit was only handed to the writer thread; the application's end must not drop it.
    h.app.reset();
    // The writer's destructor joins a thread that returns only once its queue is empty, so the
    // file read here already holds the last snapshot.
    const auto onDisk = workspaceOnDisk(h.store, id);
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(onDisk->transactions, state.transactions);
}
