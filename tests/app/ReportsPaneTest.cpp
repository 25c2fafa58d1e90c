/*
 * Drives the reports pane and its parts through the store, the settings and their own widgets,
 * then reads back labels, computed output, source rows and geometry. The pane recomputes in a
 * deferred step, so a change is generally followed by settle() before the check that depends on
 * it; the places without settle() test what happens at once. Early tests use a lone pane over four
 * transactions. Later ones open a whole main window, and the layout tests fill it with a far
 * larger state, so that long texts and long tables put pressure on the space.
 */
#include "TableScenario.h"
#include "support/StoreAccess.h"
#include "support/AppTesting.h"

#include "app/reportspane/KPIRow.h"
#include "app/reportspane/ReportChartView.h"
#include "app/reportspane/ReportChoices.h"
#include "app/reportspane/ReportHeader.h"
#include "app/reportspane/ReportTableView.h"
#include "app/reportspane/ReportsPane.h"
#include "app/table/SelectionBar.h"
#include "app/widgets/SegmentedPicker.h"
#include "app/widgets/Style.h"

#include <QAbstractButton>
#include <QApplication>
#include <QChart>
#include <QTimeZone>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>

#include <QCoreApplication>
#include <QLayout>

#include <gtest/gtest.h>

#include <functional>

using namespace bw;
using namespace bw::testing;

namespace {

// Spending at two merchants in two months and a paycheck; "a" and "b" are groceries.
SavedState reportState()
{
    // The ids "a" to "d" are what the tests check, select and look for later. Groceries add up to
    // 40 + 60 = 100 in March, Entertainment to 25.50 in April, and the only money in is the 1,500
    // paycheck.
    SavedState state;
    state.transactions = {
        txn("a", QDate(2024, 3, 5), "-40", QStringLiteral("MAVERIK")),
        txn("b", QDate(2024, 3, 9), "-60", QStringLiteral("SMITHS")),
        txn("c", QDate(2024, 4, 2), "-25.5", QStringLiteral("NETFLIX"), QStringLiteral("Visa (1111)"),
            QStringLiteral("Self")),
        txn("d", QDate(2024, 4, 15), "1500", QStringLiteral("PAYROLL")),
    };
    // Overrides are keyed by transaction id, so each row's category is fixed here whatever its
    // description says.
    state.overrides.insert(QStringLiteral("a"), QStringLiteral("Groceries"));
    state.overrides.insert(QStringLiteral("b"), QStringLiteral("Groceries"));
    state.overrides.insert(QStringLiteral("c"), QStringLiteral("Entertainment"));
    state.overrides.insert(QStringLiteral("d"), QStringLiteral("Income & Deposits"));
    return state;
}

// A lone pane over reportState(), wired to the store, settings and selection that the base
// scenario owns.
struct PaneScenario : TableScenario
{
    // Declared in the derived struct, so it is destroyed before the inherited store, settings and
    // selection that it was given by pointer or reference.
    std::unique_ptr<ReportsPane> pane;

    // The pane has to be shown, because a hidden one puts off its computation. The closing
    // settle() lets the first report finish, so a test starts from a computed state.
    PaneScenario() : TableScenario(reportState())
    {
        pane = std::make_unique<ReportsPane>(store.get(), *harness.settings, selection.get());
        pane->resize(1100, 800);
        pane->show();
        settle();
    }

    QSettings &settings() { return *harness.settings; }
    ReportHeader *header() const { return pane->header(); }
    // Picks a kind through the list, as a user would, and waits for the report. The row number is
    // the kind's position in allCases, so this relies on the list holding the kinds in that same
    // order.
    void choose(ReportKind kind)
    {
        pane->kindList()->setCurrentRow(int(std::find(allCases<ReportKind>().begin(), allCases<ReportKind>().end(), kind)
                                            - allCases<ReportKind>().begin()));
        settle();
    }
    // Gives one text per table line, with an empty string for a line without cells. Nothing is
    // skipped, so an index found here is also the row number in the table; the drill test depends
    // on that.
    QStringList firstCells() const
    {
        QStringList texts;
        for (const ReportLine &line : pane->output().table.lines)
            texts << (line.cells.isEmpty() ? QString() : line.cells.first().text);
        return texts;
    }
};

} // namespace

// Writes texts straight into the settings, past the setters, to see how the getters read them
// back.
TEST(ReportChoices, StoredTextsThatNameNoCaseReadAsTheDefaults)
{
    StoreHarness h;
    ReportChoices *choices = ReportChoices::of(*h.settings);
    // Asking twice for the same settings gives the same object. Panes that share settings
    // therefore share their choices, which is how a change in one reaches another.
    EXPECT_EQ(choices, ReportChoices::of(*h.settings));
    EXPECT_EQ(choices->kind(), ReportKind::summary);
    EXPECT_EQ(choices->grouping(), PeriodGrouping::month);
    EXPECT_EQ(choices->style(), ChartStyle::bar);
    EXPECT_EQ(choices->topN(), 25);

    // The values change under a choices object that already exists, and the getters must report
    // them with no notice given. The lower-case kind matches no case and falls back to summary,
    // while "Pie" is a valid text and is taken.
    h.settings->setValue(u"report.kind"_qs, u"by category"_qs);
    h.settings->setValue(u"report.style"_qs, u"Pie"_qs);
    h.settings->setValue(u"report.topN"_qs, -3);
    EXPECT_EQ(choices->kind(), ReportKind::summary);
    EXPECT_EQ(choices->style(), ChartStyle::pie);
    // A number is handed back as stored, even a negative one; the fallback applies to texts that
    // name no case.
    EXPECT_EQ(choices->topN(), -3);
}

