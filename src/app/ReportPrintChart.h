#pragma once

#include "reports/ReportModel.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

namespace bw {

// The chart of a printed report, drawn straight onto the page so that it stays vector in a PDF:
// vertical or horizontal bars, lines, or a ring-shaped pie, in the print sizes (at most 12
// category marks, 12 rows of horizontal bars, 7-point row labels).
namespace ReportPrintChart {

// "$1.2K", "-$2.5K", "$12K", "$1.5M", "$999": money on a chart axis or in a narrow column.
QString shortMoney(double value);

// The 13 series colours, and the first n of them repeated cyclically.
QList<QColor> colors(int count);

// The pie's slices: positive values only, the largest nine and everything else as one
// "All others" slice at the end.
QList<ReportChartPoint> pieSlices(const ReportChart &chart);

void draw(QPainter &painter, const QRectF &area, const ReportChart &chart, ChartStyle style);

} // namespace ReportPrintChart
} // namespace bw
