#pragma once

#include "Direction.h"
#include "ReportSource.h"
#include "Row.h"
#include "SavedState.h"
#include "Workspace.h"

#include "kit/BankCSVParser.h"
#include "kit/Categorizer.h"
#include "kit/Transaction.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUndoStack>

#include <functional>
#include <memory>
#include <optional>

class QSettings;

namespace bw {

// How the store reads statement files; a test hands in its own. An empty member means the
// core library's StatementParser.
struct StatementReader
{
    std::function<bool(const QString &path)> needsLabel;
    std::function<ParsedStatement(const QString &path, const std::optional<BankCSVLabel> &label,
                                  const std::optional<QString> &sourceName)>
        parse;
};

// Everything outside the process that the store touches, so that a test can give its own.
// Default-constructed, it is the real application's environment.
struct StoreEnvironment
{
    // The application's folder (workspace index, "Workspaces", "Backups"). Empty: the folder
    // "Brindlewick" in the user's application-data folder.
    QString dataFolder;
    // The user defaults. Null: QSettings("Brindlewick", "Brindlewick"), opened on first use.
    // Not owned.
    QSettings *settings = nullptr;
    // The defaults suite an earlier version kept its account choice in; null: none. Not owned.
    QSettings *legacySettings = nullptr;
    // The current time. Empty: the system clock.
    std::function<QDateTime()> clock;
    // The undo stack edits are recorded on (one for the whole application). Not owned.
    QUndoStack *undoStack = nullptr;
    StatementReader reader;
    // Read an import batch on the calling thread, merging before the import call returns,
    // instead of in a background task.
    bool synchronousReading = false;
    // The launch options applied at start, as the command line gives them.
    QStringList arguments;
};

// The one application state object: the current workspace's saved state and the rows built
// from it, the workspace index, the import progress, the filters and selections, and the
// storage-problem sentence. Every window, sheet and menu command shares one instance; every
// operation and every property access happens on the main thread.
//
// How views learn of changes
// --------------------------
// Every observed property `foo` has a getter `foo()`, a signal `fooChanged()` and, where views
// may assign it, a setter `setFoo()`. The signal is emitted synchronously, after the new value is
// in place, and only when the value differs from the old one; `stateChanged()` and
// `categorizerChanged()` are the exceptions and fire on every assignment, since a saved state
// changed in place cannot cheaply be compared. Setters that remember their value in the user
// defaults (workspaceID, institution, account) store it on every assignment, changed or not.
//
// Derived values (filtered rows, period labels, account lists, coverage...) have no signal of
// their own: they follow the properties they read, so a view connects to those properties'
// signals and reads the derived value again.
//
// One operation may change several properties in turn (the saved state, then the rows). A slot
// should therefore only mark its view as needing a refresh (QWidget::update(), a queued or
// coalesced model reset) rather than read other properties on the spot: by the time control is
// back in the event loop every property is consistent again.
//
// Construction touches neither the disk nor the user defaults; start() does.
class Store final : public QObject
{
    Q_OBJECT

public:
    explicit Store(StoreEnvironment environment = {}, QObject *parent = nullptr);
    ~Store() override;

    // Reads the remembered workspace and its file and builds the rows. Called once, before any
    // window shows the store.
    void start();

    // ---- saved state and rows --------------------------------------------------------------

    const SavedState &state() const { return m_state; }
    // Always notifies. Views that change the saved state themselves call recordUndo() first and
    // save() afterwards.
    void setState(SavedState state);

    // One row per transaction of state().transactions, in the same order, as of the last
    // rebuild().
    const QList<Row> &rows() const { return m_rows; }

    // Compiles the workspace's rules and builds every row: the hand-set category of the
    // transaction id when there is one, else the rules' answer. Called after every change that
    // can alter a category; setting check marks does not need it.
    void rebuild();

    // ---- import progress -------------------------------------------------------------------

    bool isImporting() const { return m_isImporting; }
    const QStringList &importMessages() const { return m_importMessages; }
    void setImportMessages(QStringList messages);
    // Paths of the bank exports of the parked batch that wait for a label, and the whole batch.
    const QStringList &pendingLabels() const { return m_pendingLabels; }
    const QStringList &pendingImport() const { return m_pendingImport; }

    bool showStatements() const { return m_showStatements; }
    void setShowStatements(bool show);

    // The last problem writing or reading a workspace file, one sentence; views clear it.
    const std::optional<QString> &storageProblem() const { return m_storageProblem; }
    void setStorageProblem(std::optional<QString> problem);

    // ---- undo --------------------------------------------------------------------------------

    // Held weakly: a stack that is destroyed simply stops receiving steps. Not observed.
    QUndoStack *undoStack() const { return m_undoStack; }
    void setUndoStack(QUndoStack *stack);

    // ---- workspaces ------------------------------------------------------------------------

