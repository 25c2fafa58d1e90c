/*
 * Runs the application's main window as a person would use it and checks the window together with
 * the store behind it. Most tests start an application through AppHarness, open one or two
 * windows, load transactions with StoreAccess and then act on buttons, signals, drops or sizes.
 * The harness also answers the file panels and can hold back the reading of files. Filters and
 * transactions live in the store that the windows share, while the mode and the inspector belong
 * to each window. Where an effect may arrive through the event loop, processEvents() runs before
 * the checks. The overlay test needs only a plain parent widget.
 */
#include "app/table/RowMenu.h"
#include "support/StoreAccess.h"
#include "app/table/SelectionBar.h"
#include "app/table/TransactionInspector.h"
#include "app/table/TransactionTableView.h"
#include "app/widgets/SegmentedPicker.h"
#include "app/window/EmptyState.h"
#include "app/window/ImportOverlay.h"
#include "app/window/WelcomeWindow.h"

#include "TableScenario.h"
#include "WholeWidgets.h"

#include "support/AppTesting.h"
#include "support/StoreScenario.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QUrl>

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::testing;

namespace {

// Plays a file drop by sending the drag-enter and drop events straight to the window. It returns
// void because ASSERT_TRUE can only be used in such functions.
void drop(MainWindow &window, const QStringList &paths)
{
    // The events keep only a pointer to this object, so it has to outlive both of them.
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString &p : paths)
        urls << QUrl::fromLocalFile(p);
    mime.setUrls(urls);
    const QPoint at = window.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    // A drop follows only on an accepted drag, so the helper stops here otherwise. That ends the
    // helper alone; the calling test goes on to its own checks.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent dropEvent(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &dropEvent);
    EXPECT_TRUE(dropEvent.isAccepted());
    // Callers look at the store as soon as this returns, so whatever the drop queued has to run
    // first.
    processEvents();
}

// Drags a divider of the split view as a person would, by dx points.
void dragDivider(QSplitter *split, int index, int dx)
{
    // QSplitter's handle(i) lies just before widget i, and handle 0 is never shown, so index 1 is
    // the divider between the first and second columns.
    QSplitterHandle *handle = split->handle(index);
    const QPointF from = handle->rect().center();
    const QPointF to = from + QPointF(dx, 0);
    QMouseEvent press(QEvent::MouseButtonPress, from, handle->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &press);
    // A move has no button that caused it, only one that is held, hence NoButton followed by
    // LeftButton. The global point is the pressed point plus dx, so the divider is asked to travel
    // exactly that distance.
    QMouseEvent move(QEvent::MouseMove, to, handle->mapToGlobal(from) + QPointF(dx, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, handle->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &release);
    processEvents();
}

} // namespace

TEST(MainWindow, EmptyWorkspaceShowsTheInvitationInEveryMode)
{
    AppHarness h;
    MainWindow *window = h.openWindow();
    Application &app = *h.app;

    EXPECT_EQ(window->size(), QSize(1280, 800));
    EXPECT_EQ(window->minimumSize(), QSize(1000, 600));
    // No index entry: "Main". The application's name ends the title once, so the desktop, which
    // adds it to a title that does not end in it, adds nothing.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Main — Brindlewick"));
    EXPECT_EQ(window->emptyState()->titleText(), QStringLiteral("No statements in “Main” yet"));
    EXPECT_EQ(window->emptyState()->addButton()->text(), QStringLiteral("Add Statements…"));
    EXPECT_EQ(window->emptyState()->addButton()->shortcut(), QKeySequence(QKeySequence::Open));

    // The mode's number is used as the segment index, so the enum and the picker must keep the
    // same order. While the workspace is empty each choice is remembered, but the content stays
    // the invitation.
    for (ViewMode mode : allViewModes) {
        window->viewPicker()->segment(int(mode))->click();
        EXPECT_EQ(window->mode(), mode);
        EXPECT_EQ(window->currentContent(), window->emptyState());
    }

    // Once transactions exist the mode picked meanwhile takes effect.
    SavedState state;
    state.transactions = {transaction(QDate(2024, 3, 5), "-1", u"SHOP"_qs)};
    bw::testing::StoreAccess::setState(app.store(), state);
    // The loop ended on Reports, so that is the view which appears once the store has a
    // transaction.
    EXPECT_EQ(window->currentContent(), window->modeView(ViewMode::Reports));
    // Emptying the store brings the invitation back, so the choice of content follows the store
    // both ways.
    bw::testing::StoreAccess::setState(app.store(), SavedState());
    EXPECT_EQ(window->currentContent(), window->emptyState());
}