// The kind lives in the settings and the list mirrors it, so losing the list's selection must not
// lose the kind.
TEST(ReportsPane, TheKindListKeepsTheChosenKindAndNeverLosesItsSelection)
{
    PaneScenario s;
    EXPECT_EQ(s.pane->kindList()->currentRow(), 0);
    s.choose(ReportKind::merchant);
    EXPECT_EQ(s.settings().value(u"report.kind"_qs).toString(), u"By Merchant"_qs);
    EXPECT_EQ(s.header()->titleLabel()->text(), u"By Merchant"_qs);

    // Clearing the selection stands for an action that leaves no row selected. The pane must keep
    // the stored kind and select its row again, or the list would disagree with the report beside
    // it.
    s.pane->kindList()->clearSelection();
    settle();
    EXPECT_EQ(s.pane->choices()->kind(), ReportKind::merchant);
    EXPECT_EQ(s.pane->kindList()->selectedItems().size(), 1);

    // Another pane (another window) on the same settings shows the same kind.
    ReportsPane other(s.store.get(), s.settings(), s.selection.get());
    other.show();
    settle();
    EXPECT_EQ(other.header()->titleLabel()->text(), u"By Merchant"_qs);
    // The change is made in the first pane, and the second has to follow through the shared
    // choices without being touched.
    s.choose(ReportKind::largest);
    EXPECT_EQ(other.header()->titleLabel()->text(), u"Largest Transactions"_qs);
}

// Goes through kinds that differ in the controls they need, on one pane, so controls must be
// hidden again as well as shown when the kind changes.
TEST(ReportsPane, EachKindShowsItsOwnControls)
{
    PaneScenario s;
    struct Case
    {
        ReportKind kind;
        bool measure, grouping, topN, map;
    };
    // The flags stand in the order measure, grouping, topN, map. Over time, for example, has true,
    // true, false, false: it shows the measure and grouping pickers and hides the other two.
    const Case cases[] = {
        {ReportKind::summary, false, false, false, false},   {ReportKind::category, true, false, false, false},
        {ReportKind::merchant, true, false, true, false},    {ReportKind::overTime, true, true, false, false},
        {ReportKind::incomeExpense, false, true, false, false}, {ReportKind::recurring, false, false, true, false},
        {ReportKind::scheduleC, false, false, false, true},
    };
    for (const Case &c : cases) {
        s.choose(c.kind);
        ReportHeader *h = s.header();
        // isVisibleTo() asks whether the control would be seen if the pane were, so the result
        // does not depend on the state of anything above the pane.
        EXPECT_EQ(h->measurePicker()->isVisibleTo(s.pane.get()), c.measure) << rawValue(c.kind).toStdString();
        EXPECT_EQ(h->groupingPicker()->isVisibleTo(s.pane.get()), c.grouping) << rawValue(c.kind).toStdString();
        EXPECT_EQ(h->topNPicker()->isVisibleTo(s.pane.get()), c.topN) << rawValue(c.kind).toStdString();
        EXPECT_EQ(h->mapButton()->isVisibleTo(s.pane.get()), c.map) << rawValue(c.kind).toStdString();
        EXPECT_TRUE(h->sourcePicker()->isVisibleTo(s.pane.get()));
    }
}

// "All" has no number of its own and is stored as 0, so 0 stands for no limit and must be shown as
// "All" again.
TEST(ReportsPane, TopAllStoresZeroAndTheLimitReachesTheReport)
{
    PaneScenario s;
    s.choose(ReportKind::merchant);
    QComboBox *top = s.header()->topNPicker();
    QStringList entries;
    for (int i = 0; i < top->count(); ++i)
        entries << top->itemText(i);
    EXPECT_EQ(entries, (QStringList{u"10"_qs, u"25"_qs, u"50"_qs, u"100"_qs, u"All"_qs}));
    EXPECT_EQ(top->currentText(), u"25"_qs);

    // Emits the signal that a user's pick would send. Emitting it does not move the combo box's
    // current index, so the "All" read below has to come from the pane showing the stored 0. Index
    // 4 is the last of the five entries.
    top->activated(4);
    settle();
    EXPECT_EQ(s.settings().value(u"report.topN"_qs).toInt(), 0);
    EXPECT_EQ(top->currentText(), u"All"_qs);
}

// Separates the style the user chose, kept in the settings, from the one in effect, which must be
// among those the current chart offers.
TEST(ReportsPane, TheChartPickerShowsTheEffectiveStyleAndKeepsTheChosenOne)
{
    PaneScenario s;
    s.settings().setValue(u"report.style"_qs, u"Line"_qs);
    s.choose(ReportKind::category);
    ASSERT_TRUE(s.pane->output().chart);
    const QList<ChartStyle> offered = s.pane->output().chart->styles;
    // The test needs a kind that does not offer the stored style; if Line were offered, chosen and
    // effective style would be the same and nothing would be shown by the checks below.
    ASSERT_FALSE(offered.contains(ChartStyle::line));
    ASSERT_GE(offered.size(), 2);
    SegmentedPicker *picker = s.header()->stylePicker();
    ASSERT_NE(picker, nullptr);
    // With the stored style unavailable, the picker shows the first style offered. The stored Line
    // stays, so it can apply again for a kind that offers it.
    EXPECT_EQ(picker->segment(picker->currentIndex())->text(), rawValue(offered.first()));
    // Shown without being written.
    EXPECT_EQ(s.settings().value(u"report.style"_qs).toString(), u"Line"_qs);

    // The segments follow the order of the offered styles, so the position in that list is also
    // the segment to click. The check after it stops the test if Pie is not offered and the index
    // is -1.
    const int pie = int(offered.indexOf(ChartStyle::pie));
    ASSERT_GE(pie, 0);
    picker->segment(pie)->click();
    settle();
    EXPECT_EQ(s.settings().value(u"report.style"_qs).toString(), u"Pie"_qs);
    // A click is a real choice: it is written to the settings and the chart is rebuilt with a
    // single pie series in place of what it showed before.
    EXPECT_EQ(s.pane->chartView()->chart()->series().size(), 1);
    EXPECT_EQ(s.pane->chartView()->chart()->series().first()->type(), QAbstractSeries::SeriesTypePie);
}

