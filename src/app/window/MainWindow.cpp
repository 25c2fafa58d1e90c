/*
 * Builds one main window over the store it reaches through the application and wires the window's
 * parts to each other. The constructor makes the toolbar and the split view, then connects the
 * store's signals, the table's requests and the sheets, and finally runs each update once so that
 * the window matches the store. After that the controls write to the store, and its change signals
 * lead back to the update methods that set the content, title, statements button and import
 * overlay. The table, selection bar, totals bar, inspector and reports share one selection object,
 * while the view mode, the copied note and the inspector's visibility live here. A report line, a
 * dropped file or a toolbar button ends in one of the operations further down: a drill into the
 * table, an import or an export.
 */
#include "MainWindow.h"

#include "EmptyState.h"
#include "FilterBar.h"
#include "ImportOverlay.h"
#include "SplitView.h"
#include "TotalsBar.h"
#include "WelcomeWindow.h"
#include "app/application/Application.h"
#include "app/reportspane/ReportChoices.h"
#include "app/reportspane/ReportExport.h"
#include "app/reportspane/ReportsPane.h"
#include "app/sheets/ScheduleCMappingSheet.h"
#include "app/sidebar/CategorySidebar.h"
#include "app/table/GroupSummaries.h"
#include "app/table/RowMenu.h"
#include "app/table/SelectionBar.h"
#include "app/table/TransactionInspector.h"
#include "app/table/TransactionSelection.h"
#include "app/table/TransactionTableView.h"
#include "app/table/TransactionsCsv.h"
#include "app/widgets/Alert.h"
#include "app/widgets/SegmentedPicker.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/WidgetHelpers.h"

#include "store/PeriodLabel.h"
#include "store/Store.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QResizeEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace bw {

