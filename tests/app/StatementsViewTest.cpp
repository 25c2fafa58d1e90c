/*
 * Tests the statements sheet from its parts upwards. Functions that turn saved state into file
 * rows, status, details and a summary come first, on values built by hand; then the grid of
 * covered months, and last the whole sheet over a store and in a window. The data runs from the
 * state's transactions, sources and source info to rows, and from account coverage to month cells,
 * with the summary counting both. Months are single numbers, twelve times the year plus a month
 * counted from zero. Widgets inside the sheet are found by their object names, so those names are
 * part of what the tests rely on.
 */
#include "support/AppTesting.h"
#include "support/StoreAccess.h"
#include "support/StoreScenario.h"

#include "app/sheets/MonthsCoveredGrid.h"
#include "app/widgets/ElidedLabel.h"
#include "app/sheets/StatementFile.h"
#include "app/sheets/StatementsView.h"
#include "app/widgets/ElidedLabel.h"
#include "app/window/ImportOverlay.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QUrl>

#include <QCoreApplication>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <ctime>

using namespace bw;
using namespace bw::testing;
using Status = StatementsView::FileRow::Status;

namespace {

// Without arguments this is a file that was checked with nothing to report. Warnings or a note
// turn it into one of the other states.
SourceInfo checkedInfo(QStringList warnings = {}, std::optional<QString> note = std::nullopt)
{
    SourceInfo info;
    info.warnings = std::move(warnings);
    info.note = std::move(note);
    // A fixed moment in UTC, so the same instant is used on every machine; the day shown for it
    // can still depend on the local time zone.
    info.checkedAt = QDateTime(QDate(2024, 4, 2), QTime(12, 0), QTimeZone::utc());
    return info;
}

// The file name serves as the transaction's id and as its source file. Two calls for one file
// therefore give equal ids, which does no harm where rows are only grouped and counted by source.
// The default bank and account put files without further arguments into one account.
Transaction in(const char *file, QDate date, const QString &bank = u"MACU"_qs,
               const QString &account = u"Checking (0773)"_qs)
{
    return txn(file, date, "-1", u"SHOP"_qs, account, bank, QString::fromLatin1(file));
}

// Sets the process's time zone for one test and puts the old one back.
struct TimeZoneScope
{
    QByteArray old;
    // An unset variable and an empty one both read as an empty value, so this flag is needed to
    // put back the right one.
    bool had;
    explicit TimeZoneScope(const char *zone) : old(qgetenv("TZ")), had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        // Makes the C library read the variable again; without this call, conversions to local
        // time could go on using the previous zone.
        tzset();
    }
    ~TimeZoneScope()
    {
        if (had)
            qputenv("TZ", old);
        else
            qunsetenv("TZ");
        // The restored value needs the same call, or later tests could still run in this test's
        // zone.
        tzset();
    }
};

// Returns the texts of the labels with this object name inside the row. An empty list means there
// is no such label, which is how a test checks that a line is absent.
QStringList labelTexts(QWidget *row, const char *objectName)
{
    QStringList texts;
    for (QLabel *label : row->findChildren<QLabel *>(QString::fromLatin1(objectName)))
        texts << label->text();
    return texts;
}

} // namespace

// ---- the summary line ----------------------------------------------------------------------------

TEST(StatementsSummary, CountsTakeTheirWordsAndEmptyPartsDrop)
{
    struct Case
    {
        // The number of files that checked out is not passed in but follows from the others: with
        // 3 files, 1 with problems and 1 unchecked, 1 is left. With 2 files and 2 unchecked none
        // is left, so that part drops out. The missing months are named even at zero, as "no
        // missing months".
        int files, problems, unchecked, gaps;
        const char *expected;
    } cases[] = {
        {0, 0, 0, 0, "0 files · no missing months"},
        {1, 0, 0, 0, "1 file · 1 checked out · no missing months"},
        {3, 1, 1, 2, "3 files · 1 checked out · 1 with problems · 1 not checked · 2 missing months"},
        {2, 0, 2, 1, "2 files · 2 not checked · 1 missing month"},
        {2, 2, 0, 0, "2 files · 2 with problems · no missing months"},
    };
    for (const Case &c : cases) {
        // The expected texts contain a middle dot, so the byte strings have to be read as UTF-8.
        EXPECT_EQ(StatementsView::summary(c.files, c.problems, c.unchecked, c.gaps), QString::fromUtf8(c.expected))
            << c.expected;
    }
}

