#pragma once

#include "RuleTestView.h"

#include "kit/Categorizer.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QUuid>

#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace bw {

class Store;

// The sheet in which the workspace's keyword rules are edited as a whole: each rule's category
// and keywords, their order, new and deleted rules, or the built-in set. Nothing reaches the
// store until "Save", which stores the whole list as one undo step; "Cancel" drops the edits.
class RulesEditor final : public QDialog
{
    Q_OBJECT

public:
    // One row, identified within the sheet by its own id (not the stored rule's).
    struct EditableRule
    {
        QUuid id;
        QString category;
        QString keywords;   // comma separated, as typed
    };

    // One row's controls.
    struct RowControls
    {
        QLineEdit *category = nullptr;
        QPlainTextEdit *keywords = nullptr;
        QToolButton *test = nullptr;
        QToolButton *remove = nullptr;
    };

    explicit RulesEditor(Store *store, QWidget *parent = nullptr);

    // One row per rule, each with a new id; keywords joined with ", ".
    void load(const QList<CategoryRule> &rules);
    // The row's category and keywords trimmed of blanks and tabs (not line breaks), empty
    // keywords dropped; a new rule id every time.
    static CategoryRule parse(const EditableRule &row);

    const QList<EditableRule> &rows() const { return m_rows; }
    // Moves the rows at the given positions before the row at `destination` (a position
    // counted before the move), keeping their relative order.
    void moveRows(const QList<int> &sources, int destination);

    void addRule();
    void resetToDefaults();
    void removeRow(const QUuid &id);
    // Opens the rule tester of the row: its rule and every row above it, as now typed.
    void testRow(const QUuid &id);
    void save();

    std::optional<QUuid> testing() const { return m_testing; }
    RuleTestView *tester() const { return m_tester; }

    RowControls rowControls(int row) const;
    QListWidget *list() const { return m_list; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *resetButton() const { return m_reset; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *saveButton() const { return m_save; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildList();
    QWidget *makeRow(const EditableRule &row);
    void fitKeywords(QPlainTextEdit *edit);
    qsizetype indexOf(const QUuid &id) const;
    void listRowsMoved(int start, int end, int destination);

    QPointer<Store> m_store;
    QList<EditableRule> m_rows;
    std::optional<QUuid> m_testing;
    QPointer<RuleTestView> m_tester;

    QListWidget *m_list = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_reset = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace bw