// The direction sets the measure: Both gives net, Out gives spent and Inflow gives money in. The
// picker can override that for a while.
TEST(ReportsPane, TheMeasureFollowsTheDirectionAndTheShowPickerUntilTheNextChange)
{
    PaneScenario s;   // the scenario's direction is Both
    EXPECT_EQ(s.pane->measure(), ReportMeasure::net);
    s.store->setDirection(Direction::Out);
    settle();
    EXPECT_EQ(s.pane->measure(), ReportMeasure::spent);
    s.store->setDirection(Direction::Inflow);
    settle();
    EXPECT_EQ(s.pane->measure(), ReportMeasure::moneyIn);

    s.choose(ReportKind::category);
    // Segment 0 is Spent, picked while the store's direction is still Inflow, so the picker's
    // choice and the direction now disagree.
    s.header()->measurePicker()->segment(0)->click();
    settle();
    EXPECT_EQ(s.pane->measure(), ReportMeasure::spent);
    // By spending, Groceries comes first with 40 + 60 = 100, ahead of Entertainment with 25.50.
    EXPECT_EQ(s.firstCells().first(), u"Groceries"_qs);

    // Showing the pane again starts from the direction.
    s.pane->hide();
    // No settle() follows, so the measure must be back at the direction's value by the time show()
    // returns.
    s.pane->show();
    EXPECT_EQ(s.pane->measure(), ReportMeasure::moneyIn);
}

// Counts refreshes to show that several changes are gathered into one deferred recomputation.
TEST(ReportsPane, ChangesInOneTurnOfTheEventLoopRecomputeOnce)
{
    PaneScenario s;
    s.choose(ReportKind::category);
    // Taken after choose() has settled, so the refresh caused by picking the kind is already
    // counted and does not blur the difference.
    const int before = s.pane->refreshCount();
    s.store->setSearch(u"SMITHS"_qs);
    s.store->setPeriod(u"2024 – March"_qs);
    s.store->setHideOwnTransfers(false);
    s.pane->choices()->setGrouping(PeriodGrouping::year);
    // Four changes have been made and the event loop has not run, so nothing may have been
    // computed yet. Recomputing on each change would already show here.
    EXPECT_EQ(s.pane->refreshCount(), before);
    settle();
    EXPECT_EQ(s.pane->refreshCount(), before + 1);
    // The one recomputation sees all the changes together: the search and the March period leave
    // just "b".
    EXPECT_TRUE(s.pane->lastSourceRows().size() == 1 && s.pane->lastSourceRows().first().id() == u"b"_qs);

    // A hidden pane waits until it is shown.
    s.pane->hide();
    // This change arrives while the pane is hidden. It must be remembered without being computed,
    // hence the unchanged count after settle().
    s.store->setSearch(QString());
    settle();
    EXPECT_EQ(s.pane->refreshCount(), before + 1);
    s.pane->show();
    // show() does the postponed work itself, before it returns, so no stale report is displayed
    // first.
    EXPECT_EQ(s.pane->refreshCount(), before + 2);
    // The search is gone but the March period still applies, which leaves "a" and "b".
    EXPECT_EQ(s.pane->lastSourceRows().size(), 2);
}

// Walks one store through the three report sources with the same filters in force, so the
// differences in the rows come from the source alone.
TEST(ReportsPane, SourcesTakeTheirOwnRows)
{
    PaneScenario s;
    s.store->setDirection(Direction::Out);   // never narrows a report
    s.store->setViewCategories({u"Groceries"_qs});
    // The terms are separated by commas and a row needs to match just one of them, so the search
    // lets through "a", "c" and "d". The viewed category Groceries then leaves "a".
    s.store->setSearch(u"MAVERIK, PAYROLL, NETFLIX"_qs);
    settle();
    auto idsOf = [&] {
        QStringList list;
        for (const Row &row : s.pane->lastSourceRows())
            list << row.id();
        return list;
    };
    EXPECT_EQ(idsOf(), QStringList{u"a"_qs});

    // Checked: the filters apply, the viewed categories do not.
    s.store->setChecked(ids({"b", "c", "d"}), true);
    s.store->setReportSource(ReportSource::Checked);
    settle();
    // Of the checked "b", "c" and "d", the search drops "b". The other two stay although neither
    // is in the viewed category, and the paycheck stays although the direction is Out.
    EXPECT_EQ(idsOf(), (QStringList{u"c"_qs, u"d"_qs}));

    // Selected: exactly the selected ids, whatever the filters.
    s.store->setReportSource(ReportSource::Selected);
    // Nothing is selected yet, so the pane swaps its body for the empty message and disables the
    // header's buttons, which would have no report to work on.
    settle();
    EXPECT_EQ(s.pane->currentBody(), s.pane->emptyMessage());
    EXPECT_EQ(s.pane->emptyTitle()->text(), u"No Transactions Selected"_qs);
#ifndef Q_OS_MACOS
    // The keys as the selection bar's hint writes them here, and the bar's button as titled.
    EXPECT_EQ(s.pane->emptyText()->text(), u"In the Transactions view, select rows (Ctrl+click or Shift+click for "
                                           "several, Ctrl+A for all), then click Chart."_qs);
    EXPECT_TRUE(SelectionBar::hintText().startsWith(u"Ctrl+click / Shift+click"_qs));
#endif
    EXPECT_FALSE(s.header()->buttons()->isEnabled());
    // "b" does not match the search and is shown all the same, while the id that belongs to no
    // transaction is passed over without an error.
    s.selection->setIds(ids({"b", "missing"}));
    settle();
    EXPECT_EQ(idsOf(), QStringList{u"b"_qs});
    EXPECT_NE(s.pane->currentBody(), s.pane->emptyMessage());
    EXPECT_TRUE(s.header()->buttons()->isEnabled());
}

// The source stays on Checked when its last row goes, so the pane must move from a report to the
// empty message by itself, not just when a source is picked.
TEST(ReportsPane, UncheckingTheLastCheckedRowShowsTheEmptyMessage)
{
    PaneScenario s;
    s.store->setChecked(ids({"a"}), true);
    s.store->setReportSource(ReportSource::Checked);
    settle();
    EXPECT_NE(s.pane->currentBody(), s.pane->emptyMessage());
    s.store->setChecked(ids({"a"}), false);
    settle();
    EXPECT_EQ(s.pane->currentBody(), s.pane->emptyMessage());
    EXPECT_EQ(s.pane->emptyTitle()->text(), u"No Checked Transactions"_qs);
    EXPECT_FALSE(s.header()->exportButton()->isEnabled());
    // The source picker has to stay usable when there is nothing to export; it is the way from an
    // empty source to one with rows.
    EXPECT_TRUE(s.header()->sourcePicker()->isEnabled());
}