TEST(MainWindow, ToolbarHasThePickerButtonsAndSearch)
{
    AppHarness h;
    Application &app = h.start();
    MainWindow *window = app.newMainWindow();

    SegmentedPicker *picker = window->viewPicker();
    ASSERT_EQ(picker->count(), 4);
    EXPECT_EQ(picker->segment(1)->text(), QStringLiteral("By Merchant"));
    EXPECT_EQ(picker->width(), 420);
    EXPECT_EQ(window->searchField()->placeholderText(), QStringLiteral("Search: maverik, sinclair  (comma = OR)"));

    // The two lists run in parallel: names[i] finds the action and texts[i] is the label it must
    // have.
    const QStringList names{u"addStatements"_qs, u"exportCSV"_qs, u"categoryRules"_qs, u"statements"_qs, u"details"_qs};
    const QStringList texts{u"Add Statements"_qs, u"Export CSV"_qs, u"Category Rules"_qs, u"Statements"_qs, u"Details"_qs};
    for (int i = 0; i < names.size(); ++i) {
        QAction *action = window->toolbarAction(names[i]);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), texts[i]);
        EXPECT_TRUE(action->isEnabled());
        EXPECT_FALSE(action->toolTip().isEmpty());
    }
    // The wording for a store without warnings; the next test expects another one when a statement
    // has a warning.
    EXPECT_EQ(window->toolbarAction(u"statements"_qs)->toolTip(),
              QStringLiteral("Statements, their balance checks, and which months each account covers"));

    // "Details" turns the inspector column on and off again.
    QAction *details = window->toolbarAction(u"details"_qs);
    // The first trigger has to open the column, so this also shows that a new window starts with
    // it closed.
    details->trigger();
    EXPECT_TRUE(window->showInspector());
    // isVisibleTo asks whether the column would be visible if the window were, so the check does
    // not depend on the window being on screen.
    EXPECT_TRUE(window->inspector()->isVisibleTo(window));
    EXPECT_GE(window->inspector()->minimumWidth(), 260);
    details->trigger();
    EXPECT_FALSE(window->showInspector());
    EXPECT_FALSE(window->inspector()->isVisibleTo(window));

    // The search field writes the store's search, which every window shares.
    window->searchField()->setText(QStringLiteral("maverik"));
    EXPECT_EQ(app.store().search(), QStringLiteral("maverik"));
    // The link works in both directions: typing reached the store above, and here a change in the
    // store reaches the field, without a turn of the event loop in between.
    app.store().setSearch(QStringLiteral("sinclair"));
    EXPECT_EQ(window->searchField()->text(), QStringLiteral("sinclair"));
}

TEST(MainWindow, StatementsButtonWarnsWhenStatementsNeedAttention)
{
    AppHarness h;
    Application &app = h.start();
    MainWindow *window = app.newMainWindow();
    SavedState state;
    state.transactions = {transaction(QDate(2024, 3, 5), "-1", u"SHOP"_qs)};
    SourceInfo info;
    // One warning on a single source is enough to change the button's tooltip.
    info.warnings = {QStringLiteral("March.pdf: the balances don't add up.")};
    state.sourceInfo.insert(QStringLiteral("March.pdf"), info);
    bw::testing::StoreAccess::setState(app.store(), state);
    EXPECT_EQ(window->toolbarAction(u"statements"_qs)->toolTip(),
              QStringLiteral("Some statements didn't check out against their balances, or months are missing"));
}

