/*
 * Drives the sheets and alerts of real windows that share one application store. A test changes
 * the store, or asks a window for a dialog, then answers through the dialog's own buttons and
 * checks the store as well as what is still open. Because the windows follow the shared store, an
 * answer given in one window is expected to close the matching dialog in the other. Most steps run
 * pending events before looking at the windows; checks made straight after a call expect its
 * effect to be there at once.
 */
#include "app/sheets/SuggestField.h"
#include "support/StoreAccess.h"

#include "support/AppTesting.h"
#include "support/StoreScenario.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::testing;

namespace {

// Collects each source file name once, however many transactions came from it, and sorts the names
// so that a comparison doesn't depend on the order of the transactions.
QStringList sources(Store &store)
{
    QStringList names;
    for (const Transaction &t : store.state().transactions) {
        if (!names.contains(t.sourceFile))
            names << t.sourceFile;
    }
    names.sort();
    return names;
}

} // namespace

TEST(LabellingSheet, ShownInEveryWindowAndAnsweredOnce)
{
    // The harness has to outlive the windows and store reached through it, so it is declared
    // before everything else.
    AppHarness h;
    const QString pdf = h.file(u"batch/statement.pdf"_qs);
    const QString csv = h.bankExport(u"batch/export.csv"_qs);
    Application &app = h.start();
    MainWindow *first = app.newMainWindow();
    MainWindow *second = app.newMainWindow();
    processEvents();

    // The folder is imported as one batch holding both files. The statement needs no answer, so
    // only the bank export ends up among the pending labels.
    first->importPaths({h.path(u"batch"_qs)});
    processEvents();
    EXPECT_EQ(app.store().pendingLabels(), QStringList{csv});
    ASSERT_NE(first->labelSheet(), nullptr);
    ASSERT_NE(second->labelSheet(), nullptr);
    // The import began in the first window, but the answer is given in the second, which shows
    // that either sheet can settle it.
    BankCSVLabelSheet *sheet = second->labelSheet();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->titleText(), QStringLiteral("Which account is this file from?"));
    ASSERT_NE(sheet->workspacePicker(), nullptr);
    EXPECT_EQ(sheet->item(0).institution->text(), QString());   // only MACU known so far: no default

    sheet->item(0).institution->setText(u"Chase"_qs);
    sheet->item(0).account->setText(u"Checking (1111)"_qs);
    // Both sheets are expected to go after this click, so the sheet pointer is not used again
    // below.
    sheet->importButton()->click();
    processEvents();

    // One answer: both sheets gone, the whole batch imported with the label.
    EXPECT_TRUE(app.store().pendingLabels().isEmpty());
    EXPECT_EQ(first->labelSheet(), nullptr);
    EXPECT_EQ(second->labelSheet(), nullptr);
    EXPECT_TRUE(visibleDialogs(u"bankCSVLabelSheet"_qs).isEmpty());
    EXPECT_EQ(sources(app.store()), (QStringList{u"export.csv"_qs, u"statement.pdf"_qs}));
    EXPECT_EQ(app.store().state().bankCSVLabels.value(csv), (BankCSVLabel{u"Chase"_qs, u"Checking (1111)"_qs}));
    // Each reading records an optional label, and has_value() adds 1 or 0. With two files read, a
    // sum of 1 means the bank export got the label and the statement was read without one.
    int labelled = 0;
    for (const auto &given : std::as_const(h.reading->labelsGiven))
        labelled += given.has_value();
    EXPECT_EQ(labelled, 1);
    Q_UNUSED(pdf);
}

TEST(LabellingSheet, ABatchParkedBeforeAnyWindowIsAskedAboutByTheFirst)
{
    // "--import" of a bank export without "--institution": parked while the store starts.
    AppHarness h;
    const QString csv = h.bankExport(u"export.csv"_qs);
    // The arguments belong to the start itself, so they are added before start() is called.
    h.arguments << u"--import"_qs << csv;
    Application &app = h.start();
    // Checked before a window exists and without running events: the file is already waiting when
    // start() returns, and the window made next has to pick it up.
    EXPECT_EQ(app.store().pendingLabels(), QStringList{csv});
    MainWindow *window = app.newMainWindow();
    processEvents();
    ASSERT_NE(window->labelSheet(), nullptr);
    EXPECT_TRUE(window->labelSheet()->isVisible());
}

