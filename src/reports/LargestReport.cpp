// The biggest single transactions under the chosen measure, each leading back to its row.

#include "ReportEngine.h"
#include "ReportScope.h"
#include "ReportText.h"

#include "store/Fmt.h"


#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace bw {

namespace {

constexpr int chartRows = 15;
constexpr int chartMerchantCharacters = 30;

// How large a candidate is under the measure: the payment (minus the amount) under spent,
// the amount under money in, the magnitude under net.
Decimal sizeUnder(ReportMeasure measure, const Decimal &amount)
{
    switch (measure) {
    case ReportMeasure::spent:
        return -amount;
    case ReportMeasure::moneyIn:
        return amount;
    case ReportMeasure::net:
        break;
    }
    return amount.abs();
}

// The values as integer counts of the finest unit among them, when they all fit: comparing
// decimals aligns their scales on every comparison, and a sort makes many.
std::optional<std::vector<__int128>> atCommonScale(const std::vector<Decimal> &values)
{
    constexpr __int128 limit = [] {
        __int128 p = 1;
        for (int i = 0; i < 36; ++i)
            p *= 10;
        return p;
    }();
    int scale = 0;
    for (const Decimal &value : values) {
        if (value.isNaN())
            return std::nullopt;
        scale = std::max(scale, value.scale());
    }
    std::vector<__int128> out;
    out.reserve(values.size());
    for (const Decimal &value : values) {
        __int128 unit = value.coefficient();
        for (int s = value.scale(); s < scale; ++s) {
            if (unit >= limit / 10 || unit <= -limit / 10)
                return std::nullopt;
            unit *= 10;
        }
        out.push_back(unit);
    }
    return out;
}

// Puts the candidates largest first, equal sizes in their order: the first `wanted` of them
// at least, all of them when that is all there are.
template<typename Size>
void orderBySize(QList<qsizetype> &candidates, const std::vector<Size> &sizes, qsizetype wanted)
{
    struct Ranked
    {
        const Size *size;
        qsizetype position;   // in the candidates, which are in row order
    };
    std::vector<Ranked> ranked;
    ranked.reserve(sizes.size());
    for (size_t k = 0; k < sizes.size(); ++k)
        ranked.push_back({&sizes[k], qsizetype(k)});
    // The position settles ties, so this is the order of a stable sort.
    const auto before = [](const Ranked &a, const Ranked &b) {
        if (*a.size != *b.size)
            return *a.size > *b.size;
        return a.position < b.position;
    };
    if (wanted < qsizetype(ranked.size()))
        std::partial_sort(ranked.begin(), ranked.begin() + wanted, ranked.end(), before);
    else
        std::sort(ranked.begin(), ranked.end(), before);
    QList<qsizetype> ordered;
    ordered.reserve(candidates.size());
    for (const Ranked &r : ranked)
        ordered.append(candidates[r.position]);
    candidates = std::move(ordered);
}

// One line per shown row, made from the row when asked for. Holds its own copy of the rows
// (shared, not duplicated), so the lines outlive the engine.
struct ShownRows final : ReportLineSource
{
    QList<Row> rows;
    std::vector<qsizetype> positions;   // in rows, largest first

    qsizetype count() const override { return qsizetype(positions.size()); }
    ReportLine::Style style(qsizetype) const override { return ReportLine::Style::normal; }
    ReportLine line(qsizetype k) const override
    {
        const Row &row = rows.at(positions[size_t(k)]);
        QList<ReportCell> cells;
        cells.reserve(5);
        cells.emplaceBack(Fmt::date(row.txn.date));
        cells.emplaceBack(row.txn.merchant);
        cells.emplaceBack(row.category);
        cells.emplaceBack(row.txn.account);
        cells.append(ReportText::moneyCell(row.txn.amount));
        ReportLine line;
        line.cells = std::move(cells);
        line.drill = ReportDrill::transaction(row.txn.id);
        line.drillDirection = Direction::Both;
        return line;
    }
};

} // namespace

