/*
 * Builds the sidebar's list of groups and categories and keeps it in step with the Store. Clicks
 * ask the Store for a change, its signals schedule a refresh, and refreshNow reads the totals,
 * groups, ticked set and viewed set back and writes them into the rows through their setFigures
 * methods. Rows are kept by name in two hashes, so a refresh makes or drops a row only when a name
 * appears or goes, and arrangeList rebuilds the layout only when the order differs. Widgets taken
 * out during a refresh are hidden at once but deleted later, and the pointers to them are cleared
 * straight away so that the next refresh does not take them for live ones.
 */
#include "CategorySidebar.h"

#include "AccountSwitcher.h"
#include "WorkspaceSwitcher.h"
#include "app/widgets/Alert.h"
#include "app/widgets/ElidedLabel.h"
#include "app/widgets/PlainText.h"
#include "app/widgets/Style.h"
#include "app/widgets/WidgetHelpers.h"

#include "kit/NameOrder.h"
#include "store/Fmt.h"
#include "store/Store.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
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
        // Mouse events go straight to the row under the drawing, so the whole row acts as one
        // button and shows its own tool tip.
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
        // The box spans x 3.5 to 18.5 and y 4.5 to 15.5, inside the fixed 22 by 20 widget with
        // room for the pen. Both drawings are placed relative to it, so moving it moves them
        // whole.
        const QRectF box(3.5, 4.5, 15, 11);
        if (m_glyph == Glyph::Tray) {
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box, 2, 2);
            QPainterPath opening;
            // The lip of the tray runs along y 11, dips to y 13 between x 9 and x 13, and comes
            // back up to y 11 at x 14.5.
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
        QPainterPath folder;
        folder.moveTo(box.left(), box.bottom());
        // The tab stands at y 3.5 from x 3.5 to 8.5, then slopes down to the folder's top edge,
        // which starts at x 10.5, y 5.5.
        folder.lineTo(box.left(), box.top() - 1);
        folder.lineTo(box.left() + 5, box.top() - 1);
        folder.lineTo(box.left() + 7, box.top() + 1);
        folder.lineTo(box.right(), box.top() + 1);
        folder.lineTo(box.right(), box.bottom());
        folder.closeSubpath();
        p.setBrush(m_glyph == Glyph::FolderFilled ? QBrush(accent) : QBrush(Qt::NoBrush));
        p.drawPath(folder);
    }

public:
    // Called on each refresh, so it asks for a repaint only when the drawing really changes.
    void setGlyph(Glyph glyph)
    {
        if (glyph == m_glyph)
            return;
        m_glyph = glyph;
        update();
    }

private:
    Glyph m_glyph;
};

// A list row that reacts to clicks over its whole area, its labels laid out inside; drawn on
// the accent colour while highlighted.
class RowButton : public QAbstractButton
{
public:
    RowButton(QWidget *parent, QMargins padding) : QAbstractButton(parent), m_layout(new QHBoxLayout(this))
    {
        m_layout->setContentsMargins(padding);
        // The row takes the full width of the list, while its height stays at sizeHint, which
        // follows the labels in the layout.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Tab reaches the row, but a click does not move the keyboard focus to it.
        setFocusPolicy(Qt::TabFocus);
    }

