// The reports that total the rows by one key: the summary, and the reports by category, by
// merchant and by account.

#include "ReportEngine.h"
#include "ReportChunks.h"
#include "ReportScope.h"
#include "ReportText.h"

#include <QHash>

#include <algorithm>

namespace bw {

namespace {

// Caps the charts of the category, merchant and account reports; their tables are not cut by it.
constexpr int chartLimit = 15;
constexpr int summaryCategoryLines = 15;

const QString enDash = QStringLiteral("\u2013");

// Sums for one run of rows. The category and merchant keys are views into the rows' own strings,
// so the rows must outlive the part.
template<typename Sum>
struct SummaryPart
{
    KeyedSums<qint64, Sum> months;
    KeyedSums<QStringView, Sum> categories;
    KeyedSums<QStringView, Sum> merchants;
    BoundFor<Sum> bound;

    void merge(const SummaryPart &later)
    {
        months.merge(later.months);
        categories.merge(later.categories);
        merchants.merge(later.merchants);
        bound.merge(later.bound);
    }
};

// As SummaryPart, but with one free key; groupedInChunks() picks the Row field that fills it.
template<typename Sum>
struct GroupPart
{
    KeyedSums<QStringView, Sum> groups;
    BoundFor<Sum> bound;

    void merge(const GroupPart &later)
    {
        groups.merge(later.groups);
        bound.merge(later.bound);
    }
};

// The row that names an account: the newest, and of rows on the same day the last one.
struct LatestRow
{
    // Null only until the first keep().
    const Row *row = nullptr;

    void keep(const Row &other)
    {
        // Only a strictly newer, valid date holds its place, so a tie goes to the row kept last:
        // rows of 3 May, 5 May, 5 May and 4 May leave the third. Rows must therefore arrive in row
        // order, and parts must be merged in that order too.
        if (row && row->txn.date.isValid() && row->txn.date > other.txn.date)
            return;
        row = &other;
    }
};

// Account sums with the row that names each account. An index means the same account in sums and
// latest, and the two hashes store that index, so positions must not be reordered while rows are
// added.
template<typename Sum>
struct AccountPart
{
    KeyedSums<QString, Sum> sums;   // per account key
    std::vector<LatestRow> latest;   // by the key's position
    // A row's account key depends only on its institution and account name, of which there
    // are few: each pair's key is found once per part.
    QHash<QStringView, qsizetype> keyOfAccount;   // rows whose institution the account tells
    // Two levels keep equal account names at different institutions apart.
    QHash<QStringView, QHash<QStringView, qsizetype>> keyOfInstitutionAccount;
    BoundFor<Sum> bound;

