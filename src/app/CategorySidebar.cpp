/*
 * Draws the left column and turns clicks in it into calls on the store. Signals from the store
 * lead to schedule, which queues one refreshNow; that adds up the filtered rows by category,
 * throws the old list away and builds a new one from the store's groups, ticked set and viewed
 * set. The button maps and name lists are filled along with the rows and emptied by clearList, so
 * a button taken from them lasts no longer than until the next redraw. The combined total panel
 * stands outside the list and is kept across redraws while something is ticked.
 */
#include "CategorySidebar.h"

#include "AccountSwitcher.h"
#include "Alert.h"
#include "ElidedLabel.h"
#include "PlainText.h"
#include "Style.h"
#include "WorkspaceSwitcher.h"

#include "kit/NameOrder.h"
#include "store/Fmt.h"
#include "store/Store.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaObject>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace bw {

namespace {

enum class Glyph { Folder, FolderFilled, Tray };

// The small drawings of the list: a folder (filled for the group that is ticked exactly) and the
// tray of "All Transactions".
class GlyphLabel final : public QWidget
{
public:
    GlyphLabel(Glyph glyph, QWidget *parent) : QWidget(parent), m_glyph(glyph)
    {
        setFixedSize(22, 20);
        // Clicks fall through to the RowButton underneath, so the drawing is part of the row's
        // clickable area.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = Style::accentColor(palette());
        const QColor ink = m_glyph == Glyph::Tray ? palette().color(QPalette::WindowText) : accent;
        p.setPen(QPen(ink, 1.4));
        // The box spans x 3.5 to 18.5 and y 4.5 to 15.5 inside the fixed 22 by 20 widget; a larger
        // box needs a larger fixed size, or it is cut off.
        const QRectF box(3.5, 4.5, 15, 11);
        if (m_glyph == Glyph::Tray) {
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box, 2, 2);
            // The tray's lip runs along y = 11 and dips to y = 13 between x = 9 and x = 13.
            QPainterPath opening;
            opening.moveTo(box.left(), box.center().y() + 1);
            opening.lineTo(box.left() + 4, box.center().y() + 1);
            opening.lineTo(box.left() + 5.5, box.center().y() + 3);
            opening.lineTo(box.right() - 5.5, box.center().y() + 3);
            opening.lineTo(box.right() - 4, box.center().y() + 1);
            opening.lineTo(box.right(), box.center().y() + 1);
            p.drawPath(opening);
            p.drawLine(QPointF(box.left() + 3, box.top() - 2), QPointF(box.right() - 3, box.top() - 2));
            return;
        }
        // The folder's tab rises one pixel above the box on the left, and after x = 8.5 slopes
        // down to one pixel below the box's top for the rest of the width.
        QPainterPath folder;
        folder.moveTo(box.left(), box.bottom());
        folder.lineTo(box.left(), box.top() - 1);
        folder.lineTo(box.left() + 5, box.top() - 1);
        folder.lineTo(box.left() + 7, box.top() + 1);
        folder.lineTo(box.right(), box.top() + 1);
        folder.lineTo(box.right(), box.bottom());
        folder.closeSubpath();
        p.setBrush(m_glyph == Glyph::FolderFilled ? QBrush(accent) : QBrush(Qt::NoBrush));
        p.drawPath(folder);
    }

private:
    Glyph m_glyph;
};

// A list row that reacts to clicks over its whole area, its labels laid out inside; drawn on
// the accent colour while highlighted.
class RowButton final : public QAbstractButton
{
public:
    // Giving the layout this button as parent installs it as the button's own layout, so widgets
    // added through rowLayout are placed inside the row.
    RowButton(QWidget *parent, QMargins padding) : QAbstractButton(parent), m_layout(new QHBoxLayout(this))
    {
        m_layout->setContentsMargins(padding);
        // Fixed height means the row is exactly as tall as sizeHint says, and sizeHint asks the
        // layout: the labels inside decide the height.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Rows can be reached with the Tab key, but a click does not move the keyboard focus to
        // them.
        setFocusPolicy(Qt::TabFocus);
    }

