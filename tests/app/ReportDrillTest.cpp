/*
 * Opens the main window on a small fixed workspace, sends it drills and checks which filters and
 * which view it ends up with. The tests take a snapshot of the filters, follow a drill through the
 * window, edit the expected fields and compare the whole, so a drill that touches one filter too
 * many fails as well. The last test follows the report header's buttons to the exported files and
 * the mapping sheet.
 */
#include "app/reportspane/ReportChoices.h"
#include "app/reportspane/ReportExport.h"
#include "app/reportspane/ReportHeader.h"
#include "app/reportspane/ReportsPane.h"
#include "app/sheets/ScheduleCMappingSheet.h"
#include "app/table/GroupSummaries.h"

#include "support/AppTesting.h"
#include "support/StoreScenario.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QStackedWidget>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::testing;

namespace {

// A window on a workspace with two institutions, categories set by hand, in "Reports" mode
// with a search typed and the direction "Money Out".
struct DrillScenario
{
    AppHarness h;
    Application *app = nullptr;
    MainWindow *window = nullptr;

    // No direction is set here. Tests that drill with Direction::Out and expect it unchanged
    // depend on the store starting with it.
    DrillScenario()
    {
        app = &h.start();
        window = app->newMainWindow();
        SavedState state;
        state.transactions = {
            txn("a", QDate(2024, 3, 5), "-20", u"GROCER ONE"_qs),
            txn("b", QDate(2024, 5, 6), "-30", u"GROCER TWO"_qs),
            txn("c", QDate(2024, 6, 7), "900", u"EMPLOYER"_qs),
            txn("d", QDate(2024, 4, 8), "-15", u"GROCER ONE"_qs, u"Apple Card"_qs, u"Apple Card"_qs, u"Card.pdf"_qs),
        };
        // d counts as Dining although its merchant is GROCER ONE. The search "grocer" thus matches
        // a, b and d while Groceries holds only a and b, which shows whether search and category
        // both apply.
        state.overrides = {{u"a"_qs, u"Groceries"_qs}, {u"b"_qs, u"Groceries"_qs}, {u"c"_qs, u"Income & Deposits"_qs},
                           {u"d"_qs, u"Dining"_qs}};
        bw::testing::StoreAccess::setState(store(), state);
        bw::testing::StoreAccess::rebuild(store());
        // The custom range ends before the first transaction on March 5, so a drill that put it
        // into effect would leave the table empty.
        store().setCustomFrom(QDateTime(QDate(2024, 1, 2), QTime(), Qt::UTC));
        store().setCustomTo(QDateTime(QDate(2024, 2, 3), QTime(), Qt::UTC));
        store().setSearch(u"grocer"_qs);
        window->setMode(ViewMode::Reports);
        processEvents();
    }

    Store &store() { return app->store(); }

    QStringList shownIds()
    {
        QStringList ids;
        for (const Row &row : shownRows(store()))
            ids << row.id();
        ids.sort();
        return ids;
    }

    // Everything a drill may change, to tell which values it left alone.
    struct Filters
    {
        QString search;
        Direction direction;
        QString institution;
        QString account;
        QString period;
        QDateTime customFrom;
        QDateTime customTo;
        QSet<QString> viewCategories;
        bool operator==(const Filters &) const = default;
    };
    // Values follow the order in which the members are declared; swapping two of one type, such as
    // institution and account, would still compile. A new filter has to be added both here and in
    // the struct, or a drill could change it unnoticed.
    Filters filters()
    {
        Store &s = store();
        return {s.search(), s.direction(), s.institution(), s.account(), s.period(), s.customFrom(), s.customTo(),
                s.viewCategories()};
    }
};

} // namespace

TEST(ReportDrill, CategoriesNarrowTheViewAndKeepTheSearch)
{
    DrillScenario s;
    DrillScenario::Filters expected = s.filters();

    s.window->followDrill(ReportDrill::category(u"Groceries"_qs), Direction::Out);
    expected.viewCategories = {u"Groceries"_qs};
    EXPECT_EQ(s.filters(), expected);
    EXPECT_EQ(s.window->mode(), ViewMode::Transactions);
    EXPECT_EQ(s.window->currentContent(), s.window->modeView(ViewMode::Transactions));
    // The drilled category's rows that also match the search.
    EXPECT_EQ(s.shownIds(), (QStringList{u"a"_qs, u"b"_qs}));

    // The first drill ended in Transactions, so the window moves away first; otherwise the mode
    // check below would pass without a switch.
    s.window->setMode(ViewMode::Months);
    s.window->followDrill(ReportDrill::categories({u"Groceries"_qs, u"Dining"_qs}), Direction::Out);
    expected.viewCategories = {u"Groceries"_qs, u"Dining"_qs};
    EXPECT_EQ(s.filters(), expected);
    EXPECT_EQ(s.window->mode(), ViewMode::Transactions);
    EXPECT_EQ(s.shownIds(), (QStringList{u"a"_qs, u"b"_qs, u"d"_qs}));
}

