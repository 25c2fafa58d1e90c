// Merchants paid in three or more different months: subscriptions, bills and habits, with what
// each costs per year and whether its charges look like a fixed subscription.

#include "ReportEngine.h"
#include "ReportChunks.h"
#include "ReportScope.h"
#include "ReportText.h"

#include "kit/Categorizer.h"
#include "kit/NameOrder.h"
#include "store/Fmt.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace bw {

namespace {

constexpr int minimumMonths = 3;
constexpr int chartItems = 15;
// Charges this close to their mean (standard deviation over mean) count as the same amount.
constexpr double steadyVariation = 0.1;

struct Item
{
    QString name;   // the merchant key
    int count = 0;
    int months = 0;
    int span = 0;   // months from the first charge's to the last one's, both counted
    Decimal spent;
    QDate last;
    bool steady = false;
    double estimate = 0;   // the yearly estimate as a double, to order items quickly
    bool unheld = false;   // the yearly estimate is not a number: too large to hold

    // What the merchant costs per year: spent spread over the span, then times 12. Divided
    // first, at the decimal's full precision. Such a division is slow, and only the listed
    // items, the steady ones and near ties need it: it is worked out when first asked for.
    const Decimal &yearly() const
    {
        if (!m_yearly)
            m_yearly = spent / Decimal(span) * Decimal(12);
        return *m_yearly;
    }

private:
    mutable std::optional<Decimal> m_yearly;
};

// Larger yearly estimate first; equal estimates by merchant key, so the order never depends on
// how the grouping happened to store them. The doubles decide when they are clearly apart
// (their error is some 1e-16 of the value, the decimals' far less); closer values are
// compared as the exact decimals.
// An estimate that cannot be held comes first (see ReportEngine::largerFirst).
bool comesBefore(const Item &a, const Item &b)
{
    if (a.unheld || b.unheld) {
        if (a.unheld != b.unheld)
            return a.unheld;
        return NameOrder::lessThan(a.name, b.name);
    }
    const double scale = std::max(std::abs(a.estimate), std::abs(b.estimate));
    if (std::abs(a.estimate - b.estimate) > scale * 1e-9)
        return a.estimate > b.estimate;
    const std::partial_ordering order = a.yearly() <=> b.yearly();
    if (order != 0)
        return order > 0;
    return NameOrder::lessThan(a.name, b.name);
}

// Nearly the same amount each time, and not much more often than once a month: three months
// allow four charges, four months six.
bool isSteady(const std::vector<double> &charges, int months)
{
    const double n = double(charges.size());
    double sum = 0;
    for (const double value : charges)
        sum += value;
    const double mean = sum / n;
    double squares = 0;
    for (const double value : charges)
        squares += (value - mean) * (value - mean);
    const double deviation = std::sqrt(squares / n);
    return mean > 0 && deviation / mean < steadyVariation
        && qsizetype(charges.size()) <= (3 * months) / 2;
}

int monthIndex(QDate day)
{
    return day.year() * 12 + day.month();
}

// One line per listed merchant, made from its figures when asked for.
struct ShownItems final : ReportLineSource
{
    struct Shown
    {
        QString name;
        int count = 0;
        int months = 0;
        Decimal spent;
        Decimal yearly;
        QDate last;
        bool steady = false;
    };
    std::vector<Shown> items;

    qsizetype count() const override { return qsizetype(items.size()); }
    ReportLine::Style style(qsizetype) const override { return ReportLine::Style::normal; }
    ReportLine line(qsizetype k) const override
    {
        const Shown &item = items[size_t(k)];
        return {
            .cells = {ReportCell(item.name), ReportText::groupedCountCell(item.count),
                      ReportText::groupedCountCell(item.months),
                      ReportText::moneyCell(item.spent / Decimal(item.count)),
                      ReportText::moneyCell(item.spent), ReportText::moneyCell(item.yearly),
                      ReportCell(Fmt::date(item.last)),
                      ReportCell(item.steady ? QStringLiteral("Same amount (subscription?)")
                                             : QStringLiteral("Varies"))},
            .drill = ReportDrill::merchant(item.name),
            .drillDirection = Direction::Out,
        };
    }
};

} // namespace

