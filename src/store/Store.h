#pragma once

#include "AccountCoverage.h"
#include "Direction.h"
#include "ImportMerge.h"
#include "PeriodLabel.h"
#include "ReportSource.h"
#include "Row.h"
#include "RowFigures.h"
#include "RowSearchIndex.h"
#include "SavedState.h"
#include "SearchMatcher.h"
#include "Workspace.h"
#include "WorkspaceRows.h"

#include "kit/BankCSVParser.h"
#include "kit/Categorizer.h"
#include "kit/PdfReaderProcess.h"
#include "kit/Transaction.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QHash>
#include <QList>
#include <QMap>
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

struct LaunchOptions;
class StoreUndoStep;
class WorkspaceFiles;
class WorkspaceWriter;
namespace testing {
struct StoreAccess;
}

// How the store reads statement files; a test hands in its own. An empty member means the
// core library's StatementParser, which reads every PDF through `pdfReader`: in a helper
// process with a memory and a time limit, never in the application's own.
struct StatementReader
{
    std::function<bool(const QString &path)> needsLabel;
    std::function<ParsedStatement(const QString &path, const std::optional<BankCSVLabel> &label,
                                  const std::optional<QString> &sourceName)>
        parse;
    PdfReaderProcess pdfReader;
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
    // Called on the main thread each time the merge of a batch has been handed to a worker,
    // before its result can come back: what a test does here happens while the batch merges.
    std::function<void()> mergeStarted;
    // The launch options applied at start, as the command line gives them.
    QStringList arguments;
    // Passes over the rows are made in ranges of this many rows on the pool's threads once
    // there are three ranges or more. A test makes it small to reach that way with few rows.
    qsizetype rowsPerPoolRange = figuresRangeSize;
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
// Derived values (period labels, account lists, coverage...) have no signal of their own: they
// follow the properties they read, so a view connects to those properties' signals and reads
// the derived value again. The filtered rows are the exception: shownRowsChanged() stands for
// every property they read.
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

    // One row per transaction of state().transactions, in the same order, as of the last
    // rebuild().
    const QList<Row> &rows() const { return m_workspaceRows.list(); }

    // ---- import progress -------------------------------------------------------------------

    bool isImporting() const { return m_isImporting; }
    const QStringList &importMessages() const { return m_importMessages; }
    void setImportMessages(QStringList messages);
    // Paths of the bank exports of the parked batch that wait for a label.
    const QStringList &pendingLabels() const { return m_pendingLabels; }

    bool showStatements() const { return m_showStatements; }
    void setShowStatements(bool show);

    // The last problem writing or reading a workspace file, one sentence; views clear it.
    const std::optional<QString> &storageProblem() const { return m_storageProblem; }
    void setStorageProblem(std::optional<QString> problem);

    // ---- undo --------------------------------------------------------------------------------

    // Held weakly: a stack that is destroyed simply stops receiving steps.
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
    // Every file is read through WorkspaceFiles, whether it is loaded, imported into or moved
    // into: one that exists but cannot be read is copied aside and never written over, an older
    // one is migrated after a copy in Backups, and one that does not exist yet simply starts the
    // workspace empty. None of the workspace
    // operations is undoable; creating, switching, deleting the current workspace and moving a
    // statement file clear the undo history.


    // The name of the current workspace's index entry, "Main" when there is none.
    QString workspaceName() const;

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
    // workspace, or a name without transactions; a target file that cannot be read is set
    // aside and never written over, and an older one is migrated before the move is added.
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

    // Hands a snapshot of the current workspace's state to the writer thread and returns at
    // once; the file is written in the background, and a failure comes back as
    // storageProblem() (through the event loop, or in waitForSaves()). A state that must not
    // be written (no valid id, a file on disk that could not be read, an amount that is not a
    // number) is refused here, on the spot, and never handed over.
    void save();
    // Blocks until every file handed to the writer is on disk (or failed), and reports the
    // failures. Leaving a workspace, moving a statement file, the daily backup and the end of
    // the store wait this way.
    void waitForSaves();
    // The "Backups" folder of the application's folder, created (with missing parents) on
    // every call; a failure to create is not reported here, the write that follows fails and
    // says so.
    QString backupsDir() const;