// The mapping from categories to lines is kept in the store, and changing it must refresh a report
// that is already on screen.
TEST(ReportsPane, TheScheduleCReportFollowsTheMappingAtOnce)
{
    PaneScenario s;
    s.choose(ReportKind::scheduleC);
    // Looks for the text inside any cell of any line, so the test does not depend on which column
    // or row holds it.
    auto mentions = [&](const QString &text) {
        for (const ReportLine &line : s.pane->output().table.lines) {
            for (const ReportCell &cell : line.cells) {
                if (cell.text.contains(text))
                    return true;
            }
        }
        return false;
    };
    EXPECT_FALSE(mentions(u"Advertising"_qs));
    s.store->setScheduleCLine(u"8"_qs, u"Entertainment"_qs);
    settle();
    EXPECT_TRUE(mentions(u"Advertising"_qs));
}

// scopeText() is called directly with a store and a count, so no settle() is needed. The count is
// simply what the caller passes: 1,234 here, though the store holds four transactions.
TEST(ReportsPane, ScopeLine)
{
    PaneScenario s;
    EXPECT_EQ(ReportHeader::scopeText(*s.store, 1234), u"Shown transactions · All Accounts · All Dates · 1,234 transactions"_qs);

    s.store->setSearch(u" maverik "_qs);
    s.store->setViewCategories({u"groceries"_qs, u"Zoo"_qs, u"Apples"_qs});
    // The search is quoted with its spaces just as entered. The categories are sorted with
    // capitals before small letters, which puts "groceries" after "Zoo", and the noun stays plural
    // even for 1.
    EXPECT_EQ(ReportHeader::scopeText(*s.store, 1),
              u"Shown transactions · All Accounts · All Dates · search “ maverik ” · categories: Apples, Zoo, groceries · 1 transactions"_qs);

    // A search of nothing but white space narrows nothing and is left out of the text. The
    // categories set above vanish too, because they do not apply to checked transactions.
    s.store->setSearch(u" \t "_qs);
    s.store->setReportSource(ReportSource::Checked);
    s.store->setPeriod(u"Custom Range"_qs);
    // The start is set later than the end on purpose of the check below: the text must put the
    // earlier date first, giving Jan 31 to May 2.
    s.store->setCustomFrom(QDateTime(QDate(2024, 5, 2), QTime(), QTimeZone::utc()));
    s.store->setCustomTo(QDateTime(QDate(2024, 1, 31), QTime(), QTimeZone::utc()));
    EXPECT_EQ(ReportHeader::scopeText(*s.store, 2),
              u"Checked transactions · All Accounts · Jan 31, 2024 – May 2, 2024 · 2 transactions"_qs);

    s.store->setReportSource(ReportSource::Selected);
    // The custom range is still set, but a selection ignores the filters, so neither accounts nor
    // dates are named.
    EXPECT_EQ(ReportHeader::scopeText(*s.store, 0), u"Selected transactions · 0 transactions"_qs);
}

// Records what the pane asks for when a line is activated, first by direct calls and then through
// the table.
TEST(ReportsPane, ActivatingALineDrillsWithItsOwnDirectionOrTheMeasures)
{
    PaneScenario s;
    QList<std::pair<ReportDrill, std::optional<Direction>>> drills;
    QObject::connect(s.pane.get(), &ReportsPane::drillRequested,
                     [&](const ReportDrill &drill, std::optional<Direction> direction) { drills.append({drill, direction}); });

    // A section line carries no drill, so activating it must not send a request.
    ReportLine section;
    section.style = ReportLine::Style::section;
    s.pane->activate(section);
    EXPECT_TRUE(drills.isEmpty());

    ReportLine category;
    category.drill = ReportDrill::category(u"Groceries"_qs);
    // With the measure at net, a line without a direction of its own asks for Both. The copy made
    // below sets Inflow, and that takes precedence over the measure.
    s.pane->setMeasure(ReportMeasure::net);
    s.pane->activate(category);
    ReportLine own = category;
    own.drillDirection = Direction::Inflow;
    s.pane->activate(own);
    ASSERT_EQ(drills.size(), 2);
    EXPECT_EQ(drills.at(0).first, ReportDrill::category(u"Groceries"_qs));
    EXPECT_EQ(drills.at(0).second, Direction::Both);
    EXPECT_EQ(drills.at(1).second, Direction::Inflow);

    // From the table: a double-click goes through the same way.
    s.choose(ReportKind::category);
    ReportTableView *table = s.pane->table();
    // The first-cell texts match the table's rows one for one, so the index can be used as a model
    // row. It is checked first because -1 would give an invalid index.
    const int row = int(s.firstCells().indexOf(u"Groceries"_qs));
    ASSERT_GE(row, 0);
    const QModelIndex index = table->model()->index(row, 0);
    table->doubleClicked(index);
    ASSERT_EQ(drills.size(), 3);
    EXPECT_EQ(drills.last().first, ReportDrill::category(u"Groceries"_qs));
}

