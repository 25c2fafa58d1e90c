/*
 * Draws a report's chart straight onto a printed page, in page points. draw() sends a pie to
 * drawPie() and other styles to drawBarsOrLines(), which takes space for legend and axis labels,
 * fits a value axis to the data and then draws the marks over the grid. Series and categories are
 * identified by their position in lists built from the chart; that position decides both a mark's
 * place and its colour. The axis and the bars must treat points alike, or marks would run past the
 * axis.
 */
#include "ReportPrintChart.h"

#include "ReportChartView.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace bw::ReportPrintChart {

namespace {

// Beyond this many categories along the bottom, labels are thinned out but every category is still
// drawn.
constexpr int categoryMarkLimit = 12;
// Horizontal bars are different: rows beyond this number are dropped altogether, so the first ones
// in the chart's order remain.
constexpr int horizontalRowLimit = 12;

// In page points, as on the rest of the page (see ReportPages).
QFont chartFont(const QPainter &painter, double points)
{
    QFont font;
    font.setPointSizeF(points * 72.0 / painter.device()->logicalDpiY());
    return font;
}

// The names in order of first appearance. A name's index here is also its index in the palette, so
// the legend and the marks agree.
QStringList seriesNames(const ReportChart &chart)
{
    QStringList names;
    for (const ReportChartPoint &p : chart.points) {
        if (!names.contains(p.series))
            names.append(p.series);
    }
    return names;
}

QStringList categoryLabels(const ReportChart &chart)
{
    // The chart's own list sets the order and may hold categories without points, which keep an
    // empty place on the axis. Otherwise the points give the labels in order of appearance.
    if (!chart.labels.isEmpty())
        return chart.labels;
    QStringList labels;
    for (const ReportChartPoint &p : chart.points) {
        if (!labels.contains(p.label))
            labels.append(p.label);
    }
    return labels;
}

// Round tick values covering [low, high], zero included.
QList<double> ticks(double low, double high)
{
    low = std::min(low, 0.0);
    high = std::max(high, 0.0);
    // When all values are zero the axis runs from 0 to 1. A range of zero would break the
    // logarithm below and the division in valuePos().
    if (high - low <= 0)
        high = low + 1;
    const double rough = (high - low) / 5;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    double step = magnitude;
    // Takes the first of 1, 2, 5 or 10 times the power of ten that reaches a fifth of the range.
    // For 0 to 870 that fifth is 174, so the step is 200 and the ticks run from 0 to 1000.
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        step = m * magnitude;
        if (step >= rough)
            break;
    }
    QList<double> out;
    // Starts at the multiple of the step at or below the low end and goes on until a tick reaches
    // the high end. The factor just under 1 avoids one tick too many when the high end is itself a
    // multiple: up to 800 in steps of 200 ends at 800.
    for (double v = std::floor(low / step) * step; v <= high + step * 0.999; v += step)
        out.append(std::abs(v) < step * 1e-9 ? 0.0 : v);
    return out;
}

// The lowest and highest extent of the marks: stacked bars add up per category and sign.
std::pair<double, double> extent(const ReportChart &chart, bool stacking, const QStringList &shown)
{
    double low = 0, high = 0;
    QHash<QString, std::pair<double, double>> stacks;
    for (const ReportChartPoint &p : chart.points) {
        // Points of dropped rows must not stretch the axis, and a NaN value has no position; the
        // drawing code skips the same points.
        if (!shown.contains(p.label) || std::isnan(p.value))
            continue;
        if (stacking) {
            // Positive and negative values pile up separately from zero. The values 30, -10 and 20
            // under one label reach from -10 to 50.
            auto &s = stacks[p.label];
            (p.value < 0 ? s.first : s.second) += p.value;
            low = std::min(low, s.first);
            high = std::max(high, s.second);
        } else {
            low = std::min(low, p.value);
            high = std::max(high, p.value);
        }
    }
    return {low, high};
}

