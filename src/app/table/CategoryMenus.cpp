/*
 * Fills menus with category names and ties each item to a callback or a store call. The overload
 * taking ids wraps the general addCategoryChoices(), turning its three callbacks into actions on
 * those transactions. alwaysMenu() and categoryMenu() build whole menus, filling them once when
 * made and again each time they open, since the names may have changed meanwhile.
 */
#include "CategoryMenus.h"

#include "app/widgets/PlainText.h"
#include "app/widgets/WidgetHelpers.h"

#include "store/Store.h"

#include <QMenu>
#include <QPointer>

namespace bw::CategoryMenus {

QString newCategoryText(const QFont &font)
{
    // Built once and shared; the font is tested at each call, since it may differ per menu.
    static const QString wide = QStringLiteral("＋");
    return (fontsDraw(wide, font) ? wide : QStringLiteral("+")) + QStringLiteral(" New Category…");
}

QString automaticText()
{
    return QStringLiteral("Use Automatic Category");
}

void addCategoryChoices(QMenu *menu, Store *store, std::function<void()> onNew, std::function<void()> onAutomatic,
                        std::function<void(const QString &)> pick)
{
    menu->addAction(newCategoryText(menu->font()), menu, std::move(onNew));
    // An empty std::function must not be connected, as calling it would throw.
    if (onAutomatic)
        menu->addAction(automaticText(), menu, std::move(onAutomatic));
    menu->addSeparator();
    for (const QString &name : store->allCategories())
        menu->addAction(PlainText::menuText(name), menu, [pick, name] { pick(name); });
}

// The actions hold a copy of ids from when the menu was filled, so a click acts on that set even
// if the selection has changed since.
void addCategoryChoices(QMenu *menu, Store *store, const QSet<QString> &ids,
                        std::function<void(const QSet<QString> &)> onNewForIds)
{
    // Becomes null if the store is deleted, in which case a later click on a category does
    // nothing.
    QPointer<Store> guarded(store);
    addCategoryChoices(
        menu, store, [onNewForIds, ids] { onNewForIds(ids); },
        [guarded, ids] {
            if (guarded)
                guarded->setCategory(std::nullopt, ids);
        },
        [guarded, ids](const QString &name) {
            if (guarded)
                guarded->setCategory(name, ids);
        });
}

void addAlwaysCategorizeList(QMenu *menu, Store *store, const QString &merchantKey,
                             std::function<void(const QString &)> onNew)
{
    QPointer<Store> guarded(store);
    menu->addAction(newCategoryText(menu->font()), menu, [onNew, merchantKey] { onNew(merchantKey); });
    menu->addSeparator();
    for (const QString &name : store->allCategories()) {
        menu->addAction(PlainText::menuText(name), menu, [guarded, merchantKey, name] {
            if (guarded)
                guarded->alwaysCategorize(merchantKey, name);
        });
    }
}

QMenu *alwaysMenu(Store *store, const QString &merchantKey, const QString &title,
                  std::function<void(const QString &)> onNew, QWidget *parent)
{
    auto *menu = new QMenu(title, parent);
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, store, merchantKey, onNew] {
        menu->clear();
        addAlwaysCategorizeList(menu, store, merchantKey, onNew);
    });
    // Filled once now too, so that the menu has its items before it is first shown (menus that
    // stand in a menu bar or are read by accessibility tools).
    addAlwaysCategorizeList(menu, store, merchantKey, onNew);
    return menu;
}

// ids is a function and not a set, so each opening asks for the transactions as they are then.
QMenu *categoryMenu(Store *store, std::function<QSet<QString>()> ids, const QString &title,
                    std::function<void(const QSet<QString> &)> onNewForIds, QWidget *parent)
{
    auto *menu = new QMenu(title, parent);
    // Clearing first keeps repeated fills from appending the list again; the captures are copies,
    // as the connected fill outlives this call.
    const auto fill = [menu, store, ids, onNewForIds] {
        menu->clear();
        addCategoryChoices(menu, store, ids(), onNewForIds);
    };
    QObject::connect(menu, &QMenu::aboutToShow, menu, fill);
    fill();
    return menu;
}

} // namespace bw::CategoryMenus