// Reads the model by role instead of looking at pixels: texts, colours, fonts, tooltips and
// widths.
TEST(ReportTableView, LinesShowMissingCellsEmptyAndNegativeNumbersRedOnlyInNumberColumns)
{
    ReportTable table;
    // Each column gives its title, whether it holds numbers, and its width. Both kinds of column
    // also appear beyond the cells that the lines supply, to cover missing cells.
    table.columns = {{u"Name"_qs, false, 120}, {u"Amount"_qs, true, 80}, {u"Note"_qs, false, 60},
                     {u"Count"_qs, true, 40}, {u"Extra"_qs, false, 40}};
    ReportLine detail;
    detail.style = ReportLine::Style::detail;
    // The first and second cells both hold negative numbers, but the first stands in a text
    // column. Just three cells are given for five columns.
    detail.cells = {ReportCell(u"-3"_qs, money("-3")), ReportCell(u"-$12.00"_qs, money("-12")), ReportCell(u"x"_qs)};
    ReportLine total;
    total.style = ReportLine::Style::total;
    total.cells = {ReportCell(u"Total"_qs), ReportCell(u"$5.00"_qs, money("5"))};
    table.lines = {detail, total};

    ReportTableView view;
    view.setTable(table);
    QAbstractItemModel *m = view.model();
    const QPalette pal = QApplication::palette();
    auto color = [&](int r, int c) { return m->index(r, c).data(Qt::ForegroundRole).value<QBrush>().color(); };
    EXPECT_EQ(m->index(0, 3).data().toString(), QString());
    EXPECT_EQ(m->index(0, 4).data().toString(), QString());
    const QColor red = color(0, 1);
    EXPECT_NE(red, color(0, 0));   // a negative number in a text column is not red
    // Outside the red amounts, a detail line is drawn in the secondary colour, while a total uses
    // the normal text colour, a bold font and a faint background.
    EXPECT_EQ(color(0, 0), Style::secondaryColor(pal));
    EXPECT_EQ(color(0, 2), Style::secondaryColor(pal));
    EXPECT_EQ(color(1, 1), pal.color(QPalette::WindowText));
    EXPECT_TRUE(m->index(1, 0).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(m->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(m->index(0, 0).data(Qt::BackgroundRole).isValid());
    // The opacity goes through the colour's own rounded storage, so it is compared with a
    // tolerance.
    EXPECT_NEAR(m->index(1, 0).data(Qt::BackgroundRole).value<QBrush>().color().alphaF(), 0.08, 0.001);
    EXPECT_EQ(m->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), u"Amount"_qs);
    // The view adds 16 to the width asked for: 120 + 16 = 136.
    EXPECT_EQ(view.columnWidth(0), 136);
    // The line has no drill, so there is no tooltip promising one.
    EXPECT_FALSE(m->index(0, 0).data(Qt::ToolTipRole).isValid());
}

// Row heights depend on the style of each line and have to be set again whenever the table is
// replaced.
TEST(ReportTableView, LinesTakeTheHeightOfTheirStyleAlsoAfterANewTable)
{
    using S = ReportLine::Style;
    const auto lineOf = [](S style) {
        ReportLine line;
        line.style = style;
        line.cells = {ReportCell(u"x"_qs)};
        return line;
    };
    ReportTable table;
    table.columns = {{u"Name"_qs, false, 120}};
    table.lines = {lineOf(S::section), lineOf(S::normal), lineOf(S::detail), lineOf(S::total)};
    ReportTableView view;
    view.setTable(table);
    const int body = view.fontMetrics().height();
    // Sections and totals are bold, and a bold font can have another height, so it is measured
    // separately. A section then gets 16 extra and the others 8.
    QFont bold = view.font();
    bold.setBold(true);
    const int boldBody = QFontMetrics(bold).height();
    EXPECT_EQ(view.rowHeight(0), boldBody + 16);
    EXPECT_EQ(view.rowHeight(1), body + 8);
    EXPECT_EQ(view.rowHeight(2), body + 8);
    EXPECT_EQ(view.rowHeight(3), boldBody + 8);

    // The next table's lines follow their own styles, not the heights of the lines before.
    table.lines = {lineOf(S::normal), lineOf(S::normal), lineOf(S::section)};
    // Row 0 goes from section to normal and row 2 from detail to section, so a height left over
    // from the first table would show in both directions.
    view.setTable(table);
    EXPECT_EQ(view.rowHeight(0), body + 8);
    EXPECT_EQ(view.rowHeight(2), boldBody + 16);
}

// Builds the context menu without opening it, so its entries can be read and triggered directly.
TEST(ReportTableView, CopyRowCopiesEveryCellJoinedByTabsAndTheMenuOffersShowOnlyWithADrill)
{
    ReportTable table;
    table.columns = {{u"A"_qs, false, 50}, {u"B"_qs, true, 50}};
    ReportLine withDrill;
    // There are three cells for two columns, and the middle one is empty. The copied text must
    // keep all three, so the empty cell leaves two tabs in a row.
    withDrill.cells = {ReportCell(u"Groceries"_qs), ReportCell(), ReportCell(u"$100.00"_qs, money("100"))};
    withDrill.drill = ReportDrill::category(u"Groceries"_qs);
    ReportLine section;
    section.style = ReportLine::Style::section;
    section.cells = {ReportCell(u"Income"_qs)};
    table.lines = {withDrill, section};

    ReportTableView view;
    view.setTable(table);
    QList<ReportLine> activated;
    QObject::connect(&view, &ReportTableView::lineActivated, [&](const ReportLine &l) { activated << l; });

    // The test owns the menu it is given and deletes it through the unique_ptr.
    std::unique_ptr<QMenu> menu(view.menuForRow(0, nullptr));
    QStringList items;
    for (QAction *a : menu->actions())
        items << a->text();
    EXPECT_EQ(items, (QStringList{u"Show These Transactions"_qs, u"Copy Row"_qs}));
    EXPECT_EQ(view.model()->index(0, 0).data(Qt::ToolTipRole).toString(), u"Double-click to see these transactions"_qs);

    // Known text is put on the clipboard first, so the check after the action cannot pass on
    // something left there earlier.
    QGuiApplication::clipboard()->setText(u"old"_qs);
    menu->actions().at(1)->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"Groceries\t\t$100.00"_qs);
    menu->actions().at(0)->trigger();
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated.first().drill, withDrill.drill);

    std::unique_ptr<QMenu> sectionMenu(view.menuForRow(1, nullptr));
    ASSERT_EQ(sectionMenu->actions().size(), 1);
    EXPECT_EQ(sectionMenu->actions().first()->text(), u"Copy Row"_qs);
    // The view reports a double-click for a line without a drill as well, which brings the count
    // to two.
    view.doubleClicked(view.model()->index(1, 0));
    EXPECT_EQ(activated.size(), 2);   // the pane decides that a section leads nowhere
}