TEST(MainWindow, SplitViewColumns)
{
    AppHarness h;
    MainWindow *window = h.openWindow();
    QSplitter *split = window->splitter();
    // The inspector counts as a column even while it is hidden, so its index in the splitter stays
    // 2.
    ASSERT_EQ(split->count(), 3);
    EXPECT_EQ(split->widget(0), window->sidebar());
    EXPECT_EQ(window->sidebar()->minimumWidth(), 240);
    EXPECT_EQ(window->sidebar()->maximumWidth(), 380);
    // The opening width lies inside the limits of 240 and 380, which leaves room to drag the
    // divider either way.
    EXPECT_EQ(split->sizes().at(0), 290);
    // Every later view has its place in the frame.
    for (const char *name : {"categorySidebar", "filterBar", "transactionTable", "selectionBar", "merchantSummary",
                             "monthSummary", "reportsPane", "totalsBar", "inspector"})
        EXPECT_NE(window->findChild<QWidget *>(QString::fromLatin1(name)), nullptr) << name;
}

TEST(MainWindow, DroppedFilesAndFoldersAreImported)
{
    AppHarness h;
    // In this harness a file's name turns up as its merchant, a.pdf giving "A", so the list of
    // merchants tells which files were read.
    const QString a = h.file(u"drop/a.pdf"_qs);
    h.file(u"folder/b.pdf"_qs);
    h.file(u"folder/deeper/c.PDF"_qs);
    h.file(u"folder/notes.txt"_qs, "not a statement");
    Application &app = h.start();
    MainWindow *window = app.newMainWindow();

    drop(*window, {a});
    EXPECT_EQ(merchantsOf(app.store()), (QStringList{u"A"_qs}));
    // The import alone brings up the transactions; nobody had to pick a mode.
    EXPECT_EQ(window->currentContent(), window->modeView(ViewMode::Transactions));

    // The folder is searched in depth and the extension matched in any case, so c.PDF in the
    // subfolder is found too, while notes.txt is passed over.
    drop(*window, {h.path(u"folder"_qs)});
    EXPECT_EQ(merchantsOf(app.store()), (QStringList{u"A"_qs, u"B"_qs, u"C"_qs}));

    // A drop of nothing that is a statement says so.
    app.store().setImportMessages({});
    // The same text file that was skipped inside the folder now comes alone, which leaves nothing
    // to import and produces the message.
    drop(*window, {h.path(u"folder/notes.txt"_qs)});
    EXPECT_EQ(app.store().importMessages(), QStringList{u"No PDF or CSV statements found."_qs});
}

TEST(MainWindow, ImportPanelHandsItsChoiceToTheImport)
{
    AppHarness h;
    // The folder holds the two files that are also chosen by name, so each one is reached twice
    // and must still be imported once.
    h.panels.statementsToChoose = {h.file(u"p/one.pdf"_qs), h.file(u"p/two.pdf"_qs), h.path(u"p"_qs)};
    Application &app = h.start();
    MainWindow *window = app.newMainWindow();

    window->emptyState()->addButton()->click();
    ASSERT_EQ(h.panels.importMessagesShown.size(), 1);
    EXPECT_EQ(h.panels.importMessagesShown[0],
              QStringLiteral("Choose MACU, Self or Apple Card statement PDFs, Venmo statement CSVs, bank transaction "
                             "export CSVs, or a folder that contains them. They'll be added to “Main”."));
    EXPECT_EQ(merchantsOf(app.store()), (QStringList{u"ONE"_qs, u"TWO"_qs}));

    // A cancelled panel does nothing.
    h.panels.statementsToChoose.clear();
    // Cleared first, so that an empty list after the cancelled panel really shows that it added no
    // message.
    app.store().setImportMessages({});
    window->toolbarAction(u"addStatements"_qs)->trigger();
    // The second entry proves that the toolbar button did open the panel, and that the quiet
    // outcome is due to the cancelled choice.
    EXPECT_EQ(h.panels.importMessagesShown.size(), 2);
    EXPECT_TRUE(app.store().importMessages().isEmpty());
}

