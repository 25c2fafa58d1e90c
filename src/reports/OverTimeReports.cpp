// The reports that follow money through the periods of the chosen grouping: one line per
// period, and the grid of categories against periods.

#include "ReportEngine.h"
#include "ReportText.h"

#include <QHash>

namespace bw {

namespace {

// Named series of the category-over-time chart; the rest share one "Other" series.
constexpr int namedCategorySeries = 8;

} // namespace

ReportOutput ReportEngine::overTime() const
{
    const QList<PeriodTotal> periods = byPeriod(grouping);
    const ReportStats totals = stats(rows);
    const QString measureTitle = rawValue(measure);
    const QString groupingTitle = rawValue(grouping);

    ReportOutput out;
    out.table.columns = standardColumns();
    out.table.columns.prepend({groupingTitle, false, 140});

    ReportChart chart;
    QStringList labels;
    for (const PeriodTotal &p : periods) {
        const QString label = periodLabel(p.start, grouping);
        labels.append(label);
        out.table.lines.append({
            .cells = standardCells(label, p.st, totals),
            .drill = ReportDrill::period(p.start, grouping),
        });
        chart.points.append(
            {.label = label, .series = measureTitle, .value = measured(p.st).toDouble()});
    }
    out.table.lines.append(totalLine(totals, QStringLiteral("Total")));
    chart.labels = labels;
    chart.styles = {ChartStyle::bar, ChartStyle::line};
    out.chart = std::move(chart);

    if (!periods.isEmpty()) {
        // Strict comparisons in date order: of equal periods the oldest is named.
        qsizetype highest = 0, lowest = 0;
        for (qsizetype i = 1; i < periods.size(); ++i) {
            if (measured(periods[i].st) > measured(periods[highest].st))
                highest = i;
            if (measured(periods[i].st) < measured(periods[lowest].st))
                lowest = i;
        }
        const auto named = [&](qsizetype i) {
            return ReportText::money(measured(periods[i].st)) + QStringLiteral("  (") + labels[i]
                + u')';
        };
        const Decimal average = measured(totals) / Decimal(int(periods.size()));
        out.kpis = {
            {.title = measureTitle, .value = ReportText::money(measured(totals))},
            {.title = QStringLiteral("Average per ") + groupingTitle,
             .value = ReportText::money(average)},
            {.title = QStringLiteral("Highest"), .value = named(highest)},
            {.title = QStringLiteral("Lowest"), .value = named(lowest)},
        };
    }
    return out;
}

ReportOutput ReportEngine::categoryOverTime() const
{
    const QList<PeriodTotal> periods = byPeriod(grouping);
    QList<NamedTotal> categories = grouped(categoryKey);
    if (measure != ReportMeasure::net)
        categories.removeIf([this](const NamedTotal &g) { return measured(g.st).isZero(); });
    const ReportStats totals = stats(rows);

    const qsizetype periodCount = periods.size();
    QHash<qint64, qsizetype> column;   // period start (day number) -> column
    QStringList labels;
    for (qsizetype i = 0; i < periodCount; ++i) {
        column.insert(periods[i].start.toJulianDay(), i);
        labels.append(periodLabel(periods[i].start, grouping));
    }
    QHash<QString, qsizetype> lineOf;
    for (qsizetype i = 0; i < categories.size(); ++i)
        lineOf.insert(categories[i].name, i);

    // One pass fills the grid of listed categories against periods; rows of categories that
    // are not listed have no cell to go into.
    QList<ReportStats> grid(categories.size() * periodCount);
    for (const Row &row : rows) {
        const auto line = lineOf.constFind(row.category);
        if (line == lineOf.constEnd())
            continue;
        const qsizetype col = column.value(periodStart(row.txn.date, grouping).toJulianDay());
        grid[*line * periodCount + col].add(row.txn.amount, isRefundRow(row));
    }
    const auto cell = [&](qsizetype line, qsizetype col) -> const ReportStats & {
        return grid[line * periodCount + col];
    };

    ReportOutput out;
    out.table.columns.append({QStringLiteral("Category"), false, 230});
    for (const QString &label : std::as_const(labels))
        out.table.columns.append({label, true, 105});
    out.table.columns.append({QStringLiteral("Total"), true, 115});

    QList<ReportStats> columnTotals(periodCount);
    for (qsizetype line = 0; line < categories.size(); ++line) {
        ReportLine l{.drill = ReportDrill::category(categories[line].name)};
        l.cells.reserve(periodCount + 2);
        l.cells.append(ReportCell(categories[line].name));
        for (qsizetype col = 0; col < periodCount; ++col) {
            const ReportStats &st = cell(line, col);
            columnTotals[col] += st;
            l.cells.append(st.count > 0 ? ReportText::moneyCell(measured(st))
                                        : ReportText::emptyCell());
        }
        l.cells.append(ReportText::moneyCell(measured(categories[line].st)));
        out.table.lines.append(std::move(l));
    }
    ReportLine total{.style = ReportLine::Style::total};
    total.cells.append(ReportCell(QStringLiteral("Total")));
    for (const ReportStats &st : std::as_const(columnTotals))
        total.cells.append(ReportText::moneyCell(measured(st)));
    total.cells.append(ReportText::moneyCell(measured(totals)));
    out.table.lines.append(std::move(total));

    ReportChart chart;
    const qsizetype named = std::min<qsizetype>(namedCategorySeries, categories.size());
    for (qsizetype col = 0; col < periodCount; ++col) {
        ReportStats other;
        for (qsizetype line = 0; line < categories.size(); ++line) {
            if (line < named) {
                chart.points.append({.label = labels[col],
                                     .series = categories[line].name,
                                     .value = measured(cell(line, col)).toDouble()});
            } else {
                other += cell(line, col);
            }
        }
        if (categories.size() > named) {
            chart.points.append({.label = labels[col],
                                 .series = QStringLiteral("Other"),
                                 .value = measured(other).toDouble()});
        }
    }
    chart.labels = labels;
    chart.styles = {ChartStyle::bar, ChartStyle::line};
    chart.stacked = true;
    out.chart = std::move(chart);
    return out;
}

} // namespace bw
