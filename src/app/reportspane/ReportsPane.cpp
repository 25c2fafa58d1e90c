#include "ReportsPane.h"

#include "KPIRow.h"
#include "ReportChartView.h"
#include "ReportChoices.h"
#include "ReportTableView.h"
#include "app/table/SelectionBar.h"
#include "app/table/TransactionSelection.h"
#include "app/widgets/Style.h"

#include "reports/ReportEngine.h"
#include "reports/TaxLine.h"
#include "store/Store.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QKeySequence>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace bw {

namespace {

QFrame *line(QFrame::Shape shape, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setFrameShape(shape);
    frame->setFrameShadow(QFrame::Plain);
    frame->setForegroundRole(QPalette::Mid);
    if (shape == QFrame::HLine)
        frame->setFixedHeight(1);
    else
        frame->setFixedWidth(1);
    return frame;
}

// The chart area's least height when it holds no more than one line of figures, the least
// height of a chart that still shows its legend, axes and some bars, and the table's least height
// (its header and a few lines).
constexpr int chartAreaMinimum = 180;
constexpr int chartMinimum = 150;
constexpr int tableMinimum = 140;

} // namespace

ReportsPane::ReportsPane(Store *store, QSettings &settings, TransactionSelection *selection, QWidget *parent)
    : QWidget(parent), m_store(store), m_selection(selection), m_choices(ReportChoices::of(settings))
{
    setObjectName(QStringLiteral("reportsPane"));
    // The controls of a wide report want more than the detail column has at the window's
    // smallest size; the pane gives way rather than widening the window's columns.
    setMinimumSize(560, 320);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // The kind list.
    auto *sidebar = new QWidget(this);
    sidebar->setFixedWidth(210);
    auto *sidebarLayout = new QVBoxLayout(sidebar);
    sidebarLayout->setContentsMargins(0, 8, 0, 0);
    sidebarLayout->setSpacing(4);
    auto *section = new QLabel(QStringLiteral("Reports"), sidebar);
    QFont sectionFont = Style::captionFont();
    sectionFont.setWeight(QFont::DemiBold);
    section->setFont(sectionFont);
    section->setContentsMargins(12, 0, 0, 0);
    Style::makeSecondary(section);
    m_kinds = new QListWidget(sidebar);
    m_kinds->setObjectName(QStringLiteral("reportKinds"));
    m_kinds->setFrameShape(QFrame::NoFrame);
    m_kinds->setSelectionMode(QAbstractItemView::SingleSelection);
    m_kinds->setStyleSheet(QStringLiteral("QListWidget { background: transparent; } "
                                          "QListWidget::item { padding: 4px 10px; border-radius: 5px; } "
                                          "QListWidget::item:selected { background: palette(highlight); "
                                          "color: palette(highlighted-text); }"));
    m_kinds->setContentsMargins(6, 0, 6, 0);
    for (ReportKind kind : allCases<ReportKind>())
        m_kinds->addItem(new QListWidgetItem(rawValue(kind), m_kinds));
    connect(m_kinds, &QListWidget::currentRowChanged, this, [this](int row) {
        // Clicking beside the rows selects nothing; the kind stays.
        if (row >= 0 && row < int(allCases<ReportKind>().size()))
            m_choices->setKind(allCases<ReportKind>().at(row));
    });
    connect(m_kinds, &QListWidget::itemSelectionChanged, this, [this] {
        if (m_kinds->selectedItems().isEmpty())
            scheduleRefresh();
    });
    sidebarLayout->addWidget(section);
    sidebarLayout->addWidget(m_kinds, 1);
    row->addWidget(sidebar);
    row->addWidget(line(QFrame::VLine, this));

    // The report column: the one scroll area of the pane. In a window tall enough for the header,
    // the chart area and the table, it does not scroll; in a shorter one it scrolls the header
    // away, and the chart area and the table then share the whole view (fitBody()).
    m_columnScroll = new QScrollArea(this);
    m_columnScroll->setObjectName(QStringLiteral("reportScroll"));
    m_columnScroll->setFrameShape(QFrame::NoFrame);
    m_columnScroll->setWidgetResizable(true);
    m_columnScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_columnScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *column = new QWidget(m_columnScroll);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    m_header = new ReportHeader(store, column);
    m_header->installEventFilter(this);
    columnLayout->addWidget(m_header);
    columnLayout->addWidget(line(QFrame::HLine, column));
    m_body = new QStackedWidget(column);
    columnLayout->addWidget(m_body);
    columnLayout->addStretch(1);
    m_columnScroll->setWidget(column);
    m_columnScroll->viewport()->installEventFilter(this);
    row->addWidget(m_columnScroll, 1);

    // The empty message.
    m_empty = new QWidget(m_body);
    m_empty->setObjectName(QStringLiteral("reportEmptyMessage"));
    auto *emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->addStretch(1);
    m_emptyIcon = new QLabel(m_empty);
    m_emptyIcon->setAlignment(Qt::AlignCenter);
    m_emptyTitle = new QLabel(m_empty);
    m_emptyTitle->setObjectName(QStringLiteral("reportEmptyTitle"));
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    m_emptyTitle->setFont(Style::titleFont(2, QFont::Bold));
    m_emptyText = new QLabel(m_empty);
    m_emptyText->setObjectName(QStringLiteral("reportEmptyText"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);
    Style::makeSecondary(m_emptyText);
    emptyLayout->addWidget(m_emptyIcon);
    emptyLayout->addWidget(m_emptyTitle);
    emptyLayout->addWidget(m_emptyText);
    emptyLayout->addStretch(1);
    m_body->addWidget(m_empty);

    // Chart area over table. The split keeps the room its parts need, rather than the chart
    // being squeezed until its axis texts run into the table's header: the column scrolls.
    m_split = new QSplitter(Qt::Vertical, m_body);
    m_split->setObjectName(QStringLiteral("reportSplit"));
    m_split->setChildrenCollapsible(false);
    m_chartArea = new QWidget(m_split);
    m_chartArea->setMinimumHeight(chartAreaMinimum);
    m_chartArea->installEventFilter(this);
    auto *chartLayout = new QVBoxLayout(m_chartArea);
    chartLayout->setContentsMargins(14, 14, 14, 14);
    chartLayout->setSpacing(10);
    // Many figures in a narrow window go on to a second line rather than being cut.
    m_kpis = new KPIRow(m_chartArea);
    m_kpis->setObjectName(QStringLiteral("kpiRow"));
    m_chart = new ReportChartView(m_chartArea);
    m_chart->setObjectName(QStringLiteral("reportChart"));
    m_chart->setMinimumHeight(chartMinimum);
    m_chartSpace = new QWidget(m_chartArea);
    chartLayout->addWidget(m_kpis);
    chartLayout->addWidget(m_chart, 1);
    chartLayout->addWidget(m_chartSpace, 1);
    m_table = new ReportTableView(m_split);
    m_table->setObjectName(QStringLiteral("reportTable"));
    m_table->setMinimumHeight(tableMinimum);
    m_split->addWidget(m_chartArea);
    m_split->addWidget(m_table);
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
    m_split->setSizes({320, 400});
    m_body->addWidget(m_split);

    connect(m_table, &ReportTableView::lineActivated, this, &ReportsPane::activate);
    connect(m_header, &ReportHeader::measureChosen, this, &ReportsPane::setMeasure);
    connect(m_header, &ReportHeader::groupingChosen, m_choices, &ReportChoices::setGrouping);
    connect(m_header, &ReportHeader::topNChosen, m_choices, &ReportChoices::setTopN);
    connect(m_header, &ReportHeader::styleChosen, m_choices, &ReportChoices::setStyle);
    connect(m_header, &ReportHeader::mapCategoriesClicked, this, [this] { Q_EMIT mapCategoriesRequested(lastSourceRows()); });
    connect(m_header, &ReportHeader::exportCSVClicked, this, [this] { Q_EMIT exportCSVRequested(m_output); });
    connect(m_header, &ReportHeader::exportPDFClicked, this, [this] { Q_EMIT exportPDFRequested(m_output); });
    connect(m_header, &ReportHeader::printClicked, this, [this] { Q_EMIT printRequested(m_output); });

    connect(m_choices, &ReportChoices::changed, this, &ReportsPane::scheduleRefresh);
    connect(m_selection, &TransactionSelection::changed, this, [this] {
        if (m_store->reportSource() == ReportSource::Selected)
            scheduleRefresh();
    });
    connect(store, &Store::directionChanged, this, [this] { setMeasure(measure(m_store->direction())); });
    for (auto signal : {&Store::shownRowsChanged, &Store::stateChanged, &Store::reportSourceChanged})
        connect(store, signal, this, &ReportsPane::scheduleRefresh);

    m_measure = measure(store->direction());
}

// ---- choices ----------------------------------------------------------------------------------

Direction ReportsPane::direction(ReportMeasure measure)
{
    switch (measure) {
    case ReportMeasure::spent:
        return Direction::Out;
    case ReportMeasure::moneyIn:
        return Direction::Inflow;
    case ReportMeasure::net:
        return Direction::Both;
    }
    return Direction::Both;
}

ReportMeasure ReportsPane::measure(Direction direction)
{
    switch (direction) {
    case Direction::Out:
        return ReportMeasure::spent;
    case Direction::Inflow:
        return ReportMeasure::moneyIn;
    case Direction::Both:
        return ReportMeasure::net;
    }
    return ReportMeasure::net;
}

ChartStyle ReportsPane::effectiveStyle(const ReportChart &chart, ChartStyle kept)
{
    if (chart.styles.contains(kept) || chart.styles.isEmpty())
        return kept;
    return chart.styles.first();
}

void ReportsPane::setMeasure(ReportMeasure measure)
{
    if (m_measure == measure)
        return;
    m_measure = measure;
    scheduleRefresh();
}

// ---- rows and computation ---------------------------------------------------------------------

QList<qsizetype> ReportsPane::sourcePositions() const
{
    // The money direction never narrows a report: the measure decides what it adds up.
    switch (m_store->reportSource()) {
    case ReportSource::Shown:
        return m_store->positionsFiltered(Direction::Both, true);
    case ReportSource::Selected: {
        QList<qsizetype> positions;
        if (m_selection->isEmpty())
            return positions;
        const QList<Row> &rows = m_store->rows();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (m_selection->contains(rows.at(i).id()))
                positions.append(i);
        }
        return positions;
    }
    case ReportSource::Checked: {
        QList<qsizetype> positions = m_store->positionsFiltered(Direction::Both, false);
        const QSet<QString> &checked = m_store->state().checked;
        const QList<Row> &rows = m_store->rows();
        positions.removeIf([&](qsizetype i) { return !checked.contains(rows.at(i).id()); });
        return positions;
    }
    }
    return {};
}