TEST(MainWindow, OverlayShowsWhileBatchesAreRead)
{
    AppHarness h;
    // Set before the window imports anything. It keeps the reading from finishing until
    // releaseReading(), so the state halfway through an import can be checked.
    h.holdReading();
    const QString a = h.file(u"a.pdf"_qs);
    MainWindow *window = h.openWindow();
    Application &app = *h.app;
    EXPECT_FALSE(window->importOverlay()->isVisible());

    window->importPaths({a});
    ASSERT_TRUE(app.store().isImporting());
    EXPECT_TRUE(window->importOverlay()->isVisible());
    // The attribute makes Qt pass clicks on the overlay to what lies under it, so the overlay does
    // not block the window while it is up.
    EXPECT_TRUE(window->importOverlay()->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Undo is switched off for as long as the import runs.
    EXPECT_FALSE(app.undoAction()->isEnabled());
    // The toolbar stays usable while reading.
    EXPECT_TRUE(window->toolbarAction(u"addStatements"_qs)->isEnabled());

    h.releaseReading();
    // The import does not have to be over when the reading is released, so the test waits for the
    // store to report it before looking at the result.
    ASSERT_TRUE(waitUntil([&] { return !app.store().isImporting(); }));
    EXPECT_FALSE(window->importOverlay()->isVisible());
    EXPECT_EQ(merchantsOf(app.store()), QStringList{u"A"_qs});
}

// Nothing under the panel shows through around "Reading statements…": over black, its face is the
// window colour itself.
TEST(ImportOverlay, ThePanelHidesWhatIsUnderIt)
{
    QWidget parent;
    parent.resize(400, 300);
    QPalette black = parent.palette();
    // Black under a light panel makes the smallest see-through part visible as a darker pixel.
    black.setColor(QPalette::Window, Qt::black);
    parent.setPalette(black);
    parent.setAutoFillBackground(true);
    auto *overlay = new ImportOverlay(&parent);
    // The overlay would otherwise inherit the parent's black window colour, and the test would
    // compare black with black.
    QPalette light = overlay->palette();
    light.setColor(QPalette::Window, QColor(236, 236, 236));
    overlay->setPalette(light);
    // Has to come before the sample points are worked out, because they are taken from the panel's
    // geometry.
    overlay->recentre();
    overlay->show();
    // The grab paints the parent with its children into an image. The overlay's geometry is in the
    // parent's coordinates, so its points can be used as pixel positions.
    const QImage shot = parent.grab().toImage();
    const QRect panel = overlay->geometry();
    const QColor face = overlay->palette().color(QPalette::Window);
    // Inside the panel, clear of its rounded corners, its edge line and its contents.
    for (const QPoint at : {panel.topLeft() + QPoint(14, 6), panel.bottomRight() - QPoint(14, 6),
                            QPoint(panel.center().x(), panel.top() + 8)}) {
        // Names the sample point in a failure message; the three points differ in x.
        SCOPED_TRACE(at.x());
        EXPECT_EQ(shot.pixelColor(at).name().toStdString(), face.name().toStdString());
    }
}

TEST(MainWindow, TwoWindowsShareTheStoreButNotTheirViewState)
{
    AppHarness h;
    Application &app = h.start();
    MainWindow *first = app.newMainWindow();
    app.action(u"newWindow"_qs)->trigger();
    // Asserted because the next line takes the second entry.
    ASSERT_EQ(app.mainWindows().size(), 2);
    MainWindow *second = app.mainWindows().at(1);
    processEvents();

    first->setMode(ViewMode::Months);
    EXPECT_EQ(second->mode(), ViewMode::Transactions);
    first->setShowInspector(true);
    EXPECT_FALSE(second->showInspector());

    first->searchField()->setText(QStringLiteral("coffee"));
    EXPECT_EQ(second->searchField()->text(), QStringLiteral("coffee"));

    // Closing one window leaves the store and the other window as they were.
    first->close();
    // Gives the application a turn of the event loop to drop the closed window from its list;
    // `first` is not used again after the close.
    processEvents();
    EXPECT_EQ(app.mainWindows().size(), 1);
    EXPECT_EQ(app.store().search(), QStringLiteral("coffee"));
}

TEST(MainWindow, ViewOptionAppliesToEveryWindow)
{
    struct Case
    {
        QStringList options;
        ViewMode expected;
    };
    // The label must match exactly, so "by merchant" in lower case counts as unknown. A missing or
    // unknown value falls back to Transactions, and of two --view options the first one wins.
    const Case cases[] = {
        {{u"--view"_qs, u"By Merchant"_qs}, ViewMode::Merchants},
        {{u"--view"_qs, u"by merchant"_qs}, ViewMode::Transactions},
        {{u"--view"_qs}, ViewMode::Transactions},
        {{u"--view"_qs, u"Nowhere"_qs}, ViewMode::Transactions},
        {{u"--view"_qs, u"Reports"_qs, u"--view"_qs, u"By Month"_qs}, ViewMode::Reports},
    };
    for (const Case &c : cases) {
        // Each case needs an application of its own, as the arguments have to be in place before
        // start().
        AppHarness h;
        h.arguments << c.options;
        Application &app = h.start();
        MainWindow *first = app.newMainWindow();
        EXPECT_EQ(first->mode(), c.expected) << c.options.join(u' ').toStdString();
        // Moving the first window to another mode shows that the second takes its mode from the
        // option, not from a window that is already open.
        first->setMode(ViewMode::Transactions);
        MainWindow *second = app.newMainWindow();
        EXPECT_EQ(second->mode(), c.expected) << c.options.join(u' ').toStdString();
    }
}

TEST(MainWindow, ExportWritesTheShownRowsInTheTableOrder)
{
    AppHarness h;
    h.panels.exportPath = h.path(u"out/export.csv"_qs);
    // The folder has to exist for this export to succeed; the failing export further down uses a
    // folder that does not.
    QDir().mkpath(h.path(u"out"_qs));
    Application &app = h.start();
    MainWindow *window = app.newMainWindow();
    SavedState state;
    state.transactions = {transaction(QDate(2024, 3, 1), "-1.5", u"OLD"_qs),
                          transaction(QDate(2024, 3, 9), "-2", u"NEW"_qs),
                          transaction(QDate(2024, 3, 5), "3", u"PAY"_qs)};
    bw::testing::StoreAccess::setState(app.store(), state);
    bw::testing::StoreAccess::rebuild(app.store());
    app.store().setDirection(Direction::Out);
    // Neither the selected single row nor the Reports mode may narrow the export, so both are set
    // on purpose before it.
    window->setSelection({state.transactions[0].id});
    window->setMode(ViewMode::Reports);

    window->toolbarAction(u"exportCSV"_qs)->trigger();
    EXPECT_EQ(h.panels.proposedExportNames, QStringList{u"Main Transactions.csv"_qs});
    QFile file(h.panels.exportPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Four pieces are expected: the header, two rows and the total. A line break after the total
    // would add an empty fifth one.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    // Money out only, every shown row whatever is selected, newest first.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("2024-03-09,\"NEW\"")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("2024-03-01,\"OLD\"")));
    // PAY is filtered out as money in, so the total is -1.5 - 2 = -3.5.
    EXPECT_EQ(lines[3], QStringLiteral(",TOTAL,,,-3.5,,,"));

    // A file that cannot be written is reported, and the old one stays whole.
    const QByteArray before = [&] { QFile f(h.panels.exportPath); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    // The failure is reported twice: by the return value here and by the alert looked up below,
    // which names the file without its folder.
    EXPECT_FALSE(window->exportCSV(h.path(u"missing/folder/x.csv"_qs)));
    processEvents();
    const auto failures = visibleDialogs<Alert>(u"exportFailure"_qs);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures[0]->title(), QStringLiteral("The CSV File Couldn't Be Saved"));
    EXPECT_TRUE(failures[0]->message().startsWith(QStringLiteral("“x.csv” could not be written")));
    QFile again(h.panels.exportPath);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), before);
}

