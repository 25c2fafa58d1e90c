// The Store's observed properties and the building of its rows.

#include "Store.h"

#include "DataFolder.h"
#include "PoolRanges.h"
#include "WorkspaceFiles.h"

#include "WorkspaceWriter.h"


#include <QSettings>
#include <QTimeZone>
#include <QUndoStack>

#include <memory>


namespace bw {

namespace {

// Assigns when the value differs; tells whether it did, so the caller notifies only then.
template<typename T, typename U>
bool assign(T &field, U &&value)
{
    // When the values are equal, the argument is left untouched: a setter's std::move is only a
    // cast, and the move happens in the assignment below.
    if (field == value)
        return false;
    field = std::forward<U>(value);
    return true;
}

} // namespace

// The initializers after m_env read from it because environment has been moved from by then, so
// m_env has to stay declared ahead of them. An empty dataFolder means the default location, the
// same choice supportDir() makes.
Store::Store(StoreEnvironment environment, QObject *parent)
    : QObject(parent), m_env(std::move(environment)), m_workspaceRows(m_env.rowsPerPoolRange), m_undoStack(m_env.undoStack),
      m_files(std::make_unique<WorkspaceFiles>(m_env.dataFolder.isEmpty() ? DataFolder::defaultLocation() : m_env.dataFolder))
{
    // Both ends start at one moment, so the custom range covers a single UTC day until
    // resetCustomRange() or a setter widens it.
    m_customFrom = now();
    m_customTo = m_customFrom;
    // One signal for the shown rows, once per turn of the event loop: an operation such as a
    // workspace switch changes the state, the rows and several filters in turn, and each view of
    // the rows should hear of it once. The flag is cleared on the next turn.
    const auto shownRowsSignalled = std::make_shared<bool>(false);
    // Every connection holds its own copy of this lambda; the shared pointer makes them all look
    // at one flag.
    const auto shownRowsInputChanged = [this, shownRowsSignalled] {
        if (*shownRowsSignalled)
            return;
        *shownRowsSignalled = true;
        // The flag is already set when the signal goes out, so a slot that changes another filter
        // doesn't set off a second one. The reset is queued and runs after the current operation
        // returns to the event loop.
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
        // The period is looked up when the signal arrives, not when connecting, so switching to or
        // from the custom range needs no reconnecting.
        connect(this, signal, this, [this, shownRowsInputChanged] {
            if (m_period == PeriodLabel::customRange)
                shownRowsInputChanged();
        });
    }
}

// An empty change means there is nothing to announce, and no signal goes out.
void Store::announceRowsChange(const std::optional<RowsChange> &change)
{
    if (change)
        Q_EMIT rowsChanged(*change);
}

// Resetting here, not in member destruction, matters because the writer's failure callback
// captures this: the store is still whole while the queue drains.
Store::~Store()
{
    // Every edit is on disk before the store goes: the writer finishes its queue first.
    m_writer.reset();
}

// Settings handed in by the environment win; otherwise the store opens its own on first use and
// keeps them for its lifetime.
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

// Replaces the state without touching the rows. The caller has to follow with rebuild() or
// afterChange(), or the rows still show the old state.
void Store::setState(SavedState state)
{
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

void Store::rebuild()
{
    // The categorizer is announced even when no row changed, and before the rows are.
    const std::optional<RowsChange> change = m_workspaceRows.rebuild(m_state);
    Q_EMIT categorizerChanged();
    announceRowsChange(change);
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
    // Stored even when the id stays the same; start() reads this key to reopen the workspace.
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
    // The key holds the current workspace's id, so on a switch setWorkspaceID() has to come first,
    // or the choice lands under the workspace being left.
    settings().setValue(QStringLiteral("institution.") + m_workspaceID, institution);
    if (assign(m_institution, institution)) {
        Q_EMIT institutionChanged();
        // Runs only on a real change, once m_institution holds the new value.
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

// The ends may come in either order, since dateRange() sorts them: from 10 March to 1 March still
// gives 1 to 10 March.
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

// Unlike the view categories, this selection isn't among the signals that lead to
// shownRowsChanged.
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
