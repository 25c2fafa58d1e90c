/*
 * Exercises the sheet that asks which bank and account CSV files come from, building it directly
 * without a main window around it. A sheet takes pairs of file and stored label, a flag that
 * decides whether there is a workspace picker, a Context with the known names, and a callback for
 * the answer. The files are read on a worker and the quick looks arrive through the event loop, so
 * tests that check them wait until isReading() is false, while tests of labels and buttons need
 * not. The callback's calls are collected in a list, which shows both what was answered and how
 * often.
 */
#include "app/sheets/BankCSVLabelSheet.h"
#include "app/sheets/SuggestField.h"
#include "app/widgets/ElidedLabel.h"

#include "support/AppTesting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::testing;

namespace {

// Two distinct ids: the picker starts on the first, and choosing the second is what gives an
// import target.
const QString current = workspaceId(1);
const QString other = workspaceId(2);

// Two workspaces, the first of them current, and accounts known for a single institution. The
// lookup compares the name exactly, so any other spelling gives an empty list; the tests of the
// suggestion menus rely on that.
BankCSVLabelSheet::Context context(QStringList institutions = {})
{
    BankCSVLabelSheet::Context c;
    c.workspaces = {Workspace{current, QStringLiteral("Personal")}, Workspace{other, QStringLiteral("Business")}};
    c.currentWorkspaceID = current;
    c.knownInstitutions = institutions;
    c.knownAccounts = [](const QString &institution) {
        return institution == u"Chase" ? QStringList{u"Checking (1111)"_qs, u"Savings (2222)"_qs} : QStringList();
    };
    return c;
}

// Collects the answers of one sheet. The callback keeps a pointer to this object, so it has to be
// declared before the sheet: locals are destroyed in reverse order, and the sheet then goes first.
struct Answers
{
    // A list rather than a single value, so that a second answer shows up instead of replacing the
    // first.
    QList<BankCSVLabelSheet::Answer> received;
    std::function<void(const BankCSVLabelSheet::Answer &)> callback()
    {
        return [this](const BankCSVLabelSheet::Answer &a) { received << a; };
    }
};

} // namespace

TEST(BankCSVLabelSheet, OneFileAsksAboutThisFileWithStoredLabel)
{
    AppHarness h;
    const QString path = h.bankExport(QStringLiteral("exports/one.csv"), 3);
    Answers answers;
    BankCSVLabelSheet sheet({{path, BankCSVLabel{QStringLiteral("MACU"), QStringLiteral("Checking (0773)")}}}, false,
                            context({u"Chase"_qs}), answers.callback());
    // The summary and the samples checked below exist only after the worker's answer has been put
    // into the card.
    ASSERT_TRUE(waitUntil([&] { return !sheet.isReading(); }));

    EXPECT_EQ(sheet.titleText(), QStringLiteral("Which account is this file from?"));
    EXPECT_EQ(sheet.importButton()->text(), QStringLiteral("Import"));
    EXPECT_EQ(sheet.workspacePicker(), nullptr);   // a relabel names no workspace
    const auto &item = sheet.item(0);
    EXPECT_EQ(item.include, nullptr);              // one file: no check box
    EXPECT_EQ(item.fileName->text(), QStringLiteral("one.csv"));
    EXPECT_EQ(item.folder->text(), QFileInfo(path).path());
    // The stored label stands, even though "MACU" is a built-in reader's institution.
    EXPECT_EQ(item.institution->text(), QStringLiteral("MACU"));
    EXPECT_EQ(item.account->text(), QStringLiteral("Checking (0773)"));
    ASSERT_NE(item.summary, nullptr);
    // The export was made with 3 rows, one a day from March 1 to March 3, and every part of the
    // line follows from those rows.
    EXPECT_EQ(item.summary->text(), QStringLiteral("3 transactions · 2024-03-01 – 2024-03-03 · ending balance $103.00"));
    ASSERT_EQ(item.samples.size(), 3);
    EXPECT_EQ(item.samples[0]->text(), QStringLiteral("• COFFEE 3"));
    EXPECT_TRUE(sheet.importButton()->isEnabled());
    // Without a picker there is nothing to choose, so no target is given.
    EXPECT_FALSE(sheet.target());
}

