/*
 * Draws which months of each account have a statement, as small coloured squares under a heading
 * with a legend. setCoverage() drives it: it throws the old rows away, works out one year range
 * for the accounts together and gives each row a name, a second line of text and a MonthCells
 * widget. Painting and tooltips in that widget both go through cellRect(), so the square drawn and
 * the square hovered agree. A month index is year × 12 plus a month from 0 to 11.
 */
#include "MonthsCoveredGrid.h"

#include "app/table/TableStyle.h"
#include "app/widgets/ElidedLabel.h"
#include "app/widgets/PlainText.h"
#include "app/widgets/Style.h"
#include "app/widgets/WidgetHelpers.h"

#include "store/Store.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace bw {

namespace {

// These sizes are in pixels and feed both the painting and the hit test. With them a cell and its
// gap take 11 + 2 = 13, a year block 30 + 12 × 13 = 186, and the next year starts 186 + 10 = 196
// further on.
constexpr int cellSize = 11;
constexpr int cellGap = 2;
constexpr int yearLabelWidth = 30;
constexpr int yearGap = 10;
constexpr int labelColumnWidth = 260;

// Whole-number division that rounds down, so a month index before year 0 still finds its year.
int yearOf(int monthIndex)
{
    // Plain division truncates towards zero, so negatives are rounded by hand: -1 gives -(12 / 12)
    // = -1, -12 gives -(23 / 12) = -1, and -13 gives -(24 / 12) = -2. The index less year × 12
    // therefore stays within 0 to 11.
    return monthIndex >= 0 ? monthIndex / 12 : -((-monthIndex + 11) / 12);
}

// A 10 × 10 rounded square of the legend.
class Swatch final : public QWidget
{
public:
    Swatch(QColor color, QWidget *parent) : QWidget(parent), m_color(color) { setFixedSize(10, 10); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawRoundedRect(QRectF(rect()), 2, 2);
    }

private:
    QColor m_color;
};

} // namespace

// ---- the section ---------------------------------------------------------------------------------

