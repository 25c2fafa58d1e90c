/*
 * Builds the context menu for a set of transaction ids and runs it. The ids are first matched to
 * the store's rows, and one pass over those gathers what decides the entries: whether any is
 * checked, the distinct merchant keys and the sum. Actions then either call the store directly or
 * emit a signal for the window to handle. They run after build() has returned, so they capture
 * copies of the values they need.
 */
#include "RowMenu.h"

#include "CategoryMenus.h"
#include "app/sheets/StatementFile.h"
#include "app/widgets/PlainText.h"

#include "store/Fmt.h"
#include "store/Store.h"

#include <QMenu>
#include <QPointer>

namespace bw {

RowMenu::RowMenu(Store *store, QObject *parent) : QObject(parent), m_store(store)
{
}

QString RowMenu::noun(qsizetype rowCount)
{
    if (rowCount == 1)
        return QStringLiteral("This Transaction");
    return QString::number(rowCount) + QStringLiteral(" Transactions");
}

QMenu *RowMenu::build(const QSet<QString> &ids, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    const SavedState &state = m_store->state();

    // These pointers lead into the store's own list and serve only while the menu is being built;
    // no action may capture them.
    QList<const Row *> rows;
    if (!ids.isEmpty()) {
        for (const Row &row : m_store->rows()) {
            if (ids.contains(row.id()))
                rows.append(&row);
        }
    }
    // Counts the rows found, so ids without a row in the store do not add to the number shown.
    const QString noun = RowMenu::noun(rows.size());
    bool anyChecked = false;
    // A set, so that a size of one means all rows share the same key.
    QSet<QString> merchantKeys;
    Decimal sum;
    for (const Row *row : std::as_const(rows)) {
        anyChecked = anyChecked || state.checked.contains(row->id());
        merchantKeys.insert(row->merchantKey);
        // Signed, so spending and income offset each other: -20 and 5 add up to -15, and the menu
        // names 15.
        sum += row->amount();
    }
    // "Copy Total" shows and copies one figure, the size of the rows' signed sum (as the
    // selection bar shows it), so that the menu never puts another amount on the clipboard
    // than the one it names.
    const Decimal total = sum.abs();

    // A guarded pointer turns null when the store is destroyed, and the actions that capture it
    // then do nothing.
    QPointer<Store> store(m_store);
    // 1, 2: act on the menu's ids themselves, not the rows found for them.
    QAction *check = menu->addAction(QStringLiteral("Check ") + noun, menu, [store, ids] {
        if (store)
            store->setChecked(ids, true);
    });
    check->setObjectName(QStringLiteral("check"));
    if (anyChecked) {
        QAction *uncheck = menu->addAction(QStringLiteral("Uncheck ") + noun, menu, [store, ids] {
            if (store)
                store->setChecked(ids, false);
        });
        uncheck->setObjectName(QStringLiteral("uncheck"));
    }
    menu->addSeparator();

    // 4
    QMenu *categories = menu->addMenu(QStringLiteral("Set Category for ") + noun);
    categories->setObjectName(QStringLiteral("setCategory"));
    CategoryMenus::addCategoryChoices(categories, m_store, ids,
                                      [this](const QSet<QString> &forIds) { Q_EMIT newCategoryRequested(forIds); });

    // 5: the key in full, however long.
    if (!rows.isEmpty() && merchantKeys.size() == 1) {
        const QString key = rows.first()->merchantKey;
        QMenu *always = menu->addMenu(PlainText::menuText(QStringLiteral("Always Categorize “") + key + QStringLiteral("” As")));
        always->setObjectName(QStringLiteral("alwaysCategorize"));
        CategoryMenus::addAlwaysCategorizeList(always, m_store, key,
                                               [this](const QString &k) { Q_EMIT merchantCategoryRequested(k); });
    }
    menu->addSeparator();

    // 7
    const QString copied = total.toString();
    QAction *copy = menu->addAction(QStringLiteral("Copy Total (") + Fmt::currency(total) + u')', menu,
                                    [this, copied] { Q_EMIT copyRequested(copied); });
    copy->setObjectName(QStringLiteral("copyTotal"));

    // Everything below needs a file name taken from a row. With no rows the menu ends here, after
    // the copy entry.
    if (rows.isEmpty())
        return menu;

    // 8 to 10: the first row's statement file, even when the rows come from several.
    const QString file = rows.first()->txn.sourceFile;
    const auto path = state.sources.constFind(file);
    // A file without a stored path simply gets no entry to open it.
    if (path != state.sources.cend()) {
        const QString stored = *path;
        QAction *open = menu->addAction(QStringLiteral("Open Statement File"), menu, [stored] { StatementFile::open(stored); });
        open->setObjectName(QStringLiteral("openStatement"));
    }
    // 9: only a bank export the user labelled has a label.
    if (m_store->label(file)) {
        QAction *relabel =
            menu->addAction(PlainText::menuText(QStringLiteral("Change Bank & Account for “") + file + QStringLiteral("”…")),
                            menu, [this, file] { Q_EMIT relabelRequested(file); });
        relabel->setObjectName(QStringLiteral("relabel"));
    }
    // Two workspaces guarantee at least one target, since the loop leaves out the current one.
    if (m_store->workspaces().size() >= 2) {
        QMenu *move = menu->addMenu(PlainText::menuText(QStringLiteral("Move All of “") + file + QStringLiteral("” to Workspace")));
        move->setObjectName(QStringLiteral("moveSource"));
        for (const Workspace &workspace : m_store->workspaces()) {
            if (workspace.id == m_store->workspaceID())
                continue;
            // Copied because the loop's reference is gone by the time the action runs.
            const QString id = workspace.id;
            move->addAction(PlainText::menuText(workspace.name), move, [store, file, id] {
                if (store)
                    store->moveSource(file, id);
            });
        }
    }
    return menu;
}

void RowMenu::exec(const QSet<QString> &ids, const QPoint &globalPos, QWidget *parent)
{
    QMenu *menu = build(ids, parent);
    menu->exec(globalPos);
    // Deletion is left to the event loop, so the menu is not destroyed in the middle of its own
    // event handling.
    menu->deleteLater();
}

} // namespace bw
