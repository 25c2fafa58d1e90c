// The reports that follow money through the periods of the chosen grouping: one line per
// period, and the grid of categories against periods.

#include "ReportEngine.h"
#include "ReportText.h"
#include "ReportScope.h"

#include "store/Fmt.h"

#include <QHash>

#include <algorithm>

namespace bw {

namespace {

// Named series of the category-over-time chart; the rest share one "Other" series.
constexpr int namedCategorySeries = 8;

} // namespace

// Adds up the rows in scope per period, then builds everything from that one list: a table line
// and a chart point for each period, a total line, and the four headline figures. With no periods
// the table holds just its total line and no headline figures are set.
ReportOutput ReportEngine::overTime() const
{
    const Scope all = scope();
    const QList<PeriodTotal> periods = byPeriod(all, grouping);
    const ReportStats totals = sumOf(periods);
    const QString measureTitle = rawValue(measure);
    const QString groupingTitle = rawValue(grouping);

    ReportOutput out;
    out.table.columns = standardColumns();
    // The period column goes in front of the standard ones because standardCells puts the label
    // first; columns and cells have to stay in step.
    out.table.columns.prepend({groupingTitle, false, 140});

    ReportChart chart;
    QStringList labels;
    for (const PeriodTotal &p : periods) {
        const QString label = periodLabel(p.start, grouping);
        // Labels grow in step with periods, so an index into one is valid for the other; the
        // highest and lowest figures below rely on that.
        labels.append(label);
        out.table.lines.append({
            .cells = standardCells(label, p.st, totals),
            .drill = ReportDrill::period(p.start, grouping),
        });
        // Only the chart takes the figure as a double; the table and the headline figures work
        // from the decimals.
        chart.points.append(
            {.label = label, .series = measureTitle, .value = measured(p.st).toDouble()});
    }
    out.table.lines.append(totalLine(totals, QStringLiteral("Total")));
    chart.labels = labels;
    chart.styles = {ChartStyle::bar, ChartStyle::line};
    out.chart = std::move(chart);

    // The average divides by the number of periods, and the search starts from index 0, so both
    // need at least one period.
    if (!periods.isEmpty()) {
        // Strict comparisons in date order: of equal periods the oldest is named.
        qsizetype highest = 0, lowest = 0;
        // With figures 40, 90, 90, 40 this ends with highest at 1 and lowest at 0.
        for (qsizetype i = 1; i < periods.size(); ++i) {
            if (measured(periods[i].st) > measured(periods[highest].st))
                highest = i;
            if (measured(periods[i].st) < measured(periods[lowest].st))
                lowest = i;
        }
        // A period whose figure cannot be held might be either: no period is named then.
        const bool ranked = std::none_of(periods.cbegin(), periods.cend(),
                                         [this](const PeriodTotal &p) { return measured(p.st).isNaN(); });
        const auto named = [&](qsizetype i) {
            if (!ranked)
                return Fmt::noFigure();
            return ReportText::money(measured(periods[i].st)) + QStringLiteral("  (") + labels[i]
                + u')';
        };
        // The mean is over the periods listed: a total of 300 over 3 periods gives 100.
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

// Flattens the category grid into sorted lines, then reads the table and the chart from those same
// cells. Sorting and dropping categories must be finished before the cells are copied, since cells
// are found by a category's place in the final list.
ReportOutput ReportEngine::categoryOverTime() const
{
    const CategoryGrid g = categoryGrid(scope(), grouping);
    const qsizetype periodCount = g.periodCount();

    StatsSum everything;
    QList<NamedTotal> categories;
    // Sorting moves categories away from their grid lines, so this remembers where each name's
    // cells are.
    QHash<QString, qsizetype> gridLine;
    for (qsizetype c = 0; c < g.categories.size(); ++c) {
        const StatsSum total = g.total(c);
        everything += total;
        categories.append({g.categories[c], total.stats()});
        gridLine.insert(g.categories[c], c);
    }
    // Taken before any category is dropped, so the grand total covers the whole grid.
    const ReportStats totals = everything.stats();
    sortGroups(categories, measure);
    // Under net, a category whose income and spending cancel out still stays listed.
    if (measure != ReportMeasure::net)
        categories.removeIf([this](const NamedTotal &c) { return measured(c.st).isZero(); });

    QStringList labels;
    for (const QDate &start : g.starts)
        labels.append(periodLabel(start, grouping));

    // The listed categories' cells in line and column order.
    QList<ReportStats> grid;
    grid.reserve(categories.size() * periodCount);
    for (const NamedTotal &category : std::as_const(categories)) {
        const qsizetype c = gridLine.value(category.name);
        for (qsizetype col = 0; col < periodCount; ++col)
            grid.append(g.at(c, col).stats());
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
            // The row count decides, not the amount: a period whose rows add up to zero still
            // shows a figure, and one without rows stays blank.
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
    // The list is already sorted, so the first lines get their own series: of 11 categories, 8 are
    // named and 3 are added into "Other".
    const qsizetype named = std::min<qsizetype>(namedCategorySeries, categories.size());
    // Each series gets a point in every period, zero cells included, so the stacked series line up
    // on the same labels.
    for (qsizetype col = 0; col < periodCount; ++col) {
        ReportStats other;
        for (qsizetype line = 0; line < categories.size(); ++line) {
            if (line < named) {
                chart.points.append({.label = labels[col],
                                     .series = categories[line].name,
                                     .value = measured(cell(line, col)).toDouble()});
            } else {
                // The stats are added first and the measure is read from their sum.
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
