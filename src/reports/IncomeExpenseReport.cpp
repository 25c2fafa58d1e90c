// A small profit-and-loss statement: income by category, expenses by category and what is
// left. Money moved between the user's own accounts, or between owner and business, is
// neither; it is listed apart so the totals stay honest.

#include "ReportEngine.h"
#include "ReportChunks.h"
#include "ReportScope.h"
#include "ReportText.h"

#include "store/Fmt.h"

#include <algorithm>

namespace bw {

namespace {

// Whether money moved depends on the category alone: each category is asked once, and the
// categories of either kind keep the order in which their own rows first show them.
template<typename Sum>
struct IncomeExpensePart
{
    // The keys are views into the rows' category text, not copies, so that text must stay in place
    // for as long as a part is in use.
    KeyedSums<QStringView, Sum> categories;
    std::vector<bool> moved;   // by the category's position
    KeyedSums<qint64, Sum> periods;   // the counted rows
    // Each amount passes through here before it is summed, and what add() hands back is the value
    // the sums take.
    BoundFor<Sum> bound;

    // Gives the name's position and keeps `moved` in step with `categories`. A new name lands at
    // the end: with two categories known, a third gets position 2, which equals moved.size(), so
    // its kind is asked and appended. Looking names up in `categories` directly would leave
    // `moved` short and its later indexing out of range.
    qsizetype category(QStringView name)
    {
        const qsizetype i = categories.at(name);
        if (size_t(i) == moved.size())
            moved.push_back(ReportEngine::isMoneyMoved(name.toString()));
        return i;
    }
    // Positions differ between parts, so categories are matched by name. If this part holds Rent,
    // Sales and the later one Sales, Fuel, the later position 0 is added to position 1 here, and
    // Fuel is appended as position 2. The argument must cover the later rows, or the first-seen
    // order breaks.
    void merge(const IncomeExpensePart &later)
    {
        // category() may lengthen the sums, but it runs before the element is picked, so no
        // reference goes stale.
        for (qsizetype i = 0; i < later.categories.size(); ++i)
            categories.sums[size_t(category(later.categories.keys()[i]))] += later.categories.sums[size_t(i)];
        periods.merge(later.periods);
        bound.merge(later.bound);
    }
};

} // namespace

ReportOutput ReportEngine::incomeExpense() const
{
    // Income, expenses, their totals and the chart come from the counted rows alone; the
    // transfer section lists the money moved.
    struct Totals
    {
        QList<NamedTotal> counted;   // by category
        QList<NamedTotal> moved;
        QList<PeriodTotal> periods;   // of the counted rows
    };
    const PeriodGrouping periodGrouping = grouping;
    // The first function adds one row to a part; the second turns the finished part into plain
    // totals.
    const Totals sums = addUp<IncomeExpensePart>(
        [this, periodGrouping](auto &part, const Row &row) {
            const qsizetype category = part.category(row.category);
            const auto &amount = part.bound.add(row.txn.amount);
            const bool refund = isRefundRow(row);
            // Moved categories are summed here too, because the transfer section needs their
            // figures; only the period sums below leave them out.
            part.categories.sums[size_t(category)].add(amount, refund);
            // This test keeps transfers out of the totals, which are later added up from the
            // periods. With sales of 500 and a transfer in of 200, total income is 500.
            if (!part.moved[size_t(category)]) {
                part.periods[periodStartDay(row.txn.date.toJulianDay(), periodGrouping)].add(amount,
                                                                                          refund);
            }
        },
        [this](const auto &part) {
            using Sum = typename std::decay_t<decltype(part.categories.sums)>::value_type;
            // The sum type is whichever one the part was built with, so it is read from the part.
            QList<QStringView> countedNames, movedNames;
            std::vector<Sum> countedSums, movedSums;
            // Names and sums are split by the same flag in the same step, so an index means the
            // same category in both lists of a pair.
            for (qsizetype i = 0; i < part.categories.size(); ++i) {
                const bool moved = part.moved[size_t(i)];
                (moved ? movedNames : countedNames).append(part.categories.keys()[i]);
                (moved ? movedSums : countedSums).push_back(part.categories.sums[size_t(i)]);
            }
            return Totals{namedTotals(countedNames, countedSums),
                          namedTotals(movedNames, movedSums, ReportMeasure::net),
                          periodTotals(part.periods)};
        });

    const QList<NamedTotal> &groups = sums.counted;
    QList<NamedTotal> income, expenses;
    // A figure that cannot be held is listed too, or the others would read as the whole.
    for (const NamedTotal &g : groups) {
        // The two tests are independent: a category with 50 in and 200 spent appears in both
        // sections. One whose figure is zero or less gets no line there, yet its rows still count
        // in the totals.
        if (g.st.moneyIn.isPositive() || g.st.moneyIn.isNaN())
            income.append(g);
        if (g.st.spent.isPositive() || g.st.spent.isNaN())
            expenses.append(g);
    }
    // Stable, so categories of equal size keep the order they had in the counted list.
    std::stable_sort(income.begin(), income.end(), [](const NamedTotal &a, const NamedTotal &b) {
        return largerFirst(a.st.moneyIn, b.st.moneyIn);
    });
    std::stable_sort(expenses.begin(), expenses.end(),
                     [](const NamedTotal &a, const NamedTotal &b) { return largerFirst(a.st.spent, b.st.spent); });
    const QList<PeriodTotal> &periods = sums.periods;
    // Each counted row falls in exactly one period, so this sum doesn't depend on the grouping
    // chosen.
    const ReportStats totals = sumOf(periods);
    const Decimal net = totals.moneyIn - totals.spent;
    // Only transfer rows form these groups, so they are the transfer categories of all rows.
    const QList<NamedTotal> &transfers = sums.moved;

    ReportOutput out;
    out.table.columns = {
        {QStringLiteral("Category"), false, 260},
        {QStringLiteral("Transactions"), true, 95},
        {QStringLiteral("Amount"), true, 120},
        {QStringLiteral("% of Section"), true, 100},
    };
    auto &lines = out.table.lines;
    const auto section = [&lines](const QString &heading) {
        lines.append({.cells = {ReportCell(heading)}, .style = ReportLine::Style::section});
    };

    section(QStringLiteral("INCOME"));
    for (const NamedTotal &g : std::as_const(income)) {
        // The share is of counted income: 250 out of 1,000 gives 25%. The drill is limited to
        // inflows because the same category may also have a line under expenses, with other rows
        // behind it.
        lines.append({
            .cells = {ReportCell(g.name), ReportText::groupedCountCell(g.st.inCount),
                      ReportText::moneyCell(g.st.moneyIn),
                      ReportCell::percent(g.st.moneyIn, totals.moneyIn)},
            .drill = ReportDrill::category(g.name),
            .drillDirection = Direction::Inflow,
        });
    }
    lines.append({
        .cells = {ReportCell(QStringLiteral("Total Income")),
                  ReportText::groupedCountCell(totals.inCount),
                  ReportText::moneyCell(totals.moneyIn), ReportText::emptyCell()},
        .style = ReportLine::Style::total,
    });

    section(QStringLiteral("EXPENSES"));
    for (const NamedTotal &g : std::as_const(expenses)) {
        // Mirrors the income lines with the outgoing count and direction, so the count belongs to
        // the spending side alone.
        lines.append({
            .cells = {ReportCell(g.name), ReportText::groupedCountCell(g.st.outCount),
                      ReportText::moneyCell(g.st.spent),
                      ReportCell::percent(g.st.spent, totals.spent)},
            .drill = ReportDrill::category(g.name),
            .drillDirection = Direction::Out,
        });
    }
    lines.append({
        .cells = {ReportCell(QStringLiteral("Total Expenses")),
                  ReportText::groupedCountCell(totals.outCount),
                  ReportText::moneyCell(totals.spent), ReportText::emptyCell()},
        .style = ReportLine::Style::total,
    });

    lines.append({
        .cells = {ReportCell(QStringLiteral("NET (Income \u2212 Expenses)")),
                  ReportText::emptyCell(), ReportText::moneyCell(net), ReportText::emptyCell()},
        .style = ReportLine::Style::total,
    });

    if (!transfers.isEmpty()) {
        section(QStringLiteral("TRANSFERS & OWNER DRAWS (not counted above)"));
        for (const NamedTotal &g : transfers) {
            // The net covers both directions, so the count and the drill do too: 500 out and 500
            // back is two transactions with a net of 0.
            lines.append({
                .cells = {ReportCell(g.name), ReportText::groupedCountCell(g.st.count),
                          ReportText::moneyCell(g.st.net), ReportText::emptyCell()},
                .drill = ReportDrill::category(g.name),
                .drillDirection = Direction::Both,
            });
        }
        out.note = QStringLiteral("Transfers and owner draws/contributions are listed separately "
                                  "and left out of income and expenses.");
    }

    out.kpis = {
        {.title = QStringLiteral("Income"), .value = ReportText::money(totals.moneyIn)},
        {.title = QStringLiteral("Expenses"), .value = ReportText::money(totals.spent)},
        {.title = QStringLiteral("Net"), .value = ReportText::money(net)},
    };
    // Without income there is nothing to divide by, so the figure is left out. Income of 4,000 and
    // expenses of 3,000 give 1,000 / 4,000, or 25%; spending 1,500 against 1,000 gives -50%. An
    // income that cannot be held still gets an entry, showing the no-figure text.
    if (totals.moneyIn.isPositive() || totals.moneyIn.isNaN()) {
        const Decimal kept = net / totals.moneyIn * Decimal(100);
        out.kpis.append({.title = QStringLiteral("Kept of Income"),
                         .value = kept.isNaN() ? Fmt::noFigure() : ReportText::percent(kept.toDouble())});
    }

    ReportChart chart;
    // Each period adds three points under one label, and the label itself once. Conversion to
    // double happens only here for drawing; the table's amounts stay decimal.
    for (const PeriodTotal &p : periods) {
        const QString label = periodLabel(p.start, grouping);
        chart.points.append({.label = label,
                             .series = QStringLiteral("Income"),
                             .value = p.st.moneyIn.toDouble()});
        chart.points.append({.label = label,
                             .series = QStringLiteral("Expenses"),
                             .value = p.st.spent.toDouble()});
        chart.points.append({.label = label,
                             .series = QStringLiteral("Net"),
                             .value = (p.st.moneyIn - p.st.spent).toDouble()});
        chart.labels.append(label);
    }
    chart.styles = {ChartStyle::bar, ChartStyle::line};
    out.chart = std::move(chart);
    return out;
}

} // namespace bw