    const QList<Workspace> &workspaces() const { return m_workspaces; }
    const QString &workspaceID() const { return m_workspaceID; }
    // Stores the id under "workspace" in the user defaults on every assignment.
    void setWorkspaceID(const QString &id);

    // ==== loading, backups and workspaces ========================================================
    //
    // Start-up runs makeDailyBackup(), then reads the workspace index and loads the remembered
    // workspace. Loading a workspace (at start, on a switch, after the current one is deleted)
    // reads its file, migrates an older one, restores the filters remembered for it and
    // rebuilds the rows.
    //
    // A workspace file that exists but cannot be read is copied aside and never written over;
    // one that does not exist yet simply starts the workspace empty. None of the workspace
    // operations is undoable; creating, switching, deleting the current workspace and moving a
    // statement file clear the undo history.

    // Copies the index and every workspace file into Backups/<UTC date>, at most once a day
    // and only once an index exists; then keeps the 14 newest dated folders. A backup that
    // could not be completed is taken away again and prunes nothing. Never reports.
    void makeDailyBackup();

    // The name of the current workspace's index entry, "Main" when there is none.
    QString workspaceName() const;
    // Category names used in the other workspaces' rules and hand-set categories, as of the
    // last load; category menus offer them too.
    const QSet<QString> &otherWorkspaceCategories() const { return m_otherWorkspaceCategories; }

    // Saves the current workspace and loads the other. Nothing for the current or an unknown
    // id, or while an import is read; nothing either when the save fails, so that the unsaved
    // changes stay where they can still be saved.
    void switchWorkspace(const QString &id);
    // A new workspace with the current rules, under a unique version of the name (trimmed of
    // blanks and tabs), made current. Nothing for a blank name or while an import is read.
    void createWorkspace(const QString &name);
    // Nothing for a blank name, an unknown id or the name the entry already has.
    void renameWorkspace(const QString &id, const QString &name);
    // Removes a workspace, its file and its remembered filters. Never the last one, nor while
    // an import is read. The current one is left for the first other one, without saving.
    void deleteWorkspace(const QString &id);
    // Moves the transactions of one statement file, with its path, label, category choices,
    // check marks and statement information, into another workspace's file, and says so in
    // importMessages(). The file keeps its name there unless another path already uses it,
    // then "name (2)"... Nothing while an import is read, for an unknown or the current
    // workspace, or a name without transactions; a target file that cannot be read is never
    // written over.
    void moveSource(const QString &sourceName, const QString &workspaceID);

    // ---- filters and selections --------------------------------------------------------------

    const QString &search() const { return m_search; }
    void setSearch(const QString &search);
    Direction direction() const { return m_direction; }
    void setDirection(Direction direction);
    bool hideOwnTransfers() const { return m_hideOwnTransfers; }
    void setHideOwnTransfers(bool hide);
    // Stored under "institution." and the workspace id on every assignment.
    const QString &institution() const { return m_institution; }
    void setInstitution(const QString &institution);
    // Stored under "account." and the workspace id on every assignment.
    const QString &account() const { return m_account; }
    void setAccount(const QString &account);
    const QString &period() const { return m_period; }
    void setPeriod(const QString &period);
    const QDateTime &customFrom() const { return m_customFrom; }
    void setCustomFrom(const QDateTime &from);
    const QDateTime &customTo() const { return m_customTo; }
    void setCustomTo(const QDateTime &to);
    ReportSource reportSource() const { return m_reportSource; }
    void setReportSource(ReportSource source);
    const QSet<QString> &selectedCategories() const { return m_selectedCategories; }
    void setSelectedCategories(const QSet<QString> &categories);
    const QSet<QString> &viewCategories() const { return m_viewCategories; }
    void setViewCategories(const QSet<QString> &categories);

    // ---- persistence ---------------------------------------------------------------------------

    // Writes the current workspace's file; a failure sets storageProblem().
    void save();

    // The application's folder and its "Backups" and "Workspaces" folders, each created (with
    // missing parents) on every call; a failure to create is not reported here, the write
    // that follows fails and says so.
    QString supportDir() const;
    QString backupsDir() const;
    QString workspacesDir() const;
    // The file of a workspace, or nothing when the id is not a UUID text: an id that came from
    // a file or the user defaults never becomes a path of its own choosing.
    std::optional<QString> workspaceFilePath(const QString &id) const;
    // "Brindlewick" in the user's application-data folder (not created).
    static QString defaultSupportDir();

    // ---- content ids ---------------------------------------------------------------------------