TEST(MainWindow, CopyPutsTextOnTheClipboardWithANote)
{
    AppHarness h;
    Application &app = h.start();
    MainWindow *window = app.newMainWindow();
    window->copy(QStringLiteral("12.5"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("12.5"));
    // The note repeats the copied text, so the person can see what is on the clipboard.
    EXPECT_EQ(window->copiedNote(), QStringLiteral("Copied 12.5"));
}

TEST(MainWindow, SelectionDropsRowsThatFiltersHide)
{
    AppHarness h;
    Application &app = h.start();
    MainWindow *window = app.newMainWindow();
    SavedState state;
    state.transactions = {txn("a", QDate(2024, 3, 1), "-1", u"COFFEE"_qs), txn("b", QDate(2024, 3, 2), "-2", u"FUEL"_qs),
                          txn("c", QDate(2024, 3, 3), "-3", u"COFFEE BEANS"_qs)};
    bw::testing::StoreAccess::setState(app.store(), state);
    bw::testing::StoreAccess::rebuild(app.store());
    processEvents();

    window->setSelection({u"a"_qs, u"b"_qs});
    app.store().setSearch(QStringLiteral("coffee"));
    processEvents();
    // FUEL does not match the search, so "b" leaves the selection itself and is not merely hidden
    // with its row.
    EXPECT_EQ(window->selection(), (QSet<QString>{u"a"_qs}));
    // Clearing the search does not bring the hidden row back.
    app.store().setSearch(QString());
    processEvents();
    EXPECT_EQ(window->selection(), (QSet<QString>{u"a"_qs}));
    // A selection that stays visible is left alone.
    window->setSelection({u"a"_qs, u"c"_qs});
    // Both rows match, since the search takes "coffee" as a part of "COFFEE BEANS" and ignores
    // case.
    app.store().setSearch(QStringLiteral("coffee"));
    processEvents();
    EXPECT_EQ(window->selection(), (QSet<QString>{u"a"_qs, u"c"_qs}));
}

TEST(MainWindow, TheTableAndItsBarsReachTheWindow)
{
    AppHarness h;
    Application &app = h.start();
    MainWindow *window = app.newMainWindow();
    SavedState state;
    state.transactions = {txn("a", QDate(2024, 3, 1), "-1", u"COFFEE"_qs), txn("b", QDate(2024, 3, 2), "-2", u"FUEL"_qs)};
    bw::testing::StoreAccess::setState(app.store(), state);
    bw::testing::StoreAccess::rebuild(app.store());
    processEvents();
    EXPECT_EQ(window->currentContent(), window->modeView(ViewMode::Transactions));

    // One selection for the table, the bar and the inspector.
    window->setSelection({u"a"_qs});
    // Checked without a turn of the event loop: the table has the new selection as soon as
    // setSelection() returns.
    EXPECT_EQ(window->table()->transactionSelection(), window->transactionSelection());
    processEvents();
    EXPECT_TRUE(window->selectionBar()->isVisibleTo(window));

    // Emitting the children's signals directly tests their connection to the window, without
    // opening a menu or pressing a button in the bar.
    Q_EMIT window->table()->inspectorRequested();
    EXPECT_TRUE(window->showInspector());

    Q_EMIT window->table()->rowMenu()->copyRequested(u"3"_qs);
    EXPECT_EQ(window->copiedNote(), QStringLiteral("Copied 3"));

    Q_EMIT window->selectionBar()->merchantCategoryRequested(u"COFFEE"_qs);
    // Has to hold before the target is dereferenced in the next lines.
    ASSERT_TRUE(window->newCategoryTarget());
    EXPECT_EQ(window->newCategoryTarget()->kind, NewCategoryTarget::Kind::Merchant);
    EXPECT_EQ(window->newCategoryTarget()->merchantKey, QStringLiteral("COFFEE"));
    // Closes the alert that the request opened, so that it does not stay up during the steps that
    // follow.
    window->newCategoryAlert()->dismiss();
    processEvents();

    Q_EMIT window->selectionBar()->chartRequested();
    EXPECT_EQ(window->mode(), ViewMode::Reports);

    // The export follows the table's sort order.
    window->setSortOrder({SortKey{SortColumn::Amount, Qt::DescendingOrder}});
    EXPECT_EQ(window->table()->sortOrder(), window->sortOrder());
    const QList<Row> rows = window->exportRows();
    ASSERT_EQ(rows.size(), 2);
    // Descending by signed amount puts -1 before -2. By date, newest first, or by magnitude "b"
    // would lead, so this position proves that the export took the table's order.
    EXPECT_EQ(rows[0].id(), QStringLiteral("a"));
}

// At the opening size and at the minimum, the search field stays in the toolbar, whole in sight,
// and no button is pushed into the overflow menu; the buttons give way (their texts) first.
TEST(MainWindow, NarrowToolbarKeepsTheSearchField)
{
    AppHarness h;
    MainWindow *window = h.openWindow();
    auto *bar = window->findChild<QToolBar *>(u"toolbar"_qs);
    ASSERT_NE(bar, nullptr);
    // The minimum size comes last on purpose, because the check of the button style after the loop
    // looks at the state it leaves behind.
    for (QSize size : {QSize(1280, 800), QSize(1000, 600)}) {
        window->resize(size);
        processEvents();
        // Carries out a pending layout now, so the positions below belong to the new size.
        bar->layout()->activate();
        QLineEdit *search = window->searchField();
        EXPECT_TRUE(search->isVisible()) << size.width();
        const QRect box(search->mapTo(bar, QPoint(0, 0)), search->size());
        EXPECT_TRUE(bar->rect().contains(box)) << size.width();
        EXPECT_GE(search->width(), 150);
        for (const char *name : {"addStatements", "exportCSV", "categoryRules", "statements", "details"}) {
            // QToolBar hides the button of an action that it moves to the overflow menu, so a
            // visible button is one that still fits.
            QWidget *button = bar->widgetForAction(window->toolbarAction(QString::fromLatin1(name)));
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(button->isVisible()) << name << " " << size.width();
            // The button's right edge, in the bar's coordinates, must not reach past the left edge
            // of the search field.
            EXPECT_LE(button->mapTo(bar, QPoint(button->width(), 0)).x(), box.left()) << name;
        }
    }
    EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonIconOnly);   // at the minimum
    window->resize(1600, 900);
    processEvents();
    // The texts come back once there is room again, so giving them up at the narrow size is not
    // permanent.
    EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
}

