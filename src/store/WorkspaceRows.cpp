// The rows of the workspace and every figure drawn from them, kept up to date from what changed.

#include "WorkspaceRows.h"

#include "ContentIds.h"
#include "PoolRanges.h"
#include "SearchMatcher.h"

#include "kit/MerchantKey.h"


#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace bw {

bool isSpendingRefund(const Row &row)
{
    static const QString paymentApps = QStringLiteral("Venmo / Cash App / Apple Cash");
    if (!row.txn.isCardRefund())
        return false;
    const QString &c = row.category;
    return c != Categorizer::income && c != Categorizer::uncategorized && c != Categorizer::ownTransfer
        && c != Categorizer::otherTransfer && c != paymentApps;
}

QList<Row> rowsAt(const QList<Row> &rows, const QList<qsizetype> &positions)
{
    // Reserved up front: a growing list of rows copies every row at each step.
    QList<Row> out;
    out.reserve(positions.size());
    for (qsizetype i : positions)
        out.append(rows.at(i));
    return out;
}

QString RowMaker::category(const Transaction &t) const
{
    const auto chosen = m_choices.constFind(t.id);
    return chosen != m_choices.cend() ? *chosen : m_categorizer.category(t);
}

Row RowMaker::operator()(const Transaction &t) const
{
    QString category = this->category(t);
    const auto key = m_merchantKeys.constFind(t.merchant);
    return Row(t, std::move(category), key != m_merchantKeys.cend() ? *key : MerchantKey::normalize(t.merchant));
}

QSet<QString> changedChoices(const QHash<QString, QString> &before, const QHash<QString, QString> &after)
{
    QSet<QString> changed;
    if (before.isSharedWith(after))
        return changed;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const auto now = after.constFind(it.key());
        if (now == after.cend() || *now != it.value())
            changed.insert(it.key());
    }
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!before.contains(it.key()))
            changed.insert(it.key());
    }
    return changed;
}

void addMerchantKeys(QHash<QString, QString> &keys, const QList<Transaction> &transactions, QThreadPool *pool)
{
    if (!pool)
        pool = QThreadPool::globalInstance();
    // Making a merchant key costs as much as categorizing, and a merchant recurs all over the
    // list: the merchants met are gathered first and each is keyed once.
    const QHash<QString, QString> &known = keys;
    std::vector<QSet<QString>> met(size_t(poolRangeCount(transactions.size(), rowRangeSize)));
    inPoolRanges(transactions.size(), rowRangeSize, [&](qsizetype chunk, qsizetype begin, qsizetype end) {
        const QString *previous = nullptr;
        for (qsizetype i = begin; i < end; ++i) {
            const QString &merchant = transactions.at(i).merchant;
            if (previous && merchant == *previous)
                continue;
            previous = &merchant;
            if (!known.contains(merchant))
                met[size_t(chunk)].insert(merchant);
        }
    }, pool);
    QSet<QString> merchants;
    for (QSet<QString> &part : met)
        merchants.unite(std::exchange(part, {}));
    if (merchants.isEmpty())
        return;
    const QStringList fresh(merchants.cbegin(), merchants.cend());
    QStringList freshKeys(fresh.size());
    QString *const made = freshKeys.data();
    inPoolRanges(fresh.size(), 256, [&](qsizetype, qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end; ++i)
            made[i] = MerchantKey::normalize(fresh.at(i));
    }, pool);
    for (qsizetype i = 0; i < fresh.size(); ++i)
        keys.insert(fresh.at(i), freshKeys.at(i));
}

WorkspaceRows::WorkspaceRows(qsizetype rangeSize)
    : m_rangeSize(rangeSize)
{
    QObject::connect(&m_searchIndexBuild, &QFutureWatcherBase::finished, &m_searchIndexBuild, [this] {
        adoptIndexedRows();
        // The rows changed again while the worker indexed them (unless an edit of categories
        // brought the index up to date meanwhile).
        if (m_searchIndexBuildGeneration != m_generation && !m_searchIndex.isFor(m_generation))
            startIndexingRows();
    });
}

WorkspaceRows::~WorkspaceRows() = default;

// ---- changes ------------------------------------------------------------------------------