QList<Row> ReportsPane::sourceRows() const
{
    return rowsAt(m_store->rows(), sourcePositions());
}

QList<Row> ReportsPane::lastSourceRows() const
{
    return rowsAt(m_rows, m_positions);
}

void ReportsPane::scheduleRefresh()
{
    m_refresh.schedule();
}

void ReportsPane::refreshNow()
{
    m_refresh.cancel();
    ++m_refreshes;
    const ReportKind kind = m_choices->kind();

    ReportEngine engine;
    engine.rows = m_store->rows();
    engine.positions = sourcePositions();
    engine.isRefund = &bw::isSpendingRefund;
    engine.measure = m_measure;
    engine.grouping = m_choices->grouping();
    engine.topN = m_choices->topN();
    engine.includesOwnTransfers = !m_store->hideOwnTransfers();
    const QMap<QString, QString> mapping = m_store->state().taxLines;
    engine.taxLine = [mapping](const QString &category) { return taxLineFor(category, mapping); };
    // Computed also without rows: the header reads the chart's styles and the note.
    m_output = engine.run(kind);
    m_rows = std::move(engine.rows);
    m_positions = std::move(*engine.positions);

    const int row = int(std::find(allCases<ReportKind>().begin(), allCases<ReportKind>().end(), kind)
                        - allCases<ReportKind>().begin());
    if (m_kinds->currentRow() != row || m_kinds->selectedItems().isEmpty()) {
        const QSignalBlocker blocker(m_kinds);
        m_kinds->setCurrentRow(row);
    }

    const ChartStyle style = m_output.chart ? effectiveStyle(*m_output.chart, m_choices->style()) : m_choices->style();
    m_header->showReport(m_output, int(m_positions.size()),
                         {kind, m_choices->grouping(), m_choices->topN(), m_choices->style(), m_measure});

    if (m_positions.isEmpty()) {
        showEmptyMessage(m_store->reportSource());
        m_table->setTable({});
        return;
    }
    m_body->setCurrentWidget(m_split);
    m_kpis->setKPIs(m_output.kpis);
    m_kpis->setVisible(!m_output.kpis.isEmpty());
    const bool chart = m_output.chart && !m_output.chart->points.isEmpty();
    if (chart)
        m_chart->setChart(*m_output.chart, style);
    m_chart->setVisible(chart);
    m_chartSpace->setVisible(!chart);
    m_table->setTable(m_output.table);
    updateChartAreaMinimum();
    fitBody();
}