TEST(ReportDrill, MerchantReplacesTheSearchAndSetsTheDirection)
{
    DrillScenario s;
    // Both categories stay chosen through the drill. Income & Deposits has to be among them, or
    // the category filter would hide c.
    s.store().setViewCategories({u"Groceries"_qs, u"Income & Deposits"_qs});
    DrillScenario::Filters expected = s.filters();

    // "Money In" handed in while "Money Out" is chosen switches the direction.
    s.window->followDrill(ReportDrill::merchant(u"EMPLOYER"_qs), Direction::Inflow);
    expected.search = u"EMPLOYER"_qs;
    expected.direction = Direction::Inflow;
    EXPECT_EQ(s.filters(), expected);
    EXPECT_EQ(s.window->searchField()->text(), u"EMPLOYER"_qs);
    EXPECT_EQ(s.shownIds(), (QStringList{u"c"_qs}));
    EXPECT_EQ(s.window->mode(), ViewMode::Transactions);

    // Without a direction of its own the drill leaves the direction as it is.
    s.window->followDrill(ReportDrill::merchant(u"GROCER TWO"_qs), std::nullopt);
    // Inflow stays although GROCER TWO's one transaction is money out: the drill does not derive a
    // direction from the merchant.
    EXPECT_EQ(s.store().direction(), Direction::Inflow);
    EXPECT_EQ(s.store().search(), u"GROCER TWO"_qs);
}

TEST(ReportDrill, AccountOfAnotherInstitutionSelectsAllInstitutionsFirst)
{
    DrillScenario s;
    s.store().setInstitution(u"MACU"_qs);
    // With MACU chosen the account list does not offer Apple Card, so the drill has to widen the
    // institution before the account can be chosen.
    ASSERT_FALSE(s.store().accounts().contains(u"Apple Card"_qs));
    DrillScenario::Filters expected = s.filters();

    s.window->followDrill(ReportDrill::account(u"Apple Card"_qs), Direction::Out);
    expected.institution = u"All"_qs;
    expected.account = u"Apple Card"_qs;
    EXPECT_EQ(s.filters(), expected);
    EXPECT_EQ(s.shownIds(), (QStringList{u"d"_qs}));

    // Within the chosen institution the institution stays.
    s.store().setInstitution(u"MACU"_qs);
    s.window->setMode(ViewMode::Merchants);
    // Taken after the institution is set, so anything that change does to the account belongs to
    // the starting point and not to the drill.
    expected = s.filters();
    s.window->followDrill(ReportDrill::account(u"Checking (0773)"_qs), Direction::Out);
    expected.account = u"Checking (0773)"_qs;
    EXPECT_EQ(s.filters(), expected);
    EXPECT_EQ(s.store().institution(), u"MACU"_qs);
    EXPECT_EQ(s.window->mode(), ViewMode::Transactions);
}

TEST(ReportDrill, PeriodSelectsTheLabelTheFilterBarOffers)
{
    DrillScenario s;
    DrillScenario::Filters expected = s.filters();
    struct Case
    {
        QDate start;
        PeriodGrouping grouping;
        QString label;
    };
    // The date need not be the first day of its period: December 1 grouped by quarter gives Q4,
    // which begins in October.
    const QList<Case> cases{
        {QDate(2024, 3, 1), PeriodGrouping::month, u"2024 – March"_qs},
        {QDate(2024, 4, 1), PeriodGrouping::quarter, u"2024 – Q2"_qs},
        {QDate(2024, 12, 1), PeriodGrouping::quarter, u"2024 – Q4"_qs},
        {QDate(2024, 1, 1), PeriodGrouping::year, u"2024 – Full Year"_qs},
    };
    for (const Case &c : cases) {
        s.window->setMode(ViewMode::Reports);
        s.window->followDrill(ReportDrill::period(c.start, c.grouping), Direction::Out);
        expected.period = c.label;
        // The custom range dates stay untouched.
        EXPECT_EQ(s.filters(), expected);
        // The label must equal an offered one to the character, dash and spaces included. Q4 is
        // offered although the last transaction is on June 7.
        EXPECT_TRUE(s.store().periods().contains(c.label)) << c.label.toStdString();
        EXPECT_EQ(s.window->mode(), ViewMode::Transactions);
    }
    s.window->followDrill(ReportDrill::period(QDate(2024, 3, 1), PeriodGrouping::month), Direction::Out);
    EXPECT_EQ(s.shownIds(), (QStringList{u"a"_qs}));

    // A period without a day changes no filter; the table is still shown.
    s.window->setMode(ViewMode::Reports);
    s.window->followDrill(ReportDrill::period(QDate(), PeriodGrouping::month), Direction::Out);
    EXPECT_EQ(s.store().period(), u"2024 – March"_qs);
    EXPECT_EQ(s.window->mode(), ViewMode::Transactions);
}

