/*
 * Shows the totals of the listed, selected and checked transactions in a bar, and copies an amount
 * to the clipboard when its tile is clicked. The constructor builds all the widgets once; from
 * then on refreshNow() only sets their texts and shows or hides them. Signals of the store and of
 * the selection schedule that refresh, which reads the totals afresh instead of keeping sums of
 * its own. A tile keeps the exact amount beside its formatted text and hands it to copyAmount(),
 * which fills the clipboard and sets the note. The check buttons change the store alone, and the
 * figures follow through the same refresh.
 */
#include "TotalsBar.h"

#include <algorithm>

#include "app/table/TransactionSelection.h"
#include "app/widgets/EdgeFlowLayout.h"
#include "app/widgets/ElidedLabel.h"
#include "app/widgets/FlowLayout.h"
#include "app/widgets/Style.h"

#include "store/Fmt.h"
#include "store/Store.h"

#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace bw {

namespace {

// Currency text; the plain decimal text where the formatter has none.
QString money(const Decimal &amount)
{
    const QString text = Fmt::currency(amount);
    return text.isEmpty() ? amount.toString() : text;
}

// Plain text is set explicitly because a QLabel otherwise guesses the format and would render text
// that looks like markup.
QLabel *caption(const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Style::captionFont());
    Style::makeSecondary(label);
    return label;
}

// A note beside the figures: the first thing to give way when the bar is short of room.
ElidedLabel *note(const QString &objectName, QWidget *parent)
{
    auto *label = new ElidedLabel(QString(), Qt::ElideRight, parent);
    label->setObjectName(objectName);
    label->setFont(Style::captionFont());
    // Cut shorter than this a note says nothing; the bar takes a second line instead.
    label->setMinimumLength(14);
    Style::makeSecondary(label);
    return label;
}

// A push button of the small control size.
QPushButton *smallButton(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setFont(Style::captionFont());
    // Reachable with the Tab key, but a click does not take the keyboard focus away from the
    // widget that has it.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// Installs the layout on the owner, which must not have one yet. The margins are zero, so the
// spacing around a stack comes only from the layout that holds it.
QVBoxLayout *stack(QWidget *owner, int spacing)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return layout;
}

// The ids of the shown rows, in the store's order.
QSet<QString> shownIds(const Store &store)
{
    QSet<QString> ids;
    const QList<Row> &rows = store.rows();
    // These are indexes into rows(), so both lists must come from the same state of the store,
    // with no change to it in between.
    const QList<qsizetype> positions = store.filteredPositions();
    ids.reserve(positions.size());
    for (qsizetype at : positions)
        ids.insert(rows.at(at).id());
    return ids;
}

// No filter is applied, so checked rows hidden by a search or filter are included and "Uncheck
// All" clears them too.
QSet<QString> checkedIds(const Store &store)
{
    QSet<QString> ids;
    const QList<Row> &rows = store.rows();
    for (qsizetype at : store.positionsOf(store.state().checked))
        ids.insert(rows.at(at).id());
    return ids;
}

// The size without its sign, as refreshNow() shows it: a checked sum of -42.50 is copied as 42.50,
// so the clipboard agrees with the label.
Decimal checkedTotal(const Store &store)
{
    return store.checkedTotals().sum.abs();
}

} // namespace

// ---- tile ---------------------------------------------------------------------------------------

TotalsTile::TotalsTile(const QString &objectName, Value kind, QWidget *parent) : QWidget(parent)
{
    setObjectName(objectName);
    auto *layout = stack(this, 1);
    m_title = caption(QStringLiteral("title"), this);
    layout->addWidget(m_title);
    QWidget *value = nullptr;
    // Only one of the two value labels is made. value(), shownValue() and set() choose between
    // them by testing m_elidedValue, so it must stay null for a whole value.
    if (kind == Value::Elided) {
        m_elidedValue = new ElidedLabel(QString(), Qt::ElideRight, this);
        m_elidedValue->setMinimumLength(8);
        value = m_elidedValue;
    } else {
        m_value = new QLabel(this);
        m_value->setTextFormat(Qt::PlainText);
        value = m_value;
    }
    value->setObjectName(QStringLiteral("value"));
    value->setFont(Style::titleFont(3, QFont::DemiBold));
    layout->addWidget(value);
}

