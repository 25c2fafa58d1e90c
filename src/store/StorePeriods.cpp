// The period filter with its custom range, and the search filter.

#include "Store.h"

#include "PoolRanges.h"

#include <QTimeZone>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <set>

namespace bw {

QStringList Store::periods() const
{
    TransactionLists &lists = transactionLists();
    if (!lists.periods)
        lists.periods = computePeriods();
    return *lists.periods;
}

QStringList Store::computePeriods() const
{
    // Working a day's year out of its day number costs more than the rest of the pass: it is
    // done only for a day outside the year of the day before.
    std::set<int> years;
    QDate yearBegins;
    QDate yearEnds;
    for (const Transaction &t : m_state.transactions) {
        if (!t.date.isValid() || (t.date >= yearBegins && t.date <= yearEnds))
            continue;
        const int year = t.date.year();
        years.insert(year);
        yearBegins = QDate(year, 1, 1);
        yearEnds = QDate(year, 12, 31);
    }
    QStringList labels;
    labels.reserve(2 + 17 * qsizetype(years.size()));
    labels.append(PeriodLabel::allDates);
    for (int year : years)
        labels.append(PeriodLabel::yearLabels(year));
    labels.append(PeriodLabel::customRange);
    return labels;
}

void Store::resetCustomRange()
{
    QDate first;
    QDate last;
    for (const Transaction &t : std::as_const(m_state.transactions)) {
        if (!t.date.isValid())
            continue;
        if (!first.isValid() || t.date < first)
            first = t.date;
        if (!last.isValid() || t.date > last)
            last = t.date;
    }
    if (!first.isValid()) {
        const QDateTime moment = now();
        setCustomFrom(moment);
        setCustomTo(moment);
        return;
    }
    setCustomFrom(QDateTime(first, QTime(0, 0), QTimeZone::utc()));
    setCustomTo(QDateTime(last, QTime(0, 0), QTimeZone::utc()));
}

std::optional<DateRange> Store::dateRange() const
{
    if (m_period == PeriodLabel::allDates)
        return std::nullopt;
    if (m_period == PeriodLabel::customRange) {
        const QDate a = m_customFrom.toTimeZone(QTimeZone::utc()).date();
        const QDate b = m_customTo.toTimeZone(QTimeZone::utc()).date();
        if (!a.isValid() || !b.isValid())
            return std::nullopt;
        return DateRange{std::min(a, b), std::max(a, b)};
    }
    return PeriodLabel::range(m_period);
}

void Store::indexRowsForSearch()
{
    // A merge indexes the rows it makes itself.
    if (m_searchIndexBuild.isRunning() || m_searchIndex.isFor(m_rowsGeneration))
        return;
    startIndexingRows();
}

void Store::startIndexingRows()
{
    m_searchIndexBuildGeneration = m_rowsGeneration;
    m_recategorizedSinceIndexing.emplace();
    m_searchIndexTaken = false;
    // Upper-casing 100,000 search texts takes several frames; the worker has copies only, and
    // the index of the last rows lends it every text that did not change.
    m_searchIndexBuild.setFuture(
        QtConcurrent::run(&backgroundPool(), [rows = m_rows, generation = m_rowsGeneration, previous = m_searchIndex] {
            return RowSearchIndex(rows, generation, previous, &backgroundPool());
        }));
}

void Store::adoptIndexedRows() const
{
    // A search may have taken (or made) the index of these rows already.
    const QFuture<RowSearchIndex> building = m_searchIndexBuild.future();
    if (m_searchIndexTaken || m_searchIndex.isFor(m_rowsGeneration) || !building.isFinished()
        || building.resultCount() == 0) {
        return;
    }
    m_searchIndexTaken = true;
    // The index it replaces may be the only holder of 100,000 texts.
    releaseInBackground(std::exchange(m_searchIndex, building.result()));
    // Only categories changed since: the index is brought up to date at those rows.
    if (m_searchIndexBuildGeneration != m_rowsGeneration && m_recategorizedSinceIndexing)
        m_searchIndex.recategorize(m_rows, *m_recategorizedSinceIndexing, m_rowsGeneration);
    m_recategorizedSinceIndexing.reset();
}

const RowSearchIndex *Store::readySearchIndex() const
{
    adoptIndexedRows();
    if (m_searchIndex.isFor(m_rowsGeneration))
        return &m_searchIndex;
    // Rows that no worker was ever asked to index get their index made here.
    if (!m_searchIndexBuild.future().isValid())
        return &searchIndex();
    return nullptr;
}

const RowSearchIndex &Store::searchIndex() const
{
    if (m_searchIndex.isFor(m_rowsGeneration))
        return m_searchIndex;
    QFuture<RowSearchIndex> building = m_searchIndexBuild.future();
    if (building.isValid() && !building.isCanceled() && !m_searchIndexTaken
        && (m_searchIndexBuildGeneration == m_rowsGeneration || m_recategorizedSinceIndexing)) {
        // Already on its way (for these rows, or rows that differ in categories alone):
        // waiting for the rest is never longer than starting over.
        building.waitForFinished();
        adoptIndexedRows();
        if (m_searchIndex.isFor(m_rowsGeneration))
            return m_searchIndex;
    }
    m_searchIndex = RowSearchIndex(m_rows, m_rowsGeneration, m_searchIndex);
    return m_searchIndex;
}


} // namespace bw
