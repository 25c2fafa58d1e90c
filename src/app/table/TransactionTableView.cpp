/*
 * Shows the transaction table and turns mouse, keyboard and header input into calls on the store,
 * the shared selection and the table model. The selection lives in two places, Qt's selection
 * model and m_selection: takeSelection() carries the user's changes out, showSelection() brings
 * the shared state in, and two flags keep one from answering the other. A press on a check box or
 * category button is remembered in m_pressTarget until the release, so Qt sees none of that
 * gesture. Sorting goes through the model, whose signals then update the header. Column widths are
 * worked out anew on each resize, and a drag is held to the same limits.
 */
#include "TransactionTableView.h"

#include "CategoryMenus.h"
#include "RowMenu.h"
#include "TableStyle.h"
#include "TransactionSelection.h"
#include "TransactionTableDelegate.h"
#include "TransactionTableModel.h"

#include "store/Store.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <array>

namespace bw {

namespace {

// The limits of one column in pixels. fitColumns() needs min <= ideal, and ideal <= max where
// there is a maximum, or its shares would turn negative; clampColumn() holds the user's drags to
// the same numbers.
struct ColumnWidth
{
    int min;
    int ideal;
    int max;   // 0: no maximum
};

// Check box, Date, Description, Category, Account, Amount.
constexpr std::array<ColumnWidth, TransactionTableModel::ColumnCount> columnWidths{{
    {24, 24, 24}, {90, 100, 120}, {220, 380, 0}, {160, 220, 0}, {90, 120, 180}, {90, 110, 140},
}};

} // namespace

// The order of the steps matters: the header has no sections, and the view no selection model for
// this table, until setModel() has run. The first column widths are set before sectionResized is
// connected, so clampColumn() does not run for them.
TransactionTableView::TransactionTableView(Store *store, TransactionSelection *selection, QWidget *parent)
    : QTableView(parent), m_store(store), m_selection(selection), m_model(new TransactionTableModel(store, this)),
      m_rowMenu(new RowMenu(store, this))
{
    setObjectName(QStringLiteral("transactionTable"));
    setItemDelegate(new TransactionTableDelegate(this));
    // takeSelection() counts and walks ranges by row alone, and showSelection() selects from the
    // first column to the last, so both depend on whole rows being selected.
    setSelectionBehavior(SelectRows);
    setSelectionMode(ExtendedSelection);
    setEditTriggers(NoEditTriggers);
    setAlternatingRowColors(true);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // Tab leaves the table for the next widget instead of walking through its cells.
    setTabKeyNavigation(false);
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollMode(ScrollPerPixel);
    setFocusPolicy(Qt::StrongFocus);

    // Lowered first so that the header's own minimum section size cannot limit the row height set
    // next.
    verticalHeader()->setMinimumSectionSize(1);
    TableStyle::useFixedRowHeight(*this);
    setModel(m_model);

    QHeaderView *columns = horizontalHeader();
    columns->setSectionsClickable(true);
    columns->setSortIndicatorShown(true);
    columns->setHighlightSections(false);
    columns->setStretchLastSection(false);
    // The check box column is 24 wide; a larger minimum, such as a style may bring, would widen
    // it.
    columns->setMinimumSectionSize(24);
    columns->setSectionResizeMode(QHeaderView::Interactive);
    // Must follow the call above, which sets the mode of all sections and would make the check box
    // column resizable again.
    columns->setSectionResizeMode(TransactionTableModel::CheckColumn, QHeaderView::Fixed);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int column = 0; column < TransactionTableModel::ColumnCount; ++column)
        columns->resizeSection(column, columnWidths[size_t(column)].ideal);
    connect(columns, &QHeaderView::sectionClicked, this, &TransactionTableView::headerClicked);
    connect(columns, &QHeaderView::sectionResized, this, &TransactionTableView::clampColumn);
    showSortIndicator();