// In the window at its minimum size, the filter bar's second line is inside the bar, not cut.
TEST(MainWindow, MinimumSizeFilterBarShowsItsSecondLine)
{
    AppHarness h;
    MainWindow *window = h.openWindow();
    window->resize(1000, 600);
    processEvents();
    auto *bar = window->findChild<QWidget *>(u"filterBar"_qs);
    auto *transfers = window->findChild<QWidget *>(u"transferSwitch"_qs);
    ASSERT_TRUE(bar && transfers);
    // The switch is mapped into the bar's coordinates, so a second line that hangs below the bar's
    // edge fails here.
    EXPECT_TRUE(bar->rect().contains(QRect(transfers->mapTo(bar, QPoint(0, 0)), transfers->size())));
    // heightForWidth gives the height the wrapped controls need at the bar's present width; the
    // window's layout must grant at least that.
    EXPECT_GE(bar->height(), bar->heightForWidth(bar->width()));
}

// The sidebar keeps its width whatever happens elsewhere in the window: the inspector opening,
// rows selected, a copy note in the totals bar, the window at its minimum size and back. Only
// dragging its divider changes it, and the dragged width is kept in turn. Meanwhile the totals
// bar, full of figures, cuts nothing and stays inside the window.
TEST(MainWindow, SidebarKeepsItsWidthUnlessItsDividerIsDragged)
{
    AppHarness h;
    Application &app = h.start();
    MainWindow *window = app.newMainWindow();
    // A long account name, long category names and large amounts press on the layout, so a column
    // that grows with its contents would show it.
    const QString account = u"Sampheckir Jordan Sampasey Joint Checking 3205"_qs;
    SavedState state;
    for (int i = 0; i < 9; ++i) {
        const QString id = QStringLiteral("t%1").arg(i);
        // Every third amount is 12.75 and the others are -45912.50. The first six transactions
        // belong to the long account and t6 to t8 to the other one.
        state.transactions.append(txn(id.toLatin1().constData(), QDate(2024, 3, 1 + i), i % 3 ? "-45912.50" : "12.75",
                                      u"SHOP %1"_qs.arg(i), i < 6 ? account : u"Checking (0773)"_qs));
        state.overrides.insert(id, QStringLiteral("Professional Services and Consulting %1").arg(i));
    }
    bw::testing::StoreAccess::setState(app.store(), state);
    bw::testing::StoreAccess::rebuild(app.store());
    app.store().setAccount(account);
    processEvents();
    QSplitter *split = window->splitter();
    auto *bar = window->findChild<QWidget *>(u"totalsBar"_qs);
    ASSERT_NE(bar, nullptr);
    // Reads the splitter anew on each call, so every check sees the width of that moment.
    const auto sidebarWidth = [split] { return split->sizes().at(0); };
    // Run again after each change that may squeeze the totals bar: no text cut, no two items
    // overlapping, and the bar itself inside the window.
    const auto barWhole = [window, bar](const std::string &where) {
        expectNothingCut(bar, where);
        expectNoOverlap(bar, where);
        EXPECT_TRUE(window->rect().contains(boxIn(bar, window))) << where;
    };
    ASSERT_EQ(sidebarWidth(), 290);

    window->setShowInspector(true);
    processEvents();
    EXPECT_EQ(sidebarWidth(), 290) << "Details";
    EXPECT_EQ(split->sizes().at(2), 320);
    window->setSelection(ids({"t1", "t2", "t4"}));
    // The selected and the checked ids overlap only in part, and t7 is from the other account, so
    // the two sets cannot stand in for each other.
    app.store().setChecked(ids({"t1", "t2", "t7"}), true);
    processEvents();
    EXPECT_EQ(sidebarWidth(), 290) << "selection";
    window->setCopiedNote(u"Copied 45912.5 to clipboard"_qs);
    processEvents();
    EXPECT_EQ(sidebarWidth(), 290) << "copy note";
    barWhole("1280x800 with Details");

    window->resize(1000, 600);
    processEvents();
    EXPECT_EQ(sidebarWidth(), 290) << "minimum size";
    // With the sidebar held at 290, at most 710 points are left for the middle column and the
    // inspector, and the middle one still gets its minimum.
    EXPECT_GE(split->sizes().at(1), MainWindow::detailMinimumWidth);
    barWhole("1000x600 with Details");
    window->setShowInspector(false);
    processEvents();
    barWhole("1000x600");
    window->resize(1920, 1080);
    processEvents();
    EXPECT_EQ(sidebarWidth(), 290) << "back from the minimum";

    // The person's own width is kept from then on.
    dragDivider(split, 1, 40);
    // 290 + 40 = 330, which is below the sidebar's maximum of 380, so the drag is not cut short.
    EXPECT_EQ(sidebarWidth(), 330);
    // Repeats the earlier squeeze, inspector open and window at its minimum and back, now with the
    // dragged width as the one that must survive.
    window->setShowInspector(true);
    window->resize(1000, 600);
    processEvents();
    window->resize(1600, 900);
    processEvents();
    EXPECT_EQ(sidebarWidth(), 330) << "after the drag";
    // The inspector, too, has its opening width again after the round trip through the minimum
    // size.
    EXPECT_EQ(split->sizes().at(2), 320);
}