TEST(LabellingSheet, ClosedUnansweredImportsTheRestOfTheBatch)
{
    // The same mixed batch as in the first test, but here nobody answers for the bank export.
    AppHarness h;
    h.file(u"batch/statement.pdf"_qs);
    const QString csv = h.bankExport(u"batch/export.csv"_qs);
    MainWindow *window = h.openWindow();
    Application &app = *h.app;

    window->importPaths({h.path(u"batch"_qs)});
    processEvents();
    ASSERT_NE(window->labelSheet(), nullptr);
    window->labelSheet()->close();   // the close control: as "Cancel"
    processEvents();
    EXPECT_TRUE(app.store().pendingLabels().isEmpty());
    // Leaving the question open drops only the file it was about; the statement from the same
    // batch still comes in.
    EXPECT_EQ(sources(app.store()), QStringList{u"statement.pdf"_qs});
    EXPECT_FALSE(app.store().state().bankCSVLabels.contains(csv));

    // Nothing was stored, so the next import of that file asks again.
    window->importPaths({csv});
    processEvents();
    // This time the file was named directly instead of through its folder, so it is the only one
    // pending.
    EXPECT_EQ(app.store().pendingLabels(), QStringList{csv});
    ASSERT_NE(window->labelSheet(), nullptr);
}

TEST(LabellingSheet, AnswerCanSendTheFilesToANewWorkspace)
{
    AppHarness h;
    const QString csv = h.bankExport(u"export.csv"_qs);
    MainWindow *window = h.openWindow();
    Application &app = *h.app;
    // Kept so that the switch can be seen later: the same store object stays in use while its
    // workspace ID changes.
    const QString before = app.store().workspaceID();

    window->importPaths({csv});
    processEvents();
    BankCSVLabelSheet *sheet = window->labelSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->item(0).institution->setText(u"Chase"_qs);
    sheet->item(0).account->setText(u"Checking"_qs);
    // The entry is looked up by its data, not its text, so a change of wording doesn't matter. If
    // no entry carried the marker, findData() would return -1 and the picker would be left without
    // a selection.
    sheet->workspacePicker()->setCurrentIndex(sheet->workspacePicker()->findData(BankCSVLabelSheet::newWorkspaceMarker));
    // The blanks around the name check the trimming: " Business " must come out as "Business" in
    // the workspace name and the window title.
    sheet->newWorkspaceField()->setText(u" Business "_qs);
    sheet->importButton()->click();
    processEvents();

    EXPECT_NE(app.store().workspaceID(), before);
    EXPECT_EQ(app.currentWorkspaceName(), QStringLiteral("Business"));
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Business")));
    // The store now shows the new workspace, so finding the file here means it was imported there
    // and not into the one that was open before.
    EXPECT_EQ(sources(app.store()), QStringList{u"export.csv"_qs});
}

TEST(RelabelSheet, ChangesOneFilesBankAndAccount)
{
    AppHarness h;
    const QString csv = h.bankExport(u"export.csv"_qs);
    MainWindow *window = h.openWindow();
    Application &app = *h.app;
    // Passing the label along with the file keeps the labelling question from coming up, so the
    // file starts out as Chase, Checking.
    app.store().importURLs({csv}, BankCSVLabel{u"Chase"_qs, u"Checking"_qs});
    processEvents();
    // Clears whatever the import reported, so that no import alert is open beside the sheet under
    // test.
    app.store().setImportMessages({});
    processEvents();
    ASSERT_EQ(sources(app.store()), QStringList{u"export.csv"_qs});

    window->requestRelabel(u"export.csv"_qs);
    processEvents();
    BankCSVLabelSheet *sheet = window->relabelSheet();
    ASSERT_NE(sheet, nullptr);
    // The sheet is the same class as the labelling one, but without a workspace picker, since the
    // file already belongs to a workspace.
    EXPECT_EQ(sheet->workspacePicker(), nullptr);
    EXPECT_EQ(sheet->item(0).institution->text(), QStringLiteral("Chase"));
    EXPECT_EQ(sheet->item(0).account->text(), QStringLiteral("Checking"));
    // Only the account is edited. The bank filled in from the stored label has to survive, which
    // the comparison with Chase below confirms.
    sheet->item(0).account->setText(u"Savings (9)"_qs);
    sheet->importButton()->click();
    processEvents();
    EXPECT_FALSE(window->relabelSource());
    EXPECT_EQ(app.store().state().bankCSVLabels.value(csv), (BankCSVLabel{u"Chase"_qs, u"Savings (9)"_qs}));
    // Calling first() on an empty list is not allowed, so the test stops here if no transactions
    // are left.
    ASSERT_FALSE(app.store().state().transactions.isEmpty());
    // Relabelling reaches the transactions already imported, not just the label stored for the
    // file's path.
    EXPECT_EQ(app.store().state().transactions.first().account, QStringLiteral("Savings (9)"));

    // "Cancel" changes nothing and closes the sheet.
    window->requestRelabel(u"export.csv"_qs);
    processEvents();
    ASSERT_NE(window->relabelSheet(), nullptr);
    window->relabelSheet()->cancelButton()->click();
    processEvents();
    EXPECT_FALSE(window->relabelSource());
    // Still the account from the first relabelling, so cancelling neither cleared it nor went back
    // to Checking.
    EXPECT_EQ(app.store().state().bankCSVLabels.value(csv).account, QStringLiteral("Savings (9)"));

    // A file that left the workspace meanwhile: a note that closes like the sheet would.
    window->requestRelabel(u"gone.csv"_qs);
    processEvents();
    const auto missing = visibleDialogs<Alert>(u"relabelMissing"_qs);
    // The test must stop here unless there is exactly one note, because the next line takes the
    // first element.
    ASSERT_EQ(missing.size(), 1);
    press(missing[0], u"OK"_qs);
    EXPECT_FALSE(window->relabelSource());
}

