#pragma once

#include "ViewMode.h"
#include "app/sheets/BankCSVLabelSheet.h"
#include "app/table/RowSort.h"
#include "app/widgets/Alert.h"

#include "reports/ReportModel.h"
#include "store/Direction.h"
#include "store/Row.h"

#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QString>

#include <optional>

class QAction;
class QLineEdit;
class QToolBar;
class QSplitter;
class QStackedWidget;

namespace bw {

class Application;
class EmptyState;
class ImportOverlay;
class SegmentedPicker;
class SelectionBar;
class SplitView;
class Store;
class TransactionInspector;
class TransactionSelection;
class TransactionTableView;

// What the "New Category" alert applies to: transactions, or a merchant key that becomes a
// rule.
struct NewCategoryTarget
{
    enum class Kind { Rows, Merchant };
    Kind kind = Kind::Rows;
    QSet<QString> ids;       // Rows
    QString merchantKey;     // Merchant

    bool operator==(const NewCategoryTarget &other) const = default;
};

// One main window: the category sidebar, the detail column (filter bar, the content of the
// view mode, totals bar) and the inspector in one split view, under a toolbar with the
// view-mode picker, five buttons and the search field. The store is shared with every other
// main window; the view state here (view mode, selection, sort order, which sheets and
// alerts are up) is this window's own.
class MainWindow final : public QMainWindow
{
    Q_OBJECT

public:
    // The narrowest the detail column gets: at the window's minimum width it still has room
    // beside the sidebar and the inspector at their opening widths.
    static constexpr int detailMinimumWidth = 360;

    explicit MainWindow(Application &app, QWidget *parent = nullptr);
    ~MainWindow() override;

    Application &application() { return m_app; }
    Store &store();

    // ---- view state ----------------------------------------------------------------------------

    ViewMode mode() const { return m_mode; }
    void setMode(ViewMode mode);
    // The selected transactions: shared with the table, the selection bar, the inspector and
    // the reports; it drops the ids that filters hide.
    TransactionSelection *transactionSelection() const { return m_selection; }
    const QSet<QString> &selection() const;
    void setSelection(const QSet<QString> &ids);
    // The table's sort order, which the CSV export follows too.
    const SortOrder &sortOrder() const;
    void setSortOrder(const SortOrder &order);
    bool showInspector() const { return m_showInspector; }
    void setShowInspector(bool show);
    bool showRules() const { return m_showRules; }
    void setShowRules(bool show);
    bool showImportMessages() const { return m_showImportMessages; }
    // The note after the last copy; nothing clears it.
    const std::optional<QString> &copiedNote() const { return m_copiedNote; }
    void setCopiedNote(const std::optional<QString> &note);
    const std::optional<NewCategoryTarget> &newCategoryTarget() const { return m_newCategoryTarget; }
    QString newCategoryName() const;
    const std::optional<QString> &relabelSource() const { return m_relabelSource; }

    // ---- operations that leave the window ------------------------------------------------------

    // The open panel for statement files and folders; the choice goes to the import.
    void openImportPanel();
    // The save panel, then the transactions CSV of the rows the table shows.
    void exportCSV();
    // The same without the panel. A failure is shown in an alert; false then.
    bool exportCSV(const QString &path);
    // The rows the export writes: what the transaction table shows, in its order.
    QList<Row> exportRows() const;
    // Puts the text on the clipboard and notes "Copied " + the text.
    void copy(const QString &text);
    // Files and folders dropped on the window or chosen in a panel.
    void importPaths(const QStringList &paths);

    // ---- report drill --------------------------------------------------------------------------

    // Leads from a report line back to its transactions: sets the money direction (none: the
    // direction stays), then exactly one filter (the categories viewed, the search text, the
    // account or the period) or, for a single transaction, the selection, and shows the
    // transaction table. Every other filter keeps its value.
    void followDrill(const ReportDrill &drill, std::optional<Direction> direction);

    // ---- sheets and alerts ---------------------------------------------------------------------

    // Opens the "New Category" alert for transactions or a merchant key.
    void requestNewCategory(const NewCategoryTarget &target);
    // Shows the sheet that changes the bank and account of one imported bank export.
    void requestRelabel(const QString &sourceName);

