#pragma once

#include <QColor>
#include <QIcon>
#include <QPainterPath>
#include <QPixmap>

namespace bw {

// The small line drawings the windows use in place of a platform's symbol set, drawn here so
// that they look the same with any icon theme, or none.
enum class Symbol {
    AddDocument,        // a page with a plus badge: "Add Statements"
    Export,             // a tray with an arrow up: "Export CSV"
    RuleList,           // a bulleted list in a frame: "Category Rules"
    Warning,            // a triangle with an exclamation mark: statements need attention
    Seal,               // a seal with a check mark: statements are fine
    SidebarRight,       // a window with its right column: "Details"
    DocumentSearch,     // a page under a magnifying glass: the empty state
    Lock,               // a closed padlock: the privacy line
    ChevronDown,        // the suggestion menus' button
};

// The symbol in the given colour (the palette's text colour when invalid), crisp at every
// size a tool button or label asks for.
QIcon symbolIcon(Symbol symbol, QColor color = {});
QPixmap symbolPixmap(Symbol symbol, int size, QColor color = {}, qreal devicePixelRatio = 1.0);

// A seal's outline on a 24-point grid: `teeth` points on a circle of radius `outer` around the
// centre, with notches at radius `inner` between them.
QPainterPath sealPath(qreal inner, qreal outer, int teeth = 12);

// The application's icon: a ledger page on a rounded square.
QIcon applicationIcon();
QPixmap applicationPixmap(int size, qreal devicePixelRatio = 1.0);

} // namespace bw
