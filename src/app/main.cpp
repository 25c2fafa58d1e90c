// A stand-in entry point that shows the transaction table of the remembered workspace, until
// the application shell takes its place.

#include "SelectionBar.h"
#include "TransactionInspector.h"
#include "TransactionSelection.h"
#include "TransactionTableView.h"

#include "store/Store.h"

#include <QApplication>
#include <QSplitter>
#include <QVBoxLayout>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brindlewick"));
    QApplication::setApplicationName(QStringLiteral("Brindlewick"));

    bw::Store store;
    store.start();
    bw::TransactionSelection selection(&store);

    QSplitter window;
    window.setWindowTitle(QStringLiteral("Brindlewick"));
    auto *detail = new QWidget(&window);
    auto *column = new QVBoxLayout(detail);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new bw::SelectionBar(&store, &selection, detail));
    auto *table = new bw::TransactionTableView(&store, &selection, detail);
    column->addWidget(table, 1);
    auto *inspector = new bw::TransactionInspector(&store, &selection, &window);
    inspector->setMinimumWidth(260);
    inspector->hide();
    QObject::connect(table, &bw::TransactionTableView::inspectorRequested, inspector, &QWidget::show);
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