QString ReportsPane::selectRowsHelp()
{
    // The keys as the selection bar's hint names them, and its button by its title.
    const QString selectAll = QKeySequence(QKeySequence::SelectAll).toString(QKeySequence::NativeText);
    return QStringLiteral("In the Transactions view, select rows (%1 or %2 for several, %3 for all), then click %4.")
        .arg(SelectionBar::clickWith(Qt::ControlModifier), SelectionBar::clickWith(Qt::ShiftModifier), selectAll,
             SelectionBar::chartButtonTitle());
}

void ReportsPane::showEmptyMessage(ReportSource source)
{
    QStyle::StandardPixmap icon = QStyle::SP_FileDialogListView;
    switch (source) {
    case ReportSource::Shown:
        m_emptyTitle->setText(QStringLiteral("No Transactions"));
        m_emptyText->setText(QStringLiteral("Nothing matches the current filters. Try All Dates or All Accounts."));
        icon = QStyle::SP_FileDialogContentsView;
        break;
    case ReportSource::Selected:
        m_emptyTitle->setText(QStringLiteral("No Transactions Selected"));
        m_emptyText->setText(selectRowsHelp());
        icon = QStyle::SP_ArrowUp;
        break;
    case ReportSource::Checked:
        m_emptyTitle->setText(QStringLiteral("No Checked Transactions"));
        m_emptyText->setText(QStringLiteral("None of the transactions in the current filters are check-marked."));
        icon = QStyle::SP_DialogApplyButton;
        break;
    }
    m_emptyIcon->setPixmap(style()->standardIcon(icon).pixmap(40, 40));
    m_body->setCurrentWidget(m_empty);
    fitBody();
}