// ---- check status --------------------------------------------------------------------------------

TEST(StatementsFileRow, StatusIsTakenFromTheFirstRuleThatApplies)
{
    struct Case
    {
        // The order of the rules shows in the second case, which has both a warning and a note and
        // still counts as a problem. The third has the note alone. A file without any info is not
        // checked, whatever else is known.
        std::optional<SourceInfo> info;
        Status status;
        const char *toolTip;
    } cases[] = {
        {std::nullopt, Status::NotChecked, "Imported before checks were kept — Re-read All to check it"},
        {checkedInfo({u"Balance off by $1.00"_qs}, u"Replaced by a different download"_qs), Status::Problems,
         "Didn't fully check out"},
        {checkedInfo({}, u"Replaced by a different download"_qs), Status::NotReadableAgain, "Can't be read again"},
        {checkedInfo(), Status::CheckedOut, "Balances check out"},
    };
    for (const Case &c : cases) {
        StatementsView::FileRow row;
        row.info = c.info;
        EXPECT_EQ(row.status(), c.status) << c.toolTip;
        EXPECT_EQ(StatementsView::statusToolTip(row.status()), QString::fromUtf8(c.toolTip));
    }
}

// ---- the rows and their order --------------------------------------------------------------------

TEST(StatementsFiles, RowsRunByInstitutionThenOldestFirstThenNameCaseSensitively)
{
    SavedState state;
    // Given out of order on purpose: neither the order here nor that of the sources below matches
    // the expected rows.
    state.transactions = {
        in("macu-apr.pdf", QDate(2024, 4, 3)),
        in("macu-mar.pdf", QDate(2024, 3, 9)),
        in("macu-mar.pdf", QDate(2024, 3, 2)),
        in("self.pdf", QDate(2024, 1, 5), u"Self"_qs, u"Self Visa (1111)"_qs),
        in("Zeta.csv", QDate(2024, 6, 1), u"Apple Card"_qs),
        in("alpha.csv", QDate(2024, 6, 1), u"Apple Card"_qs),
    };
    // The last two names are sources without any transaction, so they have neither a bank nor a
    // date to sort by and are ordered by name alone.
    for (const QString &name : {u"macu-apr.pdf"_qs, u"macu-mar.pdf"_qs, u"self.pdf"_qs, u"Zeta.csv"_qs,
                                u"alpha.csv"_qs, u"empty.pdf"_qs, u"period.pdf"_qs})
        state.sources.insert(name, u"/statements/"_qs + name);
    // A stated period start wins over the transactions' dates, also without a period end.
    SourceInfo period = checkedInfo();
    // The only transaction of this file is from April 3, later than March 2 in the other MACU
    // file. The stated start of February 1 moves it ahead of that file.
    period.periodStart = QDate(2024, 2, 1);
    state.sourceInfo.insert(u"macu-apr.pdf"_qs, period);

    // The check for existing files is passed in, so no files are needed on disk. Here only a path
    // containing "mar" counts as present.
    const QList<StatementsView::FileRow> rows =
        StatementsView::files(state, [](const QString &path) { return path.contains(u"mar"); });

    QStringList names;
    for (const auto &row : rows)
        names << row.name;
    // "" sorts first; Apple Card, MACU, Self; capitals before small letters on equal dates.
    EXPECT_EQ(names, (QStringList{u"empty.pdf"_qs, u"period.pdf"_qs, u"Zeta.csv"_qs, u"alpha.csv"_qs,
                                  u"macu-apr.pdf"_qs, u"macu-mar.pdf"_qs, u"self.pdf"_qs}));

    // The positions used from here on rely on the order checked just above.
    const auto &mar = rows.at(5);
    // Two transactions name this file, and they become one row with a count of 2 rather than two
    // rows.
    EXPECT_EQ(mar.count, 2);
    EXPECT_EQ(mar.bank, u"MACU"_qs);
    EXPECT_EQ(mar.path, u"/statements/macu-mar.pdf"_qs);
    EXPECT_TRUE(mar.exists);
    EXPECT_FALSE(mar.info);
    const auto &empty = rows.at(0);
    EXPECT_EQ(empty.count, 0);
    EXPECT_EQ(empty.bank, QString());
    EXPECT_FALSE(empty.exists);
    EXPECT_TRUE(rows.at(4).info);
}