namespace {

// Entries that are not local files are skipped, so a mixed drag yields just its local part. A null
// or URL-free mime object gives an empty list, which the drag handlers take as "nothing to
// import".
QStringList localPaths(const QMimeData *mime)
{
    QStringList paths;
    if (!mime || !mime->hasUrls())
        return paths;
    for (const QUrl &url : mime->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

} // namespace

// The widgets must be built before the signals are connected and the updates run: the updates use
// the picker, the search field, the empty state and the overlay without checking for null. The
// selection comes first of all, in the initialiser list, because the table, bars, inspector and
// reports receive it as they are made.
MainWindow::MainWindow(Application &app, QWidget *parent)
    : QMainWindow(parent), m_app(app), m_selection(new TransactionSelection(&app.store(), this))
{
    setObjectName(QStringLiteral("mainWindow"));
    setMinimumSize(1000, 600);
    // Without this the window gets no drag events, and the drag and drop handlers below would not
    // run.
    setAcceptDrops(true);
    setUnifiedTitleAndToolBarOnMac(true);

    m_app.fillMenuBar(menuBar());
    buildToolbar();
    buildFrame();

    Store &s = store();
    // The connections name this window as the receiver, so they end with it even though the store
    // lives on.
    connect(&s, &Store::stateChanged, this, &MainWindow::updateContent);
    connect(&s, &Store::workspacesChanged, this, &MainWindow::updateTitle);
    connect(&s, &Store::workspaceIDChanged, this, &MainWindow::updateTitle);
    connect(&s, &Store::isImportingChanged, this, &MainWindow::updateOverlay);
    connect(&s, &Store::stateChanged, this, &MainWindow::updateStatementsButton);
    // The store's search can change from elsewhere, such as a report drill. While the user types,
    // the field already holds the store's text, and setting it again would move the cursor to the
    // end and clear the field's undo history, so equal text is left alone.
    connect(&s, &Store::searchChanged, this, [this] {
        if (m_search->text() != store().search())
            m_search->setText(store().search());
    });

    connectTable();
    connectSheets();
    // The signals report later changes; these calls show the state the store is already in when
    // the window opens.
    updateTitle();
    updateContent();
    updateStatementsButton();
    updateOverlay();
}

MainWindow::~MainWindow() = default;

Store &MainWindow::store()
{
    return m_app.store();
}

// ---- frame ------------------------------------------------------------------------------------

void MainWindow::buildToolbar()
{
    QToolBar *bar = addToolBar(QStringLiteral("Toolbar"));
    m_toolbar = bar;
    bar->setObjectName(QStringLiteral("toolbar"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setIconSize(QSize(18, 18));
    // Hiding this action takes the toolbar out of the window's context menu, where it could
    // otherwise be switched off.
    bar->toggleViewAction()->setVisible(false);

    // The view-mode picker stands in the middle, the buttons and the search field after it.
    auto *leading = new QWidget(bar);
    leading->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(leading);
    // The segments follow the order of allViewModes, so a segment's index is also the mode's
    // position in that list. The handler below turns an index into a mode that way, and setMode
    // turns a mode back into an index.
    QStringList modes;
    for (ViewMode mode : allViewModes)
        modes << toString(mode);
    m_picker = new SegmentedPicker(QStringLiteral("View"), modes, bar);
    m_picker->setObjectName(QStringLiteral("viewPicker"));
    m_picker->setFixedWidth(420);
    bar->addWidget(m_picker);
    connect(m_picker, &SegmentedPicker::activated, this, [this](int index) { setMode(allViewModes.at(index)); });
    auto *trailing = new QWidget(bar);
    trailing->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(trailing);

    // Makes one button and records its action. The object name matters as more than a label:
    // toolbarAction finds the button by it, so renaming one breaks such lookups.
    auto add = [this, bar](const QString &name, const QString &text, Symbol symbol, const QString &tip, auto slot) {
        QAction *action = bar->addAction(symbolIcon(symbol), text);
        action->setObjectName(name);
        action->setToolTip(tip);
        connect(action, &QAction::triggered, this, slot);
        m_toolbarActions << action;
        return action;
    };
    add(QStringLiteral("addStatements"), QStringLiteral("Add Statements"), Symbol::AddDocument,
        QStringLiteral("Add PDF or CSV statements, or a folder of statements"), [this] { openImportPanel(); });
    add(QStringLiteral("exportCSV"), QStringLiteral("Export CSV"), Symbol::Export,
        QStringLiteral("Export the transactions currently shown to a CSV file"), [this] { exportCSV(); });
    add(QStringLiteral("categoryRules"), QStringLiteral("Category Rules"), Symbol::RuleList,
        QStringLiteral("Edit the keywords used to auto-categorize transactions"), [this] { setShowRules(true); });
    // The tip is left empty because updateStatementsButton, which the constructor calls, sets both
    // icon and tip from the state of the statements. The action is kept for that purpose.
    m_statementsAction = add(QStringLiteral("statements"), QStringLiteral("Statements"), Symbol::Seal, QString(),
                             [this] { store().setShowStatements(true); });
    // The flag is read when the button is pressed, so each press flips the inspector from its
    // present state.
    add(QStringLiteral("details"), QStringLiteral("Details"), Symbol::SidebarRight,
        QStringLiteral("Show transaction details"), [this] { setShowInspector(!m_showInspector); });

    m_search = new QLineEdit(bar);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(QStringLiteral("Search: maverik, sinclair  (comma = OR)"));
    m_search->setClearButtonEnabled(true);
    m_search->setFixedWidth(270);
    // Files dropped on the field are statements to add, like anywhere else on the window.
    m_search->setAcceptDrops(false);
    // Filled before textChanged is connected, so showing the store's text does not write it
    // straight back.
    m_search->setText(store().search());
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) { store().setSearch(text); });
    bar->addWidget(m_search);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    fitToolbar();
}

// Runs on every resize and starts again from the roomiest layout, so a window that grows gets its
// button texts and full search field back.
void MainWindow::fitToolbar()
{
    constexpr int searchWidth = 270;
    constexpr int narrowestSearch = 150;
    // A toolbar that cannot hold everything moves its last items, the search field first, into
    // its overflow menu. The search is the main control, so the lesser buttons give way first.
    const int room = width();
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_search->setFixedWidth(searchWidth);
    if (m_toolbar->sizeHint().width() <= room)
        return;
    // The width is measured again without the texts, and the field gives up just what is still
    // missing. If the toolbar wants 1040 in a window 1000 wide, it is 40 over and the field
    // becomes 230; if it is 200 over, 70 would be left and the field stops at 150.
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const int over = m_toolbar->sizeHint().width() - room;
    if (over > 0)
        m_search->setFixedWidth(std::max(narrowestSearch, searchWidth - over));
}

// The splitter takes its children in the order they are created with it as parent: sidebar 0,
// detail column 1, inspector 2. The stretch factors, kept widths and sizes at the end go by these
// indices, so a new column or another order means changing them too.
void MainWindow::buildFrame()
{
    auto *central = new QWidget(this);
    auto *centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new SplitView(central);
    m_splitter->setObjectName(QStringLiteral("splitView"));
    // Dragging a divider stops at a column's minimum width instead of folding the column away.
    m_splitter->setChildrenCollapsible(false);
    centralLayout->addWidget(m_splitter);

    // The category sidebar's place (with the combined total and the workspace and account
    // switchers inside it).
    m_sidebar = new CategorySidebar(&store(), m_splitter);
    m_sidebar->setMinimumWidth(240);
    m_sidebar->setMaximumWidth(380);

    auto *detail = new QWidget(m_splitter);
    detail->setObjectName(QStringLiteral("detailColumn"));
    // Set here rather than left to the content, whose bars give way or take another line when
    // narrow: a wider minimum would push the sidebar's divider whenever a bar's content grows.
    detail->setMinimumWidth(detailMinimumWidth);
    auto *column = new QVBoxLayout(detail);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // No pointer to the bar is kept: it works through the store, and the detail column owns it.
    column->addWidget(new FilterBar(&store(), detail));
    column->addWidget(hairline(detail));

    m_content = new QStackedWidget(detail);
    m_content->setObjectName(QStringLiteral("content"));
    m_emptyState = new EmptyState(m_content);
    connect(m_emptyState, &EmptyState::importRequested, this, &MainWindow::openImportPanel);
    m_content->addWidget(m_emptyState);

    // Transactions: the selection bar (while rows are selected) above the table.
    m_transactionsView = new QWidget(m_content);
    m_transactionsView->setObjectName(QStringLiteral("transactionsView"));
    auto *transactions = new QVBoxLayout(m_transactionsView);
    transactions->setContentsMargins(0, 0, 0, 0);
    transactions->setSpacing(0);
    m_selectionBar = new SelectionBar(&store(), m_selection, m_transactionsView);
    m_selectionBar->setObjectName(QStringLiteral("selectionBar"));
    transactions->addWidget(m_selectionBar);
    // The table and the bar above it get the same selection object, so neither has to be told of
    // the other's changes.
    m_table = new TransactionTableView(&store(), m_selection, m_transactionsView);
    m_table->setObjectName(QStringLiteral("transactionTable"));
    transactions->addWidget(m_table, 1);
    m_content->addWidget(m_transactionsView);

    m_merchantsView = new MerchantSummary(&store(), m_content);
    m_content->addWidget(m_merchantsView);
    m_monthsView = new MonthSummary(&store(), m_content);
    m_content->addWidget(m_monthsView);
    auto *reports = new ReportsPane(&store(), m_app.settings(), m_selection, m_content);
    connect(reports, &ReportsPane::drillRequested, this, &MainWindow::followDrill);
    // The header's buttons act on the output of the drawing in which they were pressed; the
    // PDF's scope line counts the rows afresh.
    const auto pages = [this, reports](const ReportOutput &output) {
        // Kind and style are read when the button is pressed, so they are the choices of that
        // moment. Output without a chart has no style to work out, and bar merely fills the
        // argument.
        const ReportKind kind = reports->choices()->kind();
        const ChartStyle style = output.chart ? ReportsPane::effectiveStyle(*output.chart, reports->choices()->style())
                                              : ChartStyle::bar;
        return ReportExport::printable(kind, store().workspaceName(),
                                       ReportHeader::scopeText(store(), int(reports->sourcePositions().size())), output,
                                       style);
    };
    // Asked for at each export, so the proposed name follows a switch of workspace or report kind.
    // The handlers below hold copies of these lambdas, because the local ones are gone once the
    // frame is built.
    const auto fileBase = [this, reports] {
        return ReportExport::fileBase(store().workspaceName(), reports->choices()->kind());
    };
    connect(reports, &ReportsPane::exportCSVRequested, this,
            [this, fileBase](const ReportOutput &output) { ReportExport::exportCSV(this, output, fileBase()); });
    connect(reports, &ReportsPane::exportPDFRequested, this, [this, pages, fileBase](const ReportOutput &output) {
        ReportExport::savePDF(this, pages(output), fileBase());
    });
    connect(reports, &ReportsPane::printRequested, this,
            [this, pages](const ReportOutput &output) { ReportExport::print(this, pages(output)); });
    connect(reports, &ReportsPane::mapCategoriesRequested, this, [this](const QList<Row> &rows) {
        // open() returns at once and the sheet outlives this handler, so it is set to delete
        // itself when closed.
        auto *sheet = new ScheduleCMappingSheet(&store(), rows, this);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
    });
    m_reportsView = reports;
    m_content->addWidget(m_reportsView);
    column->addWidget(m_content, 1);

    column->addWidget(hairline(detail));
    // The copied note is the window's, bound both ways with the bar.
    auto *totalsBar = new TotalsBar(&store(), m_selection, detail);
    // The two connections would call each other without end if an unchanged note were announced
    // again; setCopiedNote returns early on an equal note, which ends the round.
    connect(this, &MainWindow::copiedNoteChanged, totalsBar, [this, totalsBar] { totalsBar->setCopiedNote(m_copiedNote); });
    connect(totalsBar, &TotalsBar::copiedNoteChanged, this, [this, totalsBar] { setCopiedNote(totalsBar->copiedNote()); });
    column->addWidget(totalsBar);

    // The transaction inspector, shown by "Details".
    m_inspector = new TransactionInspector(&store(), m_selection, m_splitter);
    m_inspector->setObjectName(QStringLiteral("inspector"));
    m_inspector->setMinimumWidth(260);
    // Matches the initial value of m_showInspector. setShowInspector returns early when the flag
    // does not change, so the two have to agree from the start.
    m_inspector->setVisible(false);

    // Width gained or lost by the window goes to the detail column, the one part with a stretch
    // factor above zero.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setStretchFactor(2, 0);
    // The side columns keep these widths until the person drags a divider.
    constexpr int sidebarWidth = 290;
    constexpr int inspectorWidth = 320;
    // Both widths fit the smallest window: 290 + 360 for the detail column + 320 is 970, within
    // the minimum of 1000, with 30 left for the dividers.
    m_splitter->setKeptWidth(0, sidebarWidth);
    m_splitter->setKeptWidth(2, inspectorWidth);
    m_splitter->setSizes({sidebarWidth, 990, inspectorWidth});

    // A child of the central widget but in no layout, so it floats over the columns. It watches
    // its parent for resizes and places itself.
    m_overlay = new ImportOverlay(central);
    setCentralWidget(central);
}

QSplitter *MainWindow::splitter() const
{
    return m_splitter;
}

// Gives null for a name no button has, so callers need to check the result.
QAction *MainWindow::toolbarAction(const QString &objectName) const
{
    for (QAction *action : m_toolbarActions) {
        if (action->objectName() == objectName)
            return action;
    }
    return nullptr;
}

QWidget *MainWindow::modeView(ViewMode mode) const
{
    switch (mode) {
    case ViewMode::Transactions:
        return m_transactionsView;
    case ViewMode::Merchants:
        return m_merchantsView;
    case ViewMode::Months:
        return m_monthsView;
    case ViewMode::Reports:
        return m_reportsView;
    }
    // Reached just by a value outside the enumeration. The switch has no default, which lets the
    // compiler point out a mode added without a view.
    return m_transactionsView;
}

QWidget *MainWindow::currentContent() const
{
    return m_content->currentWidget();
}

QString MainWindow::workspaceName() const
{
    return m_app.currentWorkspaceName();
}

// Depends on both the store's state and m_mode, so it runs when either changes. The mode is kept
// while the empty state is up, and the first transactions bring up the view that was chosen
// before.
void MainWindow::updateContent()
{
    // A workspace without transactions invites the user to add some, whatever the mode.
    QWidget *wanted = store().state().transactions.isEmpty() ? m_emptyState : modeView(m_mode);
    if (m_content->currentWidget() != wanted)
        m_content->setCurrentWidget(wanted);
}

void MainWindow::updateTitle()
{
    const QString name = workspaceName();
    // The application's name last: the desktop adds it to a title that does not already end in it.
    setWindowTitle(QStringLiteral("%1 — Brindlewick").arg(name));
    m_emptyState->setWorkspace(name);
}

void MainWindow::updateStatementsButton()
{
    const bool attention = store().statementsNeedAttention();
    // Icon and tip are set on each call, in both cases, so the warning goes away as soon as the
    // store no longer asks for attention.
    m_statementsAction->setIcon(symbolIcon(attention ? Symbol::Warning : Symbol::Seal));
    m_statementsAction->setToolTip(
        attention ? QStringLiteral("Some statements didn't check out against their balances, or months are missing")
                  : QStringLiteral("Statements, their balance checks, and which months each account covers"));
}

void MainWindow::updateOverlay()
{
    const bool importing = store().isImporting();
    if (importing) {
        // Placed before it is shown, because the panel takes its size and position from recentre
        // and would otherwise first appear wherever it was last put.
        m_overlay->recentre();
        m_overlay->show();
        m_overlay->raise();
    } else {
        m_overlay->hide();
    }
}

// ---- view state -------------------------------------------------------------------------------

void MainWindow::setMode(ViewMode mode)
{
    // The picker is set before the early return, so it is brought into line even when the mode
    // itself stays the same.
    m_picker->setCurrentIndex(int(std::find(allViewModes.begin(), allViewModes.end(), mode) - allViewModes.begin()));
    if (m_mode == mode)
        return;
    // updateContent reads m_mode, so the mode is stored first. The signal comes last, when
    // listeners already find the new view in place.
    m_mode = mode;
    updateContent();
    Q_EMIT modeChanged(mode);
}

const QSet<QString> &MainWindow::selection() const
{
    return m_selection->ids();
}

void MainWindow::setSelection(const QSet<QString> &ids)
{
    m_selection->setIds(ids);
}

const SortOrder &MainWindow::sortOrder() const
{
    return m_table->sortOrder();
}

void MainWindow::setSortOrder(const SortOrder &order)
{
    m_table->setSortOrder(order);
}

void MainWindow::connectTable()
{
    // What the table, its row menu and the selection bar need of the window.
    const auto newCategoryForRows = [this](const QSet<QString> &ids) {
        // A target fills just the field that belongs to its kind: rows carry ids and an empty
        // merchant key, a merchant the reverse.
        requestNewCategory({NewCategoryTarget::Kind::Rows, ids, {}});
    };
    const auto newCategoryForMerchant = [this](const QString &key) {
        requestNewCategory({NewCategoryTarget::Kind::Merchant, {}, key});
    };
    connect(m_table, &TransactionTableView::inspectorRequested, this, [this] { setShowInspector(true); });
    connect(m_table, &TransactionTableView::newCategoryRequested, this, newCategoryForRows);
    RowMenu *menu = m_table->rowMenu();
    connect(menu, &RowMenu::newCategoryRequested, this, newCategoryForRows);
    connect(menu, &RowMenu::merchantCategoryRequested, this, newCategoryForMerchant);
    connect(menu, &RowMenu::copyRequested, this, &MainWindow::copy);
    connect(menu, &RowMenu::relabelRequested, this, &MainWindow::requestRelabel);
    connect(m_selectionBar, &SelectionBar::newCategoryRequested, this, newCategoryForRows);
    connect(m_selectionBar, &SelectionBar::merchantCategoryRequested, this, newCategoryForMerchant);
    // Nothing about the rows is passed along, since the reports work on the same selection object.
    connect(m_selectionBar, &SelectionBar::chartRequested, this, [this] { setMode(ViewMode::Reports); });
}

void MainWindow::setShowInspector(bool show)
{
    if (m_showInspector == show)
        return;
    m_showInspector = show;
    // Visibility changes before the widths are applied, so that they are worked out for the
    // columns now on screen.
    m_inspector->setVisible(show);
    // The inspector takes its width from the detail column, never from the sidebar.
    m_splitter->applyKeptWidths();
    Q_EMIT showInspectorChanged(show);
}

void MainWindow::setCopiedNote(const std::optional<QString> &note)
{
    // Copying the same text twice in a row therefore announces nothing the second time. An unset
    // note and an empty one count as different.
    if (m_copiedNote == note)
        return;
    m_copiedNote = note;
    Q_EMIT copiedNoteChanged();
}

// ---- report drill -----------------------------------------------------------------------------

void MainWindow::followDrill(const ReportDrill &drill, std::optional<Direction> direction)
{
    Store &s = store();
    if (drill.kind() == ReportDrill::Kind::transaction) {
        // Selected before the direction changes, so that a transaction the new direction hides
        // is dropped again at once, as any selected row that a filter hides is.
        setSelection({drill.text()});
    }
    // Without a direction, as when the report line does not imply one, the store's present
    // direction stays in force.
    if (direction)
        s.setDirection(*direction);

    switch (drill.kind()) {
    case ReportDrill::Kind::category:
        s.setViewCategories({drill.text()});
        break;
    case ReportDrill::Kind::categories:
        s.setViewCategories(drill.categoryNames());
        break;
    case ReportDrill::Kind::merchant:
        s.setSearch(drill.text());
        break;
    case ReportDrill::Kind::account:
        // An account of another institution is only offered once every institution is.
        if (!s.accounts().contains(drill.text()))
            s.setInstitution(Store::allInstitutions);
        s.setAccount(drill.text());
        break;
    case ReportDrill::Kind::period: {
        const QDate start = drill.periodStart();
        // A period without a day names no label the filter bar offers; the period stays.
        if (!start.isValid())
            break;
        switch (drill.periodGrouping()) {
        case PeriodGrouping::month:
            s.setPeriod(PeriodLabel::month(start.year(), start.month()));
            break;
        case PeriodGrouping::quarter:
            // Whole-number division puts three months in each quarter: May gives (5 - 1) / 3 + 1 =
            // 2, December (12 - 1) / 3 + 1 = 4.
            s.setPeriod(PeriodLabel::quarter(start.year(), (start.month() - 1) / 3 + 1));
            break;
        case PeriodGrouping::year:
            s.setPeriod(PeriodLabel::fullYear(start.year()));
            break;
        }
        break;
    }
    // Nothing is left to do here, because the selection was made before the direction was set.
    case ReportDrill::Kind::transaction:
        break;
    }
    // Reached for every kind of drill, also when a period without a valid day left the filters as
    // they were.
    setMode(ViewMode::Transactions);
}

// ---- start-up ---------------------------------------------------------------------------------

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A window can be shown more than once, for example after being hidden, but the start-up steps
    // belong to its first appearance. The flag is set before they run, so a show event they might
    // cause does not start them again.
    if (!m_appeared) {
        m_appeared = true;
        runStartupSteps();
    }
}

void MainWindow::runStartupSteps()
{
    raise();
    activateWindow();
    store().setUndoStack(&m_app.undoStack());
    // Without a mode among the arguments, the window stays on its initial one, Transactions.
    if (const auto mode = viewModeFromArguments(m_app.arguments()))
        setMode(*mode);

    // Sheets and alerts that hang on the store's values appear with the window.
    syncStatementsSheet();
    syncLabelSheet();
    syncStorageProblem();

    // After the window has appeared, so the welcome window comes up in front of it.
    QTimer::singleShot(0, this, [this] {
        // Asked when the timer fires, once control is back in the event loop. The timer is tied to
        // this window and does not fire if the window is gone by then.
        if (!WelcomeWindow::isAccepted(m_app.settings()))
            m_app.showWelcome();
    });
}

// ---- drops ------------------------------------------------------------------------------------

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag without a local file is not accepted here, so the window does not offer itself as a
    // target for it.
    if (!localPaths(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent *event)
{
    // The same test as on entry, so the answer stays the same while the drag moves across the
    // window.
    if (!localPaths(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QStringList paths = localPaths(event->mimeData());
    event->acceptProposedAction();
    if (!paths.isEmpty())
        importPaths(paths);
}

// ---- import, export, copy ---------------------------------------------------------------------

void MainWindow::importPaths(const QStringList &paths)
{
    // Drops and the open panel both end here, so the two ways of adding statements are treated
    // alike.
    store().importURLs(paths);
}

void MainWindow::openImportPanel()
{
    // The panels are replaceable functions held by the application. When none is set, the request
    // ends quietly.
    if (!m_app.panels().chooseStatements)
        return;
    const QString message = QStringLiteral("Choose MACU, Self or Apple Card statement PDFs, Venmo statement CSVs, bank "
                                           "transaction export CSVs, or a folder that contains them. They'll be "
                                           "added to “%1”.")
                                .arg(workspaceName());
    // An empty list means that nothing was chosen, and no import is started.
    const QStringList paths = m_app.panels().chooseStatements(this, message);
    if (!paths.isEmpty())
        importPaths(paths);
}

QList<Row> MainWindow::exportRows() const
{
    // Goes through m_app because the window's own store() is not const and this method is.
    const Store &store = m_app.store();
    // Works on a copy, so sorting for the export leaves the store's rows in their own order. The
    // filters come from the store and the order from this window's table, so two windows can
    // export the same rows in different orders.
    QList<Row> rows = rowsAt(store.rows(), store.filteredPositions());
    sortRows(rows, m_table->sortOrder());
    return rows;
}

void MainWindow::exportCSV()
{
    if (!m_app.panels().chooseExportFile)
        return;
    // A workspace name may hold a slash, which would make the proposal a folder path.
    QString proposed = workspaceName() + QStringLiteral(" Transactions.csv");
    // A workspace called "Home/Work" is proposed as "Home-Work Transactions.csv".
    proposed.replace(u'/', u'-');
    const QString path = m_app.panels().chooseExportFile(this, proposed);
    if (!path.isEmpty())
        exportCSV(path);
}

bool MainWindow::exportCSV(const QString &path)
{
    QString reason;
    // The writer puts its explanation into reason, which the alert passes on to the user.
    if (TransactionsCsv::write(path, TransactionsCsv::text(exportRows()), &reason))
        return true;
    // The alert opens without waiting for an answer, so false is returned while it is still on
    // screen.
    showExportFailure(path, reason);
    return false;
}

void MainWindow::showExportFailure(const QString &path, const QString &reason)
{
    // Both values go into a single arg call, which fills the places in one pass. With two chained
    // calls, a file name containing "%2" would itself be replaced.
    auto *alert = new Alert(QStringLiteral("The CSV File Couldn't Be Saved"),
                            QStringLiteral("“%1” could not be written: %2").arg(QFileInfo(path).fileName(), reason), this);
    alert->setObjectName(QStringLiteral("exportFailure"));
    alert->addButton(QStringLiteral("OK"), Alert::Role::Default);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // Blocks this window until the alert is answered and leaves the other main windows usable.
    alert->setWindowModality(Qt::WindowModal);
    alert->open();
}

void MainWindow::copy(const QString &text)
{
    // setText replaces whatever the clipboard held, in every format.
    QGuiApplication::clipboard()->setText(text);
    // The note repeats the copied text in full and reaches the totals bar through
    // copiedNoteChanged.
    setCopiedNote(QStringLiteral("Copied ") + text);
}

} // namespace bw