ReportOutput ReportEngine::largest() const
{
    const Scope all = scope();

    // Candidates as positions in the scope; every order below is stable, so rows that tie
    // keep the order they were handed over in.
    QList<qsizetype> candidates;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const Scope::Entry &e = all.entry(i);
        switch (measure) {
        case ReportMeasure::spent:
            if (e.amount.isNegative())
                candidates.append(i);
            break;
        case ReportMeasure::moneyIn:
            if (e.amount.isPositive() && !e.refund)
                candidates.append(i);
            break;
        case ReportMeasure::net:
            candidates.append(i);
            break;
        }
    }
    const auto amountAt = [&all](qsizetype i) -> const Decimal & { return all.entry(i).amount; };
    const qsizetype shownCount =
        topN < 1 ? candidates.size() : std::min<qsizetype>(topN, candidates.size());
    std::vector<Decimal> sizes;
    sizes.reserve(size_t(candidates.size()));
    for (const qsizetype i : std::as_const(candidates))
        sizes.push_back(sizeUnder(measure, amountAt(i)));
    if (const auto units = atCommonScale(sizes))
        orderBySize(candidates, *units, shownCount);
    else
        orderBySize(candidates, sizes, shownCount);

    MoneySum shownSum;
    MoneySum allSum;
    for (qsizetype k = 0; k < candidates.size(); ++k) {
        const Decimal &amount = amountAt(candidates[k]);
        allSum.add(amount.abs());
        if (k < shownCount)
            shownSum.add(amount);
    }
    const Decimal shownTotal = shownSum.value();
    const Decimal allTotal = allSum.value();

    ReportOutput out;
    out.table.columns = {
        {QStringLiteral("Date"), false, 100},
        {QStringLiteral("Description"), false, 280},
        {QStringLiteral("Category"), false, 200},
        {QStringLiteral("Account"), false, 160},
        {QStringLiteral("Amount"), true, 110},
    };
    // The shown rows' lines are made when they are read: "All" lists every candidate, and a
    // view shows a screenful of them.
    auto shown = std::make_shared<ShownRows>();
    shown->rows = rows;
    shown->positions.reserve(size_t(shownCount));
    for (qsizetype k = 0; k < shownCount; ++k)
        shown->positions.push_back(&all.at(candidates[k]) - rows.constData());
    out.table.lines = ReportLines(std::shared_ptr<const ReportLineSource>(std::move(shown)));
    ReportChart chart;
    for (qsizetype k = 0; k < std::min<qsizetype>(shownCount, chartRows); ++k) {
        const Row &row = all.at(candidates[k]);
        const QString label = QString::number(k + 1) + QStringLiteral(". ")
            + ReportText::firstCharacters(row.txn.merchant, chartMerchantCharacters);
        chart.points.append(
            {.label = label, .series = QStringLiteral("Amount"), .value = row.txn.amount.abs().toDouble()});
        chart.labels.append(label);
    }
    out.table.lines.append({
        .cells = {ReportCell(QStringLiteral("Total of ") + ReportText::plainCount(shownCount)),
                  ReportText::emptyCell(), ReportText::emptyCell(), ReportText::emptyCell(),
                  ReportText::moneyCell(shownTotal)},
        .style = ReportLine::Style::total,
    });
    chart.styles = {ChartStyle::bar};
    chart.horizontal = true;
    out.chart = std::move(chart);

    out.kpis = {
        {.title = QStringLiteral("Shown"),
         .value = ReportText::plainCount(shownCount) + QStringLiteral(" of ")
             + ReportText::plainCount(candidates.size())},
        {.title = QStringLiteral("Their Total"), .value = ReportText::money(shownTotal.abs())},
    };
    if (allTotal.isPositive()) {
        const Decimal share = shownTotal.abs() / allTotal * Decimal(100);
        out.kpis.append({.title = QStringLiteral("Share of All"),
                         .value = ReportText::percent(share.toDouble())});
    }
    return out;
}

} // namespace bw