// Sets the figures twice and counts the value labels, found by object name.
TEST(KPIRow, OneTitleAndValuePerFigureInOrder)
{
    KPIRow row;
    ReportKPI spent;
    spent.title = u"Spent"_qs;
    spent.value = u"$125.50"_qs;
    ReportKPI count;
    count.title = u"Transactions"_qs;
    count.value = u"3"_qs;
    row.setKPIs({spent, count});
    // No event loop turn lies between this call and the search below, so the earlier labels must
    // have left the row already. Labels still parented to it and merely waiting for deletion would
    // be counted, giving 4.
    row.setKPIs({spent, count});   // replaced, not added
    const QList<QLabel *> values = row.findChildren<QLabel *>(u"kpiValue"_qs);
    ASSERT_EQ(values.size(), 2);
    QStringList texts;
    for (QLabel *label : values)
        texts << label->text();
    EXPECT_TRUE(texts.contains(u"$125.50"_qs) && texts.contains(u"3"_qs));
}

namespace {

// An application with one main window over `state`, its reports pane at hand. The store can be
// set up between construction and open(), before the window reads it.
struct ReportsWindow
{
    // Must stay declared before app, which is initialised from harness.start(); members are built
    // in the order of declaration.
    AppHarness harness;
    Application &app;
    // Both pointers are null until open() has run.
    MainWindow *window = nullptr;
    ReportsPane *pane = nullptr;

    // Puts the state straight into the application's store, then has the store rebuild from it. No
    // window exists yet, so the first one opened finds the data in place.
    explicit ReportsWindow(const SavedState &state) : app(harness.start())
    {
        bw::testing::StoreAccess::setState(app.store(), state);
        bw::testing::StoreAccess::rebuild(app.store());
    }

    Store &store() { return app.store(); }

    // Opens the window in `mode`; the pane is made whatever the mode.
    void open(ViewMode mode = ViewMode::Reports)
    {
        window = app.newMainWindow();
        window->show();
        if (mode != window->mode())
            window->setMode(mode);
        settle();
        pane = qobject_cast<ReportsPane *>(window->modeView(ViewMode::Reports));
        // A fatal assertion leaves only this function, not the calling test. Callers therefore
        // wrap open() in ASSERT_NO_FATAL_FAILURE, or they would go on with a null pane.
        ASSERT_NE(pane, nullptr);
    }

    // Every report kind at the window's smallest size and at its opening size, `settles` passes of
    // the event loop after choosing each; `where` names the kind and size for the messages.
    void forEachKindAtBothSizes(int settles, const std::function<void(ReportKind, const std::string &where)> &check)
    {
        for (const QSize size : {QSize(1000, 600), QSize(1280, 800)}) {
            window->resize(size);
            settle();
            // Checks that the window really took the size. If it were held at a larger one, the
            // layout checks would pass or fail for a size other than the one named.
            ASSERT_EQ(window->size(), size);
            for (ReportKind kind : allCases<ReportKind>()) {
                // Sets the kind through the shared choices, not through the list, so the list need
                // not be in view.
                pane->choices()->setKind(kind);
                for (int i = 0; i < settles; ++i)
                    settle();
                // The text reads like "By Merchant at 1000x600". A fatal assertion inside check()
                // ends that call alone, and the loop goes on with the next kind.
                check(kind, (rawValue(kind) + u" at %1x%2"_qs.arg(size.width()).arg(size.height())).toStdString());
            }
        }
    }
};

} // namespace

// Starts in the transactions mode and selects there, so the pane has to pick up the window's
// selection when it is shown later.
TEST(ReportsPane, TheMainWindowShowsItInReportsModeWithTheWindowsSelection)
{
    ReportsWindow w(reportState());
    ASSERT_NO_FATAL_FAILURE(w.open(ViewMode::Transactions));
    w.store().setReportSource(ReportSource::Selected);
    w.window->setSelection(ids({"c"}));
    w.window->setMode(ViewMode::Reports);
    settle();
    EXPECT_EQ(w.window->currentContent(), w.pane);
    ASSERT_EQ(w.pane->lastSourceRows().size(), 1);
    EXPECT_EQ(w.pane->lastSourceRows().first().id(), u"c"_qs);
}

// Follows a drill to its end: the window changes mode and the store takes on the line's category
// and direction. No settle() is needed before the checks, since all of it happens during
// activate().
TEST(ReportsPane, ActivatingALineInTheWindowShowsItsTransactions)
{
    ReportsWindow w(reportState());
    ASSERT_NO_FATAL_FAILURE(w.open());
    ReportLine line;
    line.drill = ReportDrill::category(u"Groceries"_qs);
    line.drillDirection = Direction::Out;
    w.pane->activate(line);
    EXPECT_EQ(w.window->mode(), ViewMode::Transactions);
    EXPECT_EQ(w.store().viewCategories(), QSet<QString>{u"Groceries"_qs});
    EXPECT_EQ(w.store().direction(), Direction::Out);
}

// Figures that do not fit the width go on to another line whole: none is cut or scrolled away.
TEST(KPIRow, FiguresThatDoNotFitWrapWhole)
{
    // The row is a child with no layout around it, so its size is set by hand below, using the
    // height it asks for at that width.
    QWidget window;
    auto *row = new KPIRow(&window);
    QList<ReportKPI> kpis;
    for (const char *value : {"$2,987,855.09", "$672,303.89", "-$2,315,551.20", "756", "$248,987.92",
                              "Gas & Fuel", "OAKWOOD FARMS MARKETPLACE"}) {
        ReportKPI kpi;
        kpi.title = u"Figure"_qs;
        kpi.value = QString::fromUtf8(value);
        kpis << kpi;
    }
    row->setKPIs(kpis);
    const int width = 500;
    row->setGeometry(0, 0, width, row->heightForWidth(width));
    window.show();
    QCoreApplication::processEvents();
    // Forces the layout to place the labels now, so their geometry can be read.
    row->layout()->activate();
    // Needing more height at 500 than at 3000 shows that the figures have wrapped on to further
    // lines.
    EXPECT_GT(row->heightForWidth(width), row->heightForWidth(3000));
    const QList<QLabel *> values = row->findChildren<QLabel *>(u"kpiValue"_qs);
    ASSERT_EQ(values.size(), 7);
    for (QLabel *label : values) {
        // The label's box is converted to the row's coordinates first, since its own position is
        // relative to its direct parent. The width check then rules out a text squeezed below its
        // natural size.
        EXPECT_TRUE(row->rect().contains(QRect(label->mapTo(row, QPoint(0, 0)), label->size())))
            << label->text().toStdString();
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
    }
}

