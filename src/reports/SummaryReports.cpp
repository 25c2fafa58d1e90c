// The reports that total the rows by one key: the summary, and the reports by category, by
// merchant and by account.

#include "ReportEngine.h"
#include "ReportScope.h"
#include "ReportText.h"

#include <QHash>

#include <algorithm>

namespace bw {

namespace {

constexpr int chartLimit = 15;
constexpr int summaryCategoryLines = 15;

const QString enDash = QStringLiteral("\u2013");

// Under net every group counts; under spent or money in, a group that adds nothing to the
// measure is left out.
QList<ReportEngine::NamedTotal> nonZero(QList<ReportEngine::NamedTotal> groups,
                                        ReportMeasure measure)
{
    if (measure != ReportMeasure::net) {
        groups.removeIf(
            [measure](const ReportEngine::NamedTotal &g) { return g.st.value(measure).isZero(); });
    }
    return groups;
}

QList<ReportColumn> withFirstColumn(const QString &title, QList<ReportColumn> columns)
{
    columns.prepend({title, false, 260});
    return columns;
}

} // namespace

ReportOutput ReportEngine::summary() const
{
    const Scope all = scope();
    const QList<PeriodTotal> months = byPeriod(all, PeriodGrouping::month);
    const ReportStats totals = sumOf(months);
    QList<NamedTotal> spending = groupedBy(all, all.categoryAt(), ReportMeasure::spent);
    spending.removeIf([](const NamedTotal &g) { return !g.st.spent.isPositive(); });
    const QList<NamedTotal> merchants = groupedBy(all, all.merchantAt(), ReportMeasure::spent);

    ReportOutput out;

    const Decimal perMonth =
        months.isEmpty() ? Decimal() : totals.spent / Decimal(int(months.size()));
    const auto topMerchant = std::find_if(merchants.cbegin(), merchants.cend(),
                                          [](const NamedTotal &g) { return g.st.spent.isPositive(); });
    out.kpis = {
        {.title = QStringLiteral("Spent"), .value = ReportText::money(totals.spent)},
        {.title = QStringLiteral("Money In"), .value = ReportText::money(totals.moneyIn)},
        {.title = QStringLiteral("Net"), .value = ReportText::money(totals.net)},
        {.title = QStringLiteral("Transactions"), .value = ReportText::groupedCount(totals.count)},
        {.title = QStringLiteral("Avg. Spent / Month"), .value = ReportText::money(perMonth)},
        {.title = QStringLiteral("Top Category"),
         .value = spending.isEmpty() ? enDash : spending.first().name},
        {.title = QStringLiteral("Top Merchant"),
         .value = topMerchant == merchants.cend() ? enDash : topMerchant->name},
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
        out.table.lines.append({
            .cells = {ReportCell(g.name), ReportText::groupedCountCell(g.st.outCount),
                      ReportText::moneyCell(g.st.spent),
                      ReportCell::percent(g.st.spent, totals.spent)},
            .drill = ReportDrill::category(g.name),
            .drillDirection = Direction::Out,
        });
    }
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
    out.table.lines.append({
        .cells = {ReportCell(QStringLiteral("Total Spent")),
                  ReportText::groupedCountCell(totals.outCount),
                  ReportText::moneyCell(totals.spent), ReportText::emptyCell()},
        .style = ReportLine::Style::total,
    });
    return out;
}

ReportOutput ReportEngine::byCategory() const
{
    const Scope all = scope();
    const QList<NamedTotal> groups = groupedBy(all, all.categoryAt());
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
    out.chart = namedChart(nonZero(groups, measure), chartLimit);
    out.kpis = {
        {.title = rawValue(measure), .value = ReportText::money(measured(totals))},
        {.title = QStringLiteral("Categories"), .value = ReportText::plainCount(groups.size())},
    };
    return out;
}

ReportOutput ReportEngine::byMerchant() const
{
    const Scope all = scope();
    const QList<NamedTotal> allGroups = groupedBy(all, all.merchantAt());
    const ReportStats totals = sumOf(allGroups);
    const QList<NamedTotal> groups = nonZero(allGroups, measure);
    const qsizetype shown = topN < 1 ? groups.size() : std::min<qsizetype>(topN, groups.size());

    ReportOutput out;
    out.table.columns = withFirstColumn(QStringLiteral("Merchant"), standardColumns());
    for (qsizetype i = 0; i < shown; ++i) {
        out.table.lines.append({
            .cells = standardCells(groups[i].name, groups[i].st, totals),
            .drill = ReportDrill::merchant(groups[i].name),
        });
    }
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

ReportOutput ReportEngine::byAccount() const
{
    // The newest row of each account names it: an account renamed over time is shown, and
    // drilled into, under its latest name. Of rows on the same latest day the last one wins.
    struct Latest
    {
        QDate date;
        QString institution;
        QString account;
    };
    const Scope all = scope();
    QList<QString> keys;
    keys.reserve(all.size());
    QHash<QString, Latest> latest;
    // A row's account key depends only on its institution and account name, of which there
    // are few: build each key once.
    QHash<QString, QString> keyOfAccount;   // rows whose institution the account name tells
    QHash<QString, QHash<QString, QString>> keyOfInstitutionAccount;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const Row &row = all.at(i);
        QHash<QString, QString> &known = row.txn.institution
            ? keyOfInstitutionAccount[*row.txn.institution]
            : keyOfAccount;
        auto key = known.constFind(row.txn.account);
        if (key == known.constEnd())
            key = known.insert(row.txn.account, accountKey(row));
        keys.append(*key);
        Latest &kept = latest[*key];
        if (kept.date.isValid() && kept.date > row.txn.date)
            continue;
        kept = {row.txn.date, row.txn.bank(), row.txn.account};
    }
    const auto displayName = [&latest](const QString &key) {
        const Latest &kept = latest[key];
        return kept.institution + QStringLiteral(" \u00b7 ") + kept.account;
    };

    QList<NamedTotal> groups =
        groupedBy(all, [&keys](qsizetype i) { return QStringView(keys[i]); });
    const ReportStats totals = sumOf(groups);

    ReportOutput out;
    out.table.columns = withFirstColumn(QStringLiteral("Account"), standardColumns());
    for (NamedTotal &g : groups) {
        const QString name = displayName(g.name);
        out.table.lines.append({
            .cells = standardCells(name, g.st, totals),
            .drill = ReportDrill::account(latest[g.name].account),
        });
        g.name = name;
    }
    out.table.lines.append(totalLine(totals, QStringLiteral("Total")));
    out.chart = namedChart(groups, chartLimit);
    return out;
}

} // namespace bw