    QHBoxLayout *rowLayout() const { return m_layout; }
    void setHighlighted(bool on)
    {
        if (on == m_highlighted)
            return;
        m_highlighted = on;
        update();
    }
    bool highlighted() const { return m_highlighted; }
    QSize sizeHint() const override { return m_layout->sizeHint(); }
    QSize minimumSizeHint() const override { return m_layout->minimumSize(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // An idle row paints nothing and lets the list's background show. A highlighted row keeps
        // its stronger tint while pressed, since the highlight is tested first when the opacity is
        // chosen.
        if (!m_highlighted && !isDown())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = Style::accentColor(palette());
        fill.setAlphaF(m_highlighted ? 0.25 : 0.1);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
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
    explicit TickBox(QWidget *parent) : QAbstractButton(parent)
    {
        // Must come before setTicked: setChecked has no effect on a button that is not checkable.
        setCheckable(true);
        // The 15 pixel square sits in the middle of the height, 6.5 above and 6.5 below making 28,
        // and the margin around it takes clicks too.
        setFixedSize(22, 28);
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        setTicked(false);
    }

    // Sets the state together with the tool tip, which names what the next click will do; calling
    // setChecked alone would leave the old tip. It emits no clicked signal, so a refresh can call
    // it without toggling the category in the store.
    void setTicked(bool ticked)
    {
        setChecked(ticked);
        setToolTip(ticked ? QStringLiteral("Remove from Combined Total") : QStringLiteral("Add to Combined Total"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(3.5, 6.5, 15, 15);
        if (isChecked()) {
            const QColor accent = Style::accentColor(palette());
            p.setPen(QPen(accent, 1.2));
            p.setBrush(accent);
            p.drawRoundedRect(box, 3, 3);
            p.setPen(QPen(palette().color(QPalette::HighlightedText), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPainterPath check;
            // The mark goes from (7, 14) down to (10, 17.5) and up to (15, 10.5), which stays
            // inside the square from (3.5, 6.5) to (18.5, 21.5).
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

// The amount at the right end of a row, shared by all three kinds of row. It starts empty; the
// row's setFigures fills it.
QLabel *amountLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("total"));
    Style::makeSecondary(label);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A refresh often repeats the figures already shown, and an equal text is left alone to spare the
// label any layout work.
void setTextIfChanged(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

// Changes the weight on a copy of the widget's current font, so its family and size are kept.
// Nothing is set when the weight already matches, as is usual from one refresh to the next.
void setWeight(QWidget *widget, QFont::Weight weight)
{
    if (widget->font().weight() == weight)
        return;
    QFont font = widget->font();
    font.setWeight(weight);
    widget->setFont(font);
}

// A name over a caption line ("3 transactions"), as a group row and a category row show them.
class NameStack final : public QWidget
{
public:
    NameStack(const QString &name, QWidget *parent) : QWidget(parent), m_name(new ElidedLabel(name, Qt::ElideRight, this)),
        m_count(new QLabel(this))
    {
        // Covers both labels inside as well: the mouse acts on the row button below as if the
        // stack were not there.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(1);
        m_name->setObjectName(QStringLiteral("name"));
        setWeight(m_name, QFont::Normal);
        m_count->setObjectName(QStringLiteral("count"));
        m_count->setFont(Style::captionFont());
        Style::makeSecondary(m_count);
        layout->addWidget(m_name);
        layout->addWidget(m_count);
    }

    void setSemibold(bool semibold) { setWeight(m_name, semibold ? QFont::DemiBold : QFont::Normal); }
    void setCountLine(const QString &line) { setTextIfChanged(m_count, line); }

private:
    ElidedLabel *m_name;
    QLabel *m_count;
};

} // namespace

// "All Transactions" and the total of every category.
class CategorySidebar::AllRow final : public RowButton
{
public:
    explicit AllRow(QWidget *parent) : RowButton(parent, QMargins(6, 4, 6, 4)),
        m_label(new ElidedLabel(QStringLiteral("All Transactions"), Qt::ElideRight, this)), m_total(amountLabel(this))
    {
        setObjectName(QStringLiteral("allTransactions"));
        rowLayout()->addWidget(new GlyphLabel(Glyph::Tray, this));
        // In a narrow sidebar the label gives way, never the amount beside it.
        m_label->setToolTip(QString());
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        rowLayout()->addWidget(m_label, 1);
        rowLayout()->addWidget(m_total);
    }

    // The amount is shown without its sign: a sum of -120 reads the same as one of 120.
    void setFigures(bool viewed, const Decimal &sum)
    {
        setHighlighted(viewed);
        setWeight(m_label, viewed ? QFont::DemiBold : QFont::Normal);
        setTextIfChanged(m_total, Fmt::currency(sum.abs()));
    }

private:
    ElidedLabel *m_label;
    QLabel *m_total;
};

// A saved group: its folder (filled while exactly its categories are ticked), name, number of
// categories and net total.
class CategorySidebar::GroupRow final : public RowButton
{
public:
    // The name is fixed for the life of the row. The row is found by that name in m_groupRows, so
    // a group under another name gets another row.
    GroupRow(const QString &name, QWidget *parent) : RowButton(parent, QMargins(6, 2, 6, 2)),
        m_glyph(new GlyphLabel(Glyph::Folder, this)), m_names(new NameStack(name, this)), m_total(amountLabel(this))
    {
        setObjectName(QStringLiteral("groupRow"));
        setAccessibleName(name);
        // Makes a right click emit customContextMenuRequested, which refreshNow connects to the
        // group's menu.
        setContextMenuPolicy(Qt::CustomContextMenu);
        rowLayout()->addWidget(m_glyph);
        rowLayout()->addWidget(m_names, 1);
        rowLayout()->addWidget(m_total);
    }

    // memberCount is passed apart from members because the saved list may repeat a name: Food,
    // Rent, Food counts as 2 categories. The tool tip is compared first, since it is rebuilt on
    // every refresh but seldom differs.
    void setFigures(const QStringList &members, bool tickedExactly, const Decimal &sum, int memberCount)
    {
        const QString tip = PlainText::toolTip(members.join(u'\n'));
        if (toolTip() != tip)
            setToolTip(tip);
        m_glyph->setGlyph(tickedExactly ? Glyph::FolderFilled : Glyph::Folder);
        m_names->setCountLine(QStringLiteral("%1 categories").arg(memberCount));
        setTextIfChanged(m_total, Fmt::currency(sum.abs()));
    }

private:
    GlyphLabel *m_glyph;
    NameStack *m_names;
    QLabel *m_total;
};

// A category: the box that ticks it for the combined total, then the row that views it.
class CategorySidebar::CategoryRow final : public QWidget
{
public:
    // Two buttons side by side, so ticking a category for the total and viewing its transactions
    // stay independent: a category can be either, both or neither.
    CategoryRow(const QString &name, QWidget *parent) : QWidget(parent), m_box(new TickBox(this)),
        m_button(new RowButton(this, QMargins(6, 2, 6, 2))), m_names(new NameStack(name, m_button)),
        m_total(amountLabel(m_button))
    {
        auto *lineLayout = new QHBoxLayout(this);
        lineLayout->setContentsMargins(0, 0, 0, 0);
        lineLayout->setSpacing(6);
        m_box->setObjectName(QStringLiteral("tickBox"));
        m_box->setAccessibleName(name);
        lineLayout->addWidget(m_box);

        m_button->setObjectName(QStringLiteral("categoryRow"));
        m_button->setAccessibleName(name);
        m_button->setToolTip(PlainText::toolTip(QStringLiteral("Show ") + name + QStringLiteral(" transactions")));
        m_button->rowLayout()->addWidget(m_names, 1);
        m_button->rowLayout()->addWidget(m_total);
        lineLayout->addWidget(m_button, 1);
    }

    TickBox *box() const { return m_box; }
    RowButton *button() const { return m_button; }

    // count and sum come from the same CategoryTotal, so the caption and the amount describe the
    // same rows. Only viewed tints the row and makes the name semibold; ticked shows in the box
    // alone.
    void setFigures(bool ticked, bool viewed, const CategoryTotal &total)
    {
        m_box->setTicked(ticked);
        m_button->setHighlighted(viewed);
        m_names->setSemibold(viewed);
        m_names->setCountLine(QStringLiteral("%1 transactions").arg(total.count));
        setTextIfChanged(m_total, Fmt::currency(total.sum.abs()));
    }

private:
    TickBox *m_box;
    // Has to stay declared before m_names and m_total: members are initialised in the order of
    // declaration, and both take the button as their parent.
    RowButton *m_button;
    NameStack *m_names;
    QLabel *m_total;
};

// The headers and the "All Transactions" row are made here once and live as long as the list; the
// other rows come from refreshNow. m_list starts without a parent and passes to the scroll area in
// setWidget.
CategorySidebar::CategorySidebar(Store *store, QWidget *parent)
    : QWidget(parent), m_store(store), m_workspaces(new WorkspaceSwitcher(store, this)),
      m_accounts(new AccountSwitcher(store, this)), m_lower(new QWidget(this)), m_lowerLayout(new QVBoxLayout(m_lower)),
      m_scroll(new QScrollArea(m_lower)), m_list(new QWidget), m_listLayout(new QVBoxLayout(m_list)),
      m_combinedDivider(divider(m_lower))
{
    setObjectName(QStringLiteral("categorySidebar"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_workspaces);
    layout->addWidget(divider(this));
    layout->addWidget(m_accounts);
    layout->addWidget(divider(this));

    m_lower->setObjectName(QStringLiteral("listAndTotal"));
    m_lowerLayout->setContentsMargins(0, 0, 0, 0);
    m_lowerLayout->setSpacing(0);
    // The lower area can change height while the sidebar keeps its own, when a switcher above it
    // grows or shrinks, so its resize events are watched rather than the sidebar's.
    m_lower->installEventFilter(this);
    layout->addWidget(m_lower, 1);

    m_scroll->setObjectName(QStringLiteral("categoryScroll"));
    m_list->setObjectName(QStringLiteral("categoryList"));
    m_listLayout->setContentsMargins(8, 6, 8, 6);
    m_listLayout->setSpacing(2);
    m_scroll->setWidget(m_list);
    // The list follows the width of the viewport, so long names are cut short instead of widening
    // it. That is why no horizontal scroll bar is needed.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_lowerLayout->addWidget(m_scroll, 1);
    m_lowerLayout->addWidget(m_combinedDivider);
    m_combinedDivider->hide();

    // Both headers need m_list to exist. Only the categories header hands back its layout, because
    // showTickedHeader puts "Clear" or the hint into it.
    m_groupsHeader = makeSectionHeader(QStringLiteral("Saved Groups"), nullptr);
    m_categoriesHeader = makeSectionHeader(QStringLiteral("Categories"), &m_categoriesHeaderRow);
    m_allRow = new AllRow(m_list);
    connect(m_allRow, &QAbstractButton::clicked, this, [this] { m_store->setViewCategories({}); });

    // The braced list compiles only while the three signals have the same pointer type, so a
    // signal with other arguments needs a connect of its own.
    for (auto signal : {&Store::shownRowsChanged, &Store::stateChanged, &Store::selectedCategoriesChanged})
        connect(store, signal, this, [this] { m_refresh.schedule(); });
    // Runs directly rather than scheduled, so the rows and the accessors to them are filled when
    // the constructor returns.
    refreshNow();
}

QStringList CategorySidebar::categoryOrder(const CategoryTotals &byCategory)
{
    QStringList names = byCategory.keys();
    std::sort(names.begin(), names.end(), NameOrder::lessThan);
    return names;
}

QAbstractButton *CategorySidebar::groupButton(const QString &name) const
{
    return m_groupRows.value(name);
}

QAbstractButton *CategorySidebar::categoryButton(const QString &name) const
{
    CategoryRow *row = m_categoryRows.value(name);
    return row ? row->button() : nullptr;
}

QAbstractButton *CategorySidebar::checkBox(const QString &name) const
{
    CategoryRow *row = m_categoryRows.value(name);
    return row ? row->box() : nullptr;
}

QAbstractButton *CategorySidebar::allTransactionsButton() const
{
    return m_allRow;
}

QPushButton *CategorySidebar::clearButton() const
{
    return m_clearButton;
}

// The stretch after the title pushes whatever is added later to the right end. rowLayout may be
// null when the caller adds nothing. The header is not in the list's layout yet; arrangeList
// places it.
QWidget *CategorySidebar::makeSectionHeader(const QString &title, QHBoxLayout **rowLayout)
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
    if (rowLayout)
        *rowLayout = row;
    return header;
}

void CategorySidebar::showTickedHeader(bool anyTicked)
{
    // Returns when the wanted widget is already there. On the first call both pointers are null,
    // so one of the two is made.
    if (anyTicked ? bool(m_clearButton) : bool(m_tickHint))
        return;
    // The button may be the one being clicked: it finishes its click first.
    QWidget *gone = anyTicked ? m_tickHint.data() : static_cast<QWidget *>(m_clearButton.data());
    if (gone) {
        // Hiding frees the place in the header at once, before the deferred deletion runs.
        gone->hide();
        gone->deleteLater();
    }
    if (anyTicked) {
        m_clearButton = new QPushButton(QStringLiteral("Clear"), m_categoriesHeader);
        m_clearButton->setObjectName(QStringLiteral("clearTicked"));
        m_clearButton->setFlat(true);
        m_clearButton->setFont(Style::captionFont());
        m_clearButton->setCursor(Qt::PointingHandCursor);
        m_clearButton->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; color: %1; }")
                                         .arg(Style::accentColor(palette()).name()));
        connect(m_clearButton, &QPushButton::clicked, this, [this] { m_store->setSelectedCategories({}); });
        m_categoriesHeaderRow->addWidget(m_clearButton);
        // A QPointer clears itself only when the widget is destroyed, which is later. Cleared by
        // hand, it cannot make a refresh before then take the hidden hint for the current one and
        // return early.
        m_tickHint = nullptr;
    } else {
        auto *hint = new QLabel(QStringLiteral("☐ = add to total"), m_categoriesHeader);
        hint->setObjectName(QStringLiteral("tickHint"));
        hint->setFont(Style::captionFont());
        Style::makeSecondary(hint);
        m_categoriesHeaderRow->addWidget(hint);
        m_tickHint = hint;
        m_clearButton = nullptr;
    }
}

// Compares widget pointers. This is reliable because a dropped row still exists until its deferred
// deletion, so a row made in the same refresh cannot have its address. The first call always
// arranges: m_arranged is empty, while the order holds at least the categories header and the "All
// Transactions" row.
void CategorySidebar::arrangeList(const QList<QWidget *> &order)
{
    if (order == m_arranged)
        return;
    // Deletes the layout items, among them the old stretch, but not the widgets, which stay
    // children of m_list and are added again below.
    while (QLayoutItem *item = m_listLayout->takeAt(0))
        delete item;
    for (QWidget *widget : order)
        m_listLayout->addWidget(widget);
    m_listLayout->addStretch(1);
    // This header is kept when there are no groups. Outside the layout it would still be drawn
    // where it last stood, so it has to be hidden.
    m_groupsHeader->setVisible(order.contains(m_groupsHeader));
    m_arranged = order;
}

// Brings the whole list in line with the store. The rows are updated or made first while order
// collects them, then arrangeList places them, and the combined total comes last. Since it
// rebuilds from the store's present state, several changes can share one run.
void CategorySidebar::refreshNow()
{
    const CategoryTotals &byCategory = m_store->categoryTotals();
    // Every base row is in exactly one category, so the categories add up to all of them.
    Decimal allSum;
    for (const CategoryTotal &total : byCategory)
        allSum += total.sum;
    const QSet<QString> &ticked = m_store->selectedCategories();
    const QSet<QString> &viewed = m_store->viewCategories();
    QList<QWidget *> order;

    // Rows whose name is no longer listed go; the one that was clicked may be among them, so it
    // finishes its click first.
    const auto dropUnlisted = [](auto &rows, const auto &isListed) {
        // The iterator steps forward only past a row that stays; after an erase it takes the next
        // position that erase returns, so no row is skipped.
        for (auto it = rows.begin(); it != rows.end();) {
            if (isListed(it.key())) {
                ++it;
                continue;
            }
            it.value()->hide();
            it.value()->deleteLater();
            it = rows.erase(it);
        }
    };

    // Saved groups, by plain string order (the map's own order).
    const QMap<QString, QStringList> &groups = m_store->state().groups;
    dropUnlisted(m_groupRows, [&groups](const QString &name) { return groups.contains(name); });
    m_listedGroups.clear();
    if (!groups.isEmpty())
        order.append(m_groupsHeader);
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        const QString &name = it.key();
        // As a set, the members can be compared with the ticked set whatever their order, and a
        // name saved twice is neither counted nor added twice.
        const QSet<QString> members(it->begin(), it->end());
        Decimal sum;
        for (const QString &member : members)
            sum += byCategory.value(member).sum;
        // A new name gets a null entry, and the reference writes the new row straight into the
        // hash. Nothing may insert into m_groupRows while row is in use, since that could move the
        // entry.
        GroupRow *&row = m_groupRows[name];
        if (!row) {
            row = new GroupRow(name, m_list);
            // name is captured by value, because the reference belongs to the store's map and the
            // connection outlives this loop.
            connect(row, &QAbstractButton::clicked, this, [this, name] { applyGroup(name); });
            connect(row, &QWidget::customContextMenuRequested, this, [this, name](const QPoint &pos) {
                if (GroupRow *clicked = m_groupRows.value(name))
                    makeGroupMenu(name)->popup(clicked->mapToGlobal(pos));
            });
        }
        // The folder is filled only when the two sets are equal: with A, B and C ticked, a group
        // of A and B stays an outline.
        row->setFigures(*it, members == ticked, sum, int(members.size()));
        order.append(row);
        m_listedGroups.append(name);
    }

    showTickedHeader(!ticked.isEmpty());
    order.append(m_categoriesHeader);
    // An empty viewed set means that no category narrows the view, which is why clicking this row
    // sets an empty set.
    m_allRow->setFigures(viewed.isEmpty(), allSum);
    order.append(m_allRow);

    dropUnlisted(m_categoryRows, [&byCategory](const QString &name) { return byCategory.contains(name); });
    m_listedCategories = categoryOrder(byCategory);
    for (const QString &name : std::as_const(m_listedCategories)) {
        CategoryRow *&row = m_categoryRows[name];
        if (!row) {
            row = new CategoryRow(name, m_list);
            // The store's set is the truth: the box only asks, and shows the answer.
            connect(row->box(), &QAbstractButton::clicked, this, [this, name] {
                m_store->toggleCategory(name);
                // The click has already flipped the box by itself, so it is set to the store's
                // answer now rather than at the scheduled refresh. The row is looked up again by
                // name, so one dropped meanwhile is left alone.
                if (CategoryRow *clicked = m_categoryRows.value(name))
                    clicked->box()->setTicked(m_store->selectedCategories().contains(name));
            });
            connect(row->button(), &QAbstractButton::clicked, this, [this, name] { m_store->setViewCategories({name}); });
        }
        row->setFigures(ticked.contains(name), viewed.contains(name), byCategory.value(name));
        order.append(row);
    }
    arrangeList(order);

    // The combined total: only while something is ticked, made anew each time it appears.
    if (ticked.isEmpty()) {
        if (m_combined) {
            m_combined->hide();
            m_combined->deleteLater();
            // Cleared by hand because the panel is deleted only later; otherwise ticking something
            // before then would reuse the panel that is about to go.
            m_combined = nullptr;
        }
        m_combinedDivider->hide();
    } else {
        if (!m_combined) {
            m_combined = new CombinedTotalPanel(m_store, this);
            connect(m_combined, &CombinedTotalPanel::saveGroupRequested, this, [this] { showSaveGroup(); });
            // Adding the panel to this layout makes m_lower its parent in place of the sidebar.
            m_lowerLayout->addWidget(m_combined);
        }
        // The totals go in before the height is worked out, so that boundCombinedTotal asks a
        // filled panel for its sizes.
        m_combined->setTotals(byCategory);
        m_combinedDivider->show();
        boundCombinedTotal();
    }
}

bool CategorySidebar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lower && event->type() == QEvent::Resize)
        boundCombinedTotal();
    // The resize is only observed, and the event goes on to m_lower as usual.
    return QWidget::eventFilter(watched, event);
}

// The panel gets its natural height up to half of the space, but the half gives way to
// smallestHeight in a low window. With a lower area of 601 and a divider of 1, half is 300: a
// natural height of 420 becomes 300, and one of 180 stays 180. With an area of 201, half is 100,
// so a smallest height of 120 wins.
void CategorySidebar::boundCombinedTotal()
{
    if (!m_combined)
        return;
    const int width = m_lower->width();
    const int half = (m_lower->height() - m_combinedDivider->sizeHint().height()) / 2;
    const int height = std::min(m_combined->naturalHeight(width), std::max(m_combined->smallestHeight(width), half));
    // The height can match by chance before it has been fixed, so the minimum is checked too;
    // setFixedHeight leaves both equal to the value.
    if (m_combined->height() != height || m_combined->minimumHeight() != height)
        m_combined->setFixedHeight(height);
}

// A name with no group gives an empty list, and so unticks everything and views all transactions.
// The members are copied first, so the store's changes cannot alter them between the two calls.
void CategorySidebar::applyGroup(const QString &name)
{
    const QStringList members = m_store->state().groups.value(name);
    const QSet<QString> set(members.begin(), members.end());
    m_store->setSelectedCategories(set);
    m_store->setViewCategories(set);
}

// The menu deletes itself when it closes, so a caller must not keep the pointer beyond that.
// Deleting the group only tells the store; the row goes with a later refresh.
QMenu *CategorySidebar::makeGroupMenu(const QString &name)
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *remove = menu->addAction(QStringLiteral("Delete Group “%1”").arg(PlainText::menuText(name)), this,
                                      [this, name] { m_store->deleteGroup(name); });
    remove->setObjectName(QStringLiteral("deleteGroup"));
    return menu;
}

Alert *CategorySidebar::showSaveGroup()
{
    // At most one alert is up at a time: a second request gets the one that exists. The pointer
    // clears itself when the alert is destroyed.
    if (m_saveGroupAlert)
        return m_saveGroupAlert;
    // The number of categories is read once, when the alert is made, and does not follow later
    // ticks.
    auto *alert = new Alert(QStringLiteral("Save Category Group"),
                            QStringLiteral("Saves the %1 checked categories so you can pick them again with one click.")
                                .arg(m_store->selectedCategories().size()),
                            this);
    alert->setObjectName(QStringLiteral("saveGroupAlert"));
    QLineEdit *field = alert->addTextField(QStringLiteral("Group name, e.g. Goods"));
    QPushButton *save = alert->addButton(QStringLiteral("Save"), Alert::Role::Default);
    alert->addButton(QStringLiteral("Cancel"), Alert::Role::Cancel);
    // Only the name is handed over, as typed; the ticked categories are already in the store.
    // Buttons other than Save do nothing here. field and save belong to the alert, which is alive
    // while it emits this signal.
    connect(alert, &Alert::buttonPressed, this, [this, save, field](QPushButton *pressed) {
        if (pressed == save)
            m_store->saveGroup(field->text());
    });
    connect(alert, &QDialog::finished, alert, &QObject::deleteLater);
    m_saveGroupAlert = alert;
    // open returns at once, so the caller gets the alert while it is still on screen and the
    // answer arrives through the signals connected above.
    alert->open();
    return alert;
}

} // namespace bw
