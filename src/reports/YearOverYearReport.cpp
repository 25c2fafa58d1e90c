// Each category beside itself year by year, with the change from the previous year that holds
// rows to the latest one. Always calendar years, whatever grouping the pane has chosen.

#include "ReportEngine.h"
#include "ReportScope.h"
#include "ReportText.h"

#include "kit/NameOrder.h"

#include <algorithm>

namespace bw {

namespace {

constexpr int chartCategories = 10;

// The change against the previous value, as a percentage of its magnitude: a fall reads as
// negative even when both values are negative (a net that went further into the red).
ReportCell changePercent(const Decimal &change, const Decimal &previous)
{
    return ReportCell::percent(change, previous.abs());
}

} // namespace

ReportOutput ReportEngine::yearOverYear() const
{
    const CategoryGrid g = categoryGrid(scope(), PeriodGrouping::year);
    const qsizetype yearCount = g.periodCount();
    const bool compares = yearCount >= 2;
    const qsizetype latest = yearCount - 1;
    const qsizetype previous = yearCount - 2;

    // Each category's value in each year, in grid order.
    struct Category
    {
        QString name;
        QList<Decimal> values;
        bool any = false;   // a value other than zero in some year
    };
    QList<Category> categories;
    categories.reserve(g.categories.size());
    for (qsizetype c = 0; c < g.categories.size(); ++c) {
        Category category{g.categories[c], {}};
        category.values.reserve(yearCount);
        for (qsizetype y = 0; y < yearCount; ++y) {
            category.values.append(measured(g.at(c, y).stats()));
            category.any = category.any || !category.values.last().isZero();
        }
        categories.append(std::move(category));
    }
    const auto latestValue = [&](const Category &c) {
        return yearCount > 0 ? c.values[latest] : Decimal();
    };
    std::sort(categories.begin(), categories.end(), [&](const Category &a, const Category &b) {
        if (largerFirst(latestValue(a), latestValue(b)))
            return true;
        if (largerFirst(latestValue(b), latestValue(a)))
            return false;
        return NameOrder::lessThan(a.name, b.name);
    });
    if (measure != ReportMeasure::net)
        categories.removeIf([](const Category &c) { return !c.any; });

    QStringList years;
    for (const QDate &start : g.starts)
        years.append(QString::number(start.year()));

    ReportOutput out;
    out.table.columns.append({QStringLiteral("Category"), false, 240});
    for (const QString &year : std::as_const(years))
        out.table.columns.append({year, true, 110});
    if (compares) {
        out.table.columns.append({QStringLiteral("Change"), true, 110});
        out.table.columns.append({QStringLiteral("Change %"), true, 90});
    }

    QList<Decimal> yearTotals(yearCount);
    for (const Category &c : std::as_const(categories)) {
        ReportLine line{.drill = ReportDrill::category(c.name)};
        line.cells.reserve(yearCount + 3);
        line.cells.append(ReportCell(c.name));
        for (qsizetype y = 0; y < yearCount; ++y) {
            line.cells.append(ReportText::moneyCell(c.values[y]));
            yearTotals[y] += c.values[y];
        }
        if (compares) {
            const Decimal &before = c.values[previous];
            const Decimal &now = c.values[latest];
            line.cells.append(ReportText::moneyCell(now - before));
            if (!before.isZero())
                line.cells.append(changePercent(now - before, before));
            else if (!now.isZero())
                line.cells.append(ReportCell(QStringLiteral("new")));
            else
                line.cells.append(ReportText::emptyCell());
        }
        out.table.lines.append(std::move(line));
    }

    ReportLine total{.style = ReportLine::Style::total};
    total.cells.append(ReportCell(QStringLiteral("Total")));
    for (const Decimal &sum : std::as_const(yearTotals))
        total.cells.append(ReportText::moneyCell(sum));
    if (compares) {
        const Decimal change = yearTotals[latest] - yearTotals[previous];
        total.cells.append(ReportText::moneyCell(change));
        // A zero base gives an empty cell: the total line never says "new".
        total.cells.append(changePercent(change, yearTotals[previous]));
    }
    out.table.lines.append(std::move(total));

    ReportChart chart;
    const qsizetype charted = std::min<qsizetype>(chartCategories, categories.size());
    for (qsizetype i = 0; i < charted; ++i) {
        const Category &c = categories[i];
        for (qsizetype y = 0; y < yearCount; ++y)
            chart.points.append({.label = c.name, .series = years[y], .value = c.values[y].toDouble()});
        chart.labels.append(c.name);
    }
    chart.styles = {ChartStyle::bar};
    chart.horizontal = true;
    out.chart = std::move(chart);

    if (!compares) {
        out.note = QStringLiteral("Only one year is in the current filters. Set Dates to "
                                  "\u201cAll Dates\u201d to compare years.");
    }
    return out;
}

} // namespace bw
