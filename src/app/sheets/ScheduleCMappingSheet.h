#pragma once

#include "app/widgets/DeferredRefresh.h"

#include "kit/Decimal.h"
#include "store/Row.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace bw {

class Store;

// The sheet on which the user puts each category on a line of Schedule C. It lists the
// categories of the report's rows and every category the workspace already maps, shows the
// line in force for each (the stored one, else the name-based suggestion, marked "suggested"),
// and stores a choice at once, one undo step per choice. Everything it shows is read from the
// store again on every change.
class ScheduleCMappingSheet final : public QDialog
{
    Q_OBJECT

public:
    struct Item
    {
        QString name;
        int count = 0;
        Decimal net;
    };

    ScheduleCMappingSheet(Store *store, QList<Row> rows, QWidget *parent = nullptr);

    // The listed categories: those of the rows and the mapped ones, narrowed to names that
    // contain the filter (any case), largest absolute net first.
    static QList<Item> items(const QList<Row> &rows, const QMap<QString, QString> &mapping, const QString &filter);
    QList<Item> items() const;

    // Stores the suggestion of every listed category that has no stored line, as one undo step.
    void confirmAllSuggestions();

    QLineEdit *filterField() const { return m_filter; }
    QListWidget *list() const { return m_list; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitRows();
    void refresh();
    QWidget *makeRow(const Item &item);

    QPointer<Store> m_store;
    QList<Row> m_rows;
    QLineEdit *m_filter;
    QListWidget *m_list;
    DeferredRefresh m_refresh{this, [this] { refresh(); }};
};

} // namespace bw