TEST(StatementsFiles, DetailsLeaveOutWhatIsMissing)
{
    // With only a bank set, the line must be the bank alone, without a separator left hanging
    // behind it.
    StatementsView::FileRow row;
    row.bank = u"MACU"_qs;
    EXPECT_EQ(StatementsView::details(row), u"MACU"_qs);

    SourceInfo info = checkedInfo();
    info.periodStart = QDate(2024, 3, 1);
    info.periodEnd = QDate(2024, 3, 31);
    info.accounts = {u"Checking (0773)"_qs, u"Savings (0001)"_qs};
    row.info = info;
    // The expected day is made with the same local conversion, so this check holds in whatever
    // time zone the tests run.
    EXPECT_EQ(StatementsView::details(row),
              u"MACU · Mar 1, 2024 – Mar 31, 2024 · Checking (0773), Savings (0001) · checked "_qs
                  + StatementsView::localAbbreviatedDate(info.checkedAt));

    // A file without transactions has no bank: its line starts with what it has.
    row.bank.clear();
    // The start of the period is still set here. A start without an end is left out of the line,
    // although it is enough to sort a file by.
    info.periodEnd.reset();
    info.accounts.clear();
    row.info = info;
    EXPECT_EQ(StatementsView::details(row), u"checked "_qs + StatementsView::localAbbreviatedDate(info.checkedAt));
}

TEST(StatementsFiles, CheckDateIsTheDayInTheUsersTimeZone)
{
    // At 20:30 UTC the day is still March 5, but fourteen hours ahead it is 10:30 on March 6. A
    // date taken from the UTC value would fail the second check.
    const QDateTime lateUtc(QDate(2024, 3, 5), QTime(20, 30), QTimeZone::utc());
    {
        TimeZoneScope zone("UTC");
        EXPECT_EQ(StatementsView::localAbbreviatedDate(lateUtc), u"Mar 5, 2024"_qs);
    }
    {
        // Fourteen hours ahead it is already the next day there.
        TimeZoneScope zone("Pacific/Kiritimati");
        EXPECT_EQ(StatementsView::localAbbreviatedDate(lateUtc), u"Mar 6, 2024"_qs);
    }
    // A date that was never set gives an empty text instead of a made-up day.
    EXPECT_EQ(StatementsView::localAbbreviatedDate(QDateTime()), QString());
}

// ---- the months-covered grid ---------------------------------------------------------------------

namespace {

// Builds the coverage of one account. The months from first to last, both included, are its span;
// covered holds the months with a statement for the account itself, bankCovered those with a
// statement from the same bank for whichever account.
AccountCoverage account(const QString &bank, const QString &name, int first, int last, QSet<int> covered,
                        QSet<int> bankCovered = {})
{
    AccountCoverage a;
    a.id = bank + u"|"_qs + name;
    a.bank = bank;
    a.name = name;
    a.first = first;
    a.last = last;
    a.covered = covered;
    // Left empty, the bank's months equal the account's own, so each gap in the span counts as
    // missing and not as a month without activity.
    a.bankCovered = bankCovered.isEmpty() ? covered : bankCovered;
    return a;
}

// The number of January 2024. Adding 2 gives March 2024, and subtracting 14 gives November 2022.
constexpr int y2024 = 2024 * 12;

} // namespace