MonthsCoveredGrid::MonthsCoveredGrid(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("coverageSection"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(10);
    auto *title = plainLabel(QStringLiteral("Months Covered"), Style::headlineFont(), this);
    title->setObjectName(QStringLiteral("coverageHeading"));
    heading->addWidget(title, 0, Qt::AlignVCenter);
    heading->addStretch(1);

    m_legend = new QWidget(this);
    m_legend->setObjectName(QStringLiteral("coverageLegend"));
    auto *legend = new QHBoxLayout(m_legend);
    legend->setContentsMargins(0, 0, 0, 0);
    legend->setSpacing(10);
    // The order here is the order of the legend. Month::Outside has a colour in the cells but no
    // entry.
    const struct
    {
        AccountCoverage::Month state;
        const char *text;
    } items[] = {{AccountCoverage::Month::Statement, "Statement"},
                 {AccountCoverage::Month::NoActivity, "No activity"},
                 {AccountCoverage::Month::Missing, "Missing"}};
    for (const auto &item : items) {
        auto *entry = new QHBoxLayout;
        entry->setSpacing(4);
        entry->addWidget(new Swatch(stateColor(item.state, palette()), m_legend), 0, Qt::AlignVCenter);
        auto *label = plainLabel(QString::fromUtf8(item.text), Style::captionFont(), m_legend);
        label->setObjectName(QStringLiteral("legendItem"));
        Style::makeSecondary(label);
        entry->addWidget(label, 0, Qt::AlignVCenter);
        legend->addLayout(entry);
    }
    heading->addWidget(m_legend, 0, Qt::AlignVCenter);
    layout->addLayout(heading);

    m_rows = new QWidget(this);
    auto *rows = new QVBoxLayout(m_rows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    layout->addWidget(m_rows);

    setVisible(false);
}

void MonthsCoveredGrid::setCoverage(const QList<AccountCoverage> &coverage)
{
    m_coverage = coverage;

    auto *layout = static_cast<QVBoxLayout *>(m_rows->layout());
    // A layout item does not own its widget, so both are disposed of: the item at once, the widget
    // through deleteLater(). Until the event loop runs, an old row is still a child of m_rows
    // though no longer in its layout; rowWidgets() relies on that difference.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }

    // Needed before the first row is built, as MonthCells fixes its size from this range in its
    // constructor.
    const YearRange years = yearRange(coverage);
    for (const AccountCoverage &account : coverage) {
        auto *row = new QWidget(m_rows);
        row->setObjectName(QStringLiteral("coverageRow"));
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 3, 0, 3);
        rowLayout->setSpacing(10);

        auto *label = new QWidget(row);
        label->setFixedWidth(labelColumnWidth);
        auto *labelLayout = new QVBoxLayout(label);
        labelLayout->setContentsMargins(0, 0, 0, 0);
        labelLayout->setSpacing(1);
        // A long name gives way in its middle: its end ("… (3205)") tells accounts of one bank apart.
        auto *name = new ElidedLabel(account.name, Qt::ElideMiddle, label);
        name->setFont(font());
        name->setObjectName(QStringLiteral("accountName"));
        labelLayout->addWidget(name);

        auto *second = plainLabel(secondLine(account), Style::captionFont(), label);
        second->setObjectName(QStringLiteral("accountSecondLine"));
        second->setWordWrap(true);
        // At most two lines; the rest of a long list of gaps is cut at its end.
        second->setMaximumHeight(QFontMetrics(second->font()).lineSpacing() * 2);
        second->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setTextColor(second, account.missing().isEmpty() ? Style::secondaryColor(palette()) : red(palette()));
        // The label may be cut at two lines, so the tooltip carries the full text.
        second->setToolTip(PlainText::toolTip(second->text()));
        labelLayout->addWidget(second);
        rowLayout->addWidget(label, 0, Qt::AlignVCenter);

        rowLayout->addWidget(new MonthCells(account, years, row), 0, Qt::AlignVCenter);
        rowLayout->addStretch(1);
        layout->addWidget(row);
        layout->addWidget(divider(m_rows));
    }
    setVisible(!coverage.isEmpty());
}

MonthsCoveredGrid::YearRange MonthsCoveredGrid::yearRange(const QList<AccountCoverage> &coverage)
{
    // The default range runs from 0 to -1, so loops over its years do not run and
    // MonthCells::sizeHint() gives width 0.
    if (coverage.isEmpty())
        return {};
    int first = coverage.first().first;
    int last = coverage.first().last;
    for (const AccountCoverage &account : coverage) {
        first = std::min(first, account.first);
        last = std::max(last, account.last);
    }
    // Whole years are returned whatever the months: accounts reaching from November 2022 to
    // February 2024 give 2022 to 2024, three blocks of twelve cells.
    return {yearOf(first), yearOf(last)};
}

QString MonthsCoveredGrid::secondLine(const AccountCoverage &account)
{
    const QList<int> missing = account.missing();
    if (missing.isEmpty())
        return account.bank;
    QStringList months;
    months.reserve(missing.size());
    for (int m : missing)
        months << AccountCoverage::monthName(m);
    return account.bank + QStringLiteral(" · missing ") + months.join(QStringLiteral(", "));
}

QString MonthsCoveredGrid::stateText(AccountCoverage::Month state, const QString &bank)
{
    // There is no default case, so a compiler with switch warnings on can point out a state added
    // to the enum later; the empty return at the end covers a value outside the cases.
    switch (state) {
    case AccountCoverage::Month::Statement:
        return QStringLiteral("statement on file");
    case AccountCoverage::Month::NoActivity:
        return QStringLiteral("a ") + bank + QStringLiteral(" statement is on file, but it has nothing for this account");
    case AccountCoverage::Month::Missing:
        return QStringLiteral("no statement");
    case AccountCoverage::Month::Outside:
        return QStringLiteral("before or after this account's statements");
    }
    return {};
}

QString MonthsCoveredGrid::cellToolTip(const AccountCoverage &account, int monthIndex)
{
    return AccountCoverage::monthName(monthIndex) + QStringLiteral(": ") + stateText(account.status(monthIndex), account.bank);
}

QColor MonthsCoveredGrid::red(const QPalette &palette)
{
    return TableStyle::isDark(palette) ? QColor(0xff, 0x45, 0x3a) : QColor(0xd7, 0x26, 0x1e);
}

QColor MonthsCoveredGrid::stateColor(AccountCoverage::Month state, const QPalette &palette)
{
    QColor color;
    switch (state) {
    case AccountCoverage::Month::Statement:
        return TableStyle::green(palette);
    case AccountCoverage::Month::NoActivity:
        // The same green as a statement, at 35 % opacity: the bank's statement is there but holds
        // nothing for this account.
        color = TableStyle::green(palette);
        color.setAlphaF(0.35f);
        return color;
    case AccountCoverage::Month::Missing:
        return red(palette);
    case AccountCoverage::Month::Outside:
        // Faint at 12 % opacity, so the cell keeps its place in the column without reading as a
        // gap in the statements.
        color = Style::secondaryColor(palette);
        color.setAlphaF(0.12f);
        return color;
    }
    return color;
}

QList<QWidget *> MonthsCoveredGrid::rowWidgets() const
{
    QList<QWidget *> rows;
    // m_rows also holds the dividers and may hold rows awaiting deletion. The name rules out the
    // dividers, the layout index of -1 the discarded rows.
    for (QObject *child : m_rows->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (w && w->objectName() == QLatin1String("coverageRow") && m_rows->layout()->indexOf(w) >= 0)
            rows << w;
    }
    std::sort(rows.begin(), rows.end(), [this](QWidget *a, QWidget *b) {
        return m_rows->layout()->indexOf(a) < m_rows->layout()->indexOf(b);
    });
    return rows;
}

QString MonthsCoveredGrid::legendText() const
{
    QStringList texts;
    for (QLabel *label : m_legend->findChildren<QLabel *>(QStringLiteral("legendItem")))
        texts << label->text();
    return texts.join(QStringLiteral(", "));
}

// ---- one account's cells -------------------------------------------------------------------------

MonthCells::MonthCells(AccountCoverage account, MonthsCoveredGrid::YearRange years, QWidget *parent)
    : QWidget(parent), m_account(std::move(account)), m_years(years)
{
    setObjectName(QStringLiteral("monthCells"));
    // The font has to be set before the size is fixed, since sizeHint() measures its height.
    setFont(Style::caption2Font());
    setFixedSize(sizeHint());
    setMouseTracking(true);
}

int MonthCells::yearBlockWidth() const
{
    return yearLabelWidth + 12 * (cellGap + cellSize);
}

int MonthCells::cellTop() const
{
    return (height() - cellSize) / 2;
}

QSize MonthCells::sizeHint() const
{
    // The empty range 0 to -1 gives 0 years and width 0. Two years give 2 × 186 + 10 = 382, as the
    // gap stands between blocks and not after the last.
    const int years = std::max(0, m_years.last - m_years.first + 1);
    const int width = years > 0 ? years * yearBlockWidth() + (years - 1) * yearGap : 0;
    return {width, std::max(cellSize, QFontMetrics(font()).height())};
}

QRect MonthCells::cellRect(int monthIndex) const
{
    const int year = yearOf(monthIndex);
    if (year < m_years.first || year > m_years.last)
        return {};
    // With a range starting in 2023, index 24290 is year 2024 and month 2, March: x = 1 × 196 + 30
    // + 2 + 2 × 13 = 254.
    const int month = monthIndex - year * 12;
    const int x = (year - m_years.first) * (yearBlockWidth() + yearGap) + yearLabelWidth + cellGap
                  + month * (cellSize + cellGap);
    return {x, cellTop(), cellSize, cellSize};
}

std::optional<int> MonthCells::monthAt(const QPoint &point) const
{
    // Tries the cells in turn rather than inverting the arithmetic, so cellRect() stays the one
    // place that knows the layout. A point over a year label matches no cell.
    for (int year = m_years.first; year <= m_years.last; ++year) {
        for (int m = 0; m < 12; ++m) {
            // Widened by one on each side, an 11-pixel cell covers the full 13-pixel step without
            // overlapping its neighbour. Vertically the rectangle is stretched to the widget's
            // height, the extra 1 making up for the half lost when cellTop() rounds down.
            const int index = year * 12 + m;
            // The gap after a cell belongs to it, so the pointer never falls between tooltips.
            if (cellRect(index).adjusted(-1, -cellTop(), 1, cellTop() + 1).contains(point))
                return index;
        }
    }
    return std::nullopt;
}

void MonthCells::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor secondary = Style::secondaryColor(palette());
    for (int year = m_years.first; year <= m_years.last; ++year) {
        const int x = (year - m_years.first) * (yearBlockWidth() + yearGap);
        // The text needs a pen and the cells must have none, so it is switched twice for each
        // year.
        p.setPen(secondary);
        p.drawText(QRect(x, 0, yearLabelWidth, height()), Qt::AlignCenter, QString::number(year));
        p.setPen(Qt::NoPen);
        for (int m = 0; m < 12; ++m) {
            const int index = year * 12 + m;
            p.setBrush(MonthsCoveredGrid::stateColor(m_account.status(index), palette()));
            p.drawRoundedRect(QRectF(cellRect(index)), 2, 2);
        }
    }
}

bool MonthCells::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        // showText() is given the cell's rectangle so that Qt hides the tip when the pointer
        // leaves it; resting on the next month then asks for a new one.
        if (const std::optional<int> month = monthAt(help->pos())) {
            QToolTip::showText(help->globalPos(),
                               PlainText::toolTip(MonthsCoveredGrid::cellToolTip(m_account, *month)), this,
                               cellRect(*month));
        } else {
            // Over no cell, a tip still on screen is removed, and ignoring the event lets Qt offer
            // it to the parent widget.
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

} // namespace bw
