#pragma once

#include "store/Workspace.h"

#include "kit/BankCSVParser.h"

#include <QDialog>
#include <QFutureWatcher>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace bw {

class ElidedLabel;
class SuggestField;

// The sheet that asks which bank and account one or more bank exports come from (such a file
// names neither), with a quick look at each file, and, for an import, the workspace to import
// into. It changes nothing itself: its answer goes to whoever showed it, exactly once, by the
// import button or by "Cancel" (Escape and closing the window count as "Cancel").
//
// The files are read for their quick looks on a worker: the sheet shows at once, each card
// saying it is being read, and the quick looks take their place when they come back.
class BankCSVLabelSheet final : public QDialog
{
    Q_OBJECT

public:
    // The picker value of "New Workspace…"; workspace ids are UUIDs, so it is never one.
    static inline const QString newWorkspaceMarker = QStringLiteral("__new__");

    struct File
    {
        QString path;
        std::optional<BankCSVLabel> label;   // the label stored for the path, if any
    };

    // What the store's finishLabeling() takes, as it takes it.
    struct Answer
    {
        QHash<QString, BankCSVLabel> labels;   // file path -> label, both names trimmed and non-empty
        std::optional<ImportTarget> target;
    };

    // What the sheet reads of the store.
    struct Context
    {
        QList<Workspace> workspaces;
        QString currentWorkspaceID;
        QStringList knownInstitutions;                       // plain ascending order
        std::function<QStringList(const QString &)> knownAccounts;
    };

    BankCSVLabelSheet(QList<File> files, bool choosesWorkspace, Context context,
                      std::function<void(const Answer &)> onDone, QWidget *parent = nullptr);

    // "412 transactions · 2024-01-02 – 2024-06-28 · ending balance $1,234.56".
    static QString summary(const BankCSVPreview &preview);
    // The first known institution that none of the built-in readers gives; empty when none.
    static QString defaultInstitution(const QStringList &knownInstitutions);

    // The answer's target for the current picker value (nothing for a relabel or the current
    // workspace).
    std::optional<ImportTarget> target() const;

    // Closes the sheet without answering: someone else answered for it (another window).
    void dismiss();

    // For tests and the presenter.
    QString titleText() const;
    QPushButton *importButton() const { return m_importButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QComboBox *workspacePicker() const { return m_workspacePicker; }
    QLineEdit *newWorkspaceField() const { return m_newWorkspaceName; }
    const QList<File> &files() const { return m_files; }
    int itemCount() const { return m_items.size(); }
    // Whether the files are still being read for their quick looks.
    bool isReading() const { return !m_previewsShown; }

    struct ItemWidgets
    {
        QCheckBox *include = nullptr;        // only with two or more files
        QLabel *fileName = nullptr;
        ElidedLabel *folder = nullptr;
        QLabel *reading = nullptr;           // only while the file is being read
        QLabel *summary = nullptr;           // only with a preview
        QList<ElidedLabel *> samples;
        QWidget *grid = nullptr;
        SuggestField *institution = nullptr;
        SuggestField *account = nullptr;
    };
    const ItemWidgets &item(int index) const { return m_items.at(index).widgets; }

    void done(int result) override;

Q_SIGNALS:
    // The quick looks are in place (or the files had none).
    void previewsShown();

private:
    struct Item
    {
        QString path;
        std::optional<BankCSVPreview> preview;
        ItemWidgets widgets;
        QWidget *card = nullptr;
        QVBoxLayout *column = nullptr;
        bool include() const;
    };

    QWidget *makeCard(Item &item, const File &file, const QString &defaultInstitution, QWidget *parent);
    // Puts the quick look of each file read in its card, in place of the reading note.
    void showPreviews(const QList<std::optional<BankCSVPreview>> &previews);
    void showPreview(Item &item);
    // The list's and the sheet's heights for the cards as they are now.
    void fitToCards();
    void updateImportButton();
    void answer();
    void cancel();
    void finish(int result);

    QList<File> m_files;
    bool m_choosesWorkspace;
    Context m_context;
    std::function<void(const Answer &)> m_onDone;
    bool m_answered = false;
    bool m_closed = false;

    QList<Item> m_items;
    QFutureWatcher<QList<std::optional<BankCSVPreview>>> m_reading;
    bool m_previewsShown = false;
    QVBoxLayout *m_column = nullptr;
    QVBoxLayout *m_cards = nullptr;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_title = nullptr;
    QComboBox *m_workspacePicker = nullptr;
    QLineEdit *m_newWorkspaceName = nullptr;
    QPushButton *m_importButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};

} // namespace bw