    QHBoxLayout *rowLayout() const { return m_layout; }
    void setHighlighted(bool on)
    {
        m_highlighted = on;
        update();
    }
    bool highlighted() const { return m_highlighted; }
    QSize sizeHint() const override { return m_layout->sizeHint(); }
    QSize minimumSizeHint() const override { return m_layout->minimumSize(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // An idle row paints nothing, so the list's background shows through.
        if (!m_highlighted && !isDown())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = Style::accentColor(palette());
        // The highlight wins over the press: a highlighted row stays at 0.25 while held down,
        // another row gets the fainter 0.1.
        fill.setAlphaF(m_highlighted ? 0.25 : 0.1);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        // Half a pixel is taken off on each side so that the smoothed edge stays within the
        // widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }

private:
    QHBoxLayout *m_layout;
    bool m_highlighted = false;
};

// The check box in front of a category: a square, filled with a check mark while ticked.
class TickBox final : public QAbstractButton
{
public:
    TickBox(bool ticked, QWidget *parent) : QAbstractButton(parent)
    {
        // Must come before setChecked, which a button that is not checkable ignores.
        setCheckable(true);
        setChecked(ticked);
        setFixedSize(22, 28);
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        // The text is chosen once, from the state at construction. It stays right because a change
        // of the ticked set rebuilds the list with new boxes.
        setToolTip(ticked ? QStringLiteral("Remove from Combined Total") : QStringLiteral("Add to Combined Total"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The 15 by 15 square is centred in the 22 by 28 widget, whose middle is at (11, 14); the
        // margin around it still takes clicks.
        const QRectF box(3.5, 6.5, 15, 15);
        if (isChecked()) {
            const QColor accent = Style::accentColor(palette());
            p.setPen(QPen(accent, 1.2));
            p.setBrush(accent);
            p.drawRoundedRect(box, 3, 3);
            p.setPen(QPen(palette().color(QPalette::HighlightedText), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // The mark goes from (7, 14) down to (10, 17.5) and up to (15, 10.5), drawn as one
            // path so that the round join applies at the corner.
            QPainterPath check;
            check.moveTo(box.left() + 3.5, box.center().y());
            check.lineTo(box.left() + 6.5, box.bottom() - 4);
            check.lineTo(box.right() - 3.5, box.top() + 4);
            p.setBrush(Qt::NoBrush);
            p.drawPath(check);
        } else {
            p.setPen(QPen(Style::secondaryColor(palette()), 1.2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box, 3, 3);
        }
    }
};

// Formats the amount as given, sign included; the callers here pass an absolute value. Mouse
// events go through the label to the row that holds it.
QLabel *amountLabel(const Decimal &amount, QWidget *parent)
{
    auto *label = new QLabel(Fmt::currency(amount), parent);
    label->setObjectName(QStringLiteral("total"));
    Style::makeSecondary(label);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A name over a caption line ("3 transactions"), as a group row and a category row show them.
QWidget *nameStack(const QString &name, const QString &countLine, bool semibold, QWidget *parent)
{
    auto *stack = new QWidget(parent);
    // Set on the container, this covers the two labels inside as well, so a click on the name or
    // the count reaches the row.
    stack->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QVBoxLayout(stack);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    auto *nameLabel = new ElidedLabel(name, Qt::ElideRight, stack);
    nameLabel->setObjectName(QStringLiteral("name"));
    QFont font = nameLabel->font();
    font.setWeight(semibold ? QFont::DemiBold : QFont::Normal);
    nameLabel->setFont(font);
    auto *count = new QLabel(countLine, stack);
    count->setObjectName(QStringLiteral("count"));
    count->setFont(Style::captionFont());
    Style::makeSecondary(count);
    layout->addWidget(nameLabel);
    layout->addWidget(count);
    return stack;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// The initialisers depend on the order of the members in the class: m_list has to exist before the
// layout that is built on it. m_list starts without a parent and is handed to the scroll area
// below.
CategorySidebar::CategorySidebar(Store *store, QWidget *parent)
    : QWidget(parent), m_store(store), m_workspaces(new WorkspaceSwitcher(store, this)),
      m_accounts(new AccountSwitcher(store, this)), m_scroll(new QScrollArea(this)), m_list(new QWidget),
      m_listLayout(new QVBoxLayout(m_list)), m_combinedDivider(divider(this))
{
    setObjectName(QStringLiteral("categorySidebar"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_workspaces);
    layout->addWidget(divider(this));
    layout->addWidget(m_accounts);
    layout->addWidget(divider(this));

    m_list->setObjectName(QStringLiteral("categoryList"));
    m_listLayout->setContentsMargins(8, 6, 8, 6);
    m_listLayout->setSpacing(2);
    // The scroll area becomes the owner of the list widget. The layout is already on it, as
    // QScrollArea requires for a widget set this way.
    m_scroll->setWidget(m_list);
    // The list follows the width of the viewport. With the horizontal scroll bar off, long names
    // have to be elided rather than scrolled to.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The stretch gives the list the spare height; the divider and the combined total below it
    // take just what they need.
    layout->addWidget(m_scroll, 1);
    layout->addWidget(m_combinedDivider);
    m_combinedDivider->hide();

    // The signals go to schedule and not to refreshNow, since one change in the store may raise
    // several of them and a redraw adds up all filtered rows.
    for (Store::ChangeSignal signal : Store::filteredRowsSignals())
        connect(store, signal, this, &CategorySidebar::schedule);
    for (Store::ChangeSignal signal : {&Store::stateChanged, &Store::selectedCategoriesChanged})
        connect(store, signal, this, &CategorySidebar::schedule);
    // The first fill is direct, so the buttons and lists can be asked for as soon as the
    // constructor returns.
    refreshNow();
}

// The positions are indexes into rows and must be in range. The first row of a category creates
// its entry, so a category without a base row has none: rows of Food -5, Food -7 and Rent -900
// give Food a count of 2 and a sum of -12, and Rent a count of 1 and a sum of -900.
CategoryTotals CategorySidebar::totalsByCategory(const QList<Row> &rows, const QList<qsizetype> &basePositions)
{
    CategoryTotals byCategory;
    for (qsizetype i : basePositions) {
        const Row &row = rows.at(i);
        CategoryTotal &total = byCategory[row.category];
        ++total.count;
        total.sum += row.amount();
    }
    return byCategory;
}

QStringList CategorySidebar::categoryOrder(const CategoryTotals &byCategory)
{
    QStringList names = byCategory.keys();
    std::sort(names.begin(), names.end(), NameOrder::lessThan);
    return names;
}

// Folds a burst of signals into one redraw: the first call queues refreshNow, further calls return
// early until it has run. The queued call waits for the event loop, so the click handler that
// caused the change finishes first. Qt drops the call if the sidebar is destroyed in the meantime.
void CategorySidebar::schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &CategorySidebar::refreshNow, Qt::QueuedConnection);
}

void CategorySidebar::clearList()
{
    // The row that was clicked may be the one being replaced: let it finish its click first.
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        // The stretch at the end of the list is an item without a widget.
        if (QWidget *widget = item->widget()) {
            // Deletion waits for the event loop, so the old row is hidden now; otherwise it could
            // still show among the new ones.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands the layout item over to the caller; deleting it does not delete the widget
        // it held.
        delete item;
    }
    // The maps hold plain pointers to the widgets just given up for deletion, so they must be
    // emptied in the same step.
    m_groupButtons.clear();
    m_categoryButtons.clear();
    m_checkBoxes.clear();
    m_allButton = nullptr;
    m_clearButton = nullptr;
    m_listedCategories.clear();
    m_listedGroups.clear();
}

// The header becomes the owner of trailing, which may be null and may come without a parent. It
// then goes away with the header in clearList.
void CategorySidebar::addSectionHeader(const QString &title, QWidget *trailing)
{
    auto *header = new QWidget(m_list);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(6, 8, 6, 2);
    auto *label = new QLabel(title, header);
    QFont font = Style::captionFont();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    Style::makeSecondary(label);
    row->addWidget(label);
    row->addStretch(1);
    if (trailing) {
        trailing->setParent(header);
        row->addWidget(trailing);
    }
    m_listLayout->addWidget(header);
}

void CategorySidebar::refreshNow()
{
    // Cleared before anything is read, so that a change signalled during the rebuild queues
    // another redraw instead of being lost.
    m_scheduled = false;
    clearList();

    // Added up once and used for the group sums, the category rows and the combined total, so
    // these agree with one another.
    const CategoryTotals byCategory = totalsByCategory(m_store->rows(), m_store->baseFilteredPositions());
    // Every base row is in exactly one category, so the categories add up to all of them.
    Decimal allSum;
    for (const CategoryTotal &total : byCategory)
        allSum += total.sum;
    const QSet<QString> &ticked = m_store->selectedCategories();
    const QSet<QString> &viewed = m_store->viewCategories();

    // Saved groups, by plain string order (the map's own order).
    const QMap<QString, QStringList> &groups = m_store->state().groups;
    if (!groups.isEmpty()) {
        addSectionHeader(QStringLiteral("Saved Groups"), nullptr);
        for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
            const QString name = it.key();
            // As a set, a category that a group lists twice is added and counted once.
            const QSet<QString> members(it->begin(), it->end());
            Decimal sum;
            // A member with no rows under the current filter has no entry; value then gives a
            // default total and leaves the map as it is.
            for (const QString &member : members)
                sum += byCategory.value(member).sum;
            auto *button = new RowButton(m_list, QMargins(6, 2, 6, 2));
            button->setObjectName(QStringLiteral("groupRow"));
            button->setAccessibleName(name);
            button->setToolTip(PlainText::toolTip(it->join(u'\n')));
            QHBoxLayout *row = button->rowLayout();
            // Filled only on an exact match: with Food and Rent in the group, ticking Food alone
            // or ticking a third category as well leaves the outline.
            row->addWidget(new GlyphLabel(members == ticked ? Glyph::FolderFilled : Glyph::Folder, button));
            row->addWidget(nameStack(name, QStringLiteral("%1 categories").arg(members.size()), false, button), 1);
            // The sign is dropped after adding up, not per category: sums of -30 and 10 show as
            // 20, not 40.
            row->addWidget(amountLabel(sum.abs(), button));
            button->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(button, &QAbstractButton::clicked, this, [this, name] { applyGroup(name); });
            // The position comes in the button's own coordinates, hence the mapping. popup returns
            // at once, and the menu deletes itself when it closes.
            connect(button, &QWidget::customContextMenuRequested, this, [this, button, name](const QPoint &pos) {
                makeGroupMenu(name)->popup(button->mapToGlobal(pos));
            });
            m_listLayout->addWidget(button);
            m_groupButtons.insert(name, button);
            m_listedGroups.append(name);
        }
    }

    // Categories: "Clear" while something is ticked, else the hint of what the boxes do.
    QWidget *trailing = nullptr;
    if (!ticked.isEmpty()) {
        // Made without a parent, like the hint in the other branch; addSectionHeader adopts
        // whichever was made.
        m_clearButton = new QPushButton(QStringLiteral("Clear"));
        m_clearButton->setObjectName(QStringLiteral("clearTicked"));
        m_clearButton->setFlat(true);
        m_clearButton->setFont(Style::captionFont());
        m_clearButton->setCursor(Qt::PointingHandCursor);
        m_clearButton->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; color: %1; }")
                                         .arg(Style::accentColor(palette()).name()));
        // Empties the ticked set and leaves the viewed categories as they are.
        connect(m_clearButton, &QPushButton::clicked, this, [this] { m_store->setSelectedCategories({}); });
        trailing = m_clearButton;
    } else {
        auto *hint = new QLabel(QStringLiteral("☐ = add to total"));
        hint->setObjectName(QStringLiteral("tickHint"));
        hint->setFont(Style::captionFont());
        Style::makeSecondary(hint);
        trailing = hint;
    }
    addSectionHeader(QStringLiteral("Categories"), trailing);

    auto *all = new RowButton(m_list, QMargins(6, 4, 6, 4));
    all->setObjectName(QStringLiteral("allTransactions"));
    // An empty viewed set stands for no restriction, so this row is lit exactly when no category
    // is chosen for viewing.
    all->setHighlighted(viewed.isEmpty());
    {
        QHBoxLayout *row = all->rowLayout();
        row->addWidget(new GlyphLabel(Glyph::Tray, all));
        // In a narrow sidebar the label gives way, never the amount beside it.
        auto *label = new ElidedLabel(QStringLiteral("All Transactions"), Qt::ElideRight, all);
        label->setToolTip(QString());
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        QFont font = label->font();
        font.setWeight(viewed.isEmpty() ? QFont::DemiBold : QFont::Normal);
        label->setFont(font);
        row->addWidget(label, 1);
        row->addWidget(amountLabel(allSum.abs(), all));
    }
    connect(all, &QAbstractButton::clicked, this, [this] { m_store->setViewCategories({}); });
    m_listLayout->addWidget(all);
    m_allButton = all;

    for (const QString &name : categoryOrder(byCategory)) {
        const CategoryTotal total = byCategory.value(name);
        auto *line = new QWidget(m_list);
        auto *lineLayout = new QHBoxLayout(line);
        lineLayout->setContentsMargins(0, 0, 0, 0);
        lineLayout->setSpacing(6);

        // The box shows the ticked set and the button beside it the viewed set; the two are
        // independent, so a category can be ticked without being viewed.
        auto *box = new TickBox(ticked.contains(name), line);
        box->setObjectName(QStringLiteral("tickBox"));
        box->setAccessibleName(name);
        // The store's set is the truth: the box only asks, and the redraw shows the answer.
        connect(box, &QAbstractButton::clicked, this, [this, name] { m_store->toggleCategory(name); });
        lineLayout->addWidget(box);

        auto *button = new RowButton(line, QMargins(6, 2, 6, 2));
        button->setObjectName(QStringLiteral("categoryRow"));
        button->setAccessibleName(name);
        // Several rows can be lit at once, since applyGroup views all categories of a group.
        button->setHighlighted(viewed.contains(name));
        button->setToolTip(PlainText::toolTip(QStringLiteral("Show ") + name + QStringLiteral(" transactions")));
        QHBoxLayout *row = button->rowLayout();
        row->addWidget(nameStack(name, QStringLiteral("%1 transactions").arg(total.count), viewed.contains(name), button), 1);
        row->addWidget(amountLabel(total.sum.abs(), button));
        // Replaces the viewed set by this one category, whatever was viewed before, and does not
        // touch the ticks.
        connect(button, &QAbstractButton::clicked, this, [this, name] { m_store->setViewCategories({name}); });
        lineLayout->addWidget(button, 1);

        m_listLayout->addWidget(line);
        // The maps point at the box and the button, not at the line that owns them; clearList
        // deletes the line, and both go with it.
        m_checkBoxes.insert(name, box);
        m_categoryButtons.insert(name, button);
        m_listedCategories.append(name);
    }
    // Takes up the spare height so that a short list stays at the top.
    m_listLayout->addStretch(1);

    // The combined total: only while something is ticked, made anew each time it appears.
    if (ticked.isEmpty()) {
        if (m_combined) {
            m_combined->hide();
            m_combined->deleteLater();
            // Reset by hand because deleteLater leaves the object alive for now, and combinedTotal
            // must give null as soon as nothing is ticked.
            m_combined = nullptr;
        }
        m_combinedDivider->hide();
    } else {
        if (!m_combined) {
            m_combined = new CombinedTotalPanel(m_store, this);
            connect(m_combined, &CombinedTotalPanel::saveGroupRequested, this, [this] { showSaveGroup(); });
            // Appended after m_combinedDivider, which the constructor added last, so the panel
            // sits at the bottom beneath its line.
            layout()->addWidget(m_combined);
        }
        // The panel gets the totals of all listed categories, not just the ticked ones, and gets
        // them again on each redraw while it is shown.
        m_combined->setTotals(byCategory);
        m_combinedDivider->show();
    }
}

// Both sets are replaced, so earlier ticks outside the group are gone. The members are copied
// before the store is changed. A name with no saved group gives an empty set, which unticks
// everything and views all transactions. The two calls lead to a single redraw through schedule.
void CategorySidebar::applyGroup(const QString &name)
{
    const QStringList members = m_store->state().groups.value(name);
    const QSet<QString> set(members.begin(), members.end());
    m_store->setSelectedCategories(set);
    m_store->setViewCategories(set);
}

// The caller shows the menu, which deletes itself on closing; until then the sidebar is its
// parent.
QMenu *CategorySidebar::makeGroupMenu(const QString &name)
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Only the label goes through menuText; the store is given the name as it was saved.
    QAction *remove = menu->addAction(QStringLiteral("Delete Group “%1”").arg(PlainText::menuText(name)), this,
                                      [this, name] { m_store->deleteGroup(name); });
    remove->setObjectName(QStringLiteral("deleteGroup"));
    return menu;
}

// One alert at a time: while it exists, a further call returns the same one. The number in its
// text is that of the moment it was opened.
Alert *CategorySidebar::showSaveGroup()
{
    if (m_saveGroupAlert)
        return m_saveGroupAlert;
    auto *alert = new Alert(QStringLiteral("Save Category Group"),
                            QStringLiteral("Saves the %1 checked categories so you can pick them again with one click.")
                                .arg(m_store->selectedCategories().size()),
                            this);
    alert->setObjectName(QStringLiteral("saveGroupAlert"));
    QLineEdit *field = alert->addTextField(QStringLiteral("Group name, e.g. Goods"));
    QPushButton *save = alert->addButton(QStringLiteral("Save"), Alert::Role::Default);
    alert->addButton(QStringLiteral("Cancel"), Alert::Role::Cancel);
    // The signal comes for whichever button was pressed, so Cancel has to be told apart from Save
    // here. The field is read at that moment, with whatever was typed by then.
    connect(alert, &Alert::buttonPressed, this, [this, save, field](QPushButton *pressed) {
        if (pressed == save)
            m_store->saveGroup(field->text());
    });
    // Once deleted, the alert drops out of m_saveGroupAlert, a QPointer, and the next call builds
    // a new one.
    connect(alert, &QDialog::finished, alert, &QObject::deleteLater);
    m_saveGroupAlert = alert;
    // open does not wait for the answer, so the alert is still showing when it is returned to the
    // caller.
    alert->open();
    return alert;
}

} // namespace bw
