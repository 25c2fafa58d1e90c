/*
 * Shows the store's filtered rows as grouped summary tables: a shared base view owns the model and
 * regroups the rows, one subclass adds sorting and activation, the other keeps month order. A
 * change in the store only marks the lines stale and, if the table is visible, schedules a
 * regroup; a hidden table catches up in showEvent(). The sort order lives in the model alone: a
 * header click writes it there, and the model's signal comes back to move the arrow. Activating a
 * merchant line sets the store's search text.
 */
#include "GroupSummaries.h"

#include "TableStyle.h"

#include "store/Store.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShowEvent>

namespace bw {

namespace {

constexpr int countWidth = 110;
constexpr int totalWidth = 140;

} // namespace

// ---- shared ---------------------------------------------------------------------------------------

GroupSummaryView::GroupSummaryView(Store *store, GroupTableModel::Kind kind, QWidget *parent)
    : QTableView(parent), m_store(store), m_model(new GroupTableModel(kind, this))
{
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setAlternatingRowColors(true);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // Tab moves on to the next widget instead of walking through the cells.
    setTabKeyNavigation(false);
    setVerticalScrollMode(ScrollPerPixel);
    setContextMenuPolicy(Qt::NoContextMenu);

    TableStyle::useFixedRowHeight(*this);
    // The model has to be set before the header is configured: the per-column calls below address
    // sections that exist only once the model supplies its columns.
    setModel(m_model);

    QHeaderView *columns = horizontalHeader();
    columns->setHighlightSections(false);
    columns->setStretchLastSection(false);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setSectionResizeMode(GroupTableModel::NameColumn, QHeaderView::Stretch);
    columns->setSectionResizeMode(GroupTableModel::CountColumn, QHeaderView::Fixed);
    columns->setSectionResizeMode(GroupTableModel::TotalColumn, QHeaderView::Fixed);
    columns->resizeSection(GroupTableModel::CountColumn, countWidth);
    columns->resizeSection(GroupTableModel::TotalColumn, totalWidth);

    connect(store, &Store::shownRowsChanged, this, [this] { invalidate(); });
}

void GroupSummaryView::invalidate()
{
    // Set even while hidden, as showEvent() relies on it to know that the lines are out of date.
    m_stale = true;
    // One operation may change several filters in turn: group once they all have their values.
    if (isVisible())
        m_refresh.schedule();
}

void GroupSummaryView::refreshNow()
{
    // Cleared here so that a refresh still scheduled finds nothing to do when refreshNow() was
    // called directly in the meantime.
    m_stale = false;
    // The positions are indexes into this very list, so both are read together and used before
    // anything can change the store.
    const QList<Row> &rows = m_store->rows();
    const QList<qsizetype> shown = m_store->filteredPositions();
    m_model->setLines(m_model->kind() == GroupTableModel::Kind::Months ? GroupRows::byMonth(rows, shown)
                                                                       : GroupRows::byMerchant(rows, shown));
}

void GroupSummaryView::showEvent(QShowEvent *event)
{
    // Regrouping comes before the base class handles the event, so the table does not first appear
    // with old lines.
    if (m_stale)
        refreshNow();
    QTableView::showEvent(event);
}

void GroupSummaryView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // The fixed columns keep their widths; the first one takes whatever is left.
    horizontalHeader()->resizeSection(GroupTableModel::CountColumn, countWidth);
    horizontalHeader()->resizeSection(GroupTableModel::TotalColumn, totalWidth);
}

// ---- merchants ------------------------------------------------------------------------------------

MerchantSummary::MerchantSummary(Store *store, QWidget *parent)
    : GroupSummaryView(store, GroupTableModel::Kind::Merchants, parent)
{
    setObjectName(QStringLiteral("merchantSummary"));
    QHeaderView *columns = horizontalHeader();
    columns->setSectionsClickable(true);
    columns->setSortIndicatorShown(true);
    connect(columns, &QHeaderView::sectionClicked, this, [this](int section) {
        setSortOrder(GroupRows::clickedHeader(sortOrder(), GroupTableModel::sortColumn(section)));
    });
    connect(summaryModel(), &GroupTableModel::sortOrderChanged, this, &MerchantSummary::showSortIndicator);
    // The model's initial order emits no signal, so the arrow is set once by hand.
    showSortIndicator();
}

void MerchantSummary::setSortOrder(const GroupSortOrder &order)
{
    summaryModel()->setSortOrder(order);
}

void MerchantSummary::activateLine(int row)
{
    // A row outside the model gives an invalid index, whose data is an empty variant and hence a
    // null string; the search text then stays as it is.
    const QString key = summaryModel()->index(row, 0).data(GroupTableModel::IdRole).toString();
    if (!key.isNull())
        store()->setSearch(key);
}

void MerchantSummary::showEvent(QShowEvent *event)
{
    // A window coming back from the taskbar is the same view; switching to it is a new one.
    if (!event->spontaneous())
        setSortOrder(GroupRows::defaultSortOrder());
    // The order is reset first, so that stale lines regrouped by the base class are sorted by the
    // default order straight away.
    GroupSummaryView::showEvent(event);
}

void MerchantSummary::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Other buttons, and double clicks below the last line, keep the base class's handling.
    if (event->button() == Qt::LeftButton && index.isValid()) {
        activateLine(index.row());
        event->accept();
        return;
    }
    GroupSummaryView::mouseDoubleClickEvent(event);
}

void MerchantSummary::keyPressEvent(QKeyEvent *event)
{
    // Qt reports the main Return key and the keypad's Enter as different keys.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        activateLine(currentIndex().row());
        event->accept();
        return;
    }
    GroupSummaryView::keyPressEvent(event);
}

void MerchantSummary::showSortIndicator()
{
    const GroupSortOrder &order = sortOrder();
    // Section -1 takes the arrow away. Otherwise only the first key has one; the later keys merely
    // break its ties.
    if (order.isEmpty()) {
        horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        return;
    }
    horizontalHeader()->setSortIndicator(GroupTableModel::columnOf(order.first().column), order.first().order);
}

// ---- months ---------------------------------------------------------------------------------------

MonthSummary::MonthSummary(Store *store, QWidget *parent)
    : GroupSummaryView(store, GroupTableModel::Kind::Months, parent)
{
    // With clicks off, the header offers no way to reorder, and the lines stay in the order
    // GroupRows::byMonth() returns.
    setObjectName(QStringLiteral("monthSummary"));
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setSortIndicatorShown(false);
}

} // namespace bw