    // ==== edits and undo ========================================================================
    //
    // Every edit of the saved state goes through edit(): it records the undo step under its
    // action name, applies the change, signals stateChanged(), builds again the rows the change
    // says it touched, keeps the account choice on an offered account when accounts changed,
    // and saves. There is no explicit save and no dirty state.
    //
    // An undo step holds a whole copy of the saved state (cheap: the containers share their
    // data until one side changes), the workspace it was taken in and its action name, which
    // is the step's text on the undo stack ("Undo Set Category" in the Edit menu). Undoing
    // swaps the copy with the live state, so the same step then redoes. A step never restores
    // into another workspace than its own: it is dropped instead. While an import is being read
    // undo and redo change nothing and leave the step where it was (the Edit menu should
    // disable both while isImporting()).

    // What a change touched beyond the saved state's own data: how much of the rows is built
    // again after it.
    struct EditScope
    {
        enum class Rows {
            Unchanged,         // check marks, groups, Schedule C lines: no row can differ
            CategoryChoices,   // only the hand-set categories of `ids`
            All,               // rules or transactions: every row is built again
            Made,              // made with the change (an import's merge) and already in place
        };
        Rows rows = Rows::Unchanged;
        QSet<QString> ids;
        // Account names may have changed: the account choice moves to one still offered.
        bool accounts = false;

        static EditScope unchanged() { return {}; }
        static EditScope categoryChoicesOf(QSet<QString> ids) { return {Rows::CategoryChoices, std::move(ids), false}; }
        static EditScope allRows(bool accounts = false) { return {Rows::All, {}, accounts}; }
        static EditScope rowsMade() { return {Rows::Made, {}, true}; }
    };
    // Applied to the live saved state; says what it touched.
    using Change = std::function<EditScope(SavedState &state)>;


    // ---- Schedule C mapping ----------------------------------------------------------------
    // "Set Schedule C Line": puts the category on the line with the given code (TaxLine's raw
    // value, "24b"), or takes its entry out of the mapping when there is no code. One undo step
    // on every call, written at once; the rows are not rebuilt, no category changes.
    void setScheduleCLine(const std::optional<QString> &lineCode, const QString &category);
    // The same for several categories at once (category -> line code), as one step.
    void setScheduleCLines(const QMap<QString, QString> &lines);

    // "Set Category": the hand-set category of each id, or none (the rules decide again).
    void setCategory(const std::optional<QString> &category, const QSet<QString> &ids);
    // "Always Categorize": a rule for the merchant key, ahead of every other rule.
    void alwaysCategorize(const QString &merchantKey, const QString &category);
    // "Check" / "Uncheck". The rows stay as they are: no category depends on a check mark.
    void setChecked(const QSet<QString> &ids, bool checked);
    // Ticks or unticks a category in the sidebar: view state, not undoable, not saved.
    void toggleCategory(const QString &category);
    // "Save Group": the ticked categories under the name (trimmed of blanks and tabs).
    // Nothing for a blank name or when no category is ticked.
    void saveGroup(const QString &name);
    // "Delete Group". Nothing when there is no group of that name.
    void deleteGroup(const QString &name);
    // "Edit Category Rules": the complete new rule list, in order.
    void updateRules(const QList<CategoryRule> &rules);
    // "Rename Account": every transaction of the account (its institution and account id)
    // takes the new name, as do the bank export labels and stored renames of that account,
    // and later imports of it; ids, category choices and check marks follow. The account is
    // the one bearing oldName at `institution`; with "All", at every institution where a
    // transaction bears exactly that name. Nothing for a blank or unchanged new name, or a
    // name no transaction bears.
    void renameAccount(const QString &oldName, const QString &newName, const QString &institution);
    // "Remove All Data": transactions, statements, labels, check marks and category choices.
    // Rules, groups, account renames and the Schedule C mapping stay.
    void removeAllData();

    // ==== row filters and selections ============================================================
    //
    // Every list here is computed from the current state and filters on each call (the last
    // pass over the rows is reused while nothing it reads has changed).

    static inline const QString &allInstitutions = RowChoices::allInstitutions;
    static inline const QString &allAccounts = RowChoices::allAccounts;

