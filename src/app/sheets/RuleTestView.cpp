/*
 * Tries one rule against the store's transactions and shows the result as a popup: a headline, the
 * matches grouped by merchant key, and notes on those that go elsewhere. analyze(), note(),
 * headline() and placement() are static and work from their arguments; rebuild() turns an analysis
 * into widgets and popUp() puts the finished frame on screen. The rules under test are fixed at
 * construction, while the transactions are read again on each stateChanged signal from the store,
 * which replaces the whole content widget.
 */
#include "RuleTestView.h"

#include "app/table/TableStyle.h"
#include "app/widgets/Style.h"
#include "app/widgets/WidgetHelpers.h"

#include "kit/MerchantKey.h"
#include "store/Fmt.h"
#include "store/SavedState.h"
#include "store/Store.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace bw {

namespace {

constexpr int popoverWidth = 520;
constexpr int padding = 14;
constexpr int maxGridHeight = 360;

QFont tabularDigits(QFont font)
{
    // Qt 6.4 cannot ask for the font's tabular figures; the usual text faces (DejaVu, Noto,
    // the platform's own) draw their digits at one width anyway.
    return font;
}

} // namespace

RuleTestView::RuleTestView(Store *store, CategoryRule rule, QList<CategoryRule> earlier, QWidget *parent)
    : QFrame(parent, Qt::Popup)
    , m_store(store)
    , m_rule(std::move(rule))
    , m_earlier(std::move(earlier))
{
    setObjectName(QStringLiteral("ruleTester"));
    // Closing the popup deletes it, so whoever opened it has to expect the pointer to go.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(popoverWidth);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // An empty placeholder, so that the first rebuild() already has a widget to replace and
    // delete.
    m_content = new QWidget(this);
    outer->addWidget(m_content);
    rebuild();
    if (m_store)
        connect(m_store, &Store::stateChanged, this, &RuleTestView::rebuild);
}

RuleTestView::Analysis RuleTestView::analyze(const SavedState &state, const CategoryRule &rule,
                                             const QList<CategoryRule> &earlier)
{
    QList<Transaction> pool;
    pool.reserve(state.transactions.size());
    for (const Transaction &t : state.transactions) {
        if (!t.isInternalTransfer())
            pool.append(t);
    }
    const QList<Transaction> matched = Categorizer::matches(rule, pool);

    // A set of ids, so a transaction that two rules above both match counts once. It does not
    // reduce the headline count: with 10 matches of which 3 are taken, count stays 10 and earlier
    // is 3.
    QSet<QString> taken;
    for (const CategoryRule &above : earlier) {
        for (const Transaction &t : Categorizer::matches(above, matched))
            taken.insert(t.id);
    }

    Analysis result;
    result.count = int(matched.size());
    result.earlier = int(taken.size());
    // Maps a merchant key to its position in result.groups. Positions stay valid while the list
    // grows, where pointers to its elements might not; they stop being valid at the sort, which
    // therefore comes last.
    QHash<QString, qsizetype> indexByKey;
    for (const Transaction &t : matched) {
        const QString key = MerchantKey::normalize(t.merchant);
        auto it = indexByKey.constFind(key);
        if (it == indexByKey.cend()) {
            it = indexByKey.insert(key, result.groups.size());
            Group g;
            g.name = key;
            result.groups.append(g);
        }
        Group &g = result.groups[*it];
        ++g.count;
        g.total += t.amount;
        // The bool adds as 0 or 1. One transaction can count both here and in overridden.
        g.takenEarlier += taken.contains(t.id);
        g.overridden += state.overrides.contains(t.id);
    }
    // Stable, so merchants with equal counts keep the order in which they first turned up among
    // the matches.
    std::stable_sort(result.groups.begin(), result.groups.end(),
                     [](const Group &a, const Group &b) { return a.count > b.count; });
    return result;
}

