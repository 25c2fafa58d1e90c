#pragma once

#include "CombinedTotalPanel.h"

#include "store/Row.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QFrame;
class QMenu;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace bw {

class AccountSwitcher;
class Alert;
class Store;
class WorkspaceSwitcher;

// The main window's left column: the workspace and account switchers, the saved groups and the
// categories of the filtered rows with their counts and totals, and the combined total of the
// ticked categories. It keeps no state of its own beyond the open alert: the viewed and ticked
// sets and the groups are the store's.
class CategorySidebar final : public QWidget
{
    Q_OBJECT

public:
    explicit CategorySidebar(Store *store, QWidget *parent = nullptr);

    // The rows at the base positions added up by category, as the list and the combined total
    // show them. Works on positions: copying 100,000 rows to count them costs more than the sums.
    static CategoryTotals totalsByCategory(const QList<Row> &rows, const QList<qsizetype> &basePositions);
    // Category names in the file browser's order (case ignored, digits by value).
    static QStringList categoryOrder(const CategoryTotals &byCategory);

    WorkspaceSwitcher *workspaceSwitcher() const { return m_workspaces; }
    AccountSwitcher *accountSwitcher() const { return m_accounts; }
    // Null while no category is ticked.
    CombinedTotalPanel *combinedTotal() const { return m_combined; }

    // The list's rows as last drawn; null when the name has no row.
    QAbstractButton *groupButton(const QString &name) const { return m_groupButtons.value(name); }
    QAbstractButton *categoryButton(const QString &name) const { return m_categoryButtons.value(name); }
    QAbstractButton *checkBox(const QString &name) const { return m_checkBoxes.value(name); }
    QAbstractButton *allTransactionsButton() const { return m_allButton; }
    // "Clear" while a category is ticked; null otherwise (the hint stands in its place).
    QPushButton *clearButton() const { return m_clearButton; }
    // Category names and group names in the order listed.
    QStringList listedCategories() const { return m_listedCategories; }
    QStringList listedGroups() const { return m_listedGroups; }

    // A group row's context menu.
    QMenu *makeGroupMenu(const QString &name);
    // The "Save Category Group" alert for the ticked categories.
    Alert *showSaveGroup();

    // Clicking a group row: tick exactly its categories and view them.
    void applyGroup(const QString &name);

private:
    void schedule();
    void refreshNow();
    void clearList();
    void addSectionHeader(const QString &title, QWidget *trailing);

    Store *m_store;
    WorkspaceSwitcher *m_workspaces;
    AccountSwitcher *m_accounts;
    QScrollArea *m_scroll;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    QFrame *m_combinedDivider;
    QPointer<CombinedTotalPanel> m_combined;
    QHash<QString, QAbstractButton *> m_groupButtons;
    QHash<QString, QAbstractButton *> m_categoryButtons;
    QHash<QString, QAbstractButton *> m_checkBoxes;
    QAbstractButton *m_allButton = nullptr;
    QPushButton *m_clearButton = nullptr;
    QStringList m_listedCategories;
    QStringList m_listedGroups;
    QPointer<Alert> m_saveGroupAlert;
    bool m_scheduled = false;
};

} // namespace bw
