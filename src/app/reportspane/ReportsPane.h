#pragma once

#include "ReportHeader.h"
#include "app/widgets/DeferredRefresh.h"

#include "reports/ReportModel.h"
#include "store/Direction.h"
#include "store/Row.h"

#include <QWidget>

#include <optional>

class QLabel;
class QListWidget;
class QScrollArea;
class QSettings;
class QSplitter;
class QStackedWidget;

namespace bw {

class KPIRow;
class ReportChartView;
class ReportChoices;
class ReportTableView;
class Store;
class TransactionSelection;

// The main window's Reports mode: the list of report kinds, and beside it the chosen report,
// computed by the report engine from the rows the "Data" picker names: its header and controls,
// then the headline figures and chart over the report table, or a message when there are no rows.
//
// The report is computed again whenever anything it read changes (the rows, the filters, the
// check marks and Schedule C mapping, the selection, the kept choices), once per turn of the
// event loop however many of those change together, and only while the pane is shown.
class ReportsPane final : public QWidget
{
    Q_OBJECT

public:
    ReportsPane(Store *store, QSettings &settings, TransactionSelection *selection, QWidget *parent = nullptr);

    // The rows the report covers under the store's report source, as positions in the store's
    // rows (ascending), and as copies.
    QList<qsizetype> sourcePositions() const;
    QList<Row> sourceRows() const;
    // The report of the latest computation and the rows it covered.
    const ReportOutput &output() const { return m_output; }
    QList<Row> lastSourceRows() const;

    ReportMeasure measure() const { return m_measure; }
    void setMeasure(ReportMeasure measure);
    ReportChoices *choices() const { return m_choices; }

    // The kept style when the chart offers it, else the chart's first style.
    static ChartStyle effectiveStyle(const ReportChart &chart, ChartStyle kept);
    // The direction a drill without one of its own takes: the one the measure adds up.
    static Direction direction(ReportMeasure measure);
    static ReportMeasure measure(Direction direction);
    // The "No Transactions Selected" description: how to select rows and chart them, in the
    // selection bar's own key names and button title.
    static QString selectRowsHelp();

    // Follows a line back to its transactions: nothing for a line without a drill.
    void activate(const ReportLine &line);

    // Computes now instead of on the next turn of the event loop.
    void refreshNow();

    ReportHeader *header() const { return m_header; }
    QListWidget *kindList() const { return m_kinds; }
    KPIRow *kpiRow() const { return m_kpis; }
    ReportChartView *chartView() const { return m_chart; }
    ReportTableView *table() const { return m_table; }
    // The empty message while there are no rows, else the scroll area of the chart and table split.
    QWidget *currentBody() const;
    QWidget *emptyMessage() const { return m_empty; }
    QLabel *emptyTitle() const { return m_emptyTitle; }
    QLabel *emptyText() const { return m_emptyText; }
    int refreshCount() const { return m_refreshes; }

Q_SIGNALS:
    void drillRequested(const bw::ReportDrill &drill, std::optional<bw::Direction> direction);
    void mapCategoriesRequested(const QList<bw::Row> &rows);
    void exportCSVRequested(const bw::ReportOutput &output);
    void exportPDFRequested(const bw::ReportOutput &output);
    void printRequested(const bw::ReportOutput &output);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void scheduleRefresh();
    void showEmptyMessage(ReportSource source);
    void updateChartAreaMinimum();
    // Gives the body the room under the header, or in a short window the whole view once the
    // header is scrolled away.
    void fitBody();
    void scheduleFitBody();
    bool m_fitPending = false;

    Store *m_store;
    TransactionSelection *m_selection;
    ReportChoices *m_choices;
    ReportMeasure m_measure = ReportMeasure::spent;
    // A hidden pane computes when it is shown again.
    DeferredRefresh m_refresh{this, [this] {
        if (isVisible())
            refreshNow();
    }};
    int m_refreshes = 0;
    ReportOutput m_output;
    // The store's rows when the report was computed (shared, not copied) and the positions of
    // those it covered: copying every covered row on each refresh takes a frame's time.
    QList<Row> m_rows;
    QList<qsizetype> m_positions;

    QListWidget *m_kinds;
    ReportHeader *m_header;
    QStackedWidget *m_body = nullptr;
    QWidget *m_empty;
    QLabel *m_emptyIcon;
    QLabel *m_emptyTitle;
    QLabel *m_emptyText;
    QScrollArea *m_columnScroll;
    QSplitter *m_split;
    QWidget *m_chartArea;
    KPIRow *m_kpis;
    ReportChartView *m_chart;
    QWidget *m_chartSpace;
    ReportTableView *m_table;
};

} // namespace bw
