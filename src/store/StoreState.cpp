// The Store's observed properties and the building of its rows.

#include "Store.h"

#include "PoolRanges.h"
#include "WorkspaceFiles.h"

#include "WorkspaceWriter.h"

#include "kit/MerchantKey.h"

#include <QSettings>
#include <QTimeZone>
#include <QUndoStack>
#include <QtConcurrent/QtConcurrentMap>

#include <memory>

#include <cstring>
#include <vector>

namespace bw {

namespace {

// Assigns when the value differs; tells whether it did, so the caller notifies only then.
template<typename T, typename U>
bool assign(T &field, U &&value)
{
    if (field == value)
        return false;
    field = std::forward<U>(value);
    return true;
}

} // namespace

Store::Store(StoreEnvironment environment, QObject *parent)
    : QObject(parent), m_env(std::move(environment)), m_undoStack(m_env.undoStack),
      m_files(std::make_unique<WorkspaceFiles>(m_env.dataFolder.isEmpty() ? defaultSupportDir() : m_env.dataFolder))
{
    m_customFrom = now();
    m_customTo = m_customFrom;
    // One signal for the shown rows, once per turn of the event loop: an operation such as a
    // workspace switch changes the state, the rows and several filters in turn, and each view of
    // the rows should hear of it once. The flag is cleared on the next turn.
    const auto shownRowsSignalled = std::make_shared<bool>(false);
    const auto shownRowsInputChanged = [this, shownRowsSignalled] {
        if (*shownRowsSignalled)
            return;
        *shownRowsSignalled = true;
        QMetaObject::invokeMethod(this, [shownRowsSignalled] { *shownRowsSignalled = false; }, Qt::QueuedConnection);
        Q_EMIT shownRowsChanged();
    };
    connect(this, &Store::rowsChanged, this, shownRowsInputChanged);
    for (auto signal : {&Store::searchChanged, &Store::directionChanged,
                        &Store::hideOwnTransfersChanged, &Store::institutionChanged, &Store::accountChanged,
                        &Store::periodChanged, &Store::viewCategoriesChanged, &Store::workspaceIDChanged})
        connect(this, signal, this, shownRowsInputChanged);
    // The custom range narrows the rows only while it is the period.
    for (auto signal : {&Store::customFromChanged, &Store::customToChanged}) {
        connect(this, signal, this, [this, shownRowsInputChanged] {
            if (m_period == PeriodLabel::customRange)
                shownRowsInputChanged();
        });
    }
    connect(&m_searchIndexBuild, &QFutureWatcherBase::finished, this, [this] {
        adoptIndexedRows();
        // The rows changed again while the worker indexed them (unless an edit of categories
        // brought the index up to date meanwhile).
        if (m_searchIndexBuildGeneration != m_rowsGeneration && !m_searchIndex.isFor(m_rowsGeneration))
            startIndexingRows();
    });
}

void Store::announceRowsChange(const RowsChange &change)
{
    const quint64 previous = m_rowsGeneration++;
    if (!change.isWhole()) {
        const QList<qsizetype> &changed = *change.recategorizedAt;
        carryRowCachesOver(previous, changed);
        // The category totals take these rows in at their next read.
        if (m_categoryFiguresQuestion && m_categoryFiguresQuestion->rowsGeneration == previous) {
            m_categoryFiguresQuestion->rowsGeneration = m_rowsGeneration;
            m_categoryFiguresQuestion->rowsData = m_rows.constData();
            m_categoryFiguresQuestion->rowsSize = m_rows.size();
            m_recategorizedSinceFigures.append(changed);
        } else {
            m_categoryFiguresQuestion.reset();
        }
    } else {
        ++m_rowsContentGeneration;
        m_categoryFiguresQuestion.reset();
        m_recategorizedSinceIndexing.reset();
        indexRowsForSearch();
    }
    Q_EMIT rowsChanged(change);
}

Store::~Store()
{
    // Every edit is on disk before the store goes: the writer finishes its queue first.
    m_writer.reset();
}

QSettings &Store::settings()
{
    if (m_env.settings)
        return *m_env.settings;
    if (!m_ownSettings)
        m_ownSettings = std::make_unique<QSettings>(QStringLiteral("Brindlewick"), QStringLiteral("Brindlewick"));
    return *m_ownSettings;
}

QDateTime Store::now() const
{
    return m_env.clock ? m_env.clock() : QDateTime::currentDateTimeUtc();
}

void Store::setState(SavedState state)
{
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

Row Store::rowFor(const Transaction &t)
{
    const auto chosen = m_state.overrides.constFind(t.id);
    QString category = chosen != m_state.overrides.cend() ? *chosen : m_categorizer.category(t);
    // After categorizing, the merchant text is in the cache for this lookup.
    auto key = m_merchantKeys.constFind(t.merchant);
    if (key == m_merchantKeys.cend())
        key = m_merchantKeys.insert(t.merchant, MerchantKey::normalize(t.merchant));
    return Row(t, std::move(category), *key);
}

QList<Row> Store::rowsFor(const QList<Transaction> &transactions)
{
    // Categorizing is most of building 100,000 rows. The categorizer is immutable and the shared
    // maps are only read while the chunks are built, so chunks run on the pool's threads.
    constexpr qsizetype chunkSize = 4096;
    QList<Row> rows;
    rows.reserve(transactions.size());
    if (transactions.size() < 3 * chunkSize) {
        for (const Transaction &t : transactions)
            rows.append(rowFor(t));
        return rows;
    }

    // Making a merchant key costs as much as categorizing, and a merchant recurs all over the
    // list: the merchants met are gathered first and each is keyed once, instead of once in
    // every chunk that meets it.
    // Each chunk also touches its part of the list's fresh memory, so that the pool's threads
    // take its page faults side by side; the list is then only written.
    char *const storage = reinterpret_cast<char *>(rows.data());
    const QHash<QString, QString> &knownKeys = m_merchantKeys;
    std::vector<QSet<QString>> newMerchants(size_t(poolRangeCount(transactions.size(), chunkSize)));
    inPoolRanges(transactions.size(), chunkSize, [&](qsizetype chunk, qsizetype begin, qsizetype end) {
        std::memset(storage + begin * qsizetype(sizeof(Row)), 0, size_t(end - begin) * sizeof(Row));
        const QString *previous = nullptr;
        for (qsizetype i = begin; i < end; ++i) {
            const QString &merchant = transactions[i].merchant;
            if (previous && merchant == *previous)
                continue;
            previous = &merchant;
            if (!knownKeys.contains(merchant))
                newMerchants[size_t(chunk)].insert(merchant);
        }
    });
    QSet<QString> merchants;
    for (QSet<QString> &met : newMerchants)
        merchants.unite(std::exchange(met, {}));
    const QStringList fresh(merchants.cbegin(), merchants.cend());
    const QStringList freshKeys = QtConcurrent::blockingMapped(fresh, [](const QString &merchant) {
        return MerchantKey::normalize(merchant);
    });
    for (qsizetype i = 0; i < fresh.size(); ++i)
        m_merchantKeys.insert(fresh[i], freshKeys[i]);

    rows.resize(transactions.size());
    Row *const out = rows.data();
    const QHash<QString, QString> &overrides = m_state.overrides;
    const Categorizer &categorizer = m_categorizer;
    inPoolRanges(transactions.size(), chunkSize, [&](qsizetype, qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end; ++i) {
            const Transaction &t = transactions[i];
            const auto chosen = overrides.constFind(t.id);
            QString category = chosen != overrides.cend() ? *chosen : categorizer.category(t);
            out[i] = Row(t, std::move(category), knownKeys.value(t.merchant));
        }
    });
    return rows;
}

void Store::rebuild()
{
    m_categorizer = Categorizer(m_state.rules);
    Q_EMIT categorizerChanged();

    const QList<Transaction> &transactions = m_state.transactions;

    if (m_rows.size() != transactions.size()) {
        m_rows = rowsFor(transactions);
        m_rowIdsUnique.reset();
        announceRowsChange(RowsChange::whole());
        return;
    }

    // Same length: after most edits only a few rows differ. Writing just those keeps the tens of
    // megabytes of the row list from being allocated, faulted in and freed again each time.
    // New rules change categories alone: then the change is told by its positions.
    QList<qsizetype> changed;
    bool categoriesOnly = true;
    for (qsizetype i = 0; i < transactions.size(); ++i) {
        Row row = rowFor(transactions[i]);
        const Row &old = std::as_const(m_rows)[i];
        if (old == row)
            continue;
        categoriesOnly = categoriesOnly && old.txn == row.txn && old.merchantKey == row.merchantKey;
        m_rows[i] = std::move(row);
        changed.append(i);
    }
    if (changed.isEmpty())
        return;
    if (categoriesOnly)
        announceRowsChange(RowsChange::recategorized(std::move(changed)));
    else {
        m_rowIdsUnique.reset();
        announceRowsChange(RowsChange::whole());
    }
}

void Store::setImporting(bool importing)
{
    if (assign(m_isImporting, importing))
        Q_EMIT isImportingChanged();
}

void Store::setImportMessages(QStringList messages)
{
    if (assign(m_importMessages, std::move(messages)))
        Q_EMIT importMessagesChanged();
}

void Store::setPendingLabels(QStringList paths)
{
    if (assign(m_pendingLabels, std::move(paths)))
        Q_EMIT pendingLabelsChanged();
}

void Store::setPendingImport(QStringList paths)
{
    if (assign(m_pendingImport, std::move(paths)))
        Q_EMIT pendingImportChanged();
}

void Store::setShowStatements(bool show)
{
    if (assign(m_showStatements, show))
        Q_EMIT showStatementsChanged();
}

void Store::setStorageProblem(std::optional<QString> problem)
{
    if (assign(m_storageProblem, std::move(problem)))
        Q_EMIT storageProblemChanged();
}

void Store::setUndoStack(QUndoStack *stack)
{
    m_undoStack = stack;
}

void Store::setWorkspaces(QList<Workspace> workspaces)
{
    if (assign(m_workspaces, std::move(workspaces)))
        Q_EMIT workspacesChanged();
}

void Store::setWorkspaceID(const QString &id)
{
    settings().setValue(QStringLiteral("workspace"), id);
    if (assign(m_workspaceID, id)) {
        if (m_writer)
            m_writer->forgetWritten();   // the state left behind need not be kept
        Q_EMIT workspaceIDChanged();
    }
}

void Store::setSearch(const QString &search)
{
    if (assign(m_search, search))
        Q_EMIT searchChanged();
}

void Store::setDirection(Direction direction)
{
    if (assign(m_direction, direction))
        Q_EMIT directionChanged();
}

void Store::setHideOwnTransfers(bool hide)
{
    if (assign(m_hideOwnTransfers, hide))
        Q_EMIT hideOwnTransfersChanged();
}

void Store::setInstitution(const QString &institution)
{
    settings().setValue(QStringLiteral("institution.") + m_workspaceID, institution);
    if (assign(m_institution, institution)) {
        Q_EMIT institutionChanged();
        normalizeAccountSelection();
    }
}

void Store::setAccount(const QString &account)
{
    settings().setValue(QStringLiteral("account.") + m_workspaceID, account);
    if (assign(m_account, account))
        Q_EMIT accountChanged();
}

void Store::setPeriod(const QString &period)
{
    if (assign(m_period, period))
        Q_EMIT periodChanged();
}

void Store::setCustomFrom(const QDateTime &from)
{
    if (assign(m_customFrom, from))
        Q_EMIT customFromChanged();
}

void Store::setCustomTo(const QDateTime &to)
{
    if (assign(m_customTo, to))
        Q_EMIT customToChanged();
}

void Store::setReportSource(ReportSource source)
{
    if (assign(m_reportSource, source))
        Q_EMIT reportSourceChanged();
}

void Store::setSelectedCategories(const QSet<QString> &categories)
{
    if (assign(m_selectedCategories, categories))
        Q_EMIT selectedCategoriesChanged();
}

void Store::setViewCategories(const QSet<QString> &categories)
{
    if (assign(m_viewCategories, categories))
        Q_EMIT viewCategoriesChanged();
}

void Store::setOtherWorkspaceCategories(QSet<QString> categories)
{
    if (assign(m_otherWorkspaceCategories, std::move(categories)))
        Q_EMIT otherWorkspaceCategoriesChanged();
}

} // namespace bw