// Draws one row of colour squares and names along the bottom of the area and returns the height it
// used, with a gap of 4, for the caller to take off the plot.
double drawLegend(QPainter &painter, const QRectF &area, const QStringList &names, const QList<QColor> &palette)
{
    const QFont font = chartFont(painter, 7);
    const QFontMetricsF metrics(font, painter.device());
    painter.setFont(font);
    double x = area.left();
    const double y = area.bottom() - metrics.height();
    for (qsizetype i = 0; i < names.size(); ++i) {
        // The square is 6 points wide and centred on the line's height. The palette needs a colour
        // for each name.
        painter.fillRect(QRectF(x, y + metrics.height() / 2 - 3, 6, 6), palette.at(i));
        painter.setPen(Qt::black);
        painter.drawText(QPointF(x + 9, y + metrics.ascent()), names.at(i));
        x += 9 + metrics.horizontalAdvance(names.at(i)) + 10;
    }
    return metrics.height() + 4;
}

void drawBarsOrLines(QPainter &painter, QRectF area, const ReportChart &chart, ChartStyle style)
{
    const QStringList series = seriesNames(chart);
    const QList<QColor> palette = ReportChartView::colors(int(series.size()));
    // A single series needs no legend. The area is a copy, so moving its bottom up leaves the
    // caller's rectangle alone.
    if (series.size() >= 2)
        area.setBottom(area.bottom() - drawLegend(painter, area, series, palette));

    const bool horizontal = style == ChartStyle::bar && chart.horizontal;
    QStringList labels = categoryLabels(chart);
    if (horizontal && labels.size() > horizontalRowLimit)
        labels = labels.mid(0, horizontalRowLimit);
    // A single series counts as stacked too, so that several of its points under one label add up
    // instead of covering each other.
    const bool stacking = style == ChartStyle::bar && (chart.stacked || series.size() == 1);
    const auto [low, high] = extent(chart, stacking, labels);
    // These texts are only printed; points are matched by the entries of labels, and both lists
    // are read with the same index.
    const QStringList shownLabels = chart.shownLabels(labels);
    const QList<double> tickValues = ticks(low, high);
    // The axis ends on its outer ticks, not on the data, so the outermost grid lines frame the
    // plot.
    const double axisLow = tickValues.constFirst(), axisHigh = tickValues.constLast();

    const QFont axisFont = chartFont(painter, 7);
    const QFontMetricsF metrics(axisFont, painter.device());
    painter.setFont(axisFont);

    double labelWidth = 0;
    if (horizontal) {
        for (const QString &l : shownLabels)
            labelWidth = std::max(labelWidth, metrics.horizontalAdvance(l));
        // Long category names may take up to a third of the width; what does not fit is cut with
        // an ellipsis when drawn.
        labelWidth = std::min(labelWidth + 6, area.width() / 3);
    } else {
        for (double t : tickValues)
            labelWidth = std::max(labelWidth, metrics.horizontalAdvance(ReportChartView::shortMoney(t)) + 4);
    }
    // Below the plot there is room for one line of axis text. All space for labels is settled
    // here, before any position is computed.
    const QRectF plot(area.left() + labelWidth, area.top() + 4, area.width() - labelWidth - 4,
                      area.height() - metrics.height() - 8);
    // Maps an amount to a coordinate. On an axis from -200 to 800, zero lies at a share of 0.2.
    // Upright charts measure from the bottom up, because y grows downwards on the page.
    const auto valuePos = [&](double v) {
        const double share = (v - axisLow) / (axisHigh - axisLow);
        return horizontal ? plot.left() + share * plot.width() : plot.bottom() - share * plot.height();
    };

    // The amount axis: a grid line and a short money label per tick.
    painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    // The grid goes first so that bars and lines cover it.
    for (double t : tickValues) {
        const double p = valuePos(t);
        if (horizontal)
            painter.drawLine(QPointF(p, plot.top()), QPointF(p, plot.bottom()));
        else
            painter.drawLine(QPointF(plot.left(), p), QPointF(plot.right(), p));
    }
    painter.setPen(QColor(0, 0, 0, 160));
    for (double t : tickValues) {
        const double p = valuePos(t);
        const QString text = ReportChartView::shortMoney(t);
        if (horizontal)
            painter.drawText(QRectF(p - 30, plot.bottom() + 2, 60, metrics.height()), Qt::AlignHCenter, text);
        else
            painter.drawText(QRectF(area.left(), p - metrics.height() / 2, labelWidth - 4, metrics.height()),
                             Qt::AlignRight | Qt::AlignVCenter, text);
    }

    // At least 1, so a chart without categories does not divide by zero.
    const qsizetype n = std::max<qsizetype>(1, labels.size());
    const double band = (horizontal ? plot.height() : plot.width()) / double(n);
    // Category labels: every one when they fit the limit, else every step-th.
    const int step = horizontal || labels.size() <= categoryMarkLimit
                         ? 1
                         : int(std::ceil(double(labels.size()) / categoryMarkLimit));
    // With 30 labels the step is ceil(30 / 12) = 3, so labels 0, 3, 6 and so on are printed, each
    // centred on its own band and allowed the width of three.
    for (qsizetype i = 0; i < labels.size(); i += step) {
        const double c = (horizontal ? plot.top() : plot.left()) + band * (double(i) + 0.5);
        if (horizontal)
            painter.drawText(QRectF(area.left(), c - band / 2, labelWidth - 6, band), Qt::AlignLeft | Qt::AlignVCenter,
                             metrics.elidedText(shownLabels.at(i), Qt::ElideRight, labelWidth - 6));
        else
            painter.drawText(QRectF(c - band * step / 2, plot.bottom() + 2, band * step, metrics.height()),
                             Qt::AlignHCenter, metrics.elidedText(shownLabels.at(i), Qt::ElideRight, band * step));
    }

    const auto seriesIndex = [&](const QString &name) { return series.indexOf(name); };
    if (style == ChartStyle::line) {
        for (qsizetype s = 0; s < series.size(); ++s) {
            QPainterPath path;
            QList<QPointF> marks;
            for (const ReportChartPoint &p : chart.points) {
                const qsizetype i = labels.indexOf(p.label);
                // Skipped points leave no gap: the line runs straight from the previous valid
                // point to the next, in the order the chart lists them.
                if (p.series != series.at(s) || i < 0 || std::isnan(p.value))
                    continue;
                const QPointF at(plot.left() + band * (double(i) + 0.5), valuePos(p.value));
                if (marks.isEmpty())
                    path.moveTo(at);
                else
                    path.lineTo(at);
                marks.append(at);
            }
            painter.setPen(QPen(palette.at(s), 1.5));
            // Without this the brush left from the previous series' marks would fill the area
            // under the path.
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(path);
            painter.setBrush(palette.at(s));
            for (const QPointF &m : marks)
                painter.drawEllipse(m, 2, 2);
        }
        return;
    }

    QHash<QString, std::pair<double, double>> stacks;
    // A tenth of the band stays free on each side. In a band of 50 the bars share 40, starting at
    // 5.
    const double inner = band * 0.8;
    for (const ReportChartPoint &p : chart.points) {
        const qsizetype i = labels.indexOf(p.label);
        if (i < 0 || std::isnan(p.value))
            continue;
        double from = 0, to = p.value;
        double offset = band * i + (band - inner) / 2, thickness = inner;
        if (stacking) {
            auto &s = stacks[p.label];
            // A reference into the stack, so assigning to it below moves the starting point for
            // the next bar of the same sign. After 30, a value of 20 is drawn from 30 to 50, while
            // -10 starts at zero.
            double &base = p.value < 0 ? s.first : s.second;
            from = base;
            to = base + p.value;
            base = to;
        } else {
            // Side by side, each series keeps its own slot, even where another has no point. Two
            // series in a band of 50 are 20 wide each, at 5 and 25.
            thickness = inner / double(series.size());
            offset += thickness * double(seriesIndex(p.series));
        }
        // Either end may be the smaller coordinate, depending on sign and direction; taking the
        // minimum and the absolute difference gives a rectangle of positive size.
        const double a = valuePos(from), b = valuePos(to);
        const QRectF bar = horizontal ? QRectF(QPointF(std::min(a, b), plot.top() + offset),
                                               QSizeF(std::abs(b - a), thickness))
                                      : QRectF(QPointF(plot.left() + offset, std::min(a, b)),
                                               QSizeF(thickness, std::abs(b - a)));
        painter.fillRect(bar, palette.at(std::max<qsizetype>(0, seriesIndex(p.series))));
    }
}