QList<Row> WorkspaceRows::rowsFor(const SavedState &state)
{
    addMerchantKeys(m_merchantKeys, state.transactions);
    const RowMaker make(state.overrides, m_categorizer, m_merchantKeys);
    return makeRows(state.transactions, make, {}, [](qsizetype) { return qsizetype(-1); });
}

std::optional<RowsChange> WorkspaceRows::rebuild(const SavedState &state)
{
    m_categorizer = Categorizer(state.rules);
    const QList<Transaction> &transactions = state.transactions;
    if (m_rows.size() != transactions.size()) {
        m_rows = rowsFor(state);
        m_rowIdsUnique.reset();
        changed(RowsChange::whole());
        return RowsChange::whole();
    }

    // Same length: after most edits only a few rows differ. Writing just those keeps the tens of
    // megabytes of the row list from being allocated, faulted in and freed again each time.
    // New rules change categories alone: then the change is told by its positions.
    addMerchantKeys(m_merchantKeys, transactions);
    const RowMaker make(state.overrides, m_categorizer, m_merchantKeys);
    QList<qsizetype> positions;
    bool categoriesOnly = true;
    for (qsizetype i = 0; i < transactions.size(); ++i) {
        Row row = make(transactions.at(i));
        const Row &old = std::as_const(m_rows)[i];
        if (old == row)
            continue;
        categoriesOnly = categoriesOnly && old.txn == row.txn && old.merchantKey == row.merchantKey;
        m_rows[i] = std::move(row);
        positions.append(i);
    }
    if (positions.isEmpty())
        return std::nullopt;
    RowsChange change = categoriesOnly ? RowsChange::recategorized(std::move(positions)) : RowsChange::whole();
    if (!categoriesOnly)
        m_rowIdsUnique.reset();
    changed(change);
    return change;
}

bool WorkspaceRows::builtFrom(const QList<Transaction> &transactions, const QList<CategoryRule> &rules) const
{
    return m_rows.size() == transactions.size() && m_categorizer.rules() == rules;
}

std::optional<RowsChange> WorkspaceRows::updateCategoryChoices(const SavedState &state, const QSet<QString> &ids)
{
    if (ids.isEmpty())
        return std::nullopt;
    if (!builtFrom(state.transactions, state.rules))
        return rebuild(state);
    // The categories are worked out on the pool's threads for many rows (taking choices away
    // categorizes them all again), then put in place here.
    const QList<qsizetype> positions = positionsOf(ids);
    std::vector<QString> categories(size_t(positions.size()));
    const QList<Row> &rows = m_rows;
    const RowMaker make(state.overrides, m_categorizer, m_merchantKeys);
    inPoolRanges(positions.size(), rowRangeSize, [&](qsizetype, qsizetype begin, qsizetype end) {
        for (qsizetype k = begin; k < end; ++k)
            categories[size_t(k)] = make.category(rows.at(positions.at(k)).txn);
    });
    QList<qsizetype> changedAt;
    for (qsizetype k = 0; k < positions.size(); ++k) {
        const qsizetype i = positions.at(k);
        QString &category = categories[size_t(k)];
        if (category == std::as_const(m_rows)[i].category)
            continue;
        // Only the category is new: copying the rest of the row, a transaction of some twenty
        // shared texts, would cost more than all the rest of an edit of many rows.
        m_rows[i].category = std::move(category);
        changedAt.append(i);
    }
    if (changedAt.isEmpty())
        return std::nullopt;
    RowsChange change = RowsChange::recategorized(std::move(changedAt));
    changed(change);
    return change;
}

std::pair<QList<Row>, RowSearchIndex> WorkspaceRows::adopt(std::optional<QList<Row>> rows,
                                                           QHash<QString, QString> merchantKeys,
                                                           std::optional<Categorizer> categorizer, RowSearchIndex index)
{
    if (categorizer)
        m_categorizer = std::move(*categorizer);
    m_merchantKeys = std::move(merchantKeys);
    if (!rows)
        return {};
    QList<Row> previous = std::exchange(m_rows, std::move(*rows));
    RowSearchIndex previousIndex;
    if (index.isFor(m_generation + 1))
        previousIndex = std::exchange(m_searchIndex, std::move(index));
    m_rowIdsUnique.reset();
    changed(RowsChange::whole());
    return {std::move(previous), std::move(previousIndex)};
}