bool ReportsPane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_chartArea && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        updateChartAreaMinimum();
    else if ((watched == m_columnScroll->viewport() || watched == m_header) && event->type() == QEvent::Resize)
        scheduleFitBody();
    return QWidget::eventFilter(watched, event);
}

void ReportsPane::scheduleFitBody()
{
    // After the layout pass that resized the view or the header: fitting the body inside it would
    // resize the content again before that pass ends.
    if (m_fitPending)
        return;
    m_fitPending = true;
    QMetaObject::invokeMethod(this, [this] {
        m_fitPending = false;
        fitBody();
    }, Qt::QueuedConnection);
}

void ReportsPane::fitBody()
{
    if (!m_body || !m_body->currentWidget())
        return;
    const int view = m_columnScroll->viewport()->height();
    const int least = m_body->currentWidget()->minimumSizeHint().height();
    // Under the header and its divider when both fit; otherwise the whole view, so that scrolling
    // the header away shows the chart area and the table's first lines together.
    int height = view - m_header->height() - 1;
    if (height < least)
        height = std::max(least, view);
    if (m_body->minimumHeight() != height || m_body->maximumHeight() != height)
        m_body->setFixedHeight(height);
}

void ReportsPane::updateChartAreaMinimum()
{
    // The splitter reads a fixed least height and knows nothing of figures wrapping on to more
    // lines in a narrow pane: the least height follows the width so the chart is never pushed
    // below its own least height, nor out of the area over the table.
    const QVBoxLayout *layout = static_cast<QVBoxLayout *>(m_chartArea->layout());
    const QMargins margins = layout->contentsMargins();
    int needed = margins.top() + margins.bottom();
    if (!m_kpis->isHidden()) {
        needed += m_kpis->heightForWidth(m_chartArea->width() - margins.left() - margins.right());
        needed += layout->spacing();
    }
    needed += m_chart->isHidden() ? 0 : chartMinimum;
    const int minimum = std::max(chartAreaMinimum, needed);
    if (m_chartArea->minimumHeight() != minimum) {
        m_chartArea->setMinimumHeight(minimum);
        scheduleFitBody();
    }
}

QWidget *ReportsPane::currentBody() const
{
    return m_body->currentWidget();
}

void ReportsPane::activate(const ReportLine &line)
{
    if (!line.drill)
        return;
    const Direction direction = line.drillDirection.value_or(ReportsPane::direction(m_measure));
    Q_EMIT drillRequested(*line.drill, direction);
}

void ReportsPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // Each showing starts from the filter bar's direction.
    m_measure = measure(m_store->direction());
    refreshNow();
}

} // namespace bw
