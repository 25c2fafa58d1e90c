// The biggest single transactions under the chosen measure, each leading back to its row.

#include "ReportEngine.h"
#include "StatsSum.h"
#include "ReportText.h"

#include "store/Fmt.h"


#include <algorithm>
#include <limits>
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
    // The size is held in place, not pointed to: a sort of 100,000 compares far apart in
    // memory otherwise.
    struct Ranked
    {
        Size size;
        qsizetype position;   // in the candidates, which are in row order
    };
    std::vector<Ranked> ranked;
    ranked.reserve(sizes.size());
    for (size_t k = 0; k < sizes.size(); ++k)
        ranked.push_back({sizes[k], qsizetype(k)});
    // The position settles ties, so this is the order of a stable sort.
    const auto before = [](const Ranked &a, const Ranked &b) {
        if (a.size != b.size)
            return a.size > b.size;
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
    // Candidates as positions in the rows, with their sizes and totals, in one pass over the
    // rows (a report of one pass needs no scope); every order below is stable, so rows that
    // tie keep the order they were handed over in.
    QList<qsizetype> candidates;
    std::vector<Decimal> sizes;
    MoneySum allSum;      // of the magnitudes, which are the sizes
    MoneySum signedSum;   // of every candidate's amount: the shown total when all are shown
    const auto consider = [&](qsizetype i) {
        const Row &row = rows.at(i);
        const Decimal &amount = row.txn.amount;
        switch (measure) {
        case ReportMeasure::spent:
            if (!amount.isNegative())
                return;
            break;
        case ReportMeasure::moneyIn:
            if (!amount.isPositive() || isRefundRow(row))
                return;
            break;
        case ReportMeasure::net:
            break;
        }
        candidates.append(i);
        sizes.push_back(sizeUnder(measure, amount));
        allSum.add(sizes.back());
        signedSum.add(amount);
    };
    if (positions) {
        for (const qsizetype i : *positions)
            consider(i);
    } else {
        for (qsizetype i = 0; i < rows.size(); ++i)
            consider(i);
    }
    const auto amountAt = [this](qsizetype i) -> const Decimal & { return rows.at(i).txn.amount; };
    const qsizetype shownCount =
        topN < 1 ? candidates.size() : std::min<qsizetype>(topN, candidates.size());
    if (const auto units = atCommonScale(sizes)) {
        // Amounts in cents nearly always fit a 64-bit count, which compares faster still.
        const bool narrow = std::all_of(units->cbegin(), units->cend(), [](__int128 u) {
            return u >= std::numeric_limits<qint64>::min() && u <= std::numeric_limits<qint64>::max();
        });
        if (narrow)
            orderBySize(candidates, std::vector<qint64>(units->cbegin(), units->cend()), shownCount);
        else
            orderBySize(candidates, *units, shownCount);
    } else
        orderBySize(candidates, sizes, shownCount);

    MoneySum shownSum;
    if (shownCount == candidates.size()) {
        shownSum = signedSum;
    } else {
        for (qsizetype k = 0; k < shownCount; ++k)
            shownSum.add(amountAt(candidates[k]));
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
    shown->positions.assign(candidates.cbegin(), candidates.cbegin() + shownCount);
    out.table.lines = ReportLines(std::shared_ptr<const ReportLineSource>(std::move(shown)));
    ReportChart chart;
    for (qsizetype k = 0; k < std::min<qsizetype>(shownCount, chartRows); ++k) {
        const Row &row = rows.at(candidates[k]);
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
    if (allTotal.isPositive() || allTotal.isNaN()) {
        const Decimal share = shownTotal.abs() / allTotal * Decimal(100);
        out.kpis.append({.title = QStringLiteral("Share of All"),
                         .value = share.isNaN() ? Fmt::noFigure() : ReportText::percent(share.toDouble())});
    }
    return out;
}

} // namespace bw