const RowSearchIndex *WorkspaceRows::currentSearchIndex() const
{
    adoptIndexedRows();
    return m_searchIndex.isFor(m_generation) ? &m_searchIndex : nullptr;
}

void WorkspaceRows::changed(const RowsChange &change)
{
    const quint64 previous = m_generation++;
    if (!change.isWhole()) {
        const QList<qsizetype> &at = *change.recategorizedAt;
        carryOver(previous, at);
        // The category totals take these rows in at their next read.
        if (m_categoryFiguresFor && m_categoryFiguresFor->first == previous) {
            m_categoryFiguresFor->first = m_generation;
            m_recategorizedSinceFigures.append(at);
        } else {
            m_categoryFiguresFor.reset();
        }
        return;
    }
    ++m_contentGeneration;
    m_categoryFiguresFor.reset();
    m_lastPass.reset();
    m_recategorizedSinceIndexing.reset();
    indexRowsForSearch();
}

// ---- the filter pass ------------------------------------------------------------------------

// The filters of one pass, ready to test rows with.
class WorkspaceRows::RowTest
{
public:
    RowTest(const WorkspaceRows &rows, const RowFilter &filter)
        : m_f(filter), m_matcher(SearchMatcher::parse(filter.search)),
          // The search index outlives searches: the next search is usually the same text with
          // one more letter, and an edit in between changes no transaction's search text. A
          // search never waits for it: until a worker has made it, each row's text is made on
          // the spot (the pass runs in ranges on the pool's threads).
          m_index(m_matcher ? rows.readySearchIndex() : nullptr),
          m_anyInstitution(filter.institution == RowChoices::allInstitutions),
          m_anyAccount(filter.account == RowChoices::allAccounts), m_viewedOnly(filter.viewedOnly && !filter.viewCategories.isEmpty()),
          m_accountID(accountIDView(filter.account))
    {
    }

    bool passes(const Row &row, qsizetype i) const
    {
        const Transaction &t = row.txn;
        // The search first: its index settles most rows from a few bytes per row, without
        // reading the row itself.
        if (m_matcher) {
            if (m_index) {
                if (!m_index->matches(*m_matcher, i, t.amount))
                    return false;
            } else if (!m_matcher->matches(t.searchText(), upperCased(row.category), t.amount)) {
                return false;
            }
        }
        if (m_f.hideOwnTransfers && row.category == Categorizer::ownTransfer)
            return false;
        switch (m_f.direction) {
        case Direction::Out:
            if (!t.amount.isNegative() && !isSpendingRefund(row))
                return false;
            break;
        case Direction::Inflow:
            if (!t.amount.isPositive())
                return false;
            break;
        case Direction::Both:
            break;
        }
        if (!m_anyInstitution && !isAtInstitution(t, m_f.institution))
            return false;
        if (!m_anyAccount && accountIDView(t.account) != m_accountID)
            return false;
        if (m_f.range && !m_f.range->contains(t.date))
            return false;
        if (m_viewedOnly && !m_f.viewCategories.contains(row.category))
            return false;
        return true;
    }

private:
    const RowFilter &m_f;
    const std::optional<SearchMatcher> m_matcher;
    const RowSearchIndex *m_index;
    const bool m_anyInstitution;
    const bool m_anyAccount;
    const bool m_viewedOnly;
    const QStringView m_accountID;
};

namespace {

// Filters that differ only in what cannot narrow anything are one question.
RowFilter normalized(RowFilter filter)
{
    if (!filter.viewedOnly || filter.viewCategories.isEmpty()) {
        filter.viewedOnly = false;
        filter.viewCategories.clear();
    }
    return filter;
}

} // namespace

QList<qsizetype> WorkspaceRows::positionsPassing(const RowFilter &filter) const
{
    RowFilter question = normalized(filter);
    if (m_lastPass && m_lastPass->generation == m_generation && m_lastPass->filter == question)
        return m_lastPass->positions;
    QList<qsizetype> positions = computePositionsPassing(question);
    m_lastPass = Pass{m_generation, std::move(question), positions};
    return positions;
}