TEST(ReportDrill, TransactionIsSelectedAndChangesNoOtherFilter)
{
    DrillScenario s;
    DrillScenario::Filters expected = s.filters();

    s.window->followDrill(ReportDrill::transaction(u"b"_qs), Direction::Out);
    processEvents();
    EXPECT_EQ(s.filters(), expected);
    EXPECT_EQ(s.window->selection(), (QSet<QString>{u"b"_qs}));
    EXPECT_EQ(s.window->mode(), ViewMode::Transactions);

    // Hidden by the search, it is selected but not shown, until the shown rows change.
    s.window->followDrill(ReportDrill::transaction(u"c"_qs), Direction::Out);
    processEvents();
    EXPECT_EQ(s.window->selection(), (QSet<QString>{u"c"_qs}));
    // Narrowing the rows from a, b and d to a and d is a change of the shown rows, and that is
    // when a selected id missing from them is dropped.
    s.store().setSearch(u"grocer one"_qs);
    processEvents();
    EXPECT_TRUE(s.window->selection().isEmpty());

    // A direction that changes the shown rows drops a hidden transaction at once.
    s.store().setSearch(QString());
    processEvents();
    // a is money out, so the switch to Inflow changes the rows and hides a within the same drill.
    s.window->followDrill(ReportDrill::transaction(u"a"_qs), Direction::Inflow);
    processEvents();
    EXPECT_EQ(s.store().direction(), Direction::Inflow);
    EXPECT_TRUE(s.window->selection().isEmpty());
}

TEST(ReportDrill, SummariesFillTheirViewModes)
{
    DrillScenario s;
    s.store().setSearch(QString());
    s.window->show();
    s.window->setMode(ViewMode::Merchants);
    processEvents();
    auto *merchants = qobject_cast<MerchantSummary *>(s.window->currentContent());
    ASSERT_NE(merchants, nullptr);
    // a and d share GROCER ONE across two accounts and make one row.
    EXPECT_EQ(merchants->summaryModel()->rowCount(), 2);   // GROCER ONE, GROCER TWO (money out)
    s.window->setMode(ViewMode::Months);
    processEvents();
    auto *months = qobject_cast<MonthSummary *>(s.window->currentContent());
    ASSERT_NE(months, nullptr);
    // June holds only the employer's inflow, which the direction leaves out.
    EXPECT_EQ(months->summaryModel()->rowCount(), 3);   // March, April, May
}

// The report header's buttons reach the window's file actions and the mapping sheet.
TEST(ReportActions, ButtonsExportTheShownReportAndOpenTheMappingSheet)
{
    DrillScenario s;
    auto *pane = s.window->findChild<ReportsPane *>();
    ASSERT_NE(pane, nullptr);
    pane->choices()->setKind(ReportKind::scheduleC);
    // Computes the report at once, so the source rows and button states read below belong to
    // Schedule C and not to the kind chosen before.
    pane->refreshNow();
    ASSERT_FALSE(pane->lastSourceRows().isEmpty());
    ASSERT_TRUE(pane->header()->exportButton()->isEnabled());

    QTemporaryDir dir;
    QStringList proposed;
    // Takes the place of the save dialog and answers with report.csv or report.pdf in the
    // temporary folder, by the suffix it is given. It holds dir and proposed by reference, so it
    // has to be removed again before they go out of scope.
    ReportExport::setChooserForTesting([&](QWidget *parent, const QString &, const QString &name, const QString &,
                                           const QString &suffix) {
        EXPECT_EQ(parent, s.window);
        proposed << name;
        return dir.filePath(u"report."_qs + suffix);
    });

    pane->header()->exportButton()->click();
    pane->header()->pdfButton()->click();
    ReportExport::setChooserForTesting({});

    const QString base = s.store().workspaceName() + u" – Schedule C"_qs;
    EXPECT_EQ(proposed, (QStringList{base + u".csv"_qs, base + u".pdf"_qs}));
    QFile csv(dir.filePath(u"report.csv"_qs));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_EQ(csv.readAll(), ReportExport::csvText(pane->output().table).toUtf8());
    QFile pdf(dir.filePath(u"report.pdf"_qs));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));

    // isVisibleTo asks whether the button would show if the header did, so the window itself need
    // not be on screen.
    ASSERT_TRUE(pane->header()->mapButton()->isVisibleTo(pane->header()));
    pane->header()->mapButton()->click();
    processEvents();
    auto *sheet = s.window->findChild<ScheduleCMappingSheet *>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(sheet->testAttribute(Qt::WA_DeleteOnClose));
    // The sheet lists the categories of the report's rows: the search leaves the income out.
    QStringList names;
    for (const ScheduleCMappingSheet::Item &item : sheet->items())
        names << item.name;
    names.sort();
    // a and b share Groceries, which is listed once.
    EXPECT_EQ(names, (QStringList{u"Dining"_qs, u"Groceries"_qs}));
    // With WA_DeleteOnClose, closing hands the sheet to Qt for deletion; the pointer must not be
    // used after this.
    sheet->close();
}