QString RuleTestView::note(const Group &group)
{
    // For 3 of 3 taken and 1 overridden the note is “earlier rule wins · 1 set by hand”; for 2 of
    // 5 taken it is “2 to an earlier rule”. With neither it is empty.
    QStringList parts;
    if (group.takenEarlier >= 1) {
        parts << (group.takenEarlier == group.count ? QStringLiteral("earlier rule wins")
                                                    : QString::number(group.takenEarlier) + QStringLiteral(" to an earlier rule"));
    }
    if (group.overridden > 0)
        parts << QString::number(group.overridden) + QStringLiteral(" set by hand");
    return parts.join(QStringLiteral(" · "));
}

QString RuleTestView::headline(const QString &category, int count)
{
    return u'“' + category + QStringLiteral("” keywords match ") + QString::number(count)
           + QStringLiteral(" transaction") + (count == 1 ? QString() : QStringLiteral("s"));
}

void RuleTestView::rebuild()
{
    // The content is made anew from the store's current state each time.
    auto *fresh = new QWidget(this);
    auto *layout = new QVBoxLayout(fresh);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(8);

    // Used when there is no store, or when it has been destroyed and the QPointer has turned null.
    static const SavedState empty;
    const Analysis analysis = analyze(m_store ? m_store->state() : empty, m_rule, m_earlier);
    const QColor orange = TableStyle::orange(palette());

    QLabel *head = plainLabel(headline(m_rule.category, analysis.count), fresh);
    head->setObjectName(QStringLiteral("headline"));
    head->setFont(Style::headlineFont());
    head->setWordWrap(true);
    layout->addWidget(head);

    if (analysis.earlier >= 1) {
        QLabel *line = plainLabel(QString::number(analysis.earlier)
                                      + QStringLiteral(" of them go to a rule higher in the list instead."),
                                  fresh);
        line->setObjectName(QStringLiteral("earlierLine"));
        line->setFont(Style::captionFont());
        line->setWordWrap(true);
        setTextColor(line, orange);
        layout->addWidget(line);
    }

    if (!analysis.groups.isEmpty()) {
        auto *grid = new QWidget;
        grid->setObjectName(QStringLiteral("groupGrid"));
        auto *g = new QGridLayout(grid);
        g->setContentsMargins(0, 0, 0, 0);
        g->setHorizontalSpacing(12);
        g->setVerticalSpacing(4);
        const QFont digits = tabularDigits(font());
        // Limits the labels made for a rule that matches very many merchants. With 95 groups, 80
        // get a row and the line under the grid reports 15 more.
        const qsizetype rows = std::min<qsizetype>(analysis.groups.size(), maxGroupRows);
        for (qsizetype i = 0; i < rows; ++i) {
            const Group &group = analysis.groups.at(i);
            const int r = int(i);
            QLabel *name = plainLabel(group.name, grid);
            name->setToolTip(group.name);
            name->setMinimumWidth(40);
            // The name's own width is ignored, so a long merchant key cannot push the other
            // columns out of the fixed-width popup. Column 0 takes the spare width, and the
            // tooltip holds the full key.
            name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            g->addWidget(name, r, 0, Qt::AlignLeading | Qt::AlignTop);
            QLabel *count = plainLabel(QString::number(group.count), grid);
            count->setFont(digits);
            g->addWidget(count, r, 1, Qt::AlignTrailing | Qt::AlignTop);
            QString money = Fmt::currency(group.total);
            // An empty result from Fmt::currency() falls back to the plain decimal, so the column
            // is not left blank.
            if (money.isEmpty())
                money = group.total.toString();
            QLabel *total = plainLabel(money, grid);
            total->setFont(digits);
            g->addWidget(total, r, 2, Qt::AlignTrailing | Qt::AlignTop);
            QLabel *noteLabel = plainLabel(note(group), grid);
            noteLabel->setObjectName(QStringLiteral("note"));
            noteLabel->setFont(Style::captionFont());
            setTextColor(noteLabel, orange);
            g->addWidget(noteLabel, r, 3, Qt::AlignLeading | Qt::AlignTop);
        }
        g->setColumnStretch(0, 1);

        auto *scroll = new QScrollArea(fresh);
        scroll->setObjectName(QStringLiteral("groupScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll->setWidgetResizable(true);
        scroll->setWidget(grid);
        // As tall as its rows until the cap: a grid hint of 100 gives 102, while one of 500 gives
        // 360 and the rest is scrolled.
        scroll->setFixedHeight(std::min(maxGridHeight, grid->sizeHint().height() + 2));
        layout->addWidget(scroll);

        if (analysis.groups.size() > maxGroupRows) {
            QLabel *more = plainLabel(QStringLiteral("…and ") + QString::number(analysis.groups.size() - maxGroupRows)
                                          + QStringLiteral(" more merchants"),
                                      fresh);
            more->setObjectName(QStringLiteral("moreLine"));
            more->setFont(Style::captionFont());
            Style::makeSecondary(more);
            layout->addWidget(more);
        }
    } else {
        QLabel *nothing = plainLabel(QStringLiteral("Nothing in this workspace matches yet."), fresh);
        nothing->setObjectName(QStringLiteral("nothingLine"));
        Style::makeSecondary(nothing);
        layout->addWidget(nothing);
    }

    // The layout hands back the item that held the old content; it is ours to delete.
    delete static_cast<QVBoxLayout *>(this->layout())->replaceWidget(m_content, fresh);
    delete m_content;
    m_content = fresh;
    adjustSize();
}

QPoint RuleTestView::placement(const QRect &anchor, const QRect &row, const QSize &size, const QRect &screen,
                               bool rightToLeft)
{
    // QRect::right() is left + width - 1, hence the + 1 throughout. The inner max keeps the upper
    // bound from falling under the lower one, which std::clamp() requires; a popover larger than
    // the screen thus starts at the screen's left or top edge.
    const auto clampX = [&](int x) { return std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - size.width())); };
    const auto clampY = [&](int y) { return std::clamp(y, screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height())); };

    // Beside the row on its trailing side, centred on the button: the delete button after the
    // test button and the list's scroll bar stay uncovered.
    const int trailing = rightToLeft ? row.left() - size.width() : row.right() + 1;
    // On a screen 1920 wide, a popover of 520 starting at 1300 ends at 1820 and fits; starting at
    // 1500 it would need 2020, so the next choice is tried.
    if (trailing >= screen.left() && trailing + size.width() <= screen.right() + 1)
        return {trailing, clampY(anchor.center().y() - size.height() / 2)};

    // No room there: below the rule's row, else above it, ending at the button's trailing edge,
    // so that the keywords being tested stay in sight.
    const int x = clampX(rightToLeft ? anchor.left() : anchor.right() + 1 - size.width());
    // This test and the one for above use the unclamped position, so a popover accepted by either
    // touches the row without covering it.
    if (row.bottom() + 1 + size.height() <= screen.bottom() + 1)
        return {x, row.bottom() + 1};
    if (row.top() - size.height() >= screen.top())
        return {x, row.top() - size.height()};

    // Neither: beside the row on its leading side when it fits, else on the side with more room.
    const int leading = rightToLeft ? row.right() + 1 : row.left() - size.width();
    if (leading >= screen.left() && leading + size.width() <= screen.right() + 1)
        return {leading, clampY(anchor.center().y() - size.height() / 2)};
    const bool below = screen.bottom() - row.bottom() >= row.top() - screen.top();
    return {x, clampY(below ? row.bottom() + 1 : row.top() - size.height())};
}

void RuleTestView::popUp(QWidget *anchor, const QRect &row)
{
    // placement() needs the final size, so the frame is fitted to its content first.
    adjustSize();
    const QRect a(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    // Without a usable row, the button itself is what must stay uncovered.
    const QRect r = row.isValid() ? row : a;
    const bool rtl = anchor->layoutDirection() == Qt::RightToLeft;
    // Stands in for an unknown screen, large enough that ordinary coordinates fit on the trailing
    // side.
    QRect room(QPoint(-100000, -100000), QSize(200000, 200000));
    if (QScreen *screen = anchor->screen())
        room = screen->availableGeometry();
    move(placement(a, r, size(), room, rtl));
    show();
}

} // namespace bw
