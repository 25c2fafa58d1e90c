#pragma once

#include "reports/ReportModel.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QWidget>

class QChart;
class QFontMetrics;
class QAbstractSeries;
class QChartView;
class QGraphicsSimpleTextItem;

namespace bw {

// The chart of one computed report in one style: vertical or horizontal bars, lines, or a
// ring-shaped pie, drawn with Qt Charts. The pane shows it above the table; a printed page
// shows it with `printing` set (fewer axis labels, at most 12 horizontal rows, no scrolling).
// Everything is computed afresh from the three inputs on every setChart().
class ReportChartView final : public QWidget
{
    Q_OBJECT

public:
    explicit ReportChartView(QWidget *parent = nullptr, bool printing = false);

    void setChart(const ReportChart &chart, ChartStyle style);

    QChart *chart() const;
    QChartView *chartView() const { return m_view; }
    // The room between the pie's ring and its legend.
    static constexpr int pieLegendGap = 16;
    // The pie's legend as drawn, one text per slice; empty for the other drawings.
    QStringList pieLegendTexts() const;
    QWidget *pieLegend() const { return m_pieLegend; }
    // The labels of the category axis of vertical bars and lines, one per mark, as drawn.
    QList<QGraphicsSimpleTextItem *> periodLabels() const { return m_periodLabels; }
    // The height the horizontal bars take on screen; 0 for the other drawings.
    int contentHeight() const { return m_contentHeight; }

    // "$1.2K", "-$2.5K", "$12K", "$1.5M", "$1000": the amount axes' labels.
    static QString shortMoney(double value);
    // The standard palette (blue, green, orange … gray) repeated to n entries.
    static QList<QColor> colors(int n);
    // The distinct series names in the order of their first point.
    static QStringList seriesNames(const ReportChart &chart);
    // The positions of the labels that get a mark on the category axis: all of them up to 16
    // (12 in print), else every step-th so that no more than that many remain.
    static QList<int> markedLabels(int labelCount, bool printing);
    // The height of one row of horizontal bars.
    static int rowHeight(const ReportChart &chart);
    // The names of horizontal rows as the axis shows them: shortened in the middle to width,
    // each name still told apart from the others.
    static QStringList rowNames(const QStringList &labels, const QFontMetrics &metrics, int width);
    // Round tick values covering the range, zero included.
    static QList<double> ticks(double low, double high, int wanted = 5);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Shortens the row names of horizontal bars to the room the chart's width leaves them.
    void fitRowNames();
    // Sizes the pie's ring to the room its legend leaves beside it.
    void fitPie();
    // Gives the category axis of vertical bars and lines its marked labels, drawn by the view.
    void markPeriods(const QStringList &labels, QAbstractSeries *series);
    // Places those labels under their categories.
    void placePeriodLabels();
    void drawBars(const ReportChart &chart, bool horizontal);
    void drawLines(const ReportChart &chart);
    void drawPie(const ReportChart &chart);

    bool m_printing;
    // What holds the chart's view when it is not laid out directly: the scroll area of
    // horizontal bars, the row of ring and legend of a pie.
    QWidget *m_holder = nullptr;
    QWidget *m_pieLegend = nullptr;
    // The category axis's marks: each label's position among the categories, and its text item.
    QList<int> m_periodMarks;
    QList<QGraphicsSimpleTextItem *> m_periodLabels;
    QAbstractSeries *m_periodSeries = nullptr;
    QChartView *m_view = nullptr;
    int m_contentHeight = 0;
    // The row names of horizontal bars on screen, in the axis's order, and their font.
    QStringList m_rowLabels;
    QFont m_rowFont;
};

} // namespace bw