QList<qsizetype> WorkspaceRows::computePositionsPassing(const RowFilter &filter) const
{
    const RowTest test(*this, filter);
    // The test only reads the rows and the search index: large lists are tested in ranges on
    // the pool's threads, each range's positions ascending.
    return positionsInPoolRanges(m_rows.size(), m_rangeSize, [&](qsizetype i) { return test.passes(m_rows.at(i), i); });
}

void WorkspaceRows::carryOver(quint64 previous, const QList<qsizetype> &changed)
{
    // Only categories changed: every search text stays, only these rows' categories are new.
    if (m_recategorizedSinceIndexing)
        m_recategorizedSinceIndexing->append(changed);   // for the index a worker makes
    adoptIndexedRows();
    if (m_searchIndex.isFor(previous))
        m_searchIndex.recategorize(m_rows, changed, m_generation);
    else if (!m_searchIndex.isFor(m_generation) && !m_recategorizedSinceIndexing)
        indexRowsForSearch();

    // The last filter pass, with only these rows tested again.
    if (!m_lastPass || m_lastPass->generation != previous) {
        m_lastPass.reset();
        return;
    }
    m_lastPass->generation = m_generation;
    const RowTest test(*this, m_lastPass->filter);
    const QList<qsizetype> &before = m_lastPass->positions;
    QList<qsizetype> after;
    after.reserve(before.size() + changed.size());
    // Both lists ascend: merge them, each changed position in or out as it now tests.
    auto kept = before.cbegin();
    for (const qsizetype i : changed) {
        for (; kept != before.cend() && *kept < i; ++kept)
            after.append(*kept);
        if (kept != before.cend() && *kept == i)
            ++kept;
        if (test.passes(m_rows.at(i), i))
            after.append(i);
    }
    for (; kept != before.cend(); ++kept)
        after.append(*kept);
    m_lastPass->positions = std::move(after);
}

QList<qsizetype> WorkspaceRows::positionsOf(const QSet<QString> &ids) const
{
    // Reading the text of 100,000 ids costs more than all the rest of an edit of a thousand
    // rows. The ids of an edit mostly come from the rows themselves (the table's selection, an
    // undo step's choices) and share their text with the row's id: such a row is found by the
    // address of that text. Ids that share no row's text are then looked for by their text.
    // Ids of a good part of the list (every shown row, say) are looked for by their text at
    // once, on the pool's threads: making the map of their addresses would cost more.
    if (ids.size() > m_rows.size() / 16 + 1024)
        return positionsInPoolRanges(m_rows.size(), m_rangeSize, [&](qsizetype i) { return ids.contains(m_rows.at(i).id()); });
    QHash<const QChar *, const QString *> byAddress;
    byAddress.reserve(ids.size());
    for (const QString &id : ids)
        byAddress.insert(id.constData(), &id);
    QList<qsizetype> positions;
    const auto test = [&](qsizetype i, const QChar *address) {
        const auto it = byAddress.constFind(address);
        // The same characters at the same address, of the same length, are the same text: the
        // row keeps them alive.
        return it != byAddress.cend() && (*it)->size() == m_rows.at(i).id().size();
    };
    // The search index of these rows lists the addresses side by side, far quicker to read
    // than the rows; it is usually at hand, made on a worker after the rows last changed.
    // Where two rows may have the same id text (a file edited by hand), or nobody knows yet,
    // every id is looked for by its text instead.
    adoptIndexedRows();
    const bool indexed = m_searchIndex.isFor(m_generation) && m_searchIndex.idAddresses().size() == m_rows.size();
    if (indexed)
        m_rowIdsUnique = m_searchIndex.idsUnique();
    if (m_rowIdsUnique.value_or(false)) {
        const QList<const QChar *> &addresses = m_searchIndex.idAddresses();
        positions = positionsInPoolRanges(m_rows.size(), m_rangeSize, [&](qsizetype i) {
            return test(i, indexed ? addresses.at(i) : m_rows.at(i).id().constData());
        });
    }
    // Every id was found once when the ids are unique: an address found is one id's.
    if (positions.size() == ids.size())
        return positions;

    QSet<const QChar *> found;
    for (qsizetype i : std::as_const(positions))
        found.insert(m_rows.at(i).id().constData());
    QSet<QString> rest;
    for (const QString &id : ids) {
        if (!found.contains(id.constData()))
            rest.insert(id);
    }
    QList<qsizetype> byText;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (rest.contains(m_rows.at(i).id()))
            byText.append(i);
    }
    QList<qsizetype> merged;
    merged.reserve(positions.size() + byText.size());
    std::merge(positions.cbegin(), positions.cend(), byText.cbegin(), byText.cend(), std::back_inserter(merged));
    return merged;
}