    Alert *importMessagesAlert() const { return m_importAlert; }
    Alert *storageProblemAlert() const { return m_storageAlert; }
    Alert *newCategoryAlert() const { return m_newCategoryAlert; }
    BankCSVLabelSheet *labelSheet() const { return m_labelSheet; }
    BankCSVLabelSheet *relabelSheet() const { return m_relabelSheet; }
    QDialog *statementsSheet() const { return m_statementsSheet; }
    QDialog *rulesSheet() const { return m_rulesSheet; }

    // ---- parts of the frame, for the views that fill them and for tests ------------------------

    SegmentedPicker *viewPicker() const { return m_picker; }
    QLineEdit *searchField() const { return m_search; }
    QAction *toolbarAction(const QString &objectName) const;
    QStackedWidget *content() const { return m_content; }
    EmptyState *emptyState() const { return m_emptyState; }
    ImportOverlay *importOverlay() const { return m_overlay; }
    QWidget *sidebar() const { return m_sidebar; }
    TransactionInspector *inspector() const { return m_inspector; }
    TransactionTableView *table() const { return m_table; }
    SelectionBar *selectionBar() const { return m_selectionBar; }
    QSplitter *splitter() const;
    // The widget the detail column shows now.
    QWidget *currentContent() const;
    // The view shown for a mode once the workspace has transactions.
    QWidget *modeView(ViewMode mode) const;

    // The current workspace's name, shown as the window's subtitle.
    QString workspaceName() const;

Q_SIGNALS:
    void modeChanged(bw::ViewMode mode);
    void showInspectorChanged(bool shown);
    void copiedNoteChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildToolbar();
    // Keeps the search field in sight however narrow the window: the buttons drop their texts
    // first, then the field gives up some of its width.
    void fitToolbar();
    void buildFrame();
    void runStartupSteps();
    void updateContent();
    void updateTitle();
    void updateStatementsButton();
    void updateOverlay();
    void connectTable();

    // Sheets and alerts, each shown while its value is set (MainWindowSheets.cpp).
    void connectSheets();
    void syncStatementsSheet();
    void syncRulesSheet();
    void syncLabelSheet();
    void syncRelabelSheet();
    void syncStorageProblem();
    void syncNewCategoryAlert();
    void importMessagesChanged();
    void syncImportMessagesAlert();
    void createNewCategory();
    void showExportFailure(const QString &path, const QString &reason);

    Application &m_app;

    ViewMode m_mode = ViewMode::Transactions;
    TransactionSelection *m_selection = nullptr;
    bool m_showRules = false;
    bool m_showInspector = false;
    bool m_showImportMessages = false;
    std::optional<QString> m_copiedNote;
    std::optional<NewCategoryTarget> m_newCategoryTarget;
    std::optional<QString> m_relabelSource;
    bool m_appeared = false;

    SegmentedPicker *m_picker = nullptr;
    QLineEdit *m_search = nullptr;
    QToolBar *m_toolbar = nullptr;
    QList<QAction *> m_toolbarActions;
    QAction *m_statementsAction = nullptr;
    SplitView *m_splitter = nullptr;
    QWidget *m_sidebar = nullptr;
    TransactionInspector *m_inspector = nullptr;
    TransactionTableView *m_table = nullptr;
    QStackedWidget *m_content = nullptr;
    EmptyState *m_emptyState = nullptr;
    QWidget *m_transactionsView = nullptr;
    SelectionBar *m_selectionBar = nullptr;
    QWidget *m_merchantsView = nullptr;
    QWidget *m_monthsView = nullptr;
    QWidget *m_reportsView = nullptr;
    ImportOverlay *m_overlay = nullptr;

    QPointer<QDialog> m_statementsSheet;
    QPointer<QDialog> m_rulesSheet;
    QPointer<BankCSVLabelSheet> m_labelSheet;
    QPointer<BankCSVLabelSheet> m_relabelSheet;
    QPointer<QDialog> m_relabelPlaceholder;
    QPointer<Alert> m_storageAlert;
    QPointer<Alert> m_newCategoryAlert;
    QPointer<Alert> m_importAlert;
};

} // namespace bw
