#pragma once

// A store with a loaded workspace and the table's widgets around it, for the widget tests.

#include "support/StoreScenario.h"

#include "app/table/TransactionSelection.h"
#include "app/widgets/PlainText.h"

#include <QMenu>

#include <QCoreApplication>
#include <QWidget>

#include <memory>

namespace bw::testing {

// Lets queued refreshes (the model, the selection's pruning, the bars) run.
inline void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// A store whose rows pass the direction filter either way, and the window's selection.
struct TableScenario
{
    StoreHarness harness;
    std::unique_ptr<Store> store;
    std::unique_ptr<TransactionSelection> selection;

    explicit TableScenario(SavedState state)
    {
        store = storeWith(harness, std::move(state));
        store->setDirection(Direction::Both);
        selection = std::make_unique<TransactionSelection>(store.get());
        settle();
    }
    explicit TableScenario(QList<Transaction> transactions)
        : TableScenario([&] {
              SavedState state;
              state.transactions = std::move(transactions);
              return state;
          }())
    {
    }

    QSet<QString> checked() const { return store->state().checked; }
    int undoSteps() const { return harness.undoStack.count(); }
};

// The menu item that shows a category or other name from the data ("&" doubled in the item).
inline QAction *actionNamed(const QMenu *menu, const QString &name)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == PlainText::menuText(name))
            return action;
    }
    return nullptr;
}

inline QSet<QString> ids(std::initializer_list<const char *> list)
{
    QSet<QString> set;
    for (const char *id : list)
        set.insert(QString::fromLatin1(id));
    return set;
}

} // namespace bw::testing
