/*
 * Shows in a popover which transactions a category rule's keywords match, grouped by merchant, and
 * how many of them an earlier rule takes first. The view keeps its own rule and earlier rules from
 * construction; rebuild runs analyze on the store's current state, turns the result into fresh
 * widgets and swaps them for the old ones. This happens once in the constructor and again on each
 * stateChanged. popUp then places the finished popover beside the button it belongs to.
 */
#include "RuleTestView.h"

#include "Style.h"
#include "TableStyle.h"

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

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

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
    // The popover deletes itself once closed, which for a popup includes a click outside it. It
    // must therefore be created with new, and a caller must not use its pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    // With the width fixed, the later adjustSize calls change only the height.
    setFixedWidth(popoverWidth);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget(this);
    outer->addWidget(m_content);
    rebuild();
    if (m_store)
        connect(m_store, &Store::stateChanged, this, &RuleTestView::rebuild);
}

// Works from its arguments alone, without the view or the store. Internal transfers are dropped
// before matching, so they count in none of the figures.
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

    // Earlier rules are run against the matched transactions only, as nothing else can be lost to
    // them. Ids are held in a set, so a transaction that two earlier rules match counts once: 3
    // taken by one and 2 by another, with 1 in common, gives 4.
    QSet<QString> taken;
    for (const CategoryRule &above : earlier) {
        for (const Transaction &t : Categorizer::matches(above, matched))
            taken.insert(t.id);
    }

    Analysis result;
    result.count = int(matched.size());
    result.earlier = int(taken.size());
    // Maps a merchant key to a position in the groups, not to a pointer, because appending a group
    // may move the others in memory.
    QHash<QString, qsizetype> indexByKey;
    for (const Transaction &t : matched) {
        // Spellings that normalize to the same key fall into one group, and the key is also the
        // name shown.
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
        // Adds 1 or 0 from each test. One transaction can count in both, so the two figures may
        // overlap.
        g.takenEarlier += taken.contains(t.id);
        g.overridden += state.overrides.contains(t.id);
    }
    // Largest group first; groups of equal size stay in the order in which their merchants first
    // appeared.
    std::stable_sort(result.groups.begin(), result.groups.end(),
                     [](const Group &a, const Group &b) { return a.count > b.count; });
    return result;
}

// For a group of 5, all 5 taken gives "earlier rule wins", while 2 taken and 1 overridden gives "2
// to an earlier rule · 1 set by hand". With neither the note is empty.
QString RuleTestView::note(const Group &group)
{
    QStringList parts;
    if (group.takenEarlier >= 1) {
        parts << (group.takenEarlier == group.count ? QStringLiteral("earlier rule wins")
                                                    : QString::number(group.takenEarlier) + QStringLiteral(" to an earlier rule"));
    }
    if (group.overridden > 0)
        parts << QString::number(group.overridden) + QStringLiteral(" set by hand");
    return parts.join(QStringLiteral(" · "));
}

// Only a count of exactly 1 takes the singular, so 0 reads "0 transactions".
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

    // Stands in when there is no store, so the view can still be built and reports no matches.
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
        // Has no parent yet; the scroll area takes ownership in setWidget below.
        auto *grid = new QWidget;
        grid->setObjectName(QStringLiteral("groupGrid"));
        auto *g = new QGridLayout(grid);
        g->setContentsMargins(0, 0, 0, 0);
        g->setHorizontalSpacing(12);
        g->setVerticalSpacing(4);
        const QFont digits = tabularDigits(font());
        // Long results are cut to maxGroupRows rows, and the line under the grid counts the rest.
        // The headline still covers every match.
        const qsizetype rows = std::min<qsizetype>(analysis.groups.size(), maxGroupRows);
        for (qsizetype i = 0; i < rows; ++i) {
            const Group &group = analysis.groups.at(i);
            const int r = int(i);
            QLabel *name = plainLabel(group.name, grid);
            name->setToolTip(group.name);
            name->setMinimumWidth(40);
            // The name's own width is ignored, so a long merchant is cut off in the stretching
            // column instead of pushing the figures out of the fixed width. The tooltip has the
            // full name.
            name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            g->addWidget(name, r, 0, Qt::AlignLeading | Qt::AlignTop);
            QLabel *count = plainLabel(QString::number(group.count), grid);
            count->setFont(digits);
            g->addWidget(count, r, 1, Qt::AlignTrailing | Qt::AlignTop);
            // When the formatter returns nothing, the plain number is shown rather than an empty
            // cell.
            QString money = Fmt::currency(group.total);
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
        // Takes the grid's height plus 2 pixels up to the limit: a grid of 200 gives 202, one of
        // 500 gives 360 and scrolls.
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
    // Deleted only after the fresh content has taken its place in the layout. m_content must then
    // point to the new widget, as the next rebuild replaces whatever it names.
    delete m_content;
    m_content = fresh;
    adjustSize();
}

// Opens beside the anchor on its trailing side, centred on its height. The size has to be settled
// first, since the position is worked out from width and height.
void RuleTestView::popUp(QWidget *anchor)
{
    adjustSize();
    const QRect a(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    const bool rtl = anchor->layoutDirection() == Qt::RightToLeft;
    QPoint at(rtl ? a.left() - width() : a.right() + 1, a.center().y() - height() / 2);
    if (QScreen *screen = anchor->screen()) {
        // For an anchor spanning 900 to 929 and a screen ending at 1279, the popover would start
        // at 930 and end past the edge with its width of 520, so it moves to 900 - 520 = 380.
        const QRect room = screen->availableGeometry();
        // No room on the trailing side: the other side of the button rather than over it.
        if (!rtl && at.x() + width() > room.right())
            at.setX(a.left() - width());
        else if (rtl && at.x() < room.left())
            at.setX(a.right() + 1);
        // Keeps the popover on the screen if the other side is too narrow as well. The inner max
        // keeps the upper bound from falling below the lower one, which std::clamp does not allow;
        // a popover larger than the screen then starts at its left or top edge.
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - width())));
        at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - height())));
    }
    move(at);
    show();
}

} // namespace bw