QString TotalsTile::title() const
{
    return m_title->text();
}

QString TotalsTile::value() const
{
    return m_elidedValue ? m_elidedValue->text() : m_value->text();
}

// Differs from value() only for an elided tile, where it gives the text as cut to the room
// available.
QString TotalsTile::shownValue() const
{
    return m_elidedValue ? m_elidedValue->shownText() : m_value->text();
}

// The amount decides whether the tile can be clicked: without one, the tooltip is empty, the
// cursor is the plain arrow and a release copies nothing. The number is kept apart from the value
// text, so copying never has to parse formatted currency.
void TotalsTile::set(const QString &title, const QString &value, const std::optional<Decimal> &amount)
{
    m_title->setText(title);
    if (m_elidedValue) {
        if (m_elidedValue->text() != value)
            m_elidedValue->setText(value);
    } else {
        m_value->setText(value);
    }
    m_amount = amount;
    setToolTip(amount ? QStringLiteral("Click to copy this amount") : QString());
    setCursor(amount ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TotalsTile::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // The release must fall inside the tile, so a press can still be called off by dragging out
    // before letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_amount)
        Q_EMIT copyRequested(*m_amount);
}

// ---- bar ----------------------------------------------------------------------------------------

TotalsBar::TotalsBar(Store *store, TransactionSelection *selection, QWidget *parent)
    : QWidget(parent), m_store(store), m_selection(selection)
{
    setObjectName(QStringLiteral("totalsBar"));
    // Not fixed in height: the fixed height would be the one-line height, cutting a second line.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAutoFillBackground(false);

    auto *row = new EdgeFlowLayout(this, 22, 8);
    row->setContentsMargins(16, 10, 16, 10);

    // Wires a tile to copyAmount() and places it at the leading edge. The selected tile is built
    // separately below because it belongs at the trailing edge.
    const auto tile = [this, row](const char *name, TotalsTile::Value kind = TotalsTile::Value::Whole) {
        auto *t = new TotalsTile(QString::fromLatin1(name), kind, this);
        connect(t, &TotalsTile::copyRequested, this, &TotalsBar::copyAmount);
        row->addWidget(t, EdgeFlowLayout::Edge::Leading);
        return t;
    };
    // The only tile whose value may be cut. The others hold figures, and a figure with its end
    // missing could be read as a different number.
    m_account = tile("accountTile", TotalsTile::Value::Elided);
    m_showing = tile("showingTile");
    m_totalSpent = tile("totalSpentTile");
    // Added straight after the total spent, because its text continues that figure: "after 2
    // refunds of" and the sum.
    m_refunds = note(QStringLiteral("refundNote"), this);
    row->addWidget(m_refunds, EdgeFlowLayout::Edge::Leading);
    m_moneyOut = tile("moneyOutTile");
    m_moneyIn = tile("moneyInTile");
    m_net = tile("netTile");
    // What follows stands at the trailing edge.
    m_note = note(QStringLiteral("copiedNote"), this);
    row->addWidget(m_note, EdgeFlowLayout::Edge::Trailing);
    m_selected = new TotalsTile(QStringLiteral("selectedTile"), TotalsTile::Value::Whole, this);
    connect(m_selected, &TotalsTile::copyRequested, this, &TotalsBar::copyAmount);
    row->addWidget(m_selected, EdgeFlowLayout::Edge::Trailing);

    // The checked section.
    auto *section = new QWidget(this);
    section->setObjectName(QStringLiteral("checkedSection"));
    auto *sectionRow = new QHBoxLayout(section);
    sectionRow->setContentsMargins(0, 0, 0, 0);
    sectionRow->setSpacing(12);
    auto *rule = new QFrame(section);
    rule->setFrameShape(QFrame::VLine);
    rule->setFrameShadow(QFrame::Plain);
    rule->setForegroundRole(QPalette::Mid);
    rule->setFixedHeight(34);
    sectionRow->addWidget(rule, 0, Qt::AlignVCenter);

    // The section holds two forms, and refreshNow() shows one at a time: this one while the
    // checked count is zero, the other from one upwards.
    m_uncheckedForm = new QWidget(section);
    m_uncheckedForm->setObjectName(QStringLiteral("nothingChecked"));
    auto *unchecked = stack(m_uncheckedForm, 3);
    auto *checkedCaption = caption(QStringLiteral("checkedCaption"), m_uncheckedForm);
    checkedCaption->setText(QStringLiteral("Checked"));
    unchecked->addWidget(checkedCaption);
    m_checkAllShownAlone = smallButton(QStringLiteral("Check All Shown"), QStringLiteral("checkAllShownAlone"), m_uncheckedForm);
    unchecked->addWidget(m_checkAllShownAlone, 0, Qt::AlignLeft);
    sectionRow->addWidget(m_uncheckedForm, 0, Qt::AlignVCenter);

    // The figures and the buttons side by side, the buttons under the figures where the bar is
    // too narrow for both.
    m_checkedForm = new QWidget(section);
    m_checkedForm->setObjectName(QStringLiteral("someChecked"));
    auto *checkedRow = new FlowLayout(m_checkedForm, 12, 6);
    checkedRow->setContentsMargins(0, 0, 0, 0);
    m_checkedStack = new QWidget(m_checkedForm);
    auto *figures = stack(m_checkedStack, 1);
    m_checkedTitle = caption(QStringLiteral("checkedTitle"), m_checkedStack);
    m_checkedTotal = new QLabel(m_checkedStack);
    m_checkedTotal->setObjectName(QStringLiteral("checkedTotal"));
    m_checkedTotal->setTextFormat(Qt::PlainText);
    m_checkedTotal->setFont(Style::titleFont(2, QFont::Bold));
    figures->addWidget(m_checkedTitle);
    figures->addWidget(m_checkedTotal);
    checkedRow->addWidget(m_checkedStack);
    auto *buttons = new QWidget(m_checkedForm);
    buttons->setObjectName(QStringLiteral("checkedButtons"));
    auto *buttonStack = stack(buttons, 3);
    m_copyChecked = smallButton(QStringLiteral("Copy"), QStringLiteral("copyChecked"), buttons);
    buttonStack->addWidget(m_copyChecked, 0, Qt::AlignLeft);
    // Made without a parent; addLayout() below gives it to the button stack, which then owns it.
    auto *pair = new QHBoxLayout;
    pair->setSpacing(4);
    m_checkAllShown = smallButton(QStringLiteral("Check All Shown"), QStringLiteral("checkAllShown"), buttons);
    m_uncheckAll = smallButton(QStringLiteral("Uncheck All"), QStringLiteral("uncheckAll"), buttons);
    pair->addWidget(m_checkAllShown, 0, Qt::AlignVCenter);
    pair->addWidget(m_uncheckAll, 0, Qt::AlignVCenter);
    buttonStack->addLayout(pair);
    checkedRow->addWidget(buttons);
    sectionRow->addWidget(m_checkedForm, 0, Qt::AlignVCenter);
    // As tall as the taller form, whichever shows: checking the first row (or unchecking the
    // last) must not change the bar's height, which would move and repaint the whole table.
    section->setMinimumHeight(std::max(m_uncheckedForm->sizeHint().height(), m_checkedForm->sizeHint().height()));
    row->addWidget(section, EdgeFlowLayout::Edge::Trailing);

    // The buttons read the rows when pressed, so they act on what the bar shows at that moment.
    const auto checkAllShown = [this] { m_store->setChecked(shownIds(*m_store), true); };
    connect(m_checkAllShownAlone, &QPushButton::clicked, this, checkAllShown);
    connect(m_checkAllShown, &QPushButton::clicked, this, checkAllShown);
    connect(m_uncheckAll, &QPushButton::clicked, this, [this] { m_store->setChecked(checkedIds(*m_store), false); });
    // The total is read from the store at the click, not from the label, so it is exact and up to
    // date even if a scheduled refresh has yet to run.
    connect(m_copyChecked, &QPushButton::clicked, this, [this] { copyAmount(checkedTotal(*m_store)); });

    // Everything the shown rows, the check marks and the scope depend on.
    connect(store, &Store::shownRowsChanged, this, [this] { m_refresh.schedule(); });
    connect(store, &Store::stateChanged, this, [this] { m_refresh.schedule(); });
    connect(selection, &TransactionSelection::changed, this, [this] { m_refresh.schedule(); });
    // Called directly, so the bar has its texts and visibility before any signal arrives. It must
    // come last, since it touches the widgets created above.
    refreshNow();
}

// Subtracting the negative amounts gives a positive total: rows of -10, -5 and 3 give 15. Zero
// amounts add nothing here or in moneyIn().
Decimal TotalsBar::moneyOut(const QList<Row> &rows)
{
    Decimal sum;
    for (const Row &row : rows) {
        if (row.amount().isNegative())
            sum -= row.amount();
    }
    return sum;
}

// The counterpart of moneyOut(): the same rows of -10, -5 and 3 give 3, and 3 less 15 is their net
// of -12.
Decimal TotalsBar::moneyIn(const QList<Row> &rows)
{
    Decimal sum;
    for (const Row &row : rows) {
        if (row.amount().isPositive())
            sum += row.amount();
    }
    return sum;
}

// A count of 1 takes the singular, any other the plural. refreshNow() calls this only for a count
// above zero.
QString TotalsBar::refundNote(qsizetype count, const Decimal &sum)
{
    return QStringLiteral("after ") + QString::number(count) + (count == 1 ? QStringLiteral(" refund") : QStringLiteral(" refunds"))
        + QStringLiteral(" of ") + money(sum);
}

void TotalsBar::setCopiedNote(const std::optional<QString> &note)
{
    // The signal is sent only for a real change, so copying the same amount twice in a row
    // announces it once. The label is filled after the signal and from the member, so if a
    // listener sets another note meanwhile, that one is shown and not the argument of this call.
    if (note != m_copiedNote) {
        m_copiedNote = note;
        Q_EMIT copiedNoteChanged();
    }
    // Whoever set it, the label shows it now.
    m_note->setText(m_copiedNote.value_or(QString()));
    m_note->setVisible(m_copiedNote.has_value());
}

void TotalsBar::copyAmount(const Decimal &amount)
{
    // A total that could not be computed shows no figure, so there is none to copy.
    if (amount.isNaN())
        return;
    // The plain decimal text, not the currency text shown on the tile.
    const QString text = amount.toString();
    // setText replaces whatever the clipboard held, in every format.
    QGuiApplication::clipboard()->setText(text);
    setCopiedNote(QStringLiteral("Copied ") + text + QStringLiteral(" to clipboard"));
}

void TotalsBar::refreshNow()
{
    const ShownTotals shown = m_store->shownTotals();
    const QSet<QString> &selection = m_selection->ids();

    // The selection is this window's own; its rows are looked for only when there are some.
    qsizetype selectedCount = 0;
    Decimal selectedSum;
    // With nothing selected, the count and the sum keep their starting values and the selection's
    // totals are not asked for.
    if (!selection.isEmpty()) {
        const SelectionTotals &totals = m_selection->totals();
        selectedCount = totals.shownCount;
        selectedSum = totals.shownSum;
    }

    m_account->set(QStringLiteral("Account"), m_store->scopeLabel());
    m_showing->set(QStringLiteral("Showing"), QString::number(shown.count));

    // Picks one of two sets of tiles: total spent with its refund note for outgoing money, or
    // money out, money in and net for any other direction.
    const bool spending = m_store->direction() == Direction::Out;
    // Spending is negative in the rows, so the sign is turned: payments of -100 and a refund of 20
    // sum to -80 and show as 80 spent, with the note naming the refund of 20.
    const Decimal spent = -shown.sum;
    m_totalSpent->set(QStringLiteral("Total Spent"), money(spent), spent);
    m_totalSpent->setVisible(spending);
    // In this direction the positive rows are card refunds, counted as spending given back.
    m_refunds->setText(shown.positives > 0 ? refundNote(shown.positives, shown.in) : QString());
    m_refunds->setVisible(spending && shown.positives > 0);
    m_moneyOut->set(QStringLiteral("Money Out"), money(shown.out), shown.out);
    m_moneyOut->setVisible(!spending && shown.out.isPositive());
    m_moneyIn->set(QStringLiteral("Money In"), money(shown.in), shown.in);
    m_moneyIn->setVisible(!spending && shown.in.isPositive());
    m_net->set(QStringLiteral("Net"), money(shown.sum), shown.sum);
    // Needs both sides to be above zero. With money out of 50 and nothing coming in, the net of
    // -50 would only repeat the tile beside it.
    m_net->setVisible(!spending && shown.out.isPositive() && shown.in.isPositive());

    // A refresh reads the note without clearing it, so it stays up through changes of the rows
    // until setCopiedNote() is called with another value or none.
    m_note->setText(m_copiedNote.value_or(QString()));
    m_note->setVisible(m_copiedNote.has_value());

    // Amounts offset each other before the sign is dropped: selected rows of -30 and 10 show 20,
    // not 40.
    const Decimal selectedSize = selectedSum.abs();
    m_selected->set(QStringLiteral("Selected (") + QString::number(selectedCount) + u')', money(selectedSize), selectedSize);
    // For a single row the total would only repeat the amount of that row, so the tile appears
    // from two shown rows on.
    m_selected->setVisible(selectedCount >= 2);

    // Checked rows count whether or not the filters show them. With five checked and two of them
    // hidden, the title reads "Checked (5) · 2 not shown" and the tooltip explains the difference.
    const CheckedTotals checked = m_store->checkedTotals();
    m_uncheckedForm->setVisible(checked.count == 0);
    m_checkAllShownAlone->setEnabled(shown.count > 0);
    m_checkedForm->setVisible(checked.count > 0);
    QString title = QStringLiteral("Checked (") + QString::number(checked.count) + u')';
    if (checked.hidden > 0)
        title += QStringLiteral(" · ") + QString::number(checked.hidden) + QStringLiteral(" not shown");
    m_checkedTitle->setText(title);
    m_checkedStack->setToolTip(
        checked.hidden > 0 ? QStringLiteral("Some checked transactions are hidden by your current filters or search, but are still counted.")
                           : QString());
    m_checkedTotal->setText(money(checked.sum.abs()));
    // Starts from the label's own palette to keep its other colours. The accent is worked out from
    // the bar's palette at each refresh, so a changed colour scheme reaches this label with the
    // next one.
    QPalette accent = m_checkedTotal->palette();
    accent.setColor(QPalette::WindowText, Style::accentColor(palette()));
    m_checkedTotal->setPalette(accent);
}

void TotalsBar::paintEvent(QPaintEvent *)
{
    // The toolbar's own shade, edge to edge.
    QPainter painter(this);
    // Automatic filling is turned off in the constructor, so this call paints the whole
    // background. A factor of 104 leaves about 96 percent of the window colour's brightness.
    painter.fillRect(rect(), palette().color(QPalette::Window).darker(104));
}

} // namespace bw