ReportOutput ReportEngine::recurring() const
{
    // One pass over the rows finds the charges: money paid out to others. Transfers between
    // the user's own accounts or to other people are no charges, whatever their merchant text;
    // refunds and income are left out, so the refund test plays no part.
    struct Merchant
    {
        QStringView name;
        int count = 0;
        MoneySum paid;
        qint64 lastDay = 0;
    };
    struct Charge
    {
        qsizetype merchant;
        qint64 monthStart;   // day number of the first of its month
        double value;        // what it took, as a positive double
    };
    struct Part
    {
        KeyIndex<QStringView> merchantOf;
        std::vector<Merchant> merchants;
        // The charges in row order: this part's, then those of the parts merged into it, which
        // keep their own lists (renumbered to this part's merchants) instead of being copied.
        std::vector<Charge> found;
        std::vector<std::vector<Charge>> foundLater;
        ChunkBound bound;

        qsizetype merchant(QStringView key)
        {
            const qsizetype m = merchantOf.index(key);
            if (size_t(m) == merchants.size())
                merchants.emplace_back().name = key;
            return m;
        }
        void merge(Part &&later)
        {
            std::vector<qsizetype> at(later.merchants.size());
            for (size_t i = 0; i < later.merchants.size(); ++i) {
                const Merchant &m = later.merchants[i];
                at[i] = merchant(m.name);
                Merchant &merged = merchants[size_t(at[i])];
                merged.lastDay = merged.count == 0 ? m.lastDay : std::max(merged.lastDay, m.lastDay);
                merged.count += m.count;
                merged.paid += m.paid;
            }
            for (Charge &charge : later.found)
                charge.merchant = at[size_t(charge.merchant)];
            foundLater.push_back(std::move(later.found));
            for (std::vector<Charge> &more : later.foundLater) {
                for (Charge &charge : more)
                    charge.merchant = at[size_t(charge.merchant)];
                foundLater.push_back(std::move(more));
            }
            bound.merge(later.bound);
        }
    };
    const Part charges = *addUpInChunks<Part>([](Part &part, const Row &row) {
        const Decimal &amount = row.txn.amount;
        if (!amount.isNegative() || row.category == Categorizer::ownTransfer
            || row.category == Categorizer::otherTransfer) {
            return;
        }
        const qsizetype m = part.merchant(row.merchantKey);
        Merchant &merchant = part.merchants[size_t(m)];
        const qint64 day = row.txn.date.toJulianDay();
        merchant.lastDay = merchant.count == 0 ? day : std::max(merchant.lastDay, day);
        ++merchant.count;
        merchant.paid.subtract(amount);
        part.bound.add(amount);
        part.found.push_back({m, periodStartDay(day, PeriodGrouping::month), -amount.toDouble()});
    });
    const std::vector<Merchant> &merchants = charges.merchants;
    std::vector<const std::vector<Charge> *> found{&charges.found};
    for (const std::vector<Charge> &more : charges.foundLater)
        found.push_back(&more);
    // Each merchant's charges side by side, in row order (a stable counting sort).
    std::vector<size_t> first(merchants.size() + 1, 0);
    for (const std::vector<Charge> *list : found) {
        for (const Charge &charge : *list)
            ++first[size_t(charge.merchant) + 1];
    }
    for (size_t m = 1; m < first.size(); ++m)
        first[m] += first[m - 1];
    std::vector<Charge> byMerchant(first.back());
    {
        std::vector<size_t> next(first.begin(), first.end() - 1);
        for (const std::vector<Charge> *list : found) {
            for (const Charge &charge : *list)
                byMerchant[next[size_t(charge.merchant)]++] = charge;
        }
    }

    QList<Item> items;
    std::vector<qint64> months;
    std::vector<double> values;
    for (size_t m = 0; m < merchants.size(); ++m) {
        months.clear();
        values.clear();
        for (size_t c = first[m]; c < first[m + 1]; ++c) {
            months.push_back(byMerchant[c].monthStart);
            values.push_back(byMerchant[c].value);
        }
        std::sort(months.begin(), months.end());
        months.erase(std::unique(months.begin(), months.end()), months.end());
        if (months.size() < size_t(minimumMonths))
            continue;
        const Merchant &merchant = merchants[m];
        // From the first charge's month to the last one's, both counted, gaps included.
        const int span = monthIndex(QDate::fromJulianDay(months.back()))
            - monthIndex(QDate::fromJulianDay(months.front())) + 1;
        Item item;
        item.name = merchant.name.toString();
        item.count = merchant.count;
        item.months = int(months.size());
        item.span = span;
        item.spent = merchant.paid.value();
        item.estimate = item.spent.toDouble() / span * 12;
        // Only an estimate near the end of the decimal's range may fail to be held.
        item.unheld = !(std::abs(item.estimate) < 1e36) && item.yearly().isNaN();
        item.last = QDate::fromJulianDay(merchant.lastDay);
        item.steady = isSteady(values, item.months);
        items.append(std::move(item));
    }
    std::sort(items.begin(), items.end(), comesBefore);

    const qsizetype shownCount = topN < 1 ? items.size() : std::min<qsizetype>(topN, items.size());

    ReportOutput out;
    out.table.columns = {
        {QStringLiteral("Merchant"), false, 240},
        {QStringLiteral("Charges"), true, 75},
        {QStringLiteral("Months"), true, 70},
        {QStringLiteral("Avg. Charge"), true, 110},
        {QStringLiteral("Total"), true, 110},
        {QStringLiteral("Est. per Year"), true, 110},
        {QStringLiteral("Last Charge"), false, 105},
        {QStringLiteral("Pattern"), false, 150},
    };
    const QString series = QStringLiteral("Est. per Year");
    ReportChart chart;
    Decimal shownSpent;
    Decimal shownYearly;
    // The lines are made when they are read: "All" lists every recurring merchant, and a view
    // shows a screenful of them.
    auto shown = std::make_shared<ShownItems>();
    shown->items.reserve(size_t(shownCount));
    for (qsizetype k = 0; k < shownCount; ++k) {
        const Item &item = items[k];
        shownSpent += item.spent;
        shownYearly += item.yearly();
        shown->items.push_back({item.name, item.count, item.months, item.spent, item.yearly(),
                                item.last, item.steady});
        if (k < chartItems) {
            chart.points.append({.label = item.name, .series = series, .value = item.yearly().toDouble()});
            chart.labels.append(item.name);
        }
    }
    out.table.lines = ReportLines(std::shared_ptr<const ReportLineSource>(std::move(shown)));
    out.table.lines.append({
        .cells = {ReportCell(QStringLiteral("Total")), ReportText::emptyCell(),
                  ReportText::emptyCell(), ReportText::emptyCell(),
                  ReportText::moneyCell(shownSpent), ReportText::moneyCell(shownYearly),
                  ReportText::emptyCell(), ReportText::emptyCell()},
        .style = ReportLine::Style::total,
    });
    chart.styles = {ChartStyle::bar};
    chart.horizontal = true;
    out.chart = std::move(chart);

    int steadyCount = 0;
    Decimal steadyYearly;
    for (const Item &item : std::as_const(items)) {
        if (item.steady) {
            ++steadyCount;
            steadyYearly += item.yearly();
        }
    }
    out.kpis = {
        {.title = QStringLiteral("Recurring Merchants"),
         .value = ReportText::plainCount(items.size())},
        {.title = QStringLiteral("Est. per Year (shown)"), .value = ReportText::money(shownYearly)},
        {.title = QStringLiteral("Likely Subscriptions"),
         .value = ReportText::plainCount(steadyCount) + QStringLiteral(" \u00b7 ")
             + ReportText::money(steadyYearly) + QStringLiteral("/yr")},
    };
    out.note = QStringLiteral("Transfers are left out. \u201cEst. per Year\u201d is the total "
                              "spread over the months from first to last charge, times 12.");
    return out;
}

} // namespace bw