// ---- figures ----------------------------------------------------------------------------------

const CategoryTotals &WorkspaceRows::categoryTotals(const RowFilter &base) const
{
    const QList<qsizetype> positions = positionsPassing(base);
    const RowFilter question = normalized(base);
    if (m_categoryFiguresFor && m_categoryFiguresFor->first == m_generation && m_categoryFiguresFor->second == question) {
        if (!m_recategorizedSinceFigures.isEmpty()) {
            QList<qsizetype> changed = std::exchange(m_recategorizedSinceFigures, {});
            std::sort(changed.begin(), changed.end());
            changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
            m_categoryFigures.recategorize(m_rows, positions, changed, m_rangeSize);
        }
    } else {
        m_categoryFigures.reset(m_rows, positions, m_rangeSize);
        m_categoryFiguresFor.emplace(m_generation, question);
        m_recategorizedSinceFigures.clear();
    }
    return m_categoryFigures.totals();
}

ShownTotals WorkspaceRows::shownTotals(const RowFilter &shown) const
{
    const QList<qsizetype> positions = positionsPassing(shown);
    // A change of categories alone leaves every amount as it was: the same rows shown add up
    // to the same figures.
    if (!m_shownFigures || m_shownFigures->contentGeneration != m_contentGeneration
        || !(m_shownFigures->positions.isSharedWith(positions) || m_shownFigures->positions == positions))
        m_shownFigures = ShownFigures{m_contentGeneration, positions, FreshFigures::shown(m_rows, positions, m_rangeSize)};
    return m_shownFigures->totals;
}

CheckedTotals WorkspaceRows::checkedTotals(const QSet<QString> &checked, const RowFilter &shown) const
{
    if (!m_checkedFigures || m_checkedFigures->contentGeneration != m_contentGeneration
        || m_checkedFigures->checked != checked) {
        CheckedFigures figures{m_contentGeneration, checked, {}, {}};
        if (!checked.isEmpty())
            figures.positions = positionsOf(checked);
        for (qsizetype i : std::as_const(figures.positions))
            figures.sum += m_rows.at(i).amount();
        m_checkedFigures = std::move(figures);
    }
    CheckedTotals totals{m_checkedFigures->positions.size(), m_checkedFigures->sum, 0};
    if (totals.count > 0) {
        const QList<qsizetype> positions = positionsPassing(shown);
        for (qsizetype i : std::as_const(m_checkedFigures->positions)) {
            if (!std::binary_search(positions.cbegin(), positions.cend(), i))
                ++totals.hidden;
        }
    }
    return totals;
}

// ---- lists drawn from the transactions --------------------------------------------------------

WorkspaceRows::TransactionLists &WorkspaceRows::transactionLists(const SavedState &state) const
{
    TransactionLists &lists = m_transactionLists;
    // Held copies share the data until the state's lists change, which detaches them: sharing
    // tells that nothing changed, whoever changed what.
    if (!lists.transactions.isSharedWith(state.transactions) || !lists.sourceInfo.isSharedWith(state.sourceInfo)
        || (state.transactions.isEmpty() && !lists.transactions.isEmpty())) {
        lists = TransactionLists();
        lists.transactions = state.transactions;
        lists.sourceInfo = state.sourceInfo;
    }
    return lists;
}

QStringList WorkspaceRows::institutions(const SavedState &state) const
{
    TransactionLists &lists = transactionLists(state);
    if (!lists.institutions)
        lists.institutions = TransactionListsOf::institutions(state.transactions);
    return *lists.institutions;
}