TEST(BankCSVLabelSheet, ShowsAtOnceAndPutsEachQuickLookInOnceItsFileIsRead)
{
    AppHarness h;
    const QString a = h.bankExport(QStringLiteral("a.csv"), 3);
    const QString c = h.file(QStringLiteral("c.csv"), "just,some\ntext,here\n");
    Answers answers;
    BankCSVLabelSheet sheet({{a, {}}, {c, {}}}, true, context(), answers.callback());
    // Attached after the sheet has started reading, yet it cannot miss the signal: the result is
    // delivered by the event loop, which has not run since the sheet was built.
    QSignalSpy shown(&sheet, &BankCSVLabelSheet::previewsShown);

    // The files are read on a worker, whose answer comes through the event loop: until then
    // every card says it is being read, and the labels can already be typed.
    EXPECT_TRUE(sheet.isReading());
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(sheet.item(i).reading, nullptr);
        EXPECT_EQ(sheet.item(i).reading->text(), QStringLiteral("Reading…"));
        EXPECT_EQ(sheet.item(i).summary, nullptr);
        EXPECT_TRUE(sheet.item(i).samples.isEmpty());
    }
    sheet.item(0).account->setText(QStringLiteral("Checking"));
    // Taken before the event loop runs, while both cards still hold only their reading notes;
    // compared with the final height at the end.
    const int heightWhileReading = sheet.height();

    ASSERT_TRUE(waitUntil([&] { return !sheet.isReading(); }));
    // One signal for the whole sheet, not one for each of the two files.
    EXPECT_EQ(shown.count(), 1);
    const auto &read = sheet.item(0);
    EXPECT_EQ(read.reading, nullptr);
    ASSERT_NE(read.summary, nullptr);
    EXPECT_EQ(read.summary->text(), QStringLiteral("3 transactions · 2024-03-01 – 2024-03-03 · ending balance $103.00"));
    ASSERT_EQ(read.samples.size(), 3);
    EXPECT_EQ(read.samples[0]->text(), QStringLiteral("• COFFEE 3"));
    // In the card where the note stood, right below the file's name, the samples after it.
    QLayout *card = read.summary->parentWidget()->layout();
    // The file's name stands at 0, so the summary is at 1 and the three samples follow at 2, 3 and
    // 4, ahead of the grid with the label fields.
    EXPECT_EQ(card->indexOf(read.summary), 1);
    EXPECT_EQ(card->indexOf(read.samples[2]), 4);
    EXPECT_LT(card->indexOf(read.samples[2]), card->indexOf(read.grid));
    // What was typed meanwhile stays; a file with no quick look loses its note and gains nothing.
    EXPECT_EQ(read.account->text(), QStringLiteral("Checking"));
    EXPECT_EQ(sheet.item(1).reading, nullptr);
    EXPECT_EQ(sheet.item(1).summary, nullptr);
    // The sheet grows to hold the quick look.
    EXPECT_GT(sheet.height(), heightWhileReading);
}

TEST(BankCSVLabelSheet, SummaryLeavesOutWhatThePreviewLacks)
{
    BankCSVPreview preview;
    // A preview with nothing set still gives its count; the dates and the balance are left out,
    // together with their separators.
    EXPECT_EQ(BankCSVLabelSheet::summary(preview), QStringLiteral("0 transactions"));
    preview.rows = 412;
    preview.first = QDate(2024, 1, 2);
    preview.last = QDate(2024, 6, 28);
    EXPECT_EQ(BankCSVLabelSheet::summary(preview), QStringLiteral("412 transactions · 2024-01-02 – 2024-06-28"));
    preview.endingBalance = money("1234.56");
    // The balance is shown with a dollar sign and grouped thousands: 1234.56 reads $1,234.56.
    EXPECT_EQ(BankCSVLabelSheet::summary(preview),
              QStringLiteral("412 transactions · 2024-01-02 – 2024-06-28 · ending balance $1,234.56"));
}