TEST(MonthsCoveredGrid, MonthCellsTellTheirStateForTheAccount)
{
    // Covered March to May 2024.
    const AccountCoverage a = account(u"MACU"_qs, u"Checking (0773)"_qs, y2024 + 2, y2024 + 4,
                                      {y2024 + 2, y2024 + 3, y2024 + 4});
    // January lies before the span and June after it. Both get the same text, and neither counts
    // as missing.
    EXPECT_EQ(MonthsCoveredGrid::cellToolTip(a, y2024 + 0), u"Jan 2024: before or after this account's statements"_qs);
    EXPECT_EQ(MonthsCoveredGrid::cellToolTip(a, y2024 + 2), u"Mar 2024: statement on file"_qs);
    EXPECT_EQ(MonthsCoveredGrid::cellToolTip(a, y2024 + 5), u"Jun 2024: before or after this account's statements"_qs);
    // With no gap in the span, the second line is just the bank.
    EXPECT_EQ(MonthsCoveredGrid::secondLine(a), u"MACU"_qs);

    // April only in another MACU account's statement, May in none.
    const AccountCoverage gaps = account(u"MACU"_qs, u"Savings (0001)"_qs, y2024 + 2, y2024 + 6,
                                         {y2024 + 2, y2024 + 6}, {y2024 + 2, y2024 + 3, y2024 + 6});
    EXPECT_EQ(MonthsCoveredGrid::cellToolTip(gaps, y2024 + 3),
              u"Apr 2024: a MACU statement is on file, but it has nothing for this account"_qs);
    EXPECT_EQ(MonthsCoveredGrid::cellToolTip(gaps, y2024 + 4), u"May 2024: no statement"_qs);
    // April is not listed: the bank's statement for it is on file, so there is nothing to go and
    // look for. Only May and June are missing.
    EXPECT_EQ(MonthsCoveredGrid::secondLine(gaps), u"MACU · missing May 2024, Jun 2024"_qs);
}

TEST(MonthsCoveredGrid, EveryRowShowsTheSameYearsAndTheirMonthsInOrder)
{
    // The first account covers November and December 2022, written once from the start of 2022 and
    // once counted back from 2024. The second covers February 2024 only.
    const QList<AccountCoverage> coverage{
        account(u"MACU"_qs, u"Checking (0773)"_qs, y2024 - 24 + 10, y2024 - 24 + 11, {y2024 - 14, y2024 - 13}),
        account(u"Self"_qs, u"Self Visa (1111)"_qs, y2024 + 1, y2024 + 1, {y2024 + 1}),
    };
    // The range spans all accounts together, so 2023 is included although neither account has a
    // statement from it.
    EXPECT_EQ(MonthsCoveredGrid::yearRange(coverage), (MonthsCoveredGrid::YearRange{2022, 2024}));
    EXPECT_EQ(MonthsCoveredGrid::yearRange({}), MonthsCoveredGrid::YearRange{});

    MonthsCoveredGrid grid;
    grid.setCoverage(coverage);
    EXPECT_FALSE(grid.isHidden());
    EXPECT_EQ(grid.legendText(), u"Statement, No activity, Missing"_qs);
    const QList<QWidget *> rows = grid.rowWidgets();
    ASSERT_EQ(rows.size(), 2);
    QList<MonthCells *> cells;
    // findChild() gives a null pointer when a row has no month cells, which the check after the
    // loop catches before the pointers are used.
    for (QWidget *row : rows)
        cells << row->findChild<MonthCells *>();
    ASSERT_TRUE(cells.at(0) && cells.at(1));
    // One account ends in 2022 and the other lies in 2024, yet both rows need the same size,
    // because each of them draws all three years.
    EXPECT_EQ(cells.at(0)->sizeHint(), cells.at(1)->sizeHint());

    // December 2022 closes its block; January 2023 opens the next one, further right.
    MonthCells *c = cells.at(0);
    const QRect december = c->cellRect(2022 * 12 + 11);
    // Month 12 counted from January 2022 is January 2023, so month numbers simply run on across
    // the turn of the year.
    const QRect january = c->cellRect(2022 * 12 + 12);
    ASSERT_FALSE(december.isEmpty());
    ASSERT_FALSE(january.isEmpty());
    EXPECT_GT(january.left(), december.right() + 30);   // the next year's label stands between
    // The way back from a point to a month must agree with the way from a month to its cell, also
    // on both sides of the gap between the years.
    EXPECT_EQ(c->monthAt(december.center()), 2022 * 12 + 11);
    EXPECT_EQ(c->monthAt(january.center()), 2023 * 12);
    // A month outside the years shown has no cell and gives an empty rectangle.
    EXPECT_TRUE(c->cellRect(2025 * 12).isEmpty());

    // Without coverage the whole section goes away, legend included, rather than staying as an
    // empty grid.
    grid.setCoverage({});
    EXPECT_TRUE(grid.isHidden());
}