    // The part of an account name that identifies the account within its institution: the
    // text between the last "(" and the last ")" when that ")" comes after that "(", else the
    // whole name. "Checking (0773)" and "Business Checking (0773)" are both "0773".
    static QString accountID(QStringView accountName);
    // Institution, "|", account id: one account wherever the store or the reports group by it.
    static QString accountKey(const Transaction &transaction);
    // Account key, "|", ISO date, "|", the amount rounded to cents in plain decimal text.
    static QString contentKey(const Transaction &transaction);
    // The transactions of one statement, in order, each with its id replaced by its content
    // key, "|" and its occurrence number among equal keys of that statement (from 1).
    static QList<Transaction> withContentIDs(QList<Transaction> transactions);
    // Gives every transaction of the state a fresh content id, statement by statement in the
    // order of first appearance; an id already taken by an earlier statement gets "~2", "~3"…
    // Category choices and check marks move to the new ids; keys that match no transaction
    // are kept. Neither rebuilds nor saves.
    static void reassignIDs(SavedState &state);

Q_SIGNALS:
    void stateChanged();
    void rowsChanged();
    void isImportingChanged();
    void importMessagesChanged();
    void pendingLabelsChanged();
    void pendingImportChanged();
    void showStatementsChanged();
    void storageProblemChanged();
    void workspacesChanged();
    void workspaceIDChanged();
    void searchChanged();
    void directionChanged();
    void hideOwnTransfersChanged();
    void institutionChanged();
    void accountChanged();
    void periodChanged();
    void customFromChanged();
    void customToChanged();
    void reportSourceChanged();
    void selectedCategoriesChanged();
    void viewCategoriesChanged();
    void categorizerChanged();
    void otherWorkspaceCategoriesChanged();

private:
    // reassignIDs(SavedState &) on the current workspace (notifies stateChanged); the id
    // migration and the account rename rebuild and save afterwards.
    void reassignIDs();

    // Writes a state to a workspace file atomically; on failure sets storageProblem() and
    // gives false, leaving the previous file whole.
    bool write(const SavedState &state, const QString &path);
    // Writes bytes atomically; on failure gives false and the reason.
    static bool writeAtomically(const QString &path, const QByteArray &bytes, QString *error);

    void setImporting(bool importing);
    void setPendingLabels(QStringList paths);
    void setPendingImport(QStringList paths);
    void setWorkspaces(QList<Workspace> workspaces);
    void setOtherWorkspaceCategories(QSet<QString> categories);

    // ---- loading, backups and workspaces ----
    void loadWorkspaceIndex();
    // Writes the index atomically; a failure is reported and gives false.
    bool saveWorkspaceIndex();
    // Makes the current workspace's file the state, migrating it, then resets or restores the
    // filters that belong to a workspace and rebuilds the rows.
    void loadWorkspaceData();
    // Copies the current workspace's file to Backups/<id>.before-<step>.json unless such a
    // copy exists; false, with the reason, when a copy was needed and failed.
    bool backupBeforeMigration(const QString &step, QString *error);
    void loadOtherWorkspaceCategories();
    // The institution and account chosen when the workspace was last current.
    void restoreRememberedFilters();
    // The name, or the name followed by " 2", " 3"..., whichever no index entry has (letter
    // case ignored).
    QString uniqueName(const QString &name) const;
    // Saving before the current workspace is left; false when the changes could not be kept.
    bool saveBeforeLeaving();
    void clearUndoHistory();
    // Adds a sentence to storageProblem(), after any that is still shown.
    void reportStorageProblem(const QString &sentence);
    // The index could not be read nor copied aside: it is not written over either.
    bool m_unreadableIndex = false;

    QSettings &settings();
    QDateTime now() const;

    StoreEnvironment m_env;
    std::unique_ptr<QSettings> m_ownSettings;

    SavedState m_state;
    QList<Row> m_rows;
    bool m_isImporting = false;
    QStringList m_importMessages;
    QStringList m_pendingLabels;
    QStringList m_pendingImport;
    bool m_showStatements = false;
    std::optional<QString> m_storageProblem;
    QPointer<QUndoStack> m_undoStack;
    QList<Workspace> m_workspaces;
    QString m_workspaceID;
    QString m_search;
    Direction m_direction = Direction::Out;
    bool m_hideOwnTransfers = true;
    QString m_institution = QStringLiteral("All");
    QString m_account = QStringLiteral("All Accounts");
    QString m_period = QStringLiteral("All Dates");
    QDateTime m_customFrom;
    QDateTime m_customTo;
    ReportSource m_reportSource = ReportSource::Shown;
    QSet<QString> m_selectedCategories;
    QSet<QString> m_viewCategories;
    Categorizer m_categorizer = Categorizer::defaultCategorizer();
    QSet<QString> m_otherWorkspaceCategories;

    // A workspace file that exists but could not be decoded; it is never written over.
    QString m_unreadableFile;

    // Merchant text -> key. The key depends on the text alone, and a workspace repeats the
    // same few thousand merchants across its transactions, so every rebuild after the first
    // finds nearly all of them here.
    QHash<QString, QString> m_merchantKeys;
};

} // namespace bw