    // The one place where a new sort order reaches the header and the view's listeners, whether it
    // came from a header click or from setSortOrder().
    connect(m_model, &TransactionTableModel::sortOrderChanged, this, [this] {
        showSortIndicator();
        Q_EMIT sortOrderChanged();
    });
    // A new table starts at its top; an update in place keeps the scroll position.
    connect(m_model, &TransactionTableModel::rebuilt, this, &QAbstractItemView::scrollToTop);
    // Laid out at once after a reset rather than after the next paint: else the new row count
    // moves the scroll bar after the rows are painted, and every row is painted twice.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { executeDelayedItemsLayout(); });
    // A reset empties Qt's selection model without a selectionChanged signal, so m_selection still
    // holds the ids and the rows can be selected again from it. This is connected after the layout
    // step above and so runs after it.
    connect(m_model, &QAbstractItemModel::modelReset, this, &TransactionTableView::showSelection);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &TransactionTableView::showSelection);
    // Rows come back one run at a time: select them once all runs are in.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] { m_showLater.schedule(); });
    // Bound to the selection model that setModel() made; another setModel() call would bring a new
    // one without this connection.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &TransactionTableView::takeSelection);
    connect(m_selection, &TransactionSelection::changed, this, &TransactionTableView::showSelection);
    showSelection();
}

const SortOrder &TransactionTableView::sortOrder() const
{
    return m_model->sortOrder();
}

void TransactionTableView::setSortOrder(const SortOrder &order)
{
    m_model->setSortOrder(order);
}

void TransactionTableView::setMenuRunner(std::function<void(QMenu *, const QPoint &)> runner)
{
    m_menuRunner = std::move(runner);
}

QRect TransactionTableView::checkBoxRect(int row) const
{
    // The rectangle is in viewport coordinates, as visualRect() gives it, and so can be compared
    // directly with mouse positions. It moves with scrolling and must be asked for anew for each
    // event.
    return TransactionTableDelegate::checkBoxRect(visualRect(m_model->index(row, TransactionTableModel::CheckColumn)));
}

QRect TransactionTableView::categoryButtonRect(int row) const
{
    // The button's place depends on the category text and the font as well as on the cell, so it
    // differs from row to row.
    const QModelIndex index = m_model->index(row, TransactionTableModel::CategoryColumn);
    return TransactionTableDelegate::categoryButtonRect(visualRect(index), index.data().toString(), font());
}

// With A and B selected, the row of A gives {A, B} and the row of C gives {C}. A row without an id
// gives the empty set, which openCategoryMenu() takes as nothing to do.
QSet<QString> TransactionTableView::categoryTargets(int row) const
{
    const QString id = m_model->idAt(row);
    if (id.isEmpty())
        return {};
    if (m_selection->contains(id))
        return m_selection->ids();
    return {id};
}

QSet<QString> TransactionTableView::menuTargets(const QPoint &viewportPos) const
{
    const QModelIndex index = indexAt(viewportPos);
    if (!index.isValid())
        return {};
    return categoryTargets(index.row());
}

// ---- mouse --------------------------------------------------------------------------------------

void TransactionTableView::mousePressEvent(QMouseEvent *event)
{
    // A category menu can take the release that would have cleared the target, so each press
    // starts by clearing what an earlier one left.
    m_pressTarget = PressTarget::None;
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);

    if (event->button() == Qt::RightButton) {
        // The row menu follows (contextMenuEvent); the selection stays as it is.
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && index.isValid()) {
        if (index.column() == TransactionTableModel::CheckColumn && checkBoxRect(index.row()).contains(pos)) {
            setFocus(Qt::MouseFocusReason);
            m_pressTarget = PressTarget::CheckBox;
            // The id is kept rather than the row number, because rows can move or vanish between
            // press and release.
            m_pressedId = m_model->idAt(index.row());
            event->accept();
            return;
        }
        if (index.column() == TransactionTableModel::CategoryColumn && categoryButtonRect(index.row()).contains(pos)) {
            setFocus(Qt::MouseFocusReason);
            // Menus open on the press; the release that ends the click belongs to the menu.
            m_pressTarget = PressTarget::CategoryButton;
            event->accept();
            // The target is set before this call because QMenu::exec() runs its own event loop,
            // and further mouse events can arrive before it returns.
            openCategoryMenu(index.row());
            return;
        }
    }
    QTableView::mousePressEvent(event);
}

