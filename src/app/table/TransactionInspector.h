#pragma once

#include "app/widgets/DeferredRefresh.h"

#include <QScrollArea>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace bw {

class Store;
class TransactionSelection;

// The inspector column: everything the statement gave for the one selected transaction; the
// count and the signed sum of several; a hint when nothing is selected. It only reads. The
// selected transactions are the store's rows (unfiltered, in the store's order) whose id the
// window's selection holds; ids no row carries are ignored.
class TransactionInspector final : public QScrollArea
{
    Q_OBJECT

public:
    TransactionInspector(Store *store, TransactionSelection *selection, QWidget *parent = nullptr);

    // Takes up pending changes of the selection and the store now.
    void refreshNow();

    // The page shown: 0 the hint, 1 one transaction, 2 several.
    int page() const;

private:
    void showPage(int page);

    Store *m_store;
    TransactionSelection *m_selection;
    DeferredRefresh m_refresh{this, [this] { refreshNow(); }};
    QString m_statementPath;

    QStackedWidget *m_pages;
    // One transaction.
    QLabel *m_amount;
    QLabel *m_merchant;
    QLabel *m_date;
    QLabel *m_category;
    QLabel *m_account;
    QLabel *m_balance;
    QLabel *m_statementText;
    QLabel *m_source;
    QPushButton *m_open;
    // Several.
    QLabel *m_count;
    QLabel *m_sum;
};

} // namespace bw
