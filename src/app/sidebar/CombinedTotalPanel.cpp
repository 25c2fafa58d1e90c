/*
 * Shows the sum of the ticked categories and offers to copy it, list their transactions or save
 * them as a group. setTotals() drives the display: it takes the ticked set from the store, has
 * figures() turn the per-category totals into sorted lines and a grand total, and rebuilds the
 * labels. The result stays in m_figures, which copyTotal() reads later. The panel connects to no
 * store signal, so a changed tick or row appears only after another setTotals() call.
 */
#include "CombinedTotalPanel.h"

#include "app/widgets/EdgeFlowLayout.h"
#include "app/widgets/ElidedLabel.h"
#include "app/widgets/Style.h"

#include "store/Fmt.h"
#include "store/Store.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace bw {

namespace {

// The scrolled part: as tall as its content where there is room, down to its first line (the
// header) where there is not.
class ScrolledPart final : public QScrollArea
{
public:
    explicit ScrolledPart(QWidget *parent) : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("combinedScroll"));
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(true);
        // The panel's own shade shows through.
        viewport()->setAutoFillBackground(false);
    }

    // Asks for the whole height of the content, where QScrollArea's own hint is capped;
    // smallestHeight() relies on this being what the layout counted for the scrolled part.
    QSize sizeHint() const override
    {
        return widget() ? widget()->sizeHint() : QSize();
    }

    // Lets the layout shrink the area far below its content. With content 120 high and a font 16
    // high the minimum is 16; content only 10 high would give 10, so the minimum never exceeds the
    // hint.
    QSize minimumSizeHint() const override
    {
        const QSize content = sizeHint();
        return {std::min(content.width(), 3 * fontMetrics().horizontalAdvance(u'…')),
                std::min(content.height(), fontMetrics().height())};
    }
};

} // namespace

// The absolute value is taken of each category's sum, not of its rows, so amounts of opposite sign
// inside one category still offset. Sums of +500 for Sales and -200 for Rent give the lines Rent
// 200 and Sales 500 and a total of 700, not 300.
CombinedTotalPanel::Figures CombinedTotalPanel::figures(const QSet<QString> &ticked, const CategoryTotals &byCategory)
{
    // QSet has no fixed iteration order, so the names are sorted to keep the lines from changing
    // places between calls.
    QStringList names(ticked.begin(), ticked.end());
    std::sort(names.begin(), names.end());   // code-unit order: capitals first
    Figures result;
    for (const QString &name : names) {
        const CategoryTotal found = byCategory.value(name);
        result.count += found.count;
        result.lines.append({name, found.sum.abs()});
        result.total += found.sum.abs();
    }
    return result;
}