// A name longer than its column gives way in the middle, keeping the account id at its end in
// sight and the month cells where every other row has them.
TEST(MonthsCoveredGrid, ALongAccountNameKeepsItsEnd)
{
    const QString name = u"Mountain America Credit Union Everyday Household Checking (3205)"_qs;
    MonthsCoveredGrid grid;
    // The second account has a short name and is there for comparison: its month cells show where
    // the cells belong.
    grid.setCoverage({account(u"MACU"_qs, name, y2024, y2024 + 1, {y2024, y2024 + 1}),
                      account(u"MACU"_qs, u"Savings (0001)"_qs, y2024, y2024 + 1, {y2024, y2024 + 1})});
    grid.resize(900, 300);
    grid.show();
    // The widths below are only meaningful once the layout has run, which needs the grid shown and
    // its events handled.
    QCoreApplication::processEvents();
    const QList<QWidget *> rows = grid.rowWidgets();
    ASSERT_EQ(rows.size(), 2);
    auto *label = rows.at(0)->findChild<ElidedLabel *>(u"accountName"_qs);
    ASSERT_NE(label, nullptr);
    // Makes sure the name really is too wide for its label. If it fitted, the checks on the
    // shortened text would say nothing.
    ASSERT_GT(label->fontMetrics().horizontalAdvance(name), label->width());
    const QString shown = label->shownText();
    EXPECT_TRUE(shown.contains(u'…')) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(u"(3205)"_qs)) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(u"Mountain"_qs)) << shown.toStdString();
    // The full name stays available in the tool tip, since the shortened text no longer tells all
    // of it.
    EXPECT_EQ(label->toolTip(), name);
    EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->width());
    // Positions are taken within each row, so equal values mean that the long name did not push
    // its month cells to the right.
    EXPECT_EQ(rows.at(0)->findChild<MonthCells *>()->x(), rows.at(1)->findChild<MonthCells *>()->x());
}

// ---- the sheet -----------------------------------------------------------------------------------

TEST(StatementsView, AnEmptyWorkspaceShowsTheHeadingAlone)
{
    StoreHarness h;
    // The store comes from the harness and is declared before the sheet, so it is still there when
    // the sheet is destroyed.
    auto store = storeWith(h, SavedState{});
    StatementsView sheet(store.get());
    EXPECT_EQ(sheet.summaryText(), u"0 files · no missing months"_qs);
    EXPECT_TRUE(sheet.coverageSection()->isHidden());
    EXPECT_TRUE(sheet.fileRowWidgets().isEmpty());
    EXPECT_EQ(sheet.size(), QSize(920, 660));
}