TEST(BankCSVLabelSheet, DefaultInstitutionSkipsTheBuiltInReaders)
{
    EXPECT_EQ(BankCSVLabelSheet::defaultInstitution({}), QString());
    // Every name in this list belongs to a built-in reader, so none is left to offer and the
    // result is empty.
    EXPECT_EQ(BankCSVLabelSheet::defaultInstitution({u"Apple Card"_qs, u"MACU"_qs, u"Self"_qs, u"Venmo"_qs}), QString());
    // The first name that is not a built-in reader's wins, in the order given: the second entry is
    // taken although the fourth would qualify too.
    EXPECT_EQ(BankCSVLabelSheet::defaultInstitution({u"Apple Card"_qs, u"Chase"_qs, u"MACU"_qs, u"Wells"_qs}),
              QStringLiteral("Chase"));
    // Exactly those names: another spelling is a bank of its own.
    EXPECT_EQ(BankCSVLabelSheet::defaultInstitution({u"MACU"_qs, u"macu"_qs}), QStringLiteral("macu"));
}

TEST(BankCSVLabelSheet, SeveralFilesCountIncludedOnesAndNeedCompleteLabels)
{
    AppHarness h;
    const QString a = h.bankExport(QStringLiteral("a.csv"));
    const QString b = h.bankExport(QStringLiteral("b.csv"));
    // Not a recognizable export: still a card, without a quick look.
    const QString c = h.file(QStringLiteral("c.csv"), "just,some\ntext,here\n");
    Answers answers;
    BankCSVLabelSheet sheet({{a, {}}, {b, {}}, {c, {}}}, true, context({u"Apple Card"_qs, u"Chase"_qs}),
                            answers.callback());
    ASSERT_TRUE(waitUntil([&] { return !sheet.isReading(); }));

    EXPECT_EQ(sheet.titleText(), QStringLiteral("Which accounts are these files from?"));
    ASSERT_EQ(sheet.itemCount(), 3);
    // The third file could not be read as an export, so its card has no quick look, but it can be
    // labelled and counted like the others.
    EXPECT_EQ(sheet.item(2).summary, nullptr);
    EXPECT_TRUE(sheet.item(2).samples.isEmpty());
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(sheet.item(i).include, nullptr);
        // The context lists a built-in reader's name first; it is skipped, and the next one fills
        // every card that came without a stored label.
        EXPECT_EQ(sheet.item(i).institution->text(), QStringLiteral("Chase"));   // the default institution
        EXPECT_EQ(sheet.item(i).account->text(), QString());
    }
    EXPECT_EQ(sheet.importButton()->text(), QStringLiteral("Import 3 Files"));
    EXPECT_FALSE(sheet.importButton()->isEnabled());   // no account names yet

    // Blanks and a line break are put around the names on purpose: the answer below must hold them
    // trimmed.
    sheet.item(0).account->setText(QStringLiteral("  Checking (1111) "));
    sheet.item(1).institution->setText(QStringLiteral(" Wells Fargo\n"));
    sheet.item(1).account->setText(QStringLiteral("Savings"));
    // This file still has no account, but once it is left out it no longer holds the button back,
    // and the count drops from 3 to 2.
    sheet.item(2).include->setChecked(false);
    EXPECT_EQ(sheet.importButton()->text(), QStringLiteral("Import 2 Files"));
    EXPECT_TRUE(sheet.importButton()->isEnabled());
    EXPECT_FALSE(sheet.item(2).grid->isEnabled());   // the cleared card is dimmed

    // An included file whose account is blanks only holds the button back.
    sheet.item(1).account->setText(QStringLiteral("   "));
    EXPECT_FALSE(sheet.importButton()->isEnabled());
    sheet.item(1).account->setText(QStringLiteral("Savings"));

    sheet.importButton()->click();
    ASSERT_EQ(answers.received.size(), 1);
    const auto &answer = answers.received.first();
    // The file that was left out is missing from the map altogether; it does not appear with an
    // empty label.
    EXPECT_EQ(answer.labels.size(), 2);
    EXPECT_EQ(answer.labels.value(a), (BankCSVLabel{u"Chase"_qs, u"Checking (1111)"_qs}));
    EXPECT_EQ(answer.labels.value(b), (BankCSVLabel{u"Wells Fargo"_qs, u"Savings"_qs}));
    EXPECT_FALSE(answer.target);   // the picker stayed on the current workspace

    // Answered once: closing afterwards answers nothing more.
    sheet.reject();
    EXPECT_EQ(answers.received.size(), 1);
}

