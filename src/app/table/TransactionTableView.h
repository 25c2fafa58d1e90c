#pragma once

#include "RowSort.h"
#include "app/widgets/DeferredRefresh.h"

#include <QSet>
#include <QString>
#include <QTableView>

#include <functional>

class QMenu;

namespace bw {

class RowMenu;
class Store;
class TransactionSelection;
class TransactionTableModel;

// The transaction table of the "Transactions" view mode: one row per filtered transaction in
// six columns (check box, Date, Description, Category, Account, Amount), any number of selected
// rows, sorting by several keys, Space to check, a double-click for the inspector and the row
// menu.
//
// The selection is the window's TransactionSelection; the table mirrors it and writes the
// user's gestures back to it (click, Ctrl-click, Shift-click, Ctrl+A and the arrow keys, as Qt
// has them). Three clicks leave it as it was, so the view takes the mouse from Qt there: the
// check box, the category menu button, and a right-click anywhere (the row menu then acts on
// the selection when the row is selected, else on the clicked row alone).
//
// What needs the window is asked for through signals: the inspector (inspectorRequested), a
// name for a new category (newCategoryRequested here and the row menu's signals).
class TransactionTableView final : public QTableView
{
    Q_OBJECT

public:
    TransactionTableView(Store *store, TransactionSelection *selection, QWidget *parent = nullptr);

    TransactionTableModel *tableModel() const { return m_model; }
    RowMenu *rowMenu() const { return m_rowMenu; }
    TransactionSelection *transactionSelection() const { return m_selection; }

    const SortOrder &sortOrder() const;
    void setSortOrder(const SortOrder &order);

    // The ids the row menu acts on for a click at a viewport position: the selection when the
    // row there is selected, the row alone when it is not, nothing below the last row.
    QSet<QString> menuTargets(const QPoint &viewportPos) const;
    // The ids a row's category menu acts on: the selection when the row is selected, else the
    // row alone.
    QSet<QString> categoryTargets(int row) const;

    // Where the check box and the category button of a row are, in viewport coordinates.
    QRect checkBoxRect(int row) const;
    QRect categoryButtonRect(int row) const;

    // Runs the menus the table opens (the category cells' and the row menu); by default
    // QMenu::exec at the position. Tests hand in their own. The menu is disposed of afterwards.
    void setMenuRunner(std::function<void(QMenu *menu, const QPoint &globalPos)> runner);

Q_SIGNALS:
    void sortOrderChanged();
    // A double-click: the selection is set to the double-clicked rows; show the inspector.
    void inspectorRequested();
    // "＋ New Category…" in a category cell's menu.
    void newCategoryRequested(const QSet<QString> &ids);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;

public Q_SLOTS:
    void selectAll() override;

private:
    enum class PressTarget { None, CheckBox, CategoryButton };

    void toggleCheck(int row);
    void openCategoryMenu(int row);
    void runMenu(QMenu *menu, const QPoint &globalPos);
    void spacePressed(QKeyEvent *event);

    // The window's selection into the view's selection model, and the user's changes back.
    void showSelection();
    void takeSelection(const QItemSelection &selected, const QItemSelection &deselected);

    void headerClicked(int section);
    void showSortIndicator();
    void fitColumns();
    void clampColumn(int column, int oldSize, int newSize);

    Store *m_store;
    TransactionSelection *m_selection;
    TransactionTableModel *m_model;
    RowMenu *m_rowMenu;
    std::function<void(QMenu *, const QPoint &)> m_menuRunner;

    PressTarget m_pressTarget = PressTarget::None;
    QString m_pressedId;
    // The last selection command Qt asked for started a new selection (a plain click, the
    // arrow keys, Ctrl+A): ids the table does not show leave the selection then.
    mutable bool m_replacing = false;
    bool m_showingSelection = false;
    bool m_takingSelection = false;
    DeferredRefresh m_showLater{this, [this] { showSelection(); }};
    bool m_fitting = false;
};

} // namespace bw