QStringList WorkspaceRows::accounts(const SavedState &state, const QString &institution) const
{
    TransactionLists &lists = transactionLists(state);
    if (!lists.accounts || lists.institution != institution) {
        lists.accounts = TransactionListsOf::accounts(state.transactions, institution);
        lists.institution = institution;
    }
    return *lists.accounts;
}

QList<AccountCoverage> WorkspaceRows::coverage(const SavedState &state) const
{
    TransactionLists &lists = transactionLists(state);
    if (!lists.coverage)
        lists.coverage = TransactionListsOf::coverage(state);
    return *lists.coverage;
}

bool WorkspaceRows::statementsNeedAttention(const SavedState &state) const
{
    TransactionLists &lists = transactionLists(state);
    if (lists.needAttention)
        return *lists.needAttention;
    bool need = std::any_of(state.sourceInfo.cbegin(), state.sourceInfo.cend(),
                            [](const SourceInfo &info) { return !info.warnings.isEmpty(); });
    if (!need) {
        const QList<AccountCoverage> accounts = coverage(state);
        need = std::any_of(accounts.cbegin(), accounts.cend(), [](const AccountCoverage &a) { return !a.missing().isEmpty(); });
    }
    lists.needAttention = need;
    return need;
}

QStringList WorkspaceRows::periods(const SavedState &state) const
{
    TransactionLists &lists = transactionLists(state);
    if (!lists.periods)
        lists.periods = TransactionListsOf::periods(state.transactions);
    return *lists.periods;
}

// ---- the search index -------------------------------------------------------------------------

void WorkspaceRows::indexRowsForSearch()
{
    // A merge indexes the rows it makes itself.
    if (m_searchIndexBuild.isRunning() || m_searchIndex.isFor(m_generation))
        return;
    startIndexingRows();
}

void WorkspaceRows::startIndexingRows()
{
    m_searchIndexBuildGeneration = m_generation;
    m_recategorizedSinceIndexing.emplace();
    m_searchIndexTaken = false;
    // Upper-casing 100,000 search texts takes several frames; the worker has copies only, and
    // the index of the last rows lends it every text that did not change.
    m_searchIndexBuild.setFuture(
        runInPool([rows = m_rows, generation = m_generation, previous = m_searchIndex] {
            return RowSearchIndex(rows, generation, previous, &backgroundPool());
        }));
}

void WorkspaceRows::adoptIndexedRows() const
{
    // A search may have taken (or made) the index of these rows already.
    const QFuture<RowSearchIndex> building = m_searchIndexBuild.future();
    if (m_searchIndexTaken || m_searchIndex.isFor(m_generation) || !building.isFinished() || building.resultCount() == 0)
        return;
    m_searchIndexTaken = true;
    // The index it replaces may be the only holder of 100,000 texts.
    releaseInBackground(std::exchange(m_searchIndex, building.result()));
    // Only categories changed since: the index is brought up to date at those rows.
    if (m_searchIndexBuildGeneration != m_generation && m_recategorizedSinceIndexing)
        m_searchIndex.recategorize(m_rows, *m_recategorizedSinceIndexing, m_generation);
    m_recategorizedSinceIndexing.reset();
}

const RowSearchIndex *WorkspaceRows::readySearchIndex() const
{
    adoptIndexedRows();
    if (m_searchIndex.isFor(m_generation))
        return &m_searchIndex;
    // Rows that no worker was ever asked to index get their index made here.
    if (!m_searchIndexBuild.future().isValid())
        return &searchIndex();
    return nullptr;
}

const RowSearchIndex &WorkspaceRows::searchIndex() const
{
    if (m_searchIndex.isFor(m_generation))
        return m_searchIndex;
    QFuture<RowSearchIndex> building = m_searchIndexBuild.future();
    if (building.isValid() && !building.isCanceled() && !m_searchIndexTaken
        && (m_searchIndexBuildGeneration == m_generation || m_recategorizedSinceIndexing)) {
        // Already on its way (for these rows, or rows that differ in categories alone):
        // waiting for the rest is never longer than starting over.
        building.waitForFinished();
        adoptIndexedRows();
        if (m_searchIndex.isFor(m_generation))
            return m_searchIndex;
    }
    m_searchIndex = RowSearchIndex(m_rows, m_generation, m_searchIndex);
    return m_searchIndex;
}

} // namespace bw