TEST(StatementsView, RowsShowChecksNotesWarningsAndMissingFiles)
{
    StoreHarness h;
    const QString here = h.dir.filePath(u"here.pdf"_qs);
    {
        // An empty file is enough, because this test only needs something to exist at the path.
        // The other two paths are left without a file.
        QFile f(here);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    SavedState state;
    state.transactions = {in("here.pdf", QDate(2024, 3, 4)), in("gone.pdf", QDate(2024, 1, 4)),
                          in("noted.pdf", QDate(2024, 5, 4))};
    // January, March and May: February and April are missing.
    state.sources = {{u"here.pdf"_qs, here},
                     {u"gone.pdf"_qs, h.dir.filePath(u"gone.pdf"_qs)},
                     {u"noted.pdf"_qs, h.dir.filePath(u"noted.pdf"_qs)}};
    // The tags in the warning are there to show that it reaches the label as plain text and isn't
    // read as markup.
    state.sourceInfo.insert(u"here.pdf"_qs, checkedInfo({u"<b>Balance</b> off by $1.00 on page 2"_qs}));
    state.sourceInfo.insert(u"noted.pdf"_qs, checkedInfo({}, u"A different file is at this path now"_qs));
    auto store = storeWith(h, state);

    StatementsView sheet(store.get());
    // The file with a note counts as not checked, together with the one that has no info. That
    // makes 1 with problems and 2 not checked, and since 3 - 1 - 2 is 0, the part for checked out
    // files drops out.
    EXPECT_EQ(sheet.summaryText(), u"3 files · 1 with problems · 2 not checked · 2 missing months"_qs);

    const QList<QWidget *> rows = sheet.fileRowWidgets();
    ASSERT_EQ(rows.size(), 3);
    // Oldest first within MACU.
    EXPECT_EQ(rows.at(0)->property("sourceName").toString(), u"gone.pdf"_qs);
    // The missing file is named with its full path, so the user can see where it was expected.
    EXPECT_EQ(labelTexts(rows.at(0), "fileMissing"),
              QStringList{u"The file is no longer at "_qs + h.dir.filePath(u"gone.pdf"_qs)
                          + u", so it can't be read again."_qs});
    EXPECT_EQ(labelTexts(rows.at(0), "fileCount"), QStringList{u"1 transactions"_qs});

    QWidget *problem = rows.at(1);
    // The file exists, so the label must not be there at all.
    EXPECT_TRUE(labelTexts(problem, "fileMissing").isEmpty());
    const QList<QLabel *> warnings = problem->findChildren<QLabel *>(u"fileWarning"_qs);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings.first()->text(), u"<b>Balance</b> off by $1.00 on page 2"_qs);
    EXPECT_EQ(warnings.first()->textFormat(), Qt::PlainText);
    // Allows a warning to be selected with the mouse, for instance to copy it.
    EXPECT_TRUE(warnings.first()->textInteractionFlags() & Qt::TextSelectableByMouse);

    EXPECT_EQ(labelTexts(rows.at(2), "fileNote"), QStringList{u"A different file is at this path now"_qs});

    // The grid lists the account with its missing months in red, counted in the summary too.
    const QList<QWidget *> accounts = sheet.coverageSection()->rowWidgets();
    // The three files share the default bank and account, so their months fall into one row:
    // January, March and May, with two gaps between them.
    ASSERT_EQ(accounts.size(), 1);
    QLabel *second = accounts.first()->findChild<QLabel *>(u"accountSecondLine"_qs);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->text(), u"MACU · missing Feb 2024, Apr 2024"_qs);

    // The legend ends clear of the scrolling area's trailing edge, where its scroll bar stands.
    sheet.show();
    QCoreApplication::processEvents();
    auto *scroll = sheet.findChild<QScrollArea *>(u"statementsScroll"_qs);
    auto *legend = sheet.coverageSection()->findChild<QWidget *>(u"coverageLegend"_qs);
    ASSERT_TRUE(scroll && legend);
    // Maps the legend's right edge into the coordinates of the visible area and asks for at least
    // 8 pixels to its right.
    EXPECT_LE(legend->mapTo(scroll->viewport(), QPoint(legend->width(), 0)).x(), scroll->viewport()->width() - 8);
}

