// A worksheet laid out like the IRS Schedule C: income lines and gross income, expense lines
// with their deductible amounts, total expenses and net profit, then what the form does not
// count (categories to review, money in under expense categories, personal spending, and
// money moved). Each category sits on the line the tax-line lookup gives it.

#include "ReportEngine.h"
#include "ReportScope.h"
#include "ReportText.h"
#include "TaxLine.h"

#include <algorithm>
#include <array>

namespace bw {

namespace {

using NamedTotal = ReportEngine::NamedTotal;

constexpr std::array incomeLines{TaxLine::grossReceipts, TaxLine::otherIncome};

const QString detailIndent = QStringLiteral("      ");   // six blanks

bool isIncomeLine(TaxLine line)
{
    return std::find(incomeLines.begin(), incomeLines.end(), line) != incomeLines.end();
}

// The set a form line's drill uses to reach the rows of its categories.
QSet<QString> namesOf(const QList<NamedTotal> &groups)
{
    QSet<QString> names;
    for (const NamedTotal &g : groups)
        names.insert(g.name);
    return names;
}

// The two empty cells hold the places of the count and amount columns, so the total lands in the
// fourth column, under the counted amounts it adds up.
ReportLine formTotalLine(const QString &title, const Decimal &amount)
{
    return {
        .cells = {ReportCell(title), ReportText::emptyCell(), ReportText::emptyCell(),
                  ReportText::moneyCell(amount)},
        .style = ReportLine::Style::total,
    };
}

ReportLine sectionLine(const QString &title)
{
    return {.cells = {ReportCell(title)}, .style = ReportLine::Style::section};
}

// The drill takes the bare name, while the first cell shows it indented; a drill on the indented
// text would not match the category. The caller chooses the last cell: empty under a form line,
// "not counted" in the sections after the totals.
ReportLine detailLine(const QString &name, int count, const Decimal &amount, ReportCell last,
                      Direction direction)
{
    return {
        .cells = {ReportCell(detailIndent + name), ReportText::groupedCountCell(count),
                  ReportText::moneyCell(amount), std::move(last)},
        .style = ReportLine::Style::detail,
        .drill = ReportDrill::category(name),
        .drillDirection = direction,
    };
}

} // namespace

ReportOutput ReportEngine::scheduleC() const
{
    const Scope all = scope();
    // Sorted by net here; the stable sorts further down keep this order between categories whose
    // amounts tie.
    const QList<NamedTotal> groups = groupedBy(all, all.categoryAt(), ReportMeasure::net);

    // Each category asked once for its line; the buckets keep the groups' order.
    std::array<QList<NamedTotal>, EnumCases<TaxLine>::all.size()> buckets;
    for (const NamedTotal &g : groups) {
        // A mapping function set on the engine decides alone; the suggestion from the name is used
        // just when none is set.
        const TaxLine line = taxLine ? taxLine(g.name) : suggestedTaxLine(g.name);
        // The enum value is the index, so the values of TaxLine must run from zero without gaps to
        // stay inside an array sized by the number of cases.
        buckets[size_t(line)].append(g);
    }
    // The spelled-out return type makes this hand out a reference to the bucket; with a deduced
    // one each call would copy the list.
    const auto bucket = [&buckets](TaxLine line) -> const QList<NamedTotal> & {
        return buckets[size_t(line)];
    };

    ReportOutput out;
    out.table.columns = {
        {QStringLiteral("Schedule C Line / Category"), false, 340},
        {QStringLiteral("Transactions"), true, 95},
        {QStringLiteral("Amount"), true, 120},
        {QStringLiteral("Deductible / Counted"), true, 150},
    };
    ReportLines &lines = out.table.lines;

    // Part I: every category of an income line counts with its net, whatever its sign.
    lines.append(sectionLine(QStringLiteral("PART I \u00b7 INCOME")));
    Decimal grossIncome;
    for (const TaxLine line : incomeLines) {
        const QList<NamedTotal> &members = bucket(line);
        // A line without categories is left out, but one whose categories net to zero is still
        // printed, unlike an expense line in Part II.
        if (members.isEmpty())
            continue;
        Decimal sum;
        int count = 0;
        for (const NamedTotal &g : members) {
            sum += g.st.net;
            count += g.st.count;
        }
        grossIncome += sum;
        // The sum stands in both money columns because income counts in full.
        lines.append({
            .cells = {ReportCell(label(line)), ReportText::groupedCountCell(count),
                      ReportText::moneyCell(sum), ReportText::moneyCell(sum)},
            .drill = ReportDrill::categories(namesOf(members)),
            .drillDirection = Direction::Both,
        });
        // Sorted in a copy, as the bucket is read through a const reference. The comparison uses
        // the signed net, not its size.
        QList<NamedTotal> details = members;
        std::stable_sort(details.begin(), details.end(),
                         [](const NamedTotal &a, const NamedTotal &b) { return largerFirst(a.st.net, b.st.net); });
        for (const NamedTotal &g : std::as_const(details)) {
            lines.append(detailLine(g.name, g.st.count, g.st.net, ReportText::emptyCell(),
                                    Direction::Both));
        }
    }
    lines.append(formTotalLine(QStringLiteral("Line 7 \u00b7 Gross income"), grossIncome));

    // Part II: expense lines add up what was spent (refunds already taken off). Money that
    // came in under an expense category is no income and no expense: it is listed below.
    lines.append(sectionLine(QStringLiteral("PART II \u00b7 EXPENSES")));
    Decimal totalExpenses;
    QList<NamedTotal> moneyInUnderExpenses;
    ReportChart chart;
    const QString series = QStringLiteral("Deductible");
    // The order of the enum's cases is the order in which the expense lines are printed.
    for (const TaxLine line : EnumCases<TaxLine>::all) {
        if (!isFormLine(line) || isIncomeLine(line))
            continue;
        const QList<NamedTotal> &members = bucket(line);
        QList<NamedTotal> kept;
        for (const NamedTotal &g : members) {
            // A category with neither spending nor money in, such as one whose refunds cancel its
            // purchases, adds nothing to the line and gets no detail.
            if (!g.st.spent.isZero() || !g.st.moneyIn.isZero())
                kept.append(g);
        }
        if (kept.isEmpty())
            continue;
        Decimal amount;
        int count = 0;
        for (const NamedTotal &g : std::as_const(kept)) {
            // NaN is tested by name because it need not pass as positive, and a broken amount
            // should show up in the list below rather than vanish.
            if (g.st.moneyIn.isPositive() || g.st.moneyIn.isNaN())
                moneyInUnderExpenses.append(g);
            // Only the spending side goes into the line. A category with 300 spent and 50 of other
            // deposits adds 300 here, and the 50 appears in the money-in section without lowering
            // the expense.
            amount += g.st.spent;
            count += g.st.outCount;
        }
        // This test has to follow the loop above: a line with deposits but no spending is not
        // printed, yet its deposits must already be collected for their own section.
        if (amount.isZero())
            continue;
        // Meals are half deductible; the half is kept exact (85.49 gives 42.745), and only the
        // currency text rounds it to cents, halves away from zero.
        static const Decimal half = *Decimal::fromString(u"0.5");
        // For 200 of meals the amount column shows 200 and the last column 100; the total, the net
        // profit and the chart all take the 100.
        const Decimal deductible = line == TaxLine::meals ? amount * half : amount;
        totalExpenses += deductible;
        // The drill names all categories of the line, including those left out of the kept list.
        lines.append({
            .cells = {ReportCell(label(line)), ReportText::groupedCountCell(count),
                      ReportText::moneyCell(amount), ReportText::moneyCell(deductible)},
            .drill = ReportDrill::categories(namesOf(members)),
            .drillDirection = Direction::Out,
        });
        QList<NamedTotal> details;
        for (const NamedTotal &g : std::as_const(kept)) {
            // Categories that have just money in are dropped here, since their detail would show a
            // spending of zero.
            if (!g.st.spent.isZero())
                details.append(g);
        }
        std::stable_sort(details.begin(), details.end(), [](const NamedTotal &a, const NamedTotal &b) {
            return largerFirst(a.st.spent, b.st.spent);
        });
        for (const NamedTotal &g : std::as_const(details)) {
            lines.append(detailLine(g.name, g.st.outCount, g.st.spent, ReportText::emptyCell(),
                                    Direction::Out));
        }
        // The chart takes a double, which is for drawing alone; the totals stay in exact decimals.
        chart.points.append({.label = rawValue(line) + QStringLiteral(" \u00b7 ") + title(line),
                             .series = series,
                             .value = deductible.toDouble()});
    }
    // Built from the deductible amounts: with 1000 of income, 200 of meals and 300 of other
    // expenses it is 1000 - (100 + 300) = 600. It goes negative when expenses exceed income.
    const Decimal netProfit = grossIncome - totalExpenses;
    lines.append(formTotalLine(QStringLiteral("Line 28 \u00b7 Total expenses"), totalExpenses));
    lines.append(formTotalLine(
        QStringLiteral("Line 31 \u00b7 Net profit (before home office & depreciation)"), netProfit));

    // What the form does not count, each listed by the size of its amount.
    using Pick = Decimal (*)(const ReportStats &);
    using CountPick = int (*)(const ReportStats &);
    // Prints one uncounted section from the given categories. Those whose chosen amount is zero
    // are skipped, and with none left the heading is dropped too. Nothing here touches the totals,
    // which are already printed.
    const auto section = [&lines](const QString &heading, const QList<NamedTotal> &members,
                                  Pick amountOf, CountPick countOf) {
        QList<NamedTotal> listed;
        for (const NamedTotal &g : members) {
            if (!amountOf(g.st).isZero())
                listed.append(g);
        }
        if (listed.isEmpty())
            return;
        lines.append(sectionLine(heading));
        // Ordered by absolute size, so a net of -500 is ranked by 500 and is not placed behind a
        // net of 200 for its sign.
        std::stable_sort(listed.begin(), listed.end(), [amountOf](const NamedTotal &a, const NamedTotal &b) {
            return largerFirst(amountOf(a.st).abs(), amountOf(b.st).abs());
        });
        for (const NamedTotal &g : std::as_const(listed)) {
            lines.append(detailLine(g.name, countOf(g.st), amountOf(g.st),
                                    ReportCell(QStringLiteral("not counted")), Direction::Both));
        }
    };
    // Lambdas without captures convert to plain function pointers. Each amount is paired with its
    // own count: net with all rows, money in with the incoming rows.
    const Pick net = [](const ReportStats &st) { return st.net; };
    const Pick moneyIn = [](const ReportStats &st) { return st.moneyIn; };
    const CountPick count = [](const ReportStats &st) { return st.count; };
    const CountPick inCount = [](const ReportStats &st) { return st.inCount; };
    section(QStringLiteral("NEEDS REVIEW \u00b7 choose a line with Map Categories"),
            bucket(TaxLine::review), net, count);
    // Needs the list that the Part II loop filled. A category shown here may also have a detail
    // line in Part II for its spending.
    section(QStringLiteral("MONEY IN UNDER EXPENSE CATEGORIES \u00b7 refunds are already netted; "
                           "these are other deposits"),
            moneyInUnderExpenses, moneyIn, inCount);
    section(QStringLiteral("PERSONAL \u00b7 not deductible"), bucket(TaxLine::personal), net, count);
    section(QStringLiteral("NOT ON SCHEDULE C \u00b7 transfers, owner draws, loan payments"),
            bucket(TaxLine::notBusiness), net, count);

    // Categories to review are counted even when they net to nothing: each still wants a line.
    QString needsReview = QStringLiteral("None");
    if (const QList<NamedTotal> &review = bucket(TaxLine::review); !review.isEmpty()) {
        Decimal size;
        // Absolute values keep opposite signs from cancelling: nets of 300 and -100 give 400 in 2,
        // not 200.
        for (const NamedTotal &g : review)
            size += g.st.net.abs();
        needsReview = ReportText::money(size) + QStringLiteral(" in ")
            + ReportText::plainCount(review.size());
    }
    out.kpis = {
        {.title = QStringLiteral("Gross Income"), .value = ReportText::money(grossIncome)},
        {.title = QStringLiteral("Total Expenses"), .value = ReportText::money(totalExpenses)},
        {.title = QStringLiteral("Net Profit"), .value = ReportText::money(netProfit)},
        {.title = QStringLiteral("Needs Review"), .value = needsReview},
    };

    // The points were gathered in form order. They are sorted before the labels are read from
    // them, so that labels and points stay in the same order.
    std::stable_sort(chart.points.begin(), chart.points.end(),
                     [](const ReportChartPoint &a, const ReportChartPoint &b) { return largerFirst(a.value, b.value); });
    for (const ReportChartPoint &p : std::as_const(chart.points))
        chart.labels.append(p.label);
    chart.styles = {ChartStyle::bar, ChartStyle::pie};
    chart.horizontal = true;
    out.chart = std::move(chart);

    out.note = QStringLiteral(
        "A worksheet for preparing Schedule C, not tax advice. Not included: depreciation "
        "(line 13), home office (line 30), and the standard mileage rate if you use it instead "
        "of actual car costs. Meals count at 50%. Loan payments aren't deductible, but their "
        "interest is. Health insurance goes on Schedule 1.");
    return out;
}

} // namespace bw
