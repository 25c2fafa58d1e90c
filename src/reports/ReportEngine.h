#pragma once

#include "ReportModel.h"
#include "store/Row.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace bw {

// The Schedule C lines, defined with the tax-line table.
enum class TaxLine;
struct StatsSum;

// One report computation: the rows it covers and the choices it is made under. A plain value
// that reads only its own fields, keeps nothing between runs and never fails; the reports pane
// makes a new one each time it draws.
struct ReportEngine
{
    // A total per key or per period, as the builders pass them around.
    struct NamedTotal
    {
        QString name;
        ReportStats st;
    };
    struct PeriodTotal
    {
        QDate start;   // the period's first day (midnight UTC)
        ReportStats st;
    };
    using KeyFunction = std::function<QString(const Row &)>;

    QList<Row> rows;
    // When set, the report covers only the rows at these positions in `rows`, ascending: a
    // caller that holds many rows hands them all over, shared, instead of copying a selection.
    std::optional<QList<qsizetype>> positions;
    // Which positive rows are spending returned rather than money in. Unset: none are. Large
    // reports ask it from several threads at once.
    std::function<bool(const Row &)> isRefund;
    ReportMeasure measure = ReportMeasure::spent;
    PeriodGrouping grouping = PeriodGrouping::month;
    int topN = 0;   // the limit on listed entries; 0 or less for all
    bool includesOwnTransfers = false;   // set by the pane; none of these reports reads it
    // The Schedule C line of a category. Unset: the suggestion from its name (suggestedTaxLine);
    // the pane hands in the workspace's mapping (taxLineFor).
    std::function<TaxLine(const QString &category)> taxLine;
    // The reports that add up many rows do it in chunks of this many on the thread pool; at or
    // above the number of rows, in one pass on the calling thread. Either way the output is
    // the same: tests make it small to go through many chunks.
    qsizetype rowsPerChunk = 8192;

    ReportOutput run(ReportKind kind) const;

    // Calls f with every row the report covers, in order.
    template<typename F>
    void forEachRow(F &&f) const
    {
        if (positions) {
            for (const qsizetype i : *positions)
                f(rows.at(i));
        } else {
            for (const Row &row : rows)
                f(row);
        }
    }

    // The operations the reports share. Every total of every report goes through the same sign
    // rule (StatsSum::add with this engine's refund test).
    bool isRefundRow(const Row &row) const { return isRefund && isRefund(row); }
    ReportStats stats(const QList<Row> &someRows) const;
    // Totals of the rows per key (keys compared exactly), by the measure's value descending and
    // equal values in name order.
    QList<NamedTotal> grouped(const KeyFunction &key,
                              std::optional<ReportMeasure> sortBy = std::nullopt) const;
    // Totals of the rows per period that holds any, oldest first.
    QList<PeriodTotal> byPeriod(PeriodGrouping periodGrouping) const;

    static QDate periodStart(QDate date, PeriodGrouping periodGrouping);
    // "Jan '24" with the month names of the user's locale.
    static QString monthLabel(QDate date);
    // The month label, "Q3 2024" or "2024".
    static QString periodLabel(QDate start, PeriodGrouping periodGrouping);

    // "Transactions", "Spent", "Money In", "Net" and "% of " the measure.
    QList<ReportColumn> standardColumns() const;
    QList<ReportCell> standardCells(const QString &name, const ReportStats &st,
                                    const ReportStats &total) const;
    static ReportLine totalLine(const ReportStats &st, const QString &label);
    // A horizontal bar (or pie) chart of the first `limit` totals and "All others".
    ReportChart namedChart(const QList<NamedTotal> &totals, int limit) const;

    static QString categoryKey(const Row &row) { return row.category; }
    static QString merchantKey(const Row &row) { return row.merchantKey; }
    // The institution, "|" and the account id (the content ids' accountKey): one account
    // however its name changed.
    static QString accountKey(const Row &row);

    // Rows that only move money between the user's own accounts or between owner and business.
    static bool isMoneyMoved(const QString &category);

    // Larger figures first, and a figure that is not a number (one too large to hold) before
    // every other: it cannot be placed by size, and at the top it is not missed. A strict weak
    // order: figures that are not numbers are equivalent, for the caller's tie-break.
    static bool largerFirst(const Decimal &a, const Decimal &b);
    static bool largerFirst(double a, double b);

private:
    // The rows one report adds up, with the refund test asked once per row: every builder
    // makes several passes over them. Defined in ReportScope.h.
    struct Scope;
    // The scope's rows added up per category and per period. Defined in ReportScope.h.
    struct CategoryGrid;
    Scope scope() const;
    // The rows added up chunk by chunk into parts, merged in order. Defined in ReportChunks.h.
    template<typename Part, typename AddRow>
    std::optional<Part> addUpInChunks(AddRow addRow) const;
    template<template<typename> class Part, typename AddRow, typename Finish>
    auto addUp(AddRow addRow, Finish finish) const;
    // Totals of the rows per key field of the row, sorted as grouped() sorts them.
    QList<NamedTotal> groupedInChunks(QString Row::*key) const;
    // Named totals of a grouping, by the measure descending (see grouped).
    template<typename Key, typename Sum>
    QList<NamedTotal> namedTotals(const QList<Key> &names, const std::vector<Sum> &sums,
                                  std::optional<ReportMeasure> sortBy = std::nullopt) const;
    // keyAt(i) gives the key of the scope's i-th row.
    template<typename KeyAt>
    QList<NamedTotal> groupedBy(const Scope &s, KeyAt keyAt,
                                std::optional<ReportMeasure> sortBy = std::nullopt) const;
    static QList<PeriodTotal> byPeriod(const Scope &s, PeriodGrouping periodGrouping);
    static CategoryGrid categoryGrid(const Scope &s, PeriodGrouping periodGrouping);
    // periodStart on day numbers.
    static qint64 periodStartDay(qint64 julianDay, PeriodGrouping periodGrouping);
    static void sortGroups(QList<NamedTotal> &groups, ReportMeasure by);

    ReportOutput summary() const;
    ReportOutput byCategory() const;
    ReportOutput byMerchant() const;
    ReportOutput byAccount() const;
    ReportOutput overTime() const;
    ReportOutput categoryOverTime() const;
    ReportOutput incomeExpense() const;
    ReportOutput yearOverYear() const;
    ReportOutput largest() const;
    ReportOutput recurring() const;
    ReportOutput scheduleC() const;

    // The value a ReportStats gives under the engine's measure.
    const Decimal &measured(const ReportStats &st) const { return st.value(measure); }
};

} // namespace bw
