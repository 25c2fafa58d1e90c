#pragma once

#include "AccountCoverage.h"
#include "PoolRanges.h"
#include "Direction.h"
#include "PeriodLabel.h"
#include "Row.h"
#include "RowFigures.h"
#include "RowSearchIndex.h"
#include "SavedState.h"

#include "kit/Categorizer.h"

#include <QFutureWatcher>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace bw {

// What a filter pass reads besides the rows: every filter of the window.
struct RowFilter
{
    Direction direction = Direction::Both;
    // Narrowed to viewCategories; a filter with no categories viewed narrows nothing.
    bool viewedOnly = false;
    bool hideOwnTransfers = false;
    QString institution;
    QString account;
    QString search;
    std::optional<DateRange> range;
    QSet<QString> viewCategories;

    bool operator==(const RowFilter &other) const = default;
};

// The first choices of the institution and account pickers.
namespace RowChoices {
inline const QString allInstitutions = QStringLiteral("All");
inline const QString allAccounts = QStringLiteral("All Accounts");
} // namespace RowChoices

// Whether the transaction is at the institution (its own, else its bank's).
bool isAtInstitution(const Transaction &t, const QString &institution);

// A card refund that counts as spending returned rather than income: a card refund whose
// category is not income, uncategorized, a transfer or a payment app.
bool isSpendingRefund(const Row &row);

// The rows at these positions, in their order.
QList<Row> rowsAt(const QList<Row> &rows, const QList<qsizetype> &positions);

// Makes the row of a transaction: its hand-set category when it has one, else the
// categorizer's; and its merchant key. Every way of building rows makes them here. Only reads
// what it is given, so it runs on any thread; a merchant without a key in `merchantKeys` gets
// its key made on the spot.
class RowMaker
{
public:
    RowMaker(const QHash<QString, QString> &choices, const Categorizer &categorizer,
             const QHash<QString, QString> &merchantKeys)
        : m_choices(choices), m_categorizer(categorizer), m_merchantKeys(merchantKeys)
    {
    }

    QString category(const Transaction &t) const;
    Row operator()(const Transaction &t) const;

private:
    const QHash<QString, QString> &m_choices;
    const Categorizer &m_categorizer;
    const QHash<QString, QString> &m_merchantKeys;
};

// Passes that make rows take them in ranges of this many.
inline constexpr qsizetype rowRangeSize = 4096;

// The rows of the transactions, row i taken as it is from `old` at reuse(i) when that is not
// -1, else made by `make`. Made in ranges on the pool's threads: the maker, the lists and
// reuse() are only read.
template<typename Reuse>
QList<Row> makeRows(const QList<Transaction> &transactions, const RowMaker &make, const QList<Row> &old, Reuse reuse,
                    QThreadPool *pool = QThreadPool::globalInstance())
{
    QList<Row> rows(transactions.size());
    Row *const out = rows.data();
    inPoolRanges(transactions.size(), rowRangeSize, [&](qsizetype, qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end; ++i) {
            const qsizetype from = reuse(i);
            out[i] = from >= 0 ? old.at(from) : make(transactions.at(i));
        }
    }, pool);
    return rows;
}

// The ids whose hand-set category differs between two sets of choices (added, removed or
// changed).
QSet<QString> changedChoices(const QHash<QString, QString> &before, const QHash<QString, QString> &after);

// The merchant keys of the transactions' merchants not yet in `keys`, added to it; many
// transactions are gathered on the pool's threads (the global pool by default) and each new
// merchant keyed once.
void addMerchantKeys(QHash<QString, QString> &keys, const QList<Transaction> &transactions,
                     QThreadPool *pool = nullptr);

// The rows of the current workspace and everything drawn from them: the categorizer that
// makes them, the version, the search index, the last filter pass and the figures the views
// draw (category totals, the totals bar's sums, the lists of institutions, accounts, periods
// and statement coverage).
//
// The store decides every change and hands it here on the main thread; each figure is then
// brought up to date from what changed. Reading a figure gives exactly what a fresh pass over
// the current rows and filters would. Main thread only (see PoolRanges.h for the workers).
class WorkspaceRows
{
public:
    // Passes over the rows are made in ranges of this many rows on the pool's threads.
    explicit WorkspaceRows(qsizetype rangeSize = figuresRangeSize);
    ~WorkspaceRows();
    WorkspaceRows(const WorkspaceRows &) = delete;
    WorkspaceRows &operator=(const WorkspaceRows &) = delete;

    // One row per transaction of the state last built, in the same order.
    const QList<Row> &list() const { return m_rows; }
    // Counts the changes of the rows.
    quint64 generation() const { return m_generation; }
    const Categorizer &categorizer() const { return m_categorizer; }
    const QHash<QString, QString> &merchantKeys() const { return m_merchantKeys; }

    // ---- changes: each gives what it changed of the rows, nothing when no row differs -------

    // Compiles the state's rules and builds every row again (writing only the rows that differ
    // when the list keeps its length).
    std::optional<RowsChange> rebuild(const SavedState &state);
    // Only the hand-set categories of these ids changed; a whole rebuild when the rows are not
    // those of the state's transactions and rules.
    std::optional<RowsChange> updateCategoryChoices(const SavedState &state, const QSet<QString> &ids);
    // Rows made elsewhere from the state (an import's merge, on a worker, with the same
    // maker), or nothing when none differs, with the categorizer they were made with when the
    // rules were compiled again, and their search index when it was made for the next version.
    // Gives the rows and the index that were replaced, for the caller to let go of off this
    // thread.
    std::pair<QList<Row>, RowSearchIndex> adopt(std::optional<QList<Row>> rows, QHash<QString, QString> merchantKeys,
                                                std::optional<Categorizer> categorizer, RowSearchIndex index = {});
    // The search index of the current rows when it is made, else null.
    const RowSearchIndex *currentSearchIndex() const;
    // Whether the rows are those of these transactions made with these rules, so that only
    // category choices can differ.
    bool builtFrom(const QList<Transaction> &transactions, const QList<CategoryRule> &rules) const;