    // Gives the key's position in sums and keeps latest in step. A position equal to latest.size()
    // belongs to a key that was just added, so an empty entry is appended for it.
    qsizetype at(const QString &key)
    {
        const qsizetype i = sums.at(key);
        if (size_t(i) == latest.size())
            latest.emplace_back();
        return i;
    }
    // The same account can sit at different positions in the two parts, say 0 in the later and 3
    // here, so sums and naming rows are matched by key through at(), not by index.
    void merge(const AccountPart &later)
    {
        for (qsizetype i = 0; i < later.sums.size(); ++i) {
            const qsizetype position = at(later.sums.keys()[i]);
            sums.sums[size_t(position)] += later.sums.sums[size_t(i)];
            // The row is not null: byAccount() calls keep() right after it adds to a position.
            // Keeping the later part's row second lets it win a tie on the date.
            latest[size_t(position)].keep(*later.latest[size_t(i)].row);
        }
        bound.merge(later.bound);
    }
};

// Under net every group counts; under spent or money in, a group that adds nothing to the
// measure is left out (one whose figure is not a number adds something that cannot be held).
QList<ReportEngine::NamedTotal> nonZero(QList<ReportEngine::NamedTotal> groups,
                                        ReportMeasure measure)
{
    if (measure != ReportMeasure::net) {
        groups.removeIf(
            [measure](const ReportEngine::NamedTotal &g) { return g.st.value(measure).isZero(); });
    }
    return groups;
}

// The name of the first of the sorted totals from `first` on, which spend the most; "–" when
// there are none, or when the first one's spending cannot be held: its size is unknown, and
// naming it, or the next one, would claim a rank nobody can tell.
QString topName(QList<ReportEngine::NamedTotal>::const_iterator first,
                QList<ReportEngine::NamedTotal>::const_iterator end)
{
    // The test for an empty range must come first, since it guards the dereference.
    return first == end || first->st.spent.isNaN() ? enDash : first->name;
}

QList<ReportColumn> withFirstColumn(const QString &title, QList<ReportColumn> columns)
{
    columns.prepend({title, false, 260});
    return columns;
}

} // namespace

// One pass over the rows fills the sums by month, category and merchant. The months give the
// totals and the chart, the categories the table, and the merchants only the top name.
ReportOutput ReportEngine::summary() const
{
    struct Totals
    {
        QList<PeriodTotal> months;
        QList<NamedTotal> spending;
        QList<NamedTotal> merchants;
    };
    Totals sums = addUp<SummaryPart>(
        [this](auto &part, const Row &row) {
            // The sums take the value that bound.add() returns, not the row's amount, so months,
            // categories and merchants are built from the same figure.
            const auto &amount = part.bound.add(row.txn.amount);
            const bool refund = isRefundRow(row);
            part.months[periodStartDay(row.txn.date.toJulianDay(), PeriodGrouping::month)].add(amount, refund);
            part.categories[row.category].add(amount, refund);
            part.merchants[row.merchantKey].add(amount, refund);
        },
        [this](const auto &part) {
            return Totals{
                periodTotals(part.months),
                namedTotals(part.categories.keys(), part.categories.sums, ReportMeasure::spent),
                namedTotals(part.merchants.keys(), part.merchants.sums, ReportMeasure::spent),
            };
        });
    const QList<PeriodTotal> &months = sums.months;
    // Taken from the months, which are not filtered, so categories dropped below still count. With
    // category spending of 80, 30 and -10 the total is 100, the shares are 80% and 30%, and the
    // -10 gets no line.
    const ReportStats totals = sumOf(months);
    // A category whose spending cannot be held stays listed: left out, the others would read
    // as the whole of the spending.
    const auto spends = [](const NamedTotal &g) { return g.st.spent.isPositive() || g.st.spent.isNaN(); };
    QList<NamedTotal> &spending = sums.spending;
    // removeIf keeps the order, so the first entry left is still the top category.
    spending.removeIf([&](const NamedTotal &g) { return !spends(g); });
    const QList<NamedTotal> &merchants = sums.merchants;

    ReportOutput out;

    // Divides by the number of entries in months, so 300 spent over three entries gives 100.
    // Without months the average is zero and nothing is divided.
    const Decimal perMonth =
        months.isEmpty() ? Decimal() : totals.spent / Decimal(int(months.size()));
    // Only the first name is needed, so the merchants are searched rather than filtered.
    const auto topMerchant = std::find_if(merchants.cbegin(), merchants.cend(), spends);
    out.kpis = {
        {.title = QStringLiteral("Spent"), .value = ReportText::money(totals.spent)},
        {.title = QStringLiteral("Money In"), .value = ReportText::money(totals.moneyIn)},
        {.title = QStringLiteral("Net"), .value = ReportText::money(totals.net)},
        {.title = QStringLiteral("Transactions"), .value = ReportText::groupedCount(totals.count)},
        {.title = QStringLiteral("Avg. Spent / Month"), .value = ReportText::money(perMonth)},
        {.title = QStringLiteral("Top Category"), .value = topName(spending.cbegin(), spending.cend())},
        {.title = QStringLiteral("Top Merchant"), .value = topName(topMerchant, merchants.cend())},
    };

    ReportChart chart;
    for (const PeriodTotal &p : months) {
        const QString label = periodLabel(p.start, PeriodGrouping::month);
        chart.points.append({.label = label,
                             .series = QStringLiteral("Spent"),
                             .value = p.st.spent.toDouble()});
        chart.points.append({.label = label,
                             .series = QStringLiteral("Money In"),
                             .value = p.st.moneyIn.toDouble()});
        chart.labels.append(label);
    }
    // In the order the series are appended above: bar for Spent, line for Money In.
    chart.styles = {ChartStyle::bar, ChartStyle::line};
    out.chart = std::move(chart);

    out.table.columns = {
        {QStringLiteral("Where the Money Went"), false, 260},
        {QStringLiteral("Transactions"), true, 95},
        {QStringLiteral("Spent"), true, 110},
        {QStringLiteral("% of Spending"), true, 105},
    };
    const qsizetype listed = std::min<qsizetype>(summaryCategoryLines, spending.size());
    for (qsizetype i = 0; i < listed; ++i) {
        const NamedTotal &g = spending[i];
        // The count is outCount, the rows that went into Spent, and the drill is limited to
        // Direction::Out to match.
        out.table.lines.append({
            .cells = {ReportCell(g.name), ReportText::groupedCountCell(g.st.outCount),
                      ReportText::moneyCell(g.st.spent),
                      ReportCell::percent(g.st.spent, totals.spent)},
            .drill = ReportDrill::category(g.name),
            .drillDirection = Direction::Out,
        });
    }
    // With 18 spending categories the first 15 have their own lines and the last 3 are added up
    // here. The line has no drill because it stands for no single category.
    if (spending.size() > listed) {
        ReportStats rest;
        for (qsizetype i = listed; i < spending.size(); ++i)
            rest += spending[i].st;
        out.table.lines.append({
            .cells = {ReportCell(QStringLiteral("All other categories")),
                      ReportText::groupedCountCell(rest.outCount),
                      ReportText::moneyCell(rest.spent),
                      ReportCell::percent(rest.spent, totals.spent)},
        });
    }
    // Count and amount come from the full totals, so they also cover categories that have no line
    // above.
    out.table.lines.append({
        .cells = {ReportCell(QStringLiteral("Total Spent")),
                  ReportText::groupedCountCell(totals.outCount),
                  ReportText::moneyCell(totals.spent), ReportText::emptyCell()},
        .style = ReportLine::Style::total,
    });
    return out;
}

// Groups the rows by the string field that key points to. A row lands in exactly one group, so
// adding up the result gives the totals of the whole report.
QList<ReportEngine::NamedTotal> ReportEngine::groupedInChunks(QString Row::*key) const
{
    return addUp<GroupPart>(
        [this, key](auto &part, const Row &row) {
            part.groups[row.*key].add(part.bound.add(row.txn.amount), isRefundRow(row));
        },
        [this](const auto &part) { return namedTotals(part.groups.keys(), part.groups.sums); });
}

ReportOutput ReportEngine::byCategory() const
{
    const QList<NamedTotal> groups = groupedInChunks(&Row::category);
    const ReportStats totals = sumOf(groups);

    ReportOutput out;
    out.table.columns = withFirstColumn(QStringLiteral("Category"), standardColumns());
    for (const NamedTotal &g : groups) {
        out.table.lines.append({
            .cells = standardCells(g.name, g.st, totals),
            .drill = ReportDrill::category(g.name),
        });
    }
    out.table.lines.append(totalLine(totals, QStringLiteral("Total")));
    // Only the chart drops groups that add nothing to the measure; the table and the Categories
    // figure keep them.
    out.chart = namedChart(nonZero(groups, measure), chartLimit);
    out.kpis = {
        {.title = rawValue(measure), .value = ReportText::money(measured(totals))},
        {.title = QStringLiteral("Categories"), .value = ReportText::plainCount(groups.size())},
    };
    return out;
}

// Unlike byCategory(), this filters before building the table, so lines, chart and merchant count
// leave out the same groups.
ReportOutput ReportEngine::byMerchant() const
{
    const QList<NamedTotal> allGroups = groupedInChunks(&Row::merchantKey);
    // Added up before the filter, so the total line still counts the transactions of merchants
    // that are left out.
    const ReportStats totals = sumOf(allGroups);
    const QList<NamedTotal> groups = nonZero(allGroups, measure);
    // A topN below 1 means no limit. A topN of 10 with 4 merchants shows 4.
    const qsizetype shown = topN < 1 ? groups.size() : std::min<qsizetype>(topN, groups.size());

    ReportOutput out;
    out.table.columns = withFirstColumn(QStringLiteral("Merchant"), standardColumns());
    for (qsizetype i = 0; i < shown; ++i) {
        out.table.lines.append({
            .cells = standardCells(groups[i].name, groups[i].st, totals),
            .drill = ReportDrill::merchant(groups[i].name),
        });
    }
    // With 12 groups and a topN of 10 this adds "All others (2 merchants)". Merchants removed by
    // nonZero() are not in that number.
    if (shown < groups.size()) {
        ReportStats rest;
        for (qsizetype i = shown; i < groups.size(); ++i)
            rest += groups[i].st;
        const QString name = QStringLiteral("All others (")
            + ReportText::plainCount(groups.size() - shown) + QStringLiteral(" merchants)");
        out.table.lines.append({.cells = standardCells(name, rest, totals)});
    }
    out.table.lines.append(totalLine(totals, QStringLiteral("Total")));
    out.chart = namedChart(groups, chartLimit);
    out.kpis = {
        {.title = rawValue(measure), .value = ReportText::money(measured(totals))},
        {.title = QStringLiteral("Merchants"), .value = ReportText::groupedCount(groups.size())},
    };
    return out;
}

// Rows are summed under their account key; the shown name is put in only after the sums are done.
ReportOutput ReportEngine::byAccount() const
{
    // The newest row of each account names it: an account renamed over time is shown, and
    // drilled into, under its latest name. Of rows on the same latest day the last one wins.
    QHash<QString, const Row *> latest;
    QList<NamedTotal> groups = addUp<AccountPart>(
        [this](auto &part, const Row &row) {
            // A row without an institution is cached by account name alone, the others under their
            // institution. The cache keys are views into the rows.
            QHash<QStringView, qsizetype> &known = row.txn.institution
                ? part.keyOfInstitutionAccount[*row.txn.institution]
                : part.keyOfAccount;
            auto key = known.constFind(row.txn.account);
            // accountKey() runs only the first time a part meets the pair. part.at() changes the
            // sums and latest but not this hash, so the reference to it stays valid.
            if (key == known.constEnd())
                key = known.insert(row.txn.account, part.at(accountKey(row)));
            // The cached position is used directly, which skips looking up the account key again
            // for each row.
            part.sums.sums[size_t(*key)].add(part.bound.add(row.txn.amount), isRefundRow(row));
            part.latest[size_t(*key)].keep(row);
        },
        [this, &latest](const auto &part) {
            // Besides the totals, this step hands the naming rows out through the captured hash,
            // which displayName and the drill read below.
            for (qsizetype i = 0; i < part.sums.size(); ++i)
                latest.insert(part.sums.keys()[i], part.latest[size_t(i)].row);
            return namedTotals(part.sums.keys(), part.sums.sums);
        });
    const auto displayName = [&latest](const QString &key) {
        // The lookup always finds a row, because the keys in groups come from the same part that
        // filled latest.
        const Transaction &kept = latest.value(key)->txn;
        return kept.bank() + QStringLiteral(" \u00b7 ") + kept.account;
    };
    const ReportStats totals = sumOf(groups);

    ReportOutput out;
    out.table.columns = withFirstColumn(QStringLiteral("Account"), standardColumns());
    for (NamedTotal &g : groups) {
        const QString name = displayName(g.name);
        // g.name is still the account key here and the drill looks it up, so it may be replaced by
        // the display name only afterwards. The chart then shows the display names.
        out.table.lines.append({
            .cells = standardCells(name, g.st, totals),
            .drill = ReportDrill::account(latest.value(g.name)->txn.account),
        });
        g.name = name;
    }
    out.table.lines.append(totalLine(totals, QStringLiteral("Total")));
    out.chart = namedChart(groups, chartLimit);
    return out;
}

} // namespace bw