TEST(StatementsView, RowMenuHandsOnlyExistingStatementsToTheDesktopAndReadsThemAgain)
{
    AppHarness h;
    Application &app = h.start();
    const QString pdf = h.file(u"folder/March.pdf"_qs);
    // The import is expected to be complete when the call returns; the state is read right after
    // it, without running events.
    app.store().importURLs({pdf});
    ASSERT_EQ(app.store().state().sources.value(u"March.pdf"_qs), pdf);
    // A second source whose file has gone, and the first as if imported before checks were kept.
    SavedState state = app.store().state();
    state.sources.insert(u"Gone.pdf"_qs, h.path(u"folder/Gone.pdf"_qs));
    // Without its info the file goes back to the state before a check, so that reading it again
    // can be seen to change its status.
    state.sourceInfo.remove(u"March.pdf"_qs);
    // A damaged record whose path names something that is no statement.
    state.sources.insert(u"Odd.pdf"_qs, h.file(u"folder/notes.txt"_qs, "notes"));
    bw::testing::StoreAccess::setState(app.store(), state);

    QList<QUrl> opened;
    // Requests to open a folder are recorded here instead of reaching the desktop. The function
    // refers to the local list, so it must not be called once that list is gone.
    StatementFile::setOpenerForTesting([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    StatementsView sheet(&app.store());

    // The menu has the sheet as its parent and is also owned here. That works because it is
    // destroyed before the sheet, and a destroyed child takes itself off its parent's list.
    std::unique_ptr<QMenu> gone(sheet.makeRowMenu(u"Gone.pdf"_qs, &sheet));
    ASSERT_EQ(gone->actions().size(), 2);
#ifdef Q_OS_MACOS
    EXPECT_EQ(gone->actions().at(0)->text(), u"Show in Finder"_qs);
#else
    EXPECT_EQ(gone->actions().at(0)->text(), u"Show in File Manager"_qs);
#endif
    EXPECT_EQ(gone->actions().at(1)->text(), u"Read Again"_qs);
    // With the file gone, neither action has anything to work on, so both are disabled while still
    // being listed.
    EXPECT_FALSE(gone->actions().at(0)->isEnabled());
    EXPECT_FALSE(gone->actions().at(1)->isEnabled());

    std::unique_ptr<QMenu> odd(sheet.makeRowMenu(u"Odd.pdf"_qs, &sheet));
    // This file does exist, so existence alone is not enough: a path that isn't a statement is
    // neither shown nor read.
    EXPECT_FALSE(odd->actions().at(0)->isEnabled());
    EXPECT_FALSE(odd->actions().at(1)->isEnabled());

    std::unique_ptr<QMenu> here(sheet.makeRowMenu(u"March.pdf"_qs, &sheet));
    ASSERT_TRUE(here->actions().at(0)->isEnabled());
    here->actions().at(0)->trigger();
    // The folder holding the statement is opened, not the statement itself.
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(pdf).absolutePath())});

    // Looks the row up anew on each call, so it sees what the sheet shows at that moment. An
    // unknown name gives a status that no check below expects, so a lost row makes the test fail.
    const auto statusOf = [&sheet](const QString &name) {
        for (const auto &row : sheet.shownFiles()) {
            if (row.name == name)
                return row.status();
        }
        return Status::Problems;
    };
    ASSERT_EQ(statusOf(u"March.pdf"_qs), Status::NotChecked);
    // Each reading adds an entry to this list, so its growth tells how many files were read again.
    const qsizetype readsBefore = h.reading->labelsGiven.size();
    ASSERT_TRUE(here->actions().at(1)->isEnabled());
    here->actions().at(1)->trigger();
    processEvents();
    EXPECT_EQ(h.reading->labelsGiven.size(), readsBefore + 1);
    // The open sheet shows the new check at once.
    EXPECT_EQ(statusOf(u"March.pdf"_qs), Status::CheckedOut);
    // (The merge keeps no source that lends no transaction, so the gone one is dropped.)
    EXPECT_EQ(sheet.summaryText(), u"1 file · 1 checked out · no missing months"_qs);

    // "Re-read All Statements" reads the file that is still there again.
    sheet.rereadAllButton()->click();
    processEvents();
    // More than the single reading from the menu action, so the button led to at least one further
    // reading.
    EXPECT_GT(h.reading->labelsGiven.size(), readsBefore + 1);

    // While statements are read, nothing is read again; showing the folder still works.
    StoreAccess::setImporting(app.store(), true);
    std::unique_ptr<QMenu> busy(sheet.makeRowMenu(u"March.pdf"_qs, &sheet));
    // A menu made now takes its state from the store directly, while the button and overlay of the
    // sheet already open are checked only after events have run.
    EXPECT_TRUE(busy->actions().at(0)->isEnabled());
    EXPECT_FALSE(busy->actions().at(1)->isEnabled());
    processEvents();
    EXPECT_FALSE(sheet.rereadAllButton()->isEnabled());
    EXPECT_FALSE(sheet.overlay()->isHidden());
    StoreAccess::setImporting(app.store(), false);
    processEvents();
    // The end of the import has to reach the open sheet as well, or it would stay covered and its
    // button disabled.
    EXPECT_TRUE(sheet.rereadAllButton()->isEnabled());
    EXPECT_TRUE(sheet.overlay()->isHidden());

    // Removes the recording function, which refers to a list that ends with this test.
    StatementFile::setOpenerForTesting({});
}

TEST(StatementsView, TheWindowShowsTheSheetAndDoneClosesIt)
{
    AppHarness h;
    Application &app = h.start();
    MainWindow *window = app.newMainWindow();
    processEvents();
    // The flag in the store opens the sheet; the window only follows it. The same flag is what
    // "Done" has to turn off again.
    app.store().setShowStatements(true);
    processEvents();
    // The cast gives a null pointer if the window shows some other kind of widget, so the next
    // check covers both a missing sheet and a wrong one.
    auto *sheet = qobject_cast<StatementsView *>(window->statementsSheet());
    ASSERT_NE(sheet, nullptr);
    QPushButton *done = sheet->findChild<QPushButton *>(u"done"_qs);
    ASSERT_NE(done, nullptr);
    // As the default button it also answers to the Enter key.
    EXPECT_TRUE(done->isDefault());
    done->click();
    processEvents();
    // Checks the flag and not just the widget: if it stayed on, the store would still ask for the
    // sheet after it was closed.
    EXPECT_FALSE(app.store().showStatements());
}
