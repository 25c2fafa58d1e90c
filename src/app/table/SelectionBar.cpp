/*
 * Shows count, sum and actions for the selected transactions, and adapts its contents to the width
 * available. Changes of the selection or the store schedule one deferred refresh, which reads the
 * totals, decides which buttons apply and rebuilds the merchant menus only when their key changes.
 * There is no Qt layout: layouts() lists the possible combinations with their widths, and
 * placeItems() picks the widest that fits and positions the widgets itself. It therefore has to
 * run after each change of content as well as after each resize.
 */
#include "SelectionBar.h"

#include "CategoryMenus.h"
#include "TableStyle.h"
#include "TableSymbols.h"
#include "TransactionSelection.h"
#include "app/widgets/PlainText.h"

#include "store/Fmt.h"
#include "store/Store.h"

#include <QEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTextBoundaryFinder>

namespace bw {

namespace {

constexpr int spacing = 10;
constexpr int sideMargin = 14;
constexpr int verticalMargin = 7;
// The hint's gap before its text: a flexible gap of at least 8 points and the gap between the two.
constexpr int hintGap = 8 + 8;

// "Ctrl+" or "⌘": a modifier's name as the platform writes it before a key.
QString modifierName(Qt::KeyboardModifier modifier)
{
    // The modifier is formatted together with a letter that is then cut off: "Ctrl+A" leaves
    // "Ctrl+", and "⌘A" leaves "⌘".
    QString text = QKeySequence(QKeyCombination(modifier, Qt::Key_A)).toString(QKeySequence::NativeText);
    if (text.endsWith(u'A'))
        text.chop(1);
    return text;
}

QPushButton *button(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(objectName);
    // Reached with Tab but not by clicking, so a click on a button leaves the keyboard focus where
    // it was.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

QLabel *label(const QString &objectName, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(objectName);
    // Keeps Qt from guessing that a text is rich text and interpreting markup in it.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(false);
    return l;
}

} // namespace

SelectionBar::SelectionBar(Store *store, TransactionSelection *selection, QWidget *parent)
    : QWidget(parent), m_store(store), m_selection(selection)
{
    setObjectName(QStringLiteral("selectionBar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_icon = label(QStringLiteral("icon"), this);
    m_count = label(QStringLiteral("count"), this);
    m_count->setFont(TableStyle::headlineFont());
    m_sum = label(QStringLiteral("sum"), this);

    m_check = button(QStringLiteral("Check"), QStringLiteral("check"), this);
    m_check->setIcon(tableSymbolIcon(TableSymbol::CheckedBox, Qt::white));
    m_check->setToolTip(QStringLiteral("Add the selected transactions to the Checked total (Space bar)"));
    // The ids are read at the moment of the click, so the connection never has to be renewed when
    // the selection changes.
    connect(m_check, &QPushButton::clicked, this, [this] { m_store->setChecked(m_selection->ids(), true); });

    m_uncheck = button(QStringLiteral("Uncheck"), QStringLiteral("uncheck"), this);
    m_uncheck->setIcon(tableSymbolIcon(TableSymbol::EmptyBox));
    m_uncheck->setToolTip(QStringLiteral("Remove the selected transactions from the Checked total"));
    connect(m_uncheck, &QPushButton::clicked, this, [this] { m_store->setChecked(m_selection->ids(), false); });

    m_setCategory = button(QStringLiteral("Set Category"), QStringLiteral("setCategory"), this);
    m_setCategory->setToolTip(QStringLiteral("Set the category for the selected transactions"));
    m_setCategory->setMenu(CategoryMenus::categoryMenu(
        store, [this] { return m_selection->ids(); }, QStringLiteral("Set Category"),
        [this](const QSet<QString> &ids) { Q_EMIT newCategoryRequested(ids); }, m_setCategory));

    // Two forms of the same action, of which at most one is visible at a time. Their menus and
    // tooltips come from refreshNow(), once the selected rows share a merchant key.
    m_alwaysLong = button(QString(), QStringLiteral("alwaysCategorize"), this);
    m_alwaysShort = button(QStringLiteral("Always Categorize…"), QStringLiteral("alwaysCategorizeShort"), this);

    m_hint = label(QStringLiteral("hint"), this);
    m_hint->setText(hintText());
    m_hint->setFont(TableStyle::captionFont());

    m_chart = button(chartButtonTitle(), QStringLiteral("chart"), this);
    m_chart->setIcon(tableSymbolIcon(TableSymbol::BarChart));
    m_chart->setToolTip(QStringLiteral("See charts and reports of the selected transactions"));
    connect(m_chart, &QPushButton::clicked, this, [this] {
        // The source is set before the signal, so whoever opens the charts in response already
        // finds the selection as the source.
        m_store->setReportSource(ReportSource::Selected);
        Q_EMIT chartRequested();
    });

    m_deselect = button(QStringLiteral("Deselect"), QStringLiteral("deselect"), this);
    connect(m_deselect, &QPushButton::clicked, this, [this] { m_selection->clear(); });

    // These signals may come several at a time; they all go through the same deferred refresh.
    connect(selection, &TransactionSelection::changed, this, [this] { m_refresh.schedule(); });
    connect(store, &Store::stateChanged, this, [this] { m_refresh.schedule(); });
    connect(store, &Store::rowsChanged, this, [this] { m_refresh.schedule(); });
    // Called directly so that the texts and button states exist before anyone asks for the size
    // hint.
    refreshNow();
}

QString SelectionBar::shortKey(const QString &merchantKey)
{
    // Counts what a reader sees as characters, so the cut never splits a surrogate pair or
    // separates an accent from its letter.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, merchantKey);
    qsizetype count = 0;
    qsizetype endOf21 = -1;
    while (graphemes.toNextBoundary() >= 0) {
        ++count;
        if (count == 21)
            endOf21 = graphemes.position();
        // Only a key of 23 or more characters is cut, to 21 and an ellipsis. One of 22 is returned
        // whole, because the shortened form would be 22 characters as well.
        if (count >= 23)
            return merchantKey.left(endOf21) + u'…';
    }
    return merchantKey;
}

QString SelectionBar::clickWith(Qt::KeyboardModifier modifier)
{
    // Names ending in a plus take the word directly, giving "Ctrl+click"; a symbol gets a hyphen,
    // giving "⌘-click".
    const QString name = modifierName(modifier);
    return name + (name.endsWith(u'+') ? QStringLiteral("click") : QStringLiteral("-click"));
}

QString SelectionBar::hintText()
{
    const QString selectAll = QKeySequence(QKeySequence::SelectAll).toString(QKeySequence::NativeText);
    return clickWith(Qt::ControlModifier) + QStringLiteral(" / ") + clickWith(Qt::ShiftModifier)
        + QStringLiteral(" to select several · ") + selectAll + QStringLiteral(" all · Space = check");
}

void SelectionBar::refreshNow()
{
    const QSet<QString> &ids = m_selection->ids();
    // Shown only while something is selected. A bar without a parent would become a window of
    // its own: whoever made it shows it.
    if (parentWidget())
        setVisible(!ids.isEmpty());

    // The selected rows, whatever the filters: the count and the sum describe them, while the
    // buttons act on the selection itself.
    const SelectionTotals &totals = m_selection->totals();
    // The count is tested too, so a selection without any rows does not pass for fully checked and
    // keeps its Check button.
    const bool allChecked = totals.allChecked && totals.count > 0;

    m_count->setText(QString::number(totals.count) + QStringLiteral(" selected"));
    m_sum->setText(Fmt::currency(totals.sum.abs()));
    // With one of three rows checked both buttons show; with all three checked only Uncheck does,
    // and with none only Check.
    m_showCheck = !allChecked;
    m_showUncheck = totals.anyChecked;

    const bool single = totals.merchantKey.has_value();
    const QString key = totals.merchantKey.value_or(QString());
    // The menus are kept while the key stays the same, so unrelated refreshes do not replace them.
    // The second condition catches a shared key that equals the remembered one before any menu
    // exists, as an empty key can.
    if (key != m_merchantKey || (single && !m_alwaysLong->menu())) {
        m_merchantKey = key;
        for (QPushButton *always : {m_alwaysLong, m_alwaysShort}) {
            // A push button does not own its menu, so the old one is detached and disposed of
            // here. Deferring that lets a menu whose action led to this refresh finish first.
            if (QMenu *old = always->menu()) {
                always->setMenu(nullptr);
                old->deleteLater();
            }
        }
        if (single) {
            const auto onNew = [this](const QString &k) { Q_EMIT merchantCategoryRequested(k); };
            // The long button's text has to be set before the loop below, which passes each
            // button's text on to its menu.
            m_alwaysLong->setText(PlainText::menuText(QStringLiteral("Always Categorize “") + shortKey(key) + u'”'));
            const QString tip = PlainText::toolTip(QStringLiteral("Create a rule so every past and future transaction from ")
                                                   + key + QStringLiteral(" gets this category"));
            for (QPushButton *always : {m_alwaysLong, m_alwaysShort}) {
                always->setToolTip(tip);
                always->setMenu(CategoryMenus::alwaysMenu(m_store, key, always->text(), onNew, always));
            }
        }
    }
    // The parent layout learns of the new size hint, but if the bar's size stays the same no
    // resize event follows, so the items are placed explicitly.
    updateGeometry();
    placeItems();
    update();
}

// ---- layout -------------------------------------------------------------------------------------

int SelectionBar::itemWidth(QWidget *item) const
{
    return item->sizeHint().width();
}

QList<SelectionBar::Layout> SelectionBar::layouts() const
{
    // The items that always stand, with the spacing after each of them.
    int fixed = 2 * sideMargin;
    const QList<QWidget *> always = {m_icon, m_count, m_sum, m_setCategory, m_chart, m_deselect};
    // Spacing is counted after the last item too, which makes each width slightly larger than
    // needed. A layout that fits by this measure therefore loses no item to the limit in
    // placeItems().
    for (QWidget *item : always)
        fixed += itemWidth(item) + spacing;
    if (m_showCheck)
        fixed += itemWidth(m_check) + spacing;
    if (m_showUncheck)
        fixed += itemWidth(m_uncheck) + spacing;
    // The gap before Chart: at least nothing without the hint.
    QList<QWidget *> menus;
    // Without a key, a single null entry keeps the loop below going, so there are still two
    // layouts, with and without the hint, and the list is never empty.
    if (!m_merchantKey.isEmpty())
        menus = {m_alwaysLong, m_alwaysShort};
    else
        menus = {nullptr};

    QList<Layout> result;
    for (QWidget *menu : std::as_const(menus)) {
        // Whether the long button without the hint is wider than the short one with it depends on
        // the key and the font, so the order is settled by sorting rather than written down.
        for (const bool hint : {true, false}) {
            Layout layout{menu, hint, fixed};
            if (menu)
                layout.width += itemWidth(menu) + spacing;
            if (hint)
                layout.width += hintGap + itemWidth(m_hint) + spacing;
            result.append(layout);
        }
    }
    // Widest first.
    std::stable_sort(result.begin(), result.end(), [](const Layout &a, const Layout &b) { return a.width > b.width; });
    return result;
}

QSize SelectionBar::sizeHint() const
{
    // The tallest of these four sets the height: 24 gives 24 + 2 * 7 = 38.
    int height = 0;
    for (QWidget *item : {static_cast<QWidget *>(m_count), static_cast<QWidget *>(m_check),
                          static_cast<QWidget *>(m_setCategory), static_cast<QWidget *>(m_hint)})
        height = std::max(height, item->sizeHint().height());
    const QList<Layout> all = layouts();
    // Asks for the widest layout, so the bar shows everything when there is room.
    return {all.isEmpty() ? 0 : all.first().width, height + 2 * verticalMargin};
}

QSize SelectionBar::minimumSizeHint() const
{
    // The bar gives way rather than widen the window: see placeItems().
    return {0, sizeHint().height()};
}

void SelectionBar::placeItems()
{
    const QList<Layout> all = layouts();
    // Starts from the narrowest as the fallback. With widths of 900, 780, 700 and 580, a bar of
    // 750 takes the 700 layout, while one of 500 fits none and keeps 580.
    Layout chosen = all.last();
    for (const Layout &layout : all) {
        if (layout.width <= width()) {
            chosen = layout;
            break;
        }
    }

    m_hint->setVisible(chosen.hint);

    const int h = height();
    // Centres the item vertically at its preferred size and returns its width, by which the caller
    // moves its edge. In a bar 38 high, an item of 24 starts at 7.
    const auto place = [h](QWidget *item, int x) {
        const QSize hint = item->sizeHint();
        item->setGeometry(x, (h - hint.height()) / 2, hint.width(), hint.height());
        return hint.width();
    };

    // Chart and Deselect at the right end, the hint before them.
    int right = width() - sideMargin;
    // In a bar 800 wide the edge starts at 786; a Deselect button of 70 is placed at 716, and the
    // edge moves to 706 for Chart.
    right -= place(m_deselect, right - itemWidth(m_deselect)) + spacing;
    right -= place(m_chart, right - itemWidth(m_chart)) + spacing;
    if (chosen.hint)
        right -= place(m_hint, right - itemWidth(m_hint));
    // The left group must end before this point, which keeps the gap in front of the hint free.
    const int limit = right - (chosen.hint ? hintGap : 0);

    // The rest from the left. Too narrow for even the smallest layout, an item that would run
    // into Chart is left out rather than drawn over it.
    int x = sideMargin;
    // The sequence is both the order on screen and the priority: when space runs out, the later
    // entries go first.
    const std::pair<QWidget *, bool> left[] = {
        {m_icon, true},
        {m_count, true},
        {m_sum, true},
        {m_check, m_showCheck},
        {m_uncheck, m_showUncheck},
        {m_setCategory, true},
        {m_alwaysLong, chosen.always == m_alwaysLong},
        {m_alwaysShort, chosen.always == m_alwaysShort},
    };
    // Once set it stays set, so a narrower item further along does not slip into the place of one
    // that was left out.
    bool full = false;
    for (const auto &[item, wanted] : left) {
        // The icon is exempt and stays even in a bar too narrow for it.
        if (wanted && !full)
            full = x + itemWidth(item) > limit && item != m_icon;
        item->setVisible(wanted && !full);
        if (wanted && !full)
            x += place(item, x) + spacing;
    }
}

void SelectionBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeItems();
}

bool SelectionBar::event(QEvent *event)
{
    // The colours and the icon below are computed from the palette and the font and do not follow
    // them on their own, so they are made anew on each such change, and on Polish before the bar
    // is first shown.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange
        || event->type() == QEvent::StyleChange || event->type() == QEvent::Polish) {
        const QPalette pal = palette();
        // The icon grows with the text but never falls below 16: a font height of 20 gives 20, one
        // of 13 gives 16.
        const int side = std::max(16, fontMetrics().height());
        m_icon->setPixmap(tableSymbolIcon(TableSymbol::CheckedCircle, TableStyle::accent(pal)).pixmap(side, side));
        QPalette secondary = pal;
        secondary.setColor(QPalette::WindowText, TableStyle::secondary(pal));
        m_sum->setPalette(secondary);
        m_hint->setPalette(secondary);
        const QColor green = TableStyle::green(pal);
        // The style sheet goes on the button, not the bar, so the style change it causes does not
        // come back to this handler.
        m_check->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; border: none;"
                                              " border-radius: 5px; padding: 3px 10px; }"
                                              " QPushButton:pressed { background-color: %2; }")
                                   .arg(green.name(), green.darker(120).name()));
    }
    // The event is passed on in any case, as the code above only reacts to it and does not consume
    // it.
    return QWidget::event(event);
}

void SelectionBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor tint = TableStyle::accent(palette());
    // Mostly transparent, so the background behind the bar shows through the accent colour.
    tint.setAlphaF(0.12f);
    painter.fillRect(rect(), tint);
}

} // namespace bw