    // ---- reading --------------------------------------------------------------------------

    // The positions of the rows passing the filter, ascending. The last pass is kept.
    QList<qsizetype> positionsPassing(const RowFilter &filter) const;
    // The positions of the rows of these ids, ascending.
    QList<qsizetype> positionsOf(const QSet<QString> &ids) const;
    // The rows passing `base` added up by category.
    const CategoryTotals &categoryTotals(const RowFilter &base) const;
    // The rows passing `shown` added up.
    ShownTotals shownTotals(const RowFilter &shown) const;
    // Every checked row, and how many of them `shown` leaves out.
    CheckedTotals checkedTotals(const QSet<QString> &checked, const RowFilter &shown) const;

    // Lists drawn from the state's transactions (and statement information), kept while those
    // stay the same.
    QStringList institutions(const SavedState &state) const;
    QStringList accounts(const SavedState &state, const QString &institution) const;
    QList<AccountCoverage> coverage(const SavedState &state) const;
    bool statementsNeedAttention(const SavedState &state) const;
    QStringList periods(const SavedState &state) const;

private:
    class RowTest;
    // The rows changed: every figure is brought to the new version.
    void changed(const RowsChange &change);
    // Categories alone changed at these positions (ascending): the caches of the previous
    // version become those of the current one.
    void carryOver(quint64 previous, const QList<qsizetype> &changed);
    QList<qsizetype> computePositionsPassing(const RowFilter &filter) const;
    QList<Row> rowsFor(const SavedState &state);

    // The search index of each version is made on a worker as soon as the rows change, so that
    // it is ready before the user has typed a search; until then a search reads the rows.
    void indexRowsForSearch();
    void startIndexingRows();
    void adoptIndexedRows() const;
    const RowSearchIndex *readySearchIndex() const;
    const RowSearchIndex &searchIndex() const;

    const qsizetype m_rangeSize;
    QList<Row> m_rows;
    Categorizer m_categorizer = Categorizer::defaultCategorizer();
    // Merchant text -> key. The key depends on the text alone, and a workspace repeats the
    // same few thousand merchants across its transactions, so every rebuild after the first
    // finds nearly all of them here.
    QHash<QString, QString> m_merchantKeys;
    quint64 m_generation = 0;
    // Counts the changes that may have changed more than categories: amounts, ids and the list
    // itself stay the same between two such changes.
    quint64 m_contentGeneration = 0;

    // The last filter pass, for the version and filter it answered.
    struct Pass
    {
        quint64 generation = 0;
        RowFilter filter;
        QList<qsizetype> positions;
    };
    mutable std::optional<Pass> m_lastPass;

    // The category totals, for the version and base filter they last answered; the rows
    // recategorized since then are brought in at the next read.
    mutable CategoryFigures m_categoryFigures;
    mutable std::optional<std::pair<quint64, RowFilter>> m_categoryFiguresFor;
    mutable QList<qsizetype> m_recategorizedSinceFigures;
    struct ShownFigures
    {
        quint64 contentGeneration = 0;
        QList<qsizetype> positions;
        ShownTotals totals;
    };
    mutable std::optional<ShownFigures> m_shownFigures;
    struct CheckedFigures
    {
        quint64 contentGeneration = 0;
        QSet<QString> checked;
        QList<qsizetype> positions;   // ascending
        Decimal sum;
    };
    mutable std::optional<CheckedFigures> m_checkedFigures;

    // The lists drawn from the transactions alone, for the transactions and statement
    // information they were made from (held, so that a change of either detaches from them).
    struct TransactionLists
    {
        QList<Transaction> transactions;
        QMap<QString, SourceInfo> sourceInfo;
        QString institution;
        std::optional<QStringList> institutions;
        std::optional<QStringList> accounts;
        std::optional<QList<AccountCoverage>> coverage;
        std::optional<bool> needAttention;
        std::optional<QStringList> periods;
    };
    mutable TransactionLists m_transactionLists;
    TransactionLists &transactionLists(const SavedState &state) const;

    mutable RowSearchIndex m_searchIndex;
    QFutureWatcher<RowSearchIndex> m_searchIndexBuild;
    quint64 m_searchIndexBuildGeneration = 0;
    // The positions whose categories alone changed since the rows the worker indexes; nothing
    // once anything else of the rows changed.
    mutable std::optional<QList<qsizetype>> m_recategorizedSinceIndexing;
    mutable bool m_searchIndexTaken = false;
    // Whether no two rows have the same id text, as the last index made for these ids found;
    // unknown once the rows are made anew. Edits of categories keep the ids and so the answer.
    mutable std::optional<bool> m_rowIdsUnique;
};

// The lists a window picks from, computed afresh from the transactions.
namespace TransactionListsOf {
// "All", then every institution in name order.
QStringList institutions(const QList<Transaction> &transactions);
// "All Accounts", then one name per account of the institution ("All": every one).
QStringList accounts(const QList<Transaction> &transactions, const QString &institution);
// One entry per account: the months its statements cover.
QList<AccountCoverage> coverage(const SavedState &state);
// "All Dates", the labels of every year that has a transaction, "Custom Range".
QStringList periods(const QList<Transaction> &transactions);
} // namespace TransactionListsOf

} // namespace bw