    // The positions in rows() of the rows that pass every filter, with the given direction in
    // place of the current one, ascending; narrowed to viewCategories() when viewedOnly is set
    // and that is not empty. Views hold positions: copying 100,000 rows takes about a frame.
    QList<qsizetype> positionsFiltered(Direction direction, bool viewedOnly) const
    {
        return positionsPassing(direction, viewedOnly);
    }
    // The rows the window shows: positionsFiltered(direction(), true).
    QList<qsizetype> filteredPositions() const { return positionsPassing(m_direction, true); }
    // The positions in rows() of the rows of these ids, ascending. Ids taken from the rows are
    // found by the address of their text, without reading the text of every row.
    QList<qsizetype> positionsOf(const QSet<QString> &ids) const;
    // "All", then every institution of the workspace in name order.
    QStringList institutions() const;
    // "All Accounts", then one name per account of the chosen institution (the name on its
    // newest transaction): institutions A to Z, within one the account ids from the highest.
    QStringList accounts() const;
    // "All Accounts", "All MACU Accounts" or the chosen account.
    QString scopeLabel() const;
    // Every category name known here or in the other workspaces, in name order.
    QStringList allCategories() const;

    // ==== figures drawn from the rows ============================================================
    //
    // Kept from one call to the next for every window, and brought up to date from the rows
    // that changed: an edit of one row's category costs in proportion to its category, not to
    // the list. Each gives exactly what a fresh pass over the current rows and filters would.

    // baseFiltered() added up by category.
    const CategoryTotals &categoryTotals() const;
    // filtered() added up.
    ShownTotals shownTotals() const;
    // Every checked row, and how many of them filtered() leaves out.
    CheckedTotals checkedTotals() const;

    // ==== periods, custom range and search ======================================================

    // "All Dates", the 17 labels of every year that has a transaction, "Custom Range".
    QStringList periods() const;

    // ==== statement coverage ====================================================================

    // One entry per account of the workspace's transactions: the months its statements cover,
    // ordered by institution, then name.
    QList<AccountCoverage> coverage() const;
    // A statement has warnings, or an account misses a month.
    bool statementsNeedAttention() const;

    // ==== import and labelling ==================================================================
    //
    // Every way of bringing statement files in ends in importURLs(): it finds the PDF and CSV
    // files, parks the batch while bank exports wait for a label (pendingLabels()), and reads
    // each batch in one background task. The files of a batch are read in parallel; their
    // results come back in path order to the main thread in one call, which merges them as one
    // undo step "Import" into the workspace the batch was started for.
    //
    // Batches are counted: isImporting() holds while any batch is being read, and workspace
    // switching, creation and deletion, moving files, undo and redo stay refused until the last
    // one is merged. A labelling answer that sends its files to another workspace while a batch
    // is being read waits until that batch is merged, then switches (or creates) and imports.

    // What the background reading hands back for one file (ImportMerge.h).
    using ReadResult = bw::ReadResult;

    // Imports files and folders (searched at any depth, hidden items included, symbolic links
    // to folders not followed); only ".pdf" and ".csv" files of any letter case are kept. With
    // a default label, every bank export that needs one gets it; without, the batch is parked
    // when some do. Returns before the batch is read unless the environment reads
    // synchronously.
    void importURLs(const QStringList &paths, const std::optional<BankCSVLabel> &defaultLabel = std::nullopt,
                    bool rereading = false);
    // The labelling sheet's answer: a label per included file and where the files go.
    // Dismissing the sheet passes no labels and no target: the files that needed a label are
    // dropped and the rest of the batch is imported.
    void finishLabeling(const QHash<QString, BankCSVLabel> &labels, const std::optional<ImportTarget> &target);
    // Gives one imported file a new label and reads it again under its name.
    void relabel(const QString &sourceFile, const BankCSVLabel &label);
    // The label stored for the path of a source name.
    std::optional<BankCSVLabel> label(const QString &sourceFile) const;
    // Reads every statement of the workspace again, from the paths it was imported from.
    void reloadAll();
    // The institutions and, for one of them, the account names of the workspace's
    // transactions, in plain text order: what the labelling sheet suggests.
    QStringList knownInstitutions() const;
    QStringList knownAccounts(const QString &institution) const;


    // What merging one batch gives: the merged state, the messages and its rows. Made off the
    // main thread from a copy of the state.
    struct MergeOutcome;

    // ==== launch options ========================================================================

