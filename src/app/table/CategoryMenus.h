#pragma once

#include <QSet>
#include <QString>

#include <functional>

class QFont;
class QMenu;
class QWidget;

namespace bw {

class Store;

// The items of every menu that sets a category, and of the menus that make a category the
// first rule for a merchant key. Both lists are read from Store::allCategories() when the menu
// is filled, so a category made a moment ago is offered at once. Category names are shown as
// written ("&" is not a shortcut mark).
namespace CategoryMenus {

// "＋ New Category…" with the full-width plus when the font draws it, else with "+": many
// systems have no font with the full-width sign and would show a missing-glyph box.
QString newCategoryText(const QFont &font);
// "Use Automatic Category"
QString automaticText();

// The category choice list: "＋ New Category…" (onNew), "Use Automatic Category" (onAutomatic;
// left out when it is empty), a divider, and one item per name of Store::allCategories() in
// that order (pick with the name). Appended to the menu.
void addCategoryChoices(QMenu *menu, Store *store, std::function<void()> onNew, std::function<void()> onAutomatic,
                        std::function<void(const QString &)> pick);

// The category choice list that acts on transactions: new asks for a name for `ids`
// (onNewForIds), automatic removes their hand-set category and a name sets it, through the
// store, each one undo step.
void addCategoryChoices(QMenu *menu, Store *store, const QSet<QString> &ids,
                        std::function<void(const QSet<QString> &)> onNewForIds);

// The always-categorize list for a merchant key: "＋ New Category…" (onNew with the key), a
// divider, then one item per category that puts a rule for the key, with that category, before
// every other rule (Store::alwaysCategorize).
void addAlwaysCategorizeList(QMenu *menu, Store *store, const QString &merchantKey,
                             std::function<void(const QString &)> onNew);

// A menu with the title holding the always-categorize list for the key, filled afresh each
// time it opens.
QMenu *alwaysMenu(Store *store, const QString &merchantKey, const QString &title,
                  std::function<void(const QString &)> onNew, QWidget *parent);

// A menu with the title holding the category choice list for `ids`, filled afresh each time it
// opens.
QMenu *categoryMenu(Store *store, std::function<QSet<QString>()> ids, const QString &title,
                    std::function<void(const QSet<QString> &)> onNewForIds, QWidget *parent);

} // namespace CategoryMenus
} // namespace bw
