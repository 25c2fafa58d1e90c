#pragma once

#include "GroupTableModel.h"
#include "app/widgets/DeferredRefresh.h"

#include <QTableView>

namespace bw {

class Store;

// A summary table of the rows the filters let through (Store::filtered), one line per group
// with its number of transactions and its total. The totals bar under it sums the same rows.
//
// The lines are worked out again whenever a value the filtered rows depend on changes, once
// control is back in the event loop; while the table is hidden (another view mode is shown)
// that waits until it is shown again.
class GroupSummaryView : public QTableView
{
    Q_OBJECT

public:
    GroupTableModel *summaryModel() const { return m_model; }
    // Groups the filtered rows now instead of when control is back in the event loop.
    void refreshNow();

protected:
    GroupSummaryView(Store *store, GroupTableModel::Kind kind, QWidget *parent);

    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    Store *store() const { return m_store; }

private:
    void invalidate();

    Store *m_store;
    GroupTableModel *m_model;
    bool m_stale = true;
    DeferredRefresh m_refresh{this, [this] {
        if (m_stale && isVisible())
            refreshNow();
    }};
};

// "By Merchant": the filtered rows by merchant key, sortable by every column (at first the
// largest totals first, spent or received). Double-clicking a line, or Return on it, makes
// its merchant key the search text; the view mode stays.
class MerchantSummary final : public GroupSummaryView
{
    Q_OBJECT

public:
    explicit MerchantSummary(Store *store, QWidget *parent = nullptr);

    const GroupSortOrder &sortOrder() const { return summaryModel()->sortOrder(); }
    void setSortOrder(const GroupSortOrder &order);

    // Searches for the merchant key of a line.
    void activateLine(int row);

protected:
    // Each time the view is switched to, it starts from the default order again.
    void showEvent(QShowEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showSortIndicator();
};

// "By Month": the filtered rows by calendar month, oldest first; the lines cannot be sorted
// and lead nowhere.
class MonthSummary final : public GroupSummaryView
{
    Q_OBJECT

public:
    explicit MonthSummary(Store *store, QWidget *parent = nullptr);
};

} // namespace bw