    // The same for options given otherwise (a later start on this data folder hands its own to
    // the running process).
    void applyLaunchOptions(const LaunchOptions &options);

private Q_SLOTS:
    // Connected to the indexChanged of every stack a step was recorded on.
    void takeBackRefusedUndoMove();

Q_SIGNALS:
    void stateChanged();
    // After the rows changed, with what changed of them; the store's own caches of the rows
    // are up to date before any slot hears of it.
    void rowsChanged(const bw::RowsChange &change);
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
    // Something filtered() and baseFiltered() read has changed: the rows, the search, the
    // direction, the institution or account, the period (or the custom range while it is the
    // period), the viewed categories or the workspace. Emitted with the first such change of
    // a turn of the event loop and not again before the next turn, so that a view redraws
    // once per operation however many of those properties it changes.
    void shownRowsChanged();

private:
    // The whole parked batch.
    const QStringList &pendingImport() const { return m_pendingImport; }
    QUndoStack *undoStack() const { return m_undoStack; }
    // Category names used in the other workspaces' rules and hand-set categories, as of the
    // last load; category menus offer them too (allCategories()).
    const QSet<QString> &otherWorkspaceCategories() const { return m_otherWorkspaceCategories; }
    // customFrom() and customTo() become the first and last transaction dates (now, without
    // transactions).
    void resetCustomRange();
    // Copies the index and every workspace file into Backups/<UTC date>, at most once a day
    // and only once an index exists; then keeps the 14 newest dated folders. A backup that
    // could not be completed is taken away again and prunes nothing. Never reports.
    void makeDailyBackup();
    // The application's folder and its "Workspaces" folder, created as backupsDir() is.
    QString supportDir() const;
    QString workspacesDir() const;
    // The file of a workspace, or nothing when the id is not a UUID text: an id that came from
    // a file or the user defaults never becomes a path of its own choosing.
    std::optional<QString> workspaceFilePath(const QString &id) const;
    // Removes every step from the undo stack (a workspace switch or a moved statement file).
    void clearUndoSteps();
    // Keeps account() on an account that accounts() offers: the first one with the same
    // account id (a renamed account stays chosen), else "All Accounts".
    void normalizeAccountSelection();
    // Puts back the institution and account remembered for the current workspace (the
    // institution only when the workspace still has it), then normalizes the account. Loading
    // a workspace calls it once the workspace's state is in place.
    void restoreRememberedSelection();
    // Batches started and not yet merged.
    int batchesReading() const { return m_batchesReading; }
    // "--workspace", then "--reread", then "--import" (with "--institution" and "--account"),
    // as the environment's arguments give them. Part of start().
    void applyLaunchOptions();
    // Replaces the state as loading does: no undo step, no save, no rebuild (call rebuild()).
    // Always notifies. An edit of the user's goes through edit().
    void setState(SavedState state);
    // Compiles the workspace's rules and builds every row: the hand-set category of the
    // transaction id when there is one, else the rules' answer. Called after every change that
    // can alter a category; setting check marks does not need it.
    void rebuild();
    // Writes a state to a workspace file atomically on the calling thread, after every queued
    // write; on failure sets storageProblem() and gives false, leaving the previous file whole.
    bool write(const SavedState &state, const QString &path);
    // Why the state must not be written to the file, or nothing when it may.
    std::optional<QString> refusalToWrite(const SavedState &state, const QString &path) const;
    void reportSaveFailure(const QString &path, const QString &reason);
    // Reports the writes the writer thread could not make.
    void reportWriterFailures();
    WorkspaceWriter &writer();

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
    void loadOtherWorkspaceCategories();
    // The name, or the name followed by " 2", " 3"..., whichever no index entry has (letter
    // case ignored).
    QString uniqueName(const QString &name) const;
    // Saving before the current workspace is left; false when the changes could not be kept.
    bool saveBeforeLeaving();
    // Another workspace's file, read as loading reads it (an unreadable one set aside, an older
    // one migrated), to be written again with something added. Nothing when it must not be
    // written; `why` then tells the user why, as the rest of a sentence.
    std::optional<SavedState> readToAddTo(const QString &workspaceID, QString *why);
    // Adds a sentence to storageProblem(), after any that is still shown.
    void reportStorageProblem(const QString &sentence);
    // The index could not be read nor copied aside: it is not written over either.
    bool m_unreadableIndex = false;

    QSettings &settings();
    QDateTime now() const;

    StoreEnvironment m_env;
    std::unique_ptr<QSettings> m_ownSettings;

    SavedState m_state;
    // The rows of the state and every figure drawn from them.
    WorkspaceRows m_workspaceRows;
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
    QSet<QString> m_otherWorkspaceCategories;

    // Reads, migrates, sets aside and writes the workspace files; it remembers the files that
    // could not be read, which are never written over.
    std::unique_ptr<WorkspaceFiles> m_files;
    // Started with the first save.
    std::unique_ptr<WorkspaceWriter> m_writer;

