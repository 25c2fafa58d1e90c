#pragma once

#include "CombinedTotalPanel.h"
#include "app/widgets/DeferredRefresh.h"

#include "store/Row.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QFrame;
class QHBoxLayout;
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

    // Category names in the file browser's order (case ignored, digits by value).
    static QStringList categoryOrder(const CategoryTotals &byCategory);

    WorkspaceSwitcher *workspaceSwitcher() const { return m_workspaces; }
    AccountSwitcher *accountSwitcher() const { return m_accounts; }
    // Null while no category is ticked.
    CombinedTotalPanel *combinedTotal() const { return m_combined; }

    // The list's rows as last drawn; null when the name has no row.
    QAbstractButton *groupButton(const QString &name) const;
    QAbstractButton *categoryButton(const QString &name) const;
    QAbstractButton *checkBox(const QString &name) const;
    QAbstractButton *allTransactionsButton() const;
    // "Clear" while a category is ticked; null otherwise (the hint stands in its place).
    QPushButton *clearButton() const;
    // Category names and group names in the order listed.
    QStringList listedCategories() const { return m_listedCategories; }
    QStringList listedGroups() const { return m_listedGroups; }

    // A group row's context menu.
    QMenu *makeGroupMenu(const QString &name);
    // The "Save Category Group" alert for the ticked categories.
    Alert *showSaveGroup();

    // Clicking a group row: tick exactly its categories and view them.
    void applyGroup(const QString &name);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class AllRow;
    class CategoryRow;
    class GroupRow;

    void refreshNow();
    QWidget *makeSectionHeader(const QString &title, QHBoxLayout **rowLayout);
    // "Clear" in the header while something is ticked, else the hint of what the boxes do.
    void showTickedHeader(bool anyTicked);
    // Puts the list's widgets in the layout in the given order, when it differs from the last.
    void arrangeList(const QList<QWidget *> &order);
    // The combined total takes at most half the height under the switchers, so the list keeps
    // the other half; the panel scrolls within its share.
    void boundCombinedTotal();

    Store *m_store;
    WorkspaceSwitcher *m_workspaces;
    AccountSwitcher *m_accounts;
    QWidget *m_lower;   // the list and the combined total
    QVBoxLayout *m_lowerLayout;
    QScrollArea *m_scroll;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    QFrame *m_combinedDivider;
    QPointer<CombinedTotalPanel> m_combined;
    // The list's rows are kept from one refresh to the next and updated in place: a search
    // typed letter by letter changes the figures of most rows but the rows themselves rarely.
    QWidget *m_groupsHeader = nullptr;
    QWidget *m_categoriesHeader = nullptr;
    QHBoxLayout *m_categoriesHeaderRow = nullptr;
    AllRow *m_allRow = nullptr;
    QHash<QString, GroupRow *> m_groupRows;
    QHash<QString, CategoryRow *> m_categoryRows;
    QList<QWidget *> m_arranged;
    QPointer<QPushButton> m_clearButton;
    QPointer<QWidget> m_tickHint;
    QStringList m_listedCategories;
    QStringList m_listedGroups;
    QPointer<Alert> m_saveGroupAlert;
    DeferredRefresh m_refresh{this, [this] { refreshNow(); }};
};

} // namespace bw