TEST(BankCSVLabelSheet, EveryBoxClearedReadsImportZeroFilesAndIsDisabled)
{
    AppHarness h;
    Answers answers;
    BankCSVLabelSheet sheet({{h.bankExport(u"a.csv"_qs), {}}, {h.bankExport(u"b.csv"_qs), {}}}, true, context(),
                            answers.callback());
    // Both labels are filled in completely, so the cleared boxes alone can be what disables the
    // button.
    for (int i = 0; i < 2; ++i) {
        sheet.item(i).institution->setText(u"Chase"_qs);
        sheet.item(i).account->setText(u"Checking"_qs);
        sheet.item(i).include->setChecked(false);
    }
    EXPECT_EQ(sheet.importButton()->text(), QStringLiteral("Import 0 Files"));
    EXPECT_FALSE(sheet.importButton()->isEnabled());
    sheet.item(1).include->setChecked(true);
    EXPECT_EQ(sheet.importButton()->text(), QStringLiteral("Import 1 Files"));   // the noun stays plural
    // Checking one box again is enough, since its label was kept while the box was cleared.
    EXPECT_TRUE(sheet.importButton()->isEnabled());
}

TEST(BankCSVLabelSheet, WorkspacePickerGivesTheTarget)
{
    AppHarness h;
    Answers answers;
    // The label is complete from the start, so from here on the button depends only on the choice
    // of workspace.
    BankCSVLabelSheet sheet({{h.bankExport(u"a.csv"_qs), BankCSVLabel{u"Chase"_qs, u"Checking"_qs}}}, true, context(),
                            answers.callback());
    QComboBox *picker = sheet.workspacePicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->currentText(), QStringLiteral("Personal"));
    EXPECT_EQ(picker->itemText(picker->count() - 1), QStringLiteral("New Workspace…"));
    // The current workspace is preselected, and staying on it counts as giving no target.
    EXPECT_FALSE(sheet.target());

    // Entries are found by the id they carry as data, not by their text. The entry for a new
    // workspace carries a marker in the same place.
    picker->setCurrentIndex(picker->findData(other));
    EXPECT_EQ(sheet.target(), ImportTarget::existing(other));

    picker->setCurrentIndex(picker->findData(BankCSVLabelSheet::newWorkspaceMarker));
    // isHidden() is asked because this sheet is never shown: a field inside a window that is not
    // on screen is not visible either, even when nothing hides it.
    EXPECT_FALSE(sheet.newWorkspaceField()->isHidden());
    EXPECT_FALSE(sheet.importButton()->isEnabled());   // a new workspace needs a name
    // Blanks and a tab only: after trimming nothing is left, so this counts as no name.
    sheet.newWorkspaceField()->setText(QStringLiteral("  \t "));
    EXPECT_FALSE(sheet.importButton()->isEnabled());
    sheet.newWorkspaceField()->setText(QStringLiteral("  Side Gig "));
    EXPECT_TRUE(sheet.importButton()->isEnabled());

    sheet.importButton()->click();
    ASSERT_EQ(answers.received.size(), 1);
    // The name is handed on trimmed: "  Side Gig " becomes "Side Gig".
    EXPECT_EQ(answers.received[0].target, ImportTarget::newWorkspace(u"Side Gig"_qs));
}

TEST(BankCSVLabelSheet, CancelAndEscapeAnswerEmptyOnce)
{
    AppHarness h;
    const QString path = h.bankExport(u"a.csv"_qs);
    // One pass presses Cancel, the other calls reject(), which is what QDialog does on Escape;
    // both must give the same answer.
    for (bool escape : {false, true}) {
        Answers answers;
        BankCSVLabelSheet sheet({{path, BankCSVLabel{u"Chase"_qs, u"Checking"_qs}}}, true, context(), answers.callback());
        // Picks another workspace first, so that the missing target below shows that cancelling
        // drops the choice.
        sheet.workspacePicker()->setCurrentIndex(sheet.workspacePicker()->findData(other));
        sheet.show();
        if (escape)
            sheet.reject();
        else
            sheet.cancelButton()->click();
        // A second reject on a sheet that is already closed must not call the callback again; the
        // count of 1 covers both calls.
        sheet.reject();
        ASSERT_EQ(answers.received.size(), 1) << escape;
        EXPECT_TRUE(answers.received[0].labels.isEmpty());
        EXPECT_FALSE(answers.received[0].target);
        EXPECT_FALSE(sheet.isVisible());
    }

    // Dismissed because someone else answered: no answer at all.
    Answers answers;
    BankCSVLabelSheet sheet({{path, {}}}, true, context(), answers.callback());
    sheet.show();
    sheet.dismiss();
    // Even a reject that follows the dismissal stays silent, so the list remains empty.
    sheet.reject();
    EXPECT_TRUE(answers.received.isEmpty());
    EXPECT_FALSE(sheet.isVisible());
}