TEST(ImportFinished, ShowsTwelveLinesInEveryWindowAndOkClosesAll)
{
    AppHarness h;
    Application &app = h.start();
    MainWindow *first = app.newMainWindow();
    MainWindow *second = app.newMainWindow();
    processEvents();

    QStringList lines;
    for (int i = 1; i <= 13; ++i)
        lines << QStringLiteral("line %1").arg(i);
    app.store().setImportMessages(lines);
    processEvents();
    ASSERT_NE(first->importMessagesAlert(), nullptr);
    ASSERT_NE(second->importMessagesAlert(), nullptr);
    EXPECT_TRUE(first->showImportMessages());
    EXPECT_EQ(first->importMessagesAlert()->message(), lines.mid(0, 12).join(u'\n'));
    EXPECT_EQ(first->importMessagesAlert()->buttonTexts(), (QStringList{u"Show Statements"_qs, u"OK"_qs}));

    // New messages while shown replace the text.
    app.store().setImportMessages({u"only"_qs});
    processEvents();
    // Read from the second window, while the long text was read from the first: both follow the
    // store. The buttons change with the text too, since "Show Statements" is no longer offered
    // for this single message.
    EXPECT_EQ(second->importMessagesAlert()->message(), QStringLiteral("only"));
    EXPECT_EQ(second->importMessagesAlert()->buttonTexts(), QStringList{u"OK"_qs});

    // One press empties the messages in the store, and that closes the alerts in both windows, not
    // just the one that was answered.
    press(second->importMessagesAlert(), u"OK"_qs);
    EXPECT_TRUE(app.store().importMessages().isEmpty());
    EXPECT_EQ(first->importMessagesAlert(), nullptr);
    EXPECT_EQ(second->importMessagesAlert(), nullptr);
    EXPECT_FALSE(first->showImportMessages());
    EXPECT_TRUE(visibleDialogs(u"importFinished"_qs).isEmpty());
}

TEST(ImportFinished, ShowStatementsClosesItAndOpensTheStatementsSheet)
{
    AppHarness h;
    MainWindow *window = h.openWindow();
    Application &app = *h.app;
    app.store().setImportMessages({u"Imported 3 transactions."_qs, u"a.pdf: the balances don't add up."_qs});
    processEvents();
    // The button does two things in the store: it empties the messages and turns on the flag that
    // has the window show its statements sheet.
    press(window->importMessagesAlert(), u"Show Statements"_qs);
    EXPECT_TRUE(app.store().importMessages().isEmpty());
    EXPECT_TRUE(app.store().showStatements());
    EXPECT_NE(window->statementsSheet(), nullptr);
}

TEST(ImportFinished, MessagesFromBeforeTheWindowDoNotOpenIt)
{
    AppHarness h;
    Application &app = h.start();
    // The order matters: the messages are set before the window is made, so the window must not
    // treat them as news. A storage problem from before the window, as in the next test, is shown.
    app.store().setImportMessages({u"earlier"_qs});
    MainWindow *window = app.newMainWindow();
    processEvents();
    EXPECT_EQ(window->importMessagesAlert(), nullptr);
}