namespace {

// Nine accounts with long names at two institutions, two years of spending at a dozen merchants
// and a monthly paycheck: every report kind has headline figures, a chart and a long table.
SavedState busyState()
{
    const QStringList accounts = {
        u"Everyday Household Checking Account"_qs, u"Long-Term Emergency Savings Reserve"_qs,
        u"Travel Rewards Visa Signature Card"_qs, u"Small Business Operating Account"_qs,
        u"Joint Family Expenses Checking"_qs, u"Kids College Fund High Yield Savings"_qs,
        u"Home Renovation Line of Credit"_qs, u"Cash Back Everyday Mastercard"_qs,
        u"Health Savings Account Spending"_qs};
    const QStringList merchants = {u"WHOLE FOODS MARKET"_qs, u"SHELL OIL"_qs, u"AMAZON MKTPLACE PMTS"_qs,
                                   u"NETFLIX.COM"_qs, u"STARBUCKS"_qs, u"COSTCO WHOLESALE"_qs,
                                   u"COMCAST CABLE"_qs, u"UBER TRIP"_qs, u"DELTA AIR LINES"_qs,
                                   u"HOME DEPOT"_qs, u"CVS PHARMACY"_qs, u"SPOTIFY USA"_qs};
    SavedState state;
    // Runs on across all accounts and months, so every id is unique. It also varies the amounts
    // and merchants below, which makes the data mixed but the same on each run.
    int n = 0;
    // Each account gets one paycheck and three payments a month: 4 × 9 accounts × 24 months makes
    // 864 transactions.
    for (int month = 0; month < 24; ++month) {
        const QDate first = QDate(2024, 1, 1).addMonths(month);
        for (int a = 0; a < accounts.size(); ++a) {
            const QString institution = a % 2 ? u"Great Northern National Bank and Trust"_qs
                                              : u"First Community Federal Credit Union of the Valley"_qs;
            const QByteArray pay = QByteArray::number(++n);
            state.transactions << txn(pay.constData(), first, "2850.00", u"PAYROLL ACME CORPORATION"_qs,
                                      accounts.at(a), institution);
            for (int i = 0; i < 3; ++i) {
                const QByteArray id = QByteArray::number(++n);
                // Amounts lie between 12.50 and 301.50. For the first payment n is 2, so 2 × 37 =
                // 74 and the amount is -86.50.
                const QByteArray amount = QByteArray::number(-(12.5 + (n * 37) % 290), 'f', 2);
                // The payments fall 3, 12 and 21 days after the first, that is on the 4th, 13th
                // and 22nd, so they stay within their month whatever its length.
                state.transactions << txn(id.constData(), first.addDays(3 + i * 9), amount.constData(),
                                          merchants.at((n + a) % merchants.size()), accounts.at(a), institution);
            }
        }
    }
    return state;
}

// Gives a widget's box in an ancestor's coordinates, so boxes of widgets with different parents
// can be compared. The second argument must really be an ancestor of the first, as mapTo()
// requires.
QRect rectIn(const QWidget *widget, const QWidget *ancestor)
{
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

} // namespace

// At the window's opening size and at its smallest, every report kind keeps its headline row,
// chart and table apart: the chart gets room to draw its axes, the table shows its header, and
// nothing stands between the headline row and the chart but the stack's spacing.
TEST(ReportsPane, AtTheOpeningAndSmallestWindowSizesNothingOverlaps)
{
    ReportsWindow w(busyState());
    ASSERT_NO_FATAL_FAILURE(w.open());
    ReportsPane *pane = w.pane;

    w.forEachKindAtBothSizes(1, [&](ReportKind, const std::string &where) {
        // The chart's parent is the area set aside for it. Both are checked, as the chart could
        // keep clear of the table while its area ran over it, or spill out of the area itself.
        const QWidget *area = pane->chartView()->parentWidget();
        const QRect kpis = rectIn(pane->kpiRow(), pane);
        const QRect chart = rectIn(pane->chartView(), pane);
        const QRect header = rectIn(pane->table()->horizontalHeader(), pane);
        EXPECT_FALSE(rectIn(area, pane).intersects(rectIn(pane->table(), pane))) << where;
        EXPECT_GE(pane->table()->height(), 140) << where;
        ASSERT_TRUE(pane->chartView()->isVisible()) << where;
        // Room for the legend, both axes' texts and the bars between them.
        EXPECT_GE(chart.height(), 120) << where;
        EXPECT_LE(chart.bottom(), rectIn(area, pane).bottom()) << where;
        // bottom() of a QRect is its last row of pixels, so strictly less means that the two boxes
        // share none.
        EXPECT_LT(chart.bottom(), header.top()) << where;
        // The headline row may be hidden for a kind, and its box would then mean nothing.
        if (pane->kpiRow()->isVisible()) {
            EXPECT_EQ(kpis.height(), pane->kpiRow()->heightForWidth(kpis.width())) << where;
            EXPECT_GT(chart.top(), kpis.bottom()) << where;
            // The 1 makes up for bottom() lying inside the box: a row ending at 199 and a chart
            // starting at 210 are 10 pixels apart, the most allowed.
            EXPECT_LE(chart.top() - kpis.bottom() - 1, 10) << where;
        }
    });
}

// One scroll area for the whole report: where the window is too short for the header, the chart
// area and the table, it scrolls the header away and no more, and the chart then stands over the
// table's header row and first lines, all in view. Tall enough, nothing scrolls.
TEST(ReportsPane, OneScrollAreaShowsTheChartWithTheTablesFirstLines)
{
    ReportsWindow w(busyState());
    ASSERT_NO_FATAL_FAILURE(w.open());
    ReportsPane *pane = w.pane;
    auto *scroll = pane->findChild<QScrollArea *>(u"reportScroll"_qs);
    ASSERT_NE(scroll, nullptr);

    w.forEachKindAtBothSizes(2, [&](ReportKind, const std::string &where) {
        // Nothing but the column scrolls around the chart area and the table.
        int around = 0;
        // Climbs from the table's parent to the pane and counts the scroll areas on the way. The
        // table scrolls too, but it is not counted because the walk starts above it.
        for (QWidget *p = pane->table()->parentWidget(); p && p != pane; p = p->parentWidget())
            around += qobject_cast<QAbstractScrollArea *>(p) ? 1 : 0;
        EXPECT_EQ(around, 1) << where;

        QScrollBar *bar = scroll->verticalScrollBar();
        const QWidget *header = pane->findChild<ReportHeader *>();
        ASSERT_NE(header, nullptr);
        // The scroll range may be at most the header's height, with one pixel to spare, so
        // scrolling to the end cannot push the chart out of view.
        EXPECT_LE(bar->maximum(), header->height() + 1) << where;
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        const QRect view = rectIn(scroll->viewport(), pane);
        const QRect chart = rectIn(pane->chartView(), pane);
        ASSERT_TRUE(pane->chartView()->isVisible()) << where;
        EXPECT_TRUE(view.contains(chart)) << where;
        QTableView *table = pane->table();
        // The box below is measured from the third line, so the table must have at least three.
        ASSERT_GE(table->model()->rowCount(), 3) << where;
        const QRect firstLines(table->viewport()->mapTo(pane, QPoint(0, 0)),
                               QSize(table->viewport()->width(), table->rowViewportPosition(2) + table->rowHeight(2)));
        EXPECT_TRUE(view.contains(rectIn(table->horizontalHeader(), pane))) << where;
        EXPECT_TRUE(view.contains(firstLines)) << where;
        // Scrolls back so that the next kind is measured from the top.
        bar->setValue(0);
    });
}

// The report header at the window's opening size and at its smallest, for every kind: every
// button and segment shows its whole text, the title and description keep a readable width, and
// no two of its parts overlap (controls that don't fit beside the texts move to a line below).
TEST(ReportsPane, ReportHeaderKeepsItsTextsWholeAtTheOpeningAndSmallestSizes)
{
    ReportsWindow w(busyState());
    // A long institution name and a search of several terms make a long scope line. Both are set
    // before open(), so the header has them from its first layout.
    w.store().setInstitution(u"First Community Federal Credit Union of the Valley"_qs);
    w.store().setSearch(u"amazon, netflix, whole foods"_qs);
    ASSERT_NO_FATAL_FAILURE(w.open());
    ReportHeader *header = w.pane->header();

    // The report is computed in a deferred step and the pane's layout follows in another.
    w.forEachKindAtBothSizes(3, [&](ReportKind kind, const std::string &where) {
        // Not clipped by the pane: the header got the height its width needs.
        EXPECT_GE(header->height(), header->heightForWidth(header->width())) << where;

        // The parts that must stand apart, each whole: the texts, every button, every picker.
        // The texts: from the title's top to the scope line's bottom.
        QList<std::pair<QString, QRect>> parts{
            {u"texts"_qs, rectIn(header->titleLabel(), header) | rectIn(header->scopeLabel(), header)}};
        for (const QPushButton *button : {header->mapButton(), header->exportButton(), header->pdfButton(),
                                          header->printButton()}) {
            // Hidden buttons are left out, as they take no space and their old boxes could seem to
            // overlap others.
            if (!button->isVisibleTo(header))
                continue;
            parts.append({button->objectName(), rectIn(button, header)});
            EXPECT_GE(button->width(), button->sizeHint().width()) << where << " " << button->text().toStdString();
        }
        // The pickers are of different classes, and the casts give the list a single element type.
        for (const QWidget *picker : {static_cast<const QWidget *>(header->sourcePicker()),
                                      static_cast<const QWidget *>(header->measurePicker()),
                                      static_cast<const QWidget *>(header->groupingPicker()),
                                      static_cast<const QWidget *>(header->topNPicker()),
                                      static_cast<const QWidget *>(header->stylePicker())}) {
            // The style picker can be null, so the pointer is tested before anything is asked of
            // it.
            if (!picker || !picker->isVisibleTo(header))
                continue;
            parts.append({picker->objectName(), rectIn(picker->parentWidget(), header)});   // with its label
            EXPECT_GE(picker->width(), picker->sizeHint().width()) << where << " " << picker->objectName().toStdString();
            for (const QLabel *label : picker->parentWidget()->findChildren<QLabel *>())
                EXPECT_GE(label->width(), label->sizeHint().width()) << where << " " << label->text().toStdString();
            if (const auto *segmented = qobject_cast<const SegmentedPicker *>(picker)) {
                // Each segment is measured on its own, because the picker as a whole could be wide
                // enough while one of its segments was cut.
                for (int i = 0; i < segmented->count(); ++i) {
                    const QAbstractButton *segment = segmented->segment(i);
                    EXPECT_GE(segment->width(), segment->sizeHint().width()) << where << " " << segment->text().toStdString();
                }
            }
        }
        EXPECT_EQ(header->mapButton()->isVisibleTo(header), kind == ReportKind::scheduleC) << where;
        // The texts, the export, PDF and print buttons and the source picker already make five.
        // With fewer, a part would be hidden and the overlap check below would pass over it
        // unnoticed.
        EXPECT_GE(parts.size(), 5) << where;

        // The title is whole and the description has room for more than a few words a line.
        EXPECT_GE(header->titleLabel()->width(), header->titleLabel()->sizeHint().width()) << where;
        EXPECT_GE(header->titleLabel()->parentWidget()->width(), 300) << where;
        // The scope line shows one or two whole lines, never a line cut through.
        const int line = header->scopeLabel()->fontMetrics().lineSpacing();
        EXPECT_GE(header->scopeLabel()->height(), line) << where;
        EXPECT_LE(header->scopeLabel()->height(), 2 * line) << where;

        // Compares each pair once by starting the inner loop after the current part; five parts
        // give ten pairs. Each box must also lie inside the header, since parts can stand apart
        // and still be cut off at its edge.
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const auto &[name, box] = parts.at(i);
            EXPECT_TRUE(header->rect().contains(box)) << where << " " << name.toStdString();
            for (qsizetype j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(box.intersects(parts.at(j).second))
                    << where << " " << name.toStdString() << " and " << parts.at(j).first.toStdString();
        }
    });
}