CombinedTotalPanel::CombinedTotalPanel(Store *store, QWidget *parent)
    : QWidget(parent), m_store(store), m_scroll(new ScrolledPart(this)), m_content(new QWidget),
      m_header(new ElidedLabel(QString(), Qt::ElideRight, m_content)), m_lines(new QVBoxLayout),
      m_countLine(new QLabel(this)), m_totalLabel(new QLabel(this)),
      m_copy(new QPushButton(QStringLiteral("Copy Total"), this)),
      m_show(new QPushButton(QStringLiteral("Show These"), this)),
      m_save(new QPushButton(QStringLiteral("Save as Group…"), this))
{
    setObjectName(QStringLiteral("combinedTotal"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(6);

    // The header and the category lines scroll; the total and the buttons stay in sight.
    m_content->setObjectName(QStringLiteral("combinedLines"));
    m_content->setAutoFillBackground(false);
    auto *scrolled = new QVBoxLayout(m_content);
    scrolled->setContentsMargins(0, 0, 0, 0);
    scrolled->setSpacing(6);
    m_header->setObjectName(QStringLiteral("combinedHeader"));
    QFont headerFont = Style::captionFont();
    headerFont.setWeight(QFont::DemiBold);
    m_header->setFont(headerFont);
    Style::makeSecondary(m_header);
    scrolled->addWidget(m_header);
    m_lines->setSpacing(6);
    scrolled->addLayout(m_lines);
    // setWidget() takes ownership of m_content, which was made without a parent, and expects its
    // layout to be in place already.
    m_scroll->setWidget(m_content);
    layout->addWidget(m_scroll);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);

    auto *totalRow = new QHBoxLayout;
    m_countLine->setObjectName(QStringLiteral("combinedCount"));
    m_countLine->setFont(Style::captionFont());
    // Where the sidebar is narrow the count takes two lines, so the total beside it stays whole.
    m_countLine->setWordWrap(true);
    Style::makeSecondary(m_countLine);
    m_totalLabel->setObjectName(QStringLiteral("combinedTotalAmount"));
    m_totalLabel->setFont(Style::titleFont(2, QFont::Bold));
    totalRow->addWidget(m_countLine, 0, Qt::AlignBaseline);
    totalRow->addStretch(1);
    totalRow->addWidget(m_totalLabel, 0, Qt::AlignBaseline);
    layout->addLayout(totalRow);

    // "Save as Group…" at the trailing edge, on a line of its own below the others where the
    // sidebar is too narrow for all three.
    auto *buttonRow = new QWidget(this);
    buttonRow->setObjectName(QStringLiteral("combinedButtons"));
    auto *buttons = new EdgeFlowLayout(buttonRow, 6, 6);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_copy->setObjectName(QStringLiteral("copyTotal"));
    m_show->setObjectName(QStringLiteral("showThese"));
    m_show->setToolTip(QStringLiteral("List the transactions from all checked categories"));
    m_save->setObjectName(QStringLiteral("saveAsGroup"));
    for (QPushButton *button : {m_copy, m_show, m_save}) {
        QFont small = button->font();
        small.setPointSizeF(small.pointSizeF() * 0.9);
        button->setFont(small);
    }
    buttons->addWidget(m_copy, EdgeFlowLayout::Edge::Leading);
    buttons->addWidget(m_show, EdgeFlowLayout::Edge::Leading);
    buttons->addWidget(m_save, EdgeFlowLayout::Edge::Trailing);
    layout->addWidget(buttonRow);

    connect(m_copy, &QPushButton::clicked, this, &CombinedTotalPanel::copyTotal);
    // Reads the ticked set at the click, not the one from the last setTotals().
    connect(m_show, &QPushButton::clicked, this, [this] { m_store->setViewCategories(m_store->selectedCategories()); });
    connect(m_save, &QPushButton::clicked, this, &CombinedTotalPanel::saveGroupRequested);
}

void CombinedTotalPanel::setTotals(const CategoryTotals &byCategory)
{
    m_figures = figures(m_store->selectedCategories(), byCategory);
    m_header->setText(QStringLiteral("COMBINED TOTAL · ") + m_store->scopeLabel().toUpper());

    // The labels belong to m_content and not to the row layouts, so deleting a row alone would
    // leave them on screen; they go before their row. For a nested layout takeAt() returns the
    // layout itself, so deleting the item frees the row, and item->widget() is null there, which
    // delete accepts.
    while (QLayoutItem *item = m_lines->takeAt(0)) {
        if (QLayout *row = item->layout()) {
            while (QLayoutItem *inner = row->takeAt(0)) {
                delete inner->widget();
                delete inner;
            }
        }
        delete item->widget();
        delete item;
    }
    for (const Figures::Line &line : m_figures.lines) {
        auto *row = new QHBoxLayout;
        auto *name = new ElidedLabel(line.category, Qt::ElideRight, m_content);
        name->setFont(Style::calloutFont());
        name->setObjectName(QStringLiteral("combinedLineName"));
        auto *total = new QLabel(Fmt::currency(line.total), m_content);
        total->setObjectName(QStringLiteral("combinedLineTotal"));
        total->setFont(Style::calloutFont());
        // Only the name stretches, so in a narrow sidebar it elides while the amount keeps its
        // width.
        row->addWidget(name, 1);
        row->addWidget(total);
        m_lines->addLayout(row);
    }
    // Counts the ticked names, including those without rows: three ticked with one of them empty
    // still reads 3 categories.
    m_countLine->setText(QStringLiteral("%1 categories · %2 txns").arg(m_figures.lines.size()).arg(m_figures.count));
    m_totalLabel->setText(Fmt::currency(m_figures.total));
}

int CombinedTotalPanel::naturalHeight(int width) const
{
    return heightForWidth(width);
}

// Replaces the scrolled part's full height by its minimum. With 300 in all, 180 of it scrolled and
// a minimum of 16, the result is 136.
int CombinedTotalPanel::smallestHeight(int width) const
{
    return heightForWidth(width) - m_scroll->sizeHint().height() + m_scroll->minimumSizeHint().height();
}

void CombinedTotalPanel::copyTotal()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // Copies the decimal's own text, not the currency text on the label.
    clipboard->setText(m_figures.total.toString());
    setCopied(true);
    // Every copy schedules its own reset: the note lasts from the first copy, not the last.
    // The panel is the context object, so a reset due after the panel has gone does nothing.
    QTimer::singleShot(copiedNoteMs, this, [this] { setCopied(false); });
}

void CombinedTotalPanel::setCopied(bool copied)
{
    m_copied = copied;
    m_copy->setText(copied ? QStringLiteral("Copied!") : QStringLiteral("Copy Total"));
}

void CombinedTotalPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // A 5% tint of the text colour, so the shade follows the palette, light or dark.
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(0.05);
    p.fillRect(rect(), fill);
}

} // namespace bw
