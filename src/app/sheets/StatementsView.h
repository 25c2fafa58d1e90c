#pragma once

#include "app/widgets/DeferredRefresh.h"

#include "store/AccountCoverage.h"
#include "store/SavedState.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace bw {

class ImportOverlay;
class MonthsCoveredGrid;
class Store;

// The sheet that reviews every statement file of the current workspace: whether its
// transactions agreed with the balances printed on it, what it covers, and which months of
// each account no statement covers. It keeps nothing of its own: every showing, every change of
// the saved state and every start or end of an import rebuilds it from the store. Its only
// effects are reading statements again.
class StatementsView final : public QDialog
{
    Q_OBJECT

public:
    // One statement file as the sheet lists it.
    struct FileRow
    {
        enum class Status { NotChecked, Problems, NotReadableAgain, CheckedOut };

        QString name;                     // the source name, as the transactions carry it
        QString path;                     // where it was imported from
        QString bank;                     // of its last stored transaction; "" without one
        std::optional<SourceInfo> info;   // absent for a file imported before checks were kept
        int count = 0;
        bool exists = false;              // a file (or anything) is at `path` now

        Status status() const;
    };

    explicit StatementsView(Store *store, QWidget *parent = nullptr);

    // The rows of every stored source, institution by institution (file-browser order of the
    // bank), within one from the oldest statement to the newest. `exists` answers for a path;
    // the default asks the file system.
    static QList<FileRow> files(const SavedState &state,
                                const std::function<bool(const QString &)> &exists = {});
    // "3 files · 1 checked out · 1 with problems · 1 not checked · 2 missing months".
    static QString summary(int files, int problems, int unchecked, int gaps);
    // Bank, period, accounts and the day of the check, the empty ones left out.
    static QString details(const FileRow &row);
    // An instant as the day it was in the user's time zone, in the locale's abbreviated date
    // style ("Mar 5, 2024").
    static QString localAbbreviatedDate(const QDateTime &instant);
    static QString statusToolTip(FileRow::Status status);
    // The number of missing months over every account.
    static int gaps(const QList<AccountCoverage> &coverage);

    // ---- for tests and the window ----------------------------------------------------------
    QString summaryText() const;
    QPushButton *rereadAllButton() const { return m_rereadAll; }
    MonthsCoveredGrid *coverageSection() const { return m_grid; }
    // The rows as last drawn.
    const QList<FileRow> &shownFiles() const { return m_files; }
    // The file rows' widgets, in order (objectName "fileRow").
    QList<QWidget *> fileRowWidgets() const;
    // The context menu of a file row, built as a right click builds it; the caller owns it.
    class QMenu *makeRowMenu(const QString &sourceName, QWidget *parent);
    ImportOverlay *overlay() const { return m_overlay; }

    // Rebuilds at once (the store's signals only schedule a rebuild).
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    QWidget *makeFileRow(const FileRow &row, QWidget *parent);
    void readAgain(const QString &sourceName);

    Store *m_store = nullptr;
    QList<FileRow> m_files;
    DeferredRefresh m_refresh{this, [this] { refresh(); }};

    QLabel *m_summary = nullptr;
    QPushButton *m_rereadAll = nullptr;
    MonthsCoveredGrid *m_grid = nullptr;
    QWidget *m_fileList = nullptr;
    QVBoxLayout *m_fileListLayout = nullptr;
    ImportOverlay *m_overlay = nullptr;
};

} // namespace bw