void drawPie(QPainter &painter, const QRectF &area, const ReportChart &chart)
{
    const QList<ReportChartPoint> slices = chart.pieSlices();
    double total = 0;
    for (const ReportChartPoint &s : slices)
        total += s.value;
    QStringList legend;
    for (const ReportChartPoint &s : slices) {
        QString text = s.label + QStringLiteral("  ");
        // Without a positive total there are no shares to compute: the legend shows bare labels
        // and no ring is drawn.
        if (total > 0)
            text += QString::asprintf("%.0f%%", s.value / total * 100);
        legend.append(text);
    }
    const QList<QColor> palette = ReportChartView::colors(int(slices.size()));
    const QFont font = chartFont(painter, 7);
    const QFontMetricsF metrics(font, painter.device());
    double legendWidth = 0;
    for (const QString &l : legend)
        legendWidth = std::max(legendWidth, metrics.horizontalAdvance(l) + 10);
    // The legend goes to the right of the ring, so its widest entry and a gap of 16 are taken off
    // the width first. The ring is as large as the rest and the height allow.
    const double diameter = std::min(area.height(), area.width() - legendWidth - 16);
    const QRectF ring(area.left(), area.center().y() - diameter / 2, diameter, diameter);
    if (total > 0) {
        // Qt counts angles counter-clockwise from three o'clock. Starting at 90 with negative
        // sweeps puts the first slice at the top and goes clockwise; 30 of 120 sweeps -90 degrees.
        double angle = 90;
        for (qsizetype i = 0; i < slices.size(); ++i) {
            const double sweep = -slices.at(i).value / total * 360;
            QPainterPath path;
            // Moves to the start of the outer arc without drawing, or the path would begin with a
            // line from the origin.
            path.arcMoveTo(ring, angle);
            path.arcTo(ring, angle, sweep);
            const QRectF hole = ring.adjusted(diameter / 4, diameter / 4, -diameter / 4, -diameter / 4);
            // Runs back along the inner circle, half the ring's diameter; arcTo() joins the two
            // arcs with a straight edge and closing the path adds the other one.
            path.arcTo(hole, angle + sweep, -sweep);
            path.closeSubpath();
            // The white outline separates neighbouring slices.
            painter.setPen(QPen(Qt::white, 1));
            painter.setBrush(palette.at(i));
            painter.drawPath(path);
            angle += sweep;
        }
    }
    painter.setFont(font);
    const double x = ring.right() + 16;
    // Centres the whole list on the ring's middle, whatever its number of entries.
    double y = area.center().y() - metrics.height() * double(legend.size()) / 2;
    for (qsizetype i = 0; i < legend.size(); ++i) {
        painter.fillRect(QRectF(x, y + metrics.height() / 2 - 3, 6, 6), palette.at(i));
        painter.setPen(Qt::black);
        painter.drawText(QPointF(x + 10, y + metrics.ascent()), legend.at(i));
        y += metrics.height();
    }
}

} // namespace

void draw(QPainter &painter, const QRectF &area, const ReportChart &chart, ChartStyle style)
{
    // The functions below change pen, brush, font and render hints freely; the caller gets the
    // painter back as it was.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (style == ChartStyle::pie)
        drawPie(painter, area, chart);
    else
        drawBarsOrLines(painter, area, chart, style);
    painter.restore();
}

} // namespace bw::ReportPrintChart