void TransactionTableView::mouseMoveEvent(QMouseEvent *event)
{
    // While a button is held down, Qt must not see the movement, or it could start selecting rows
    // by dragging.
    if (m_pressTarget != PressTarget::None) {
        event->accept();
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void TransactionTableView::mouseReleaseEvent(QMouseEvent *event)
{
    // Read and cleared in one step, so the press is over before toggleCheck() changes the store.
    const PressTarget target = std::exchange(m_pressTarget, PressTarget::None);
    if (target == PressTarget::CheckBox) {
        // A button acts when released over itself.
        const QPoint pos = event->position().toPoint();
        const QModelIndex index = indexAt(pos);
        if (index.isValid() && index.column() == TransactionTableModel::CheckColumn
            && m_model->idAt(index.row()) == m_pressedId && checkBoxRect(index.row()).contains(pos))
            toggleCheck(index.row());
        event->accept();
        return;
    }
    if (target == PressTarget::CategoryButton) {
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void TransactionTableView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (event->button() != Qt::LeftButton || !index.isValid()) {
        event->accept();
        return;
    }
    // The second click of a double-click on a button is one more click on it.
    if (index.column() == TransactionTableModel::CheckColumn && checkBoxRect(index.row()).contains(pos)) {
        // Qt sends press, release, double-click, release. Arming the target here lets the last
        // release toggle again, so a double-click on a check box toggles twice and ends at the
        // mark it began with.
        m_pressTarget = PressTarget::CheckBox;
        m_pressedId = m_model->idAt(index.row());
        event->accept();
        return;
    }
    if (index.column() == TransactionTableModel::CategoryColumn && categoryButtonRect(index.row()).contains(pos)) {
        // Only swallows the release to come; the menu opens on a single press and not again here.
        m_pressTarget = PressTarget::CategoryButton;
        event->accept();
        return;
    }
    m_pressTarget = PressTarget::None;
    // A row that is part of the selection keeps the whole selection; another row becomes the
    // selection alone. This comes before the signal so that the inspector finds the ids in place.
    m_selection->setIds(categoryTargets(index.row()));
    event->accept();
    Q_EMIT inspectorRequested();
}

void TransactionTableView::toggleCheck(int row)
{
    const QString id = m_model->idAt(row);
    if (id.isEmpty())
        return;
    m_store->setChecked({id}, !m_store->state().checked.contains(id));
}

void TransactionTableView::openCategoryMenu(int row)
{
    const QSet<QString> targets = categoryTargets(row);
    if (targets.isEmpty())
        return;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("categoryMenu"));
    CategoryMenus::addCategoryChoices(menu, m_store, targets,
                                      [this](const QSet<QString> &ids) { Q_EMIT newCategoryRequested(ids); });
    // The button's corner is in viewport coordinates, so the viewport, not the view with its
    // header, has to map it to the screen.
    runMenu(menu, viewport()->mapToGlobal(categoryButtonRect(row).bottomLeft()));
}

// Takes over the menu: callers hand in one made for this call and must not use it afterwards. The
// runner has to be done with the menu on return, since deleteLater() frees it once control is back
// in the event loop.
void TransactionTableView::runMenu(QMenu *menu, const QPoint &globalPos)
{
    if (m_menuRunner)
        m_menuRunner(menu, globalPos);
    else
        menu->exec(globalPos);
    menu->deleteLater();
}

void TransactionTableView::contextMenuEvent(QContextMenuEvent *event)
{
    QSet<QString> ids;
    // A mouse click names its row by position. From the keyboard there is no such row, so the
    // selection is used, or else the current row. With none of these the menu is built for an
    // empty set.
    if (event->reason() == QContextMenuEvent::Mouse) {
        ids = menuTargets(event->pos());
    } else if (!m_selection->isEmpty()) {
        ids = m_selection->ids();
    } else if (currentIndex().isValid()) {
        ids = {m_model->idAt(currentIndex().row())};
    }
    event->accept();
    runMenu(m_rowMenu->build(ids, this), event->globalPos());
}

// ---- keyboard -----------------------------------------------------------------------------------

void TransactionTableView::keyPressEvent(QKeyEvent *event)
{
    // The keypad flag is masked out so that it does not count as a modifier. Space with Shift,
    // Ctrl or Alt goes on to Qt.
    if (event->key() == Qt::Key_Space && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        spacePressed(event);
        return;
    }
    QTableView::keyPressEvent(event);
}

void TransactionTableView::spacePressed(QKeyEvent *event)
{
    const QSet<QString> &ids = m_selection->ids();
    if (ids.isEmpty()) {
        // Not ours: the window may use the key.
        event->ignore();
        return;
    }
    // Whether every selected row is checked is one of the selection's figures, made once for
    // the selection bar as well.
    m_store->setChecked(ids, !m_selection->totals().allChecked);
    event->accept();
}

// ---- selection ----------------------------------------------------------------------------------

QItemSelectionModel::SelectionFlags TransactionTableView::selectionCommand(const QModelIndex &index,
                                                                           const QEvent *event) const
{
    // Qt asks for this command before it changes the selection, so the flag is ready when
    // takeSelection() runs. The method is const, hence the mutable member.
    const QItemSelectionModel::SelectionFlags flags = QTableView::selectionCommand(index, event);
    m_replacing = flags.testFlag(QItemSelectionModel::Clear);
    return flags;
}

void TransactionTableView::selectAll()
{
    // Marks Select All as a new selection too, so takeSelection() reads the full selection instead
    // of adding to the old ids.
    m_replacing = true;
    QTableView::selectAll();
}

// Qt's selection holds only rows in the table, while m_selection can also hold ids that the filter
// hides. With A shown and B hidden, both selected, a Ctrl-click on C adds to them and gives {A, B,
// C}; a plain click on C gives {C}.
void TransactionTableView::takeSelection(const QItemSelection &selected, const QItemSelection &deselected)
{
    viewport()->update();
    if (m_showingSelection)
        return;
    const auto idsIn = [this](const QItemSelection &selection, const auto &each) {
        for (const QItemSelectionRange &range : selection) {
            for (int row = range.top(); row <= range.bottom(); ++row)
                each(m_model->idAt(row));
        }
    };
    QSet<QString> ids;
    // The flag is used up here, so a later change that did not start a new selection is merged as
    // a difference.
    if (std::exchange(m_replacing, false)) {
        const QItemSelection selection = selectionModel()->selection();
        qsizetype count = 0;
        for (const QItemSelectionRange &range : selection)
            count += range.height();
        ids.reserve(count);   // every row, after Select All: no table grown step by step
        idsIn(selection, [&ids](const QString &id) { ids.insert(id); });
    } else {
        ids = m_selection->ids();
        idsIn(deselected, [&ids](const QString &id) { ids.remove(id); });
        idsIn(selected, [&ids](const QString &id) { ids.insert(id); });
    }
    // idAt() gives an empty string for a row it cannot name, for instance while a store change is
    // pending; that must not count as a selected transaction.
    ids.remove(QString());
    // The view shows these ids already. The flag makes showSelection() return early if changed()
    // arrives during the call, rather than select the same rows again in the middle of a gesture.
    m_takingSelection = true;
    m_selection->setIds(ids);
    m_takingSelection = false;
}

void TransactionTableView::showSelection()
{
    viewport()->update();
    if (m_takingSelection)
        return;
    QItemSelection shown;
    const int last = TransactionTableModel::ColumnCount - 1;
    // The runs come top to bottom and do not overlap, so they can be appended as they are. The
    // second number is the last row of the run, not one past it.
    for (const auto &[first, end] : m_model->rowRuns(m_selection->ids()))
        shown.append(QItemSelectionRange(m_model->index(first, 0), m_model->index(end, last)));
    // select() emits selectionChanged before it returns; without the flag takeSelection() would
    // write this back as if the user had done it.
    m_showingSelection = true;
    // One call with all ranges replaces the old selection in a single change, with no empty state
    // in between.
    selectionModel()->select(shown, QItemSelectionModel::ClearAndSelect);
    m_showingSelection = false;
}

// ---- header -------------------------------------------------------------------------------------

void TransactionTableView::headerClicked(int section)
{
    // The check box column has no sort key, so a click there leaves the order alone and only the
    // indicator is put back.
    if (const auto column = TransactionTableModel::sortColumn(section))
        m_model->setSortOrder(TransactionTableModel::clickedHeader(m_model->sortOrder(), *column));
    // The header turned its own indicator already; it shows the first sort key.
    showSortIndicator();
}

void TransactionTableView::showSortIndicator()
{
    QHeaderView *header = horizontalHeader();
    // Only the display changes here, so the header must not announce it as a new sort indicator.
    const QSignalBlocker blocker(header);
    if (m_model->sortOrder().isEmpty()) {
        // Section -1 shows no indicator at all.
        header->setSortIndicator(-1, Qt::AscendingOrder);
        return;
    }
    const SortKey &first = m_model->sortOrder().first();
    header->setSortIndicator(TransactionTableModel::columnOf(first.column), first.order);
}

void TransactionTableView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    fitColumns();
}

void TransactionTableView::fitColumns()
{
    // Every column at its ideal width. Room beyond that first lets the columns with a maximum
    // grow to it (their texts are cut otherwise), then goes to Description and Category, which
    // have none; a narrower table takes from each column down to its minimum in proportion to
    // what it can give.
    const int available = viewport()->width();
    std::array<int, TransactionTableModel::ColumnCount> widths{};
    int ideal = 0;
    // The ideals add up to 954 and the slack to 280, so the columns fit without horizontal
    // scrolling down to a width of 674.
    int slack = 0;
    for (size_t c = 0; c < widths.size(); ++c) {
        widths[c] = columnWidths[c].ideal;
        ideal += columnWidths[c].ideal;
        slack += columnWidths[c].ideal - columnWidths[c].min;
    }
    if (available > ideal) {
        int extra = available - ideal;
        for (size_t c = 0; c < widths.size() && extra > 0; ++c) {
            if (columnWidths[c].max <= 0)
                continue;
            // At a width of 1200 there are 246 pixels to spare: Date takes 20, Account 60 and
            // Amount 30, which leaves 136.
            const int grow = std::min(extra, columnWidths[c].max - widths[c]);
            widths[c] += grow;
            extra -= grow;
        }
        const int description = columnWidths[TransactionTableModel::DescriptionColumn].ideal;
        const int category = columnWidths[TransactionTableModel::CategoryColumn].ideal;
        // Shared in the ratio of the ideals, 380 to 220: of 136 left, Description gets 86.
        // Category gets the remaining 50 by subtraction, so no pixel is lost to rounding.
        const int toDescription = extra * description / (description + category);
        widths[TransactionTableModel::DescriptionColumn] += toDescription;
        widths[TransactionTableModel::CategoryColumn] += extra - toDescription;
    } else if (available < ideal) {
        // Capped at the slack: in a view narrower than 674 the columns stop at their minimums and
        // the table scrolls sideways.
        const int deficit = std::min(ideal - available, slack);
        int taken = 0;
        for (size_t c = 0; c < widths.size(); ++c) {
            const int give = columnWidths[c].ideal - columnWidths[c].min;
            // Division rounds down. At a width of 900 the deficit is 54 and the shares are 0, 1,
            // 30, 11, 5 and 3, together 50; the missing 4 come from Description below, which ends
            // at 346.
            const int share = slack > 0 ? deficit * give / slack : 0;
            widths[c] -= share;
            taken += share;
        }
        // Rounding leftovers from the widest flexible column.
        widths[TransactionTableModel::DescriptionColumn] -= std::min(deficit - taken,
            widths[TransactionTableModel::DescriptionColumn] - columnWidths[TransactionTableModel::DescriptionColumn].min);
    }
    // resizeSection() emits sectionResized at once; the flag keeps clampColumn() out while the
    // computed widths are applied.
    m_fitting = true;
    for (size_t c = 0; c < widths.size(); ++c)
        horizontalHeader()->resizeSection(int(c), widths[c]);
    m_fitting = false;
}

// Holds a dragged column to its limits: Date pulled to 150 goes back to 120, Description pushed to
// 150 goes back to 220, and Description has no upper limit.
void TransactionTableView::clampColumn(int column, int, int newSize)
{
    if (m_fitting || column < 0 || column >= TransactionTableModel::ColumnCount)
        return;
    const ColumnWidth &limits = columnWidths[size_t(column)];
    int clamped = std::max(newSize, limits.min);
    if (limits.max > 0)
        clamped = std::min(clamped, limits.max);
    if (clamped != newSize) {
        // The correction emits sectionResized again, and the flag stops this method from being
        // entered a second time.
        m_fitting = true;
        horizontalHeader()->resizeSection(column, clamped);
        m_fitting = false;
    }
}

} // namespace bw