TEST(StorageProblem, ShownWhilePresentAndClearedByEitherButton)
{
    AppHarness h;
    Application &app = h.start();
    // A problem from before any window (a workspace file that failed to load) shows at once.
    app.store().setStorageProblem(u"The workspace file couldn't be read."_qs);
    MainWindow *first = app.newMainWindow();
    MainWindow *second = app.newMainWindow();
    processEvents();
    Alert *alert = first->storageProblemAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), QStringLiteral("Problem Saving or Loading"));
    // The question stands in the alert; the title bar names only the application.
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Brindlewick"));
    EXPECT_EQ(alert->message(), QStringLiteral("The workspace file couldn't be read."));
    EXPECT_EQ(alert->buttonTexts(), (QStringList{u"Show Backups"_qs, u"OK"_qs}));

    app.store().setStorageProblem(u"A later problem."_qs);
    // No events are run between the change and this check, so the open alert has to take over the
    // new text within the call itself.
    EXPECT_EQ(second->storageProblemAlert()->message(), QStringLiteral("A later problem."));

    // Pressed in the second window and checked in the first. The problem is cleared by this button
    // just as by "OK", and the backups folder is opened in addition.
    press(second->storageProblemAlert(), u"Show Backups"_qs);
    EXPECT_FALSE(app.store().storageProblem());
    EXPECT_EQ(h.panels.openedFolders, QStringList{app.store().backupsDir()});
    EXPECT_EQ(first->storageProblemAlert(), nullptr);

    // Escape is "OK".
    app.store().setStorageProblem(u"Again."_qs);
    processEvents();
    // Qt dialogs turn the Escape key into reject(), so calling it directly stands for the key
    // press.
    first->storageProblemAlert()->reject();
    processEvents();
    EXPECT_FALSE(app.store().storageProblem());
    // Still the one folder from "Show Backups" above, so dismissing the alert opened nothing
    // further.
    EXPECT_EQ(h.panels.openedFolders.size(), 1);
}

TEST(NewCategory, CreatesForRowsOrAMerchantWithTheNameTrimmed)
{
    AppHarness h;
    MainWindow *window = h.openWindow();
    Application &app = *h.app;
    SavedState state;
    state.transactions = {txn("a", QDate(2024, 3, 1), "-1", u"SHOP"_qs), txn("b", QDate(2024, 3, 2), "-2", u"CAFE"_qs)};
    // The state is put straight into the store without an import, and the rebuild then brings the
    // store in line with it before the window is asked for anything.
    bw::testing::StoreAccess::setState(app.store(), state);
    bw::testing::StoreAccess::rebuild(app.store());

    // The target holds its kind, the transaction ids and the merchant key. For rows only the ids
    // are filled in, for a merchant only the key.
    window->requestNewCategory({NewCategoryTarget::Kind::Rows, {u"a"_qs, u"b"_qs}, {}});
    Alert *alert = window->newCategoryAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), QStringLiteral("New Category"));
    EXPECT_EQ(alert->message(), QString());
    ASSERT_NE(alert->textField(), nullptr);
    EXPECT_EQ(alert->textField()->placeholderText(), QStringLiteral("Category name, e.g. Office Supplies"));
    EXPECT_EQ(alert->buttonTexts(), (QStringList{u"Create"_qs, u"Cancel"_qs}));
    // A blank and a tab in front and two blanks behind must all go, while the blank between the
    // two words stays.
    alert->textField()->setText(u" \tOffice Supplies  "_qs);
    press(alert, u"Create"_qs);
    // Overrides are kept by transaction id, so one answer has to leave an entry for both "a" and
    // "b".
    EXPECT_EQ(app.store().state().overrides.value(u"a"_qs), QStringLiteral("Office Supplies"));
    EXPECT_EQ(app.store().state().overrides.value(u"b"_qs), QStringLiteral("Office Supplies"));
    EXPECT_FALSE(window->newCategoryTarget());
    EXPECT_EQ(window->newCategoryAlert(), nullptr);

    // Blanks only: nothing changes, the alert closes.
    const int steps = app.undoStack().count();
    window->requestNewCategory({NewCategoryTarget::Kind::Rows, {u"a"_qs}, {}});
    window->newCategoryAlert()->textField()->setText(u"   "_qs);
    press(window->newCategoryAlert(), u"Create"_qs);
    EXPECT_EQ(app.undoStack().count(), steps);
    EXPECT_FALSE(window->newCategoryTarget());

    // For a merchant key: a rule ahead of all others.
    window->requestNewCategory({NewCategoryTarget::Kind::Merchant, {}, u"CAFE"_qs});
    window->newCategoryAlert()->textField()->setText(u"Coffee"_qs);
    press(window->newCategoryAlert(), u"Create"_qs);
    // Guards the calls to first() below, which need at least one rule.
    ASSERT_FALSE(app.store().state().rules.isEmpty());
    EXPECT_EQ(app.store().state().rules.first().category, QStringLiteral("Coffee"));
    EXPECT_EQ(app.store().state().rules.first().keywords, QStringList{u"CAFE"_qs});

    // "Cancel" changes nothing.
    window->requestNewCategory({NewCategoryTarget::Kind::Rows, {u"a"_qs}, {}});
    window->newCategoryAlert()->textField()->setText(u"Nope"_qs);
    press(window->newCategoryAlert(), u"Cancel"_qs);
    // The value is the one given in the first part of this test, so neither the blank name nor the
    // cancelled one replaced it.
    EXPECT_EQ(app.store().state().overrides.value(u"a"_qs), QStringLiteral("Office Supplies"));
    EXPECT_FALSE(window->newCategoryTarget());
}
