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

// The axis texts and series colours are the pane chart's (ReportChartView::shortMoney and
// ReportChartView::colors), so a printed report reads like the one on screen.

void draw(QPainter &painter, const QRectF &area, const ReportChart &chart, ChartStyle style);

} // namespace ReportPrintChart
} // namespace bw