TEST(BankCSVLabelSheet, SuggestionMenusFollowTheInstitution)
{
    AppHarness h;
    Answers answers;
    BankCSVLabelSheet sheet({{h.bankExport(u"a.csv"_qs), {}}}, false, context({u"Chase"_qs}), answers.callback());
    SuggestField *institution = sheet.item(0).institution;
    SuggestField *account = sheet.item(0).account;
    EXPECT_TRUE(institution->menuButton()->isEnabled());
    EXPECT_EQ(institution->menuButton()->toolTip(), QStringLiteral("Pick one you've used before"));
    // The default institution is filled in when the sheet is built, so its accounts are on offer
    // before anything is typed.
    EXPECT_TRUE(account->menuButton()->isEnabled());
    EXPECT_EQ(account->suggestions(), (QStringList{u"Checking (1111)"_qs, u"Savings (2222)"_qs}));

    // Trimmed, but otherwise exactly as typed: lower case knows no accounts.
    institution->setText(QStringLiteral(" Chase "));
    EXPECT_TRUE(account->menuButton()->isEnabled());
    institution->setText(QStringLiteral("chase"));
    // The lookup is asked for "chase", knows no accounts under that spelling, and the empty list
    // turns the button off.
    EXPECT_FALSE(account->menuButton()->isEnabled());

    // Choosing a suggestion replaces the whole text.
    institution->setText(QStringLiteral("Cha"));
    QMenu *menu = institution->menuButton()->menu();
    // Emitting the signal lets the menu fill itself as if it were being opened, without a popup
    // that would wait for the user.
    Q_EMIT menu->aboutToShow();
    ASSERT_EQ(menu->actions().size(), 1);
    menu->actions().first()->trigger();
    // The "Cha" typed before is gone: the suggestion is set as the whole text, not added to it.
    EXPECT_EQ(institution->text(), QStringLiteral("Chase"));
}

TEST(BankCSVLabelSheet, WithoutTransactionsNothingIsSuggested)
{
    AppHarness h;
    Answers answers;
    // No institutions are passed and the account lookup is replaced by one that gives nothing, so
    // neither field has anything to offer.
    BankCSVLabelSheet::Context empty = context();
    empty.knownAccounts = [](const QString &) { return QStringList(); };
    BankCSVLabelSheet sheet({{h.bankExport(u"a.csv"_qs), {}}}, true, empty, answers.callback());
    // With no known institution there is no default either, and the field starts empty.
    EXPECT_EQ(sheet.item(0).institution->text(), QString());
    EXPECT_FALSE(sheet.item(0).institution->menuButton()->isEnabled());
    EXPECT_FALSE(sheet.item(0).account->menuButton()->isEnabled());
}

TEST(BankCSVLabelSheet, LongFolderPathsGiveWayAtTheirStart)
{
    AppHarness h;
    const QString path = h.bankExport(QStringLiteral("a/very/long/folder/name/that/goes/on/and/on/and/on/and/on/"
                                                     "until/it/no/longer/fits/on/the/card/export.csv"));
    Answers answers;
    BankCSVLabelSheet sheet({{path, {}}}, false, context(), answers.callback());
    // How much of the path fits is known only once the sheet has been laid out, so it is shown and
    // its events are handled before the text is read.
    sheet.show();
    processEvents();
    const QString shown = sheet.item(0).folder->shownText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("…"))) << shown.toStdString();
    // The nearest folders are the part that stays readable. The file's own name has its own label
    // and is not part of this text.
    EXPECT_TRUE(shown.endsWith(QStringLiteral("/the/card"))) << shown.toStdString();
    // The long path must not widen the sheet: it is the label that gives way.
    EXPECT_EQ(sheet.width(), 560);
}