    // ---- edits and undo ----
    friend class StoreUndoStep;
    // One undoable edit: one step named `actionName` (without an undo stack, none), then the
    // change, its signals, the rows it touched and the save. Every edit the windows make is a
    // named operation above, which says itself which rows it touches.
    void edit(const QString &actionName, const Change &change);
    // Records one undo step on the undo stack; without a stack, nothing. Before the change.
    StoreUndoStep *recordUndo(const QString &actionName);
    // The file, the rows and the account choice after a change of the state that `scope`
    // describes. Every change of the live state ends here: an edit, an undo or a redo, an
    // import's merge, a statement file moved away. stateChanged() has been emitted.
    void afterChange(const EditScope &scope);
    // Announces a change the rows have made, if any.
    void announceRowsChange(const std::optional<RowsChange> &change);
    // Lets tests raise the importing flag without reading files.
    friend struct testing::StoreAccess;
    enum class UndoMove { None, Undo, Redo };
    // Undoes or redoes one step: swaps its copy with the live state, rebuilds and saves.
    void restore(StoreUndoStep &step, UndoMove move);
    // What changed from `before` to the live state, as narrow as can be told cheaply: only
    // category choices when the transactions and rules are the very same.
    // `choicesChanged`: the choices the step's edit changed, when it said.
    EditScope scopeOfChange(const SavedState &before, const std::optional<QSet<QString>> &choicesChanged = {}) const;
    // An undo or redo refused while an import is read, taken back once its stack has moved.
    UndoMove m_refusedMove = UndoMove::None;

    // ---- filters and periods ----
    // The filter of the rows shown, with this direction, narrowed to the viewed categories
    // when `viewedOnly`.
    RowFilter filterFor(Direction direction, bool viewedOnly) const;
    QList<qsizetype> positionsPassing(Direction direction, bool viewedOnly) const;
    std::optional<DateRange> dateRange() const;

    // ---- import and labelling ----
    // A labelling answer, with the parked batch it answers.
    struct LabelingAnswer
    {
        QHash<QString, BankCSVLabel> labels;
        std::optional<ImportTarget> target;
        QStringList batch;
        QStringList waiting;
    };
    bool fileChanged(const QString &path) const;
    bool needsLabel(const QString &path) const;
    // Chooses the source names and starts reading one batch.
    void runImport(const QStringList &paths, bool rereading);
    // Runs on the main thread when a batch has been read: queues its merge.
    void finishImport(QList<ReadResult> results, bool rereading, const QString &workspaceID);
    // A batch read and waiting for its merge.
    struct ReadBatch
    {
        QList<ReadResult> results;
        bool rereading = false;
        QString workspaceID;
    };
    // Merges the first queued batch: on a worker, from a copy of the state, unless the
    // environment reads synchronously.
    void startNextMerge();
    // Back on the main thread with a merge made from `base`: swaps it in when the state is
    // still `base`, else merges again from the state as it is now.
    void finishMerge(MergeOutcome outcome, SavedState base, quint64 rowsGeneration);
    // The merge of a batch started for a workspace that is no longer current goes into that
    // workspace's file.
    void mergeIntoOtherWorkspace(const ReadBatch &batch);
    // Whether carrying out the answer now would have to leave the current workspace.
    bool leavesWorkspace(const LabelingAnswer &answer) const;
    void carryOut(const LabelingAnswer &answer);
    // Carries out the answers that waited for the batches being read.
    void carryOutWaitingAnswers();
    QString workspaceNameOf(const QString &id) const;

    int m_batchesReading = 0;
    QList<ReadBatch> m_mergeQueue;
    // A merge runs (on a worker, or being swapped in); the next waits for it.
    bool m_merging = false;
    // Merges of the running batch that came back after the state had changed.
    int m_mergeRetries = 0;
    QList<LabelingAnswer> m_waitingAnswers;
    bool m_carryingOutAnswers = false;
};

// Reads a batch as its background task does, touching no store: sorted by path, each file
// with the label stored for its path and the source name chosen for it, then fingerprinted.
// `parallel` reads several files at once; the results are in path order either way.
QList<ReadResult> readBatch(QStringList paths, const QMap<QString, BankCSVLabel> &labels,
                            const QHash<QString, QString> &names, const StatementReader &reader, bool parallel);

} // namespace bw
