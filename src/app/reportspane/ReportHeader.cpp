/*
 * Builds the strip above a report: title, description and scope line, the action buttons, the
 * pickers and an optional note. The constructor makes the widgets once, and showReport() then
 * fills them, hides what the report kind does not use and selects the current choices. User
 * actions leave as signals, except the data source, which goes straight to the store. Two private
 * helpers deal with narrow windows: a layout that places two widgets side by side or stacked, and
 * a label that cuts its text after two lines. Both make height depend on width, so showReport()
 * ends by announcing a changed geometry.
 */
#include "ReportHeader.h"

#include "app/widgets/FlowLayout.h"
#include "app/widgets/SegmentedPicker.h"
#include "app/widgets/Style.h"

#include "store/Fmt.h"
#include "store/Store.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace bw {

namespace {

QPushButton *button(const QString &name, const QString &text, const QString &themeIcon, const QString &tip,
                    QWidget *parent)
{
    auto *b = new QPushButton(QIcon::fromTheme(themeIcon), text, parent);
    b->setObjectName(name);
    if (!tip.isEmpty())
        b->setToolTip(tip);
    // Fixed both ways, so a layout with room to spare does not stretch the button beyond its size
    // hint.
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return b;
}

// Keeps the order of the cases, which lets a picker's index be used directly as an index into the
// same list.
QStringList rawValues(const auto &cases)
{
    QStringList texts;
    for (auto value : cases)
        texts << rawValue(value);
    return texts;
}

// Two widgets on one line, the leading one taking the room first: the trailing one stands at the
// trailing edge while the leading one keeps at least its needed width beside it, and otherwise
// moves to a line of its own below, at the leading edge. Neither is ever squeezed below what it
// needs to show its texts whole; the leading one wraps instead (its height follows its width).
class BesideOrBelowLayout final : public QLayout
{
public:
    // leadWidth: the width the leading widget keeps before the trailing one gives way (it never
    // gets less than its own minimum, nor is asked for more than its preferred width).
    BesideOrBelowLayout(int horizontalSpacing, int verticalSpacing, int leadWidth, Qt::Alignment trailAlignment)
        : m_hSpacing(horizontalSpacing), m_vSpacing(verticalSpacing), m_leadWidth(leadWidth),
          m_trailAlignment(trailAlignment)
    {
        // arrange() uses the bare rectangle and does not look at contents margins, so the style's
        // default margins are cleared here.
        setContentsMargins(0, 0, 0, 0);
    }
    ~BesideOrBelowLayout() override
    {
        // The layout owns its items, and takeAt(0) gives null once the list is empty, which ends
        // the loop. The widgets belong to their parent widget, not to the items.
        while (QLayoutItem *item = takeAt(0))
            delete item;
    }

    void addItem(QLayoutItem *item) override
    {
        // The order of adding assigns the roles: the first item leads, the second trails.
        // arrange() has no place for a third.
        Q_ASSERT(m_items.size() < 2);
        m_items.append(item);
    }
    QLayoutItem *itemAt(int index) const override { return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr; }
    QLayoutItem *takeAt(int index) override
    {
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    int count() const override { return int(m_items.size()); }

    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    // Runs the same arrange() as setGeometry(), just without moving anything, so the height
    // promised for a width is the height then used.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }

    // Takes the wider of the two minimums rather than their sum, because the two can be stacked.
    // The height for a stacked pair comes from heightForWidth().
    QSize minimumSize() const override
    {
        QSize size;
        if (QLayoutItem *item = lead(); item)
            size = size.expandedTo(item->minimumSize());
        if (QLayoutItem *item = trail(); item)
            size = size.expandedTo(item->minimumSize());
        return size;
    }
    // The preferred size is the one-line form: hints 400 and 300 wide with a spacing of 6 ask for
    // 706.
    QSize sizeHint() const override
    {
        QLayoutItem *l = lead();
        QLayoutItem *t = trail();
        const QSize a = l ? l->sizeHint() : QSize();
        const QSize b = t ? t->sizeHint() : QSize();
        return QSize(a.width() + (l && t ? m_hSpacing : 0) + b.width(), std::max(a.height(), b.height()));
    }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

    // Whether the trailing widget stands beside the leading one at this width.
    bool beside(int width) const
    {
        QLayoutItem *l = lead();
        QLayoutItem *t = trail();
        if (!l || !t)
            return true;
        // With a lead width of 360, a spacing of 6 and a trailing hint of 420, the two stand side
        // by side from a width of 786; at 785 the trailing one moves below. A lead width of 0
        // leaves the decision to the leading item's own minimum.
        const int need = std::max(l->minimumSize().width(), m_leadWidth);
        return need + m_hSpacing + t->sizeHint().width() <= width;
    }

private:
    // The shown items: the leading one first, hidden ones left out.
    QLayoutItem *shown(int index) const
    {
        QLayoutItem *item = itemAt(index);
        // A widget's item counts as empty while the widget is hidden, so hiding one of the two
        // gives the other the row with no spacing left over.
        return item && !item->isEmpty() ? item : nullptr;
    }
    QLayoutItem *lead() const { return shown(0); }
    QLayoutItem *trail() const { return shown(1); }

    static int heightAt(const QLayoutItem *item, int width)
    {
        return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
    }

    // Works out the placement for the rectangle's width and returns the height it takes, ignoring
    // the rectangle's own height. Geometry is set only with apply, which keeps measuring free of
    // side effects. The cases are one item alone, side by side, and stacked.
    int arrange(const QRect &rect, bool apply) const
    {
        QLayoutItem *l = lead();
        QLayoutItem *t = trail();
        const int width = rect.width();
        if (!t) {
            if (!l)
                return 0;
            const int h = heightAt(l, width);
            if (apply)
                l->setGeometry(QRect(rect.x(), rect.y(), width, h));
            return h;
        }
        const QSize trailSize = t->sizeHint();
        if (!l) {
            // QRect::right() is x + width - 1, hence the + 1. In a row from x 0 that is 500 wide,
            // a trailing item 120 wide starts at 499 + 1 - 120 = 380 and ends on the last pixel.
            if (apply)
                t->setGeometry(QRect(rect.right() + 1 - trailSize.width(), rect.y(), trailSize.width(), trailSize.height()));
            return trailSize.height();
        }
        if (beside(width)) {
            const int leadWidth = width - m_hSpacing - trailSize.width();
            const int leadHeight = heightAt(l, leadWidth);
            const int height = std::max(leadHeight, trailSize.height());
            if (apply) {
                l->setGeometry(QRect(rect.x(), rect.y(), leadWidth, leadHeight));
                // Without AlignTop the trailing item is centred on the row: 28 high in a row of
                // 60, it starts 16 below the top.
                const int top = m_trailAlignment & Qt::AlignTop ? rect.y() : rect.y() + (height - trailSize.height()) / 2;
                t->setGeometry(QRect(rect.right() + 1 - trailSize.width(), top, trailSize.width(), trailSize.height()));
            }
            return height;
        }
        const int leadHeight = heightAt(l, width);
        // On its own line the trailing item keeps its preferred width if that fits, else takes the
        // row's width and wraps, but never goes below its minimum. With a hint of 420 and a
        // minimum of 110, a row of 500 gives 420, a row of 300 gives 300 and a row of 80 gives
        // 110.
        const int trailWidth = std::min(trailSize.width(), std::max(width, t->minimumSize().width()));
        const int trailHeight = heightAt(t, trailWidth);
        if (apply) {
            l->setGeometry(QRect(rect.x(), rect.y(), width, leadHeight));
            t->setGeometry(QRect(rect.x(), rect.y() + leadHeight + m_vSpacing, trailWidth, trailHeight));
        }
        return leadHeight + m_vSpacing + trailHeight;
    }

    QList<QLayoutItem *> m_items;
    int m_hSpacing;
    int m_vSpacing;
    int m_leadWidth;
    Qt::Alignment m_trailAlignment;
};

// The index is right for a picker only if that picker was filled from allCases() in the same
// order, as the measure and grouping pickers are.
template<typename E>
int position(E value)
{
    const auto &all = allCases<E>();
    return int(std::find(all.begin(), all.end(), value) - all.begin());
}

// A wrapped line of text kept to at most two lines: a longer text ends in "…" on the second line
// rather than being clipped through the middle of a line.
class TwoLineLabel final : public QLabel
{
public:
    using QLabel::QLabel;

    int heightForWidth(int width) const override
    {
        // A short text keeps QLabel's own height; a longer one is capped, and paintEvent() then
        // has to fit it into the two lines granted here.
        return std::min(QLabel::heightForWidth(width), twoLines());
    }
    QSize minimumSizeHint() const override
    {
        // One line is enough as a minimum, because paintEvent() copes with a label too low for a
        // second line by ending the first with "…".
        return QSize(QLabel::minimumSizeHint().width(), fontMetrics().height());
    }

protected:
    // Replaces QLabel's painting: lays the text out line by line at the current width, draws up to
    // two lines, and elides the last one that fits if text remains after it.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(palette().color(foregroundRole()));
        p.setFont(font());
        const QRect area = contentsRect();
        const QFontMetrics metrics = fontMetrics();
        QTextLayout layout(text(), font());
        QTextOption option;
        // Breaks inside a word when the word alone is wider than the label, so a long unbroken
        // search text still wraps.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        int y = 0;
        for (int n = 0; n < 2; ++n) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(area.width());
            // The first line is also the last when a second would not fit. With a line spacing of
            // 15, a height of 30 allows two lines (0 + 30 is not above 30), while a height of 20
            // allows one.
            const bool last = n == 1 || y + 2 * metrics.lineSpacing() > area.height();
            const QString rest = text().mid(line.textStart());
            if (last && line.textStart() + line.textLength() < text().size()) {
                // The whole remaining text is passed, not just the part that fitted, so that it is
                // too wide and elidedText() puts in the "…". simplified() turns line breaks into
                // spaces, since this is drawn as a single line.
                p.drawText(QPoint(area.left(), area.top() + y + metrics.ascent()),
                           metrics.elidedText(rest.simplified(), Qt::ElideRight, area.width()));
                break;
            }
            // drawText() with a point takes the baseline, so the ascent is added to the top of the
            // line.
            p.drawText(QPoint(area.left(), area.top() + y + metrics.ascent()), rest.left(line.textLength()));
            y += metrics.lineSpacing();
        }
        layout.endLayout();
    }

private:
    int twoLines() const { return fontMetrics().lineSpacing() * 2 + contentsMargins().top() + contentsMargins().bottom(); }
};

// The width the title and description keep before the buttons move below them.
constexpr int titleTextsWidth = 360;

} // namespace

// Only builds and connects. Texts, visible controls and selected entries are set by showReport(),
// and the store is first used there or when a source is picked, so it must outlive this widget's
// use.
ReportHeader::ReportHeader(Store *store, QWidget *parent) : QWidget(parent), m_store(store)
{
    setObjectName(QStringLiteral("reportHeader"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    // Title row: the texts take the room first and wrap; the buttons stand beside them while
    // that leaves the texts a readable width, else on a line of their own below.
    auto *titleRow = new BesideOrBelowLayout(6, 8, titleTextsWidth, Qt::AlignVCenter);
    auto *textColumn = new QWidget(this);
    textColumn->setObjectName(QStringLiteral("reportTexts"));
    auto *texts = new QVBoxLayout(textColumn);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(3);
    m_title = new QLabel(textColumn);
    m_title->setObjectName(QStringLiteral("reportTitle"));
    m_title->setFont(Style::titleFont(2, QFont::Bold));
    m_blurb = new QLabel(textColumn);
    m_blurb->setObjectName(QStringLiteral("reportBlurb"));
    m_blurb->setFont(Style::calloutFont());
    m_blurb->setWordWrap(true);
    Style::makeSecondary(m_blurb);
    m_scope = new TwoLineLabel(textColumn);
    m_scope->setObjectName(QStringLiteral("reportScope"));
    // The scope line includes the user's search text. As plain text, a "<" in it is measured as
    // the character that paintEvent() draws, not taken for markup.
    m_scope->setTextFormat(Qt::PlainText);
    m_scope->setFont(Style::captionFont());
    // Wrapping also makes the label's size policy depend height on width, which is what leads
    // layouts to ask heightForWidth().
    m_scope->setWordWrap(true);
    m_scope->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Style::makeTertiary(m_scope);
    texts->addWidget(m_title);
    texts->addWidget(m_blurb);
    texts->addWidget(m_scope);
    titleRow->addWidget(textColumn);

    m_buttons = new QWidget(this);
    m_buttons->setObjectName(QStringLiteral("reportButtons"));
    // The buttons wrap among themselves only where even a line of their own is too narrow.
    auto *buttonRow = new FlowLayout(m_buttons, 6, 6);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    m_map = button(QStringLiteral("mapCategories"), QStringLiteral("Map Categories…"), QStringLiteral("view-sort"),
                   QStringLiteral("Choose which Schedule C line each category goes on"), m_buttons);
    m_export = button(QStringLiteral("exportReportCSV"), QStringLiteral("Export CSV"), QStringLiteral("x-office-spreadsheet"),
                      QStringLiteral("Save this report's table as a CSV file (opens in Excel or Numbers)"), m_buttons);
    m_pdf = button(QStringLiteral("saveReportPDF"), QStringLiteral("Save PDF"), QStringLiteral("application-pdf"),
                   QStringLiteral("Save this report, with its chart, as a PDF"), m_buttons);
    m_print = button(QStringLiteral("printReport"), QStringLiteral("Print"), QStringLiteral("document-print"), QString(),
                     m_buttons);
    for (QPushButton *b : {m_map, m_export, m_pdf, m_print})
        buttonRow->addWidget(b);
    connect(m_map, &QPushButton::clicked, this, &ReportHeader::mapCategoriesClicked);
    connect(m_export, &QPushButton::clicked, this, &ReportHeader::exportCSVClicked);
    connect(m_pdf, &QPushButton::clicked, this, &ReportHeader::exportPDFClicked);
    connect(m_print, &QPushButton::clicked, this, &ReportHeader::printClicked);
    titleRow->addWidget(m_buttons);
    column->addLayout(titleRow);

    // Controls row: the pickers flow onto further lines rather than cut their segments; the
    // chart picker keeps the trailing edge while it fits beside them.
    auto *controlsRow = new BesideOrBelowLayout(16, 6, 0, Qt::AlignTop);
    auto *pickers = new QWidget(this);
    pickers->setObjectName(QStringLiteral("reportPickers"));
    auto *controls = new FlowLayout(pickers, 16, 6);
    controls->setContentsMargins(0, 0, 0, 0);
    m_source = new QComboBox(this);
    m_source->setObjectName(QStringLiteral("reportSource"));
    m_source->addItems(rawValues(allReportSources));
    m_source->setToolTip(QStringLiteral(
        "Report on the transactions the filters show, the ones selected in the Transactions view, or the check-marked ones"));
    // QComboBox emits activated for a user's choice and not for setCurrentIndex(), so showReport()
    // can select the current source without writing it back to the store.
    connect(m_source, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < int(allReportSources.size()))
            m_store->setReportSource(allReportSources.at(index));
    });
    controls->addWidget(labelled(QStringLiteral("Data"), m_source));

    m_measure = new SegmentedPicker(QStringLiteral("Show"), rawValues(allCases<ReportMeasure>()), this);
    m_measure->setObjectName(QStringLiteral("reportMeasure"));
    connect(m_measure, &SegmentedPicker::activated, this,
            [this](int index) { Q_EMIT measureChosen(allCases<ReportMeasure>().at(index)); });
    m_measureBox = labelled(QStringLiteral("Show"), m_measure);
    controls->addWidget(m_measureBox);

    m_grouping = new SegmentedPicker(QStringLiteral("By"), rawValues(allCases<PeriodGrouping>()), this);
    m_grouping->setObjectName(QStringLiteral("reportGrouping"));
    connect(m_grouping, &SegmentedPicker::activated, this,
            [this](int index) { Q_EMIT groupingChosen(allCases<PeriodGrouping>().at(index)); });
    m_groupingBox = labelled(QStringLiteral("By"), m_grouping);
    controls->addWidget(m_groupingBox);

    m_topN = new QComboBox(this);
    m_topN->setObjectName(QStringLiteral("reportTopN"));
    // The limit travels as item data beside its text, so "All" carries 0. Both the signal below
    // and showReport() use the data, not the text or the position.
    for (int n : topNChoices())
        m_topN->addItem(n == 0 ? QStringLiteral("All") : QString::number(n), n);
    connect(m_topN, &QComboBox::activated, this, [this](int index) { Q_EMIT topNChosen(m_topN->itemData(index).toInt()); });
    m_topNBox = labelled(QStringLiteral("Top"), m_topN);
    controls->addWidget(m_topNBox);

    controlsRow->addWidget(pickers);
    // A lasting holder for the chart style picker, which is deleted and remade as the styles
    // change. The row keeps its second item, and the picker comes and goes inside it.
    m_styleHolder = new QWidget(this);
    auto *styleLayout = new QHBoxLayout(m_styleHolder);
    styleLayout->setContentsMargins(0, 0, 0, 0);
    controlsRow->addWidget(m_styleHolder);
    column->addLayout(controlsRow);

    // Note.
    m_noteRow = new QWidget(this);
    auto *noteLayout = new QHBoxLayout(m_noteRow);
    noteLayout->setContentsMargins(0, 0, 0, 0);
    noteLayout->setSpacing(5);
    auto *info = new QLabel(m_noteRow);
    // The icon is as high as a line of the note's font, so it lines up with the note's first line.
    const int side = QFontMetrics(Style::captionFont()).height();
    info->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(side, side));
    m_note = new QLabel(m_noteRow);
    m_note->setObjectName(QStringLiteral("reportNote"));
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    m_note->setFont(Style::captionFont());
    Style::makeSecondary(m_note);
    noteLayout->addWidget(info, 0, Qt::AlignTop);
    noteLayout->addWidget(m_note, 1);
    column->addWidget(m_noteRow);
    m_noteRow->hide();
}

QWidget *ReportHeader::labelled(const QString &label, QWidget *picker)
{
    auto *box = new QWidget(this);
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto *text = new QLabel(label, box);
    text->setBuddy(picker);
    row->addWidget(text);
    // The pickers are made with other parents; moving them into the box lets showReport() hide the
    // label and its picker together.
    picker->setParent(box);
    picker->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(picker);
    return box;
}

// The kinds listed go without the measure picker. A kind added later shows it unless it is listed
// here, whereas the two functions below hide their picker for a kind they do not name.
bool ReportHeader::showsMeasure(ReportKind kind)
{
    switch (kind) {
    case ReportKind::summary:
    case ReportKind::incomeExpense:
    case ReportKind::recurring:
    case ReportKind::scheduleC:
        return false;
    default:
        return true;
    }
}

bool ReportHeader::showsGrouping(ReportKind kind)
{
    return kind == ReportKind::overTime || kind == ReportKind::categoryOverTime || kind == ReportKind::incomeExpense;
}

bool ReportHeader::showsTopN(ReportKind kind)
{
    return kind == ReportKind::merchant || kind == ReportKind::largest || kind == ReportKind::recurring;
}

// 0 is the entry shown as "All". These values are also what showReport() looks a stored limit up
// among.
const QList<int> &ReportHeader::topNChoices()
{
    static const QList<int> choices{10, 25, 50, 100, 0};
    return choices;
}

// Joins the parts that apply with " · ", from the source to the count. A selection is described by
// its source and count alone, since the period, search and category parts are added just for the
// other two sources.
QString ReportHeader::scopeText(const Store &store, int count)
{
    QStringList parts;
    const ReportSource source = store.reportSource();
    switch (source) {
    case ReportSource::Shown:
        parts << QStringLiteral("Shown transactions");
        break;
    case ReportSource::Selected:
        parts << QStringLiteral("Selected transactions");
        break;
    case ReportSource::Checked:
        parts << QStringLiteral("Checked transactions");
        break;
    }
    if (source != ReportSource::Selected) {
        parts << store.scopeLabel();
        if (store.period() == QLatin1String("Custom Range")) {
            // The two ends may be stored in either order; the earlier date is put first.
            const QDateTime from = std::min(store.customFrom(), store.customTo());
            const QDateTime to = std::max(store.customFrom(), store.customTo());
            parts << Fmt::date(from) + QStringLiteral(" – ") + Fmt::date(to);
        } else {
            parts << store.period();
        }
        // Blanks and tabs only: a search of spaces narrows nothing.
        const QString &search = store.search();
        const bool blank = std::all_of(search.begin(), search.end(),
                                       [](QChar c) { return c == u' ' || c == u'\t'; });
        if (!blank)
            parts << QStringLiteral("search “") + search + QStringLiteral("”");
        // The category part belongs to the shown transactions; checked ones are described without
        // it.
        if (source == ReportSource::Shown && !store.viewCategories().isEmpty()) {
            QStringList categories(store.viewCategories().cbegin(), store.viewCategories().cend());
            // Plain order of the characters' codes, not the locale's.
            std::sort(categories.begin(), categories.end(),
                      [](const QString &a, const QString &b) { return a.toStdU32String() < b.toStdU32String(); });
            parts << QStringLiteral("categories: ") + categories.join(QStringLiteral(", "));
        }
    }
    parts << QLocale().toString(count) + QStringLiteral(" transactions");
    return parts.join(QStringLiteral(" · "));
}

// Brings the header in line with a report just computed. Pickers get their current entry even
// while their box is hidden, so they are already right when a kind that uses them is shown.
void ReportHeader::showReport(const ReportOutput &output, int count, const Choices &choices)
{
    m_title->setText(rawValue(choices.kind));
    m_blurb->setText(blurb(choices.kind));
    m_scope->setText(scopeText(*m_store, count));

    m_map->setVisible(choices.kind == ReportKind::scheduleC);
    // Disabling the container disables all four buttons at once when the report covers no
    // transactions.
    m_buttons->setEnabled(count > 0);

    m_source->setCurrentIndex(int(std::find(allReportSources.begin(), allReportSources.end(), m_store->reportSource())
                                  - allReportSources.begin()));
    m_measureBox->setVisible(showsMeasure(choices.kind));
    m_measure->setCurrentIndex(position(choices.measure));
    m_groupingBox->setVisible(showsGrouping(choices.kind));
    m_grouping->setCurrentIndex(position(choices.grouping));
    m_topNBox->setVisible(showsTopN(choices.kind));
    // A limit that is none of the choices (edited by hand) leaves the picker blank.
    m_topN->setCurrentIndex(m_topN->findData(choices.topN));

    const QList<ChartStyle> styles = output.chart ? output.chart->styles : QList<ChartStyle>{};
    // With fewer than two styles there is nothing to choose, so the picker is removed and its
    // holder hidden, which gives the other pickers the whole row.
    if (styles.size() >= 2) {
        rebuildStylePicker(styles);
        // A wanted style this report does not offer falls back to its first one for display. If it
        // offers bar and line and pie is wanted, bar is selected, and the choice passed in stays
        // as it was.
        const ChartStyle effective = styles.contains(choices.style) ? choices.style : styles.first();
        m_style->setCurrentIndex(int(styles.indexOf(effective)));
        m_styleHolder->show();
    } else {
        rebuildStylePicker({});
        m_styleHolder->hide();
    }

    m_noteRow->setVisible(output.note.has_value());
    m_note->setText(output.note.value_or(QString()));
    // The height this header needs at a width changed with its texts and controls; the pane's
    // layout keeps the old one until told.
    updateGeometry();
}

void ReportHeader::rebuildStylePicker(const QList<ChartStyle> &styles)
{
    // Besides saving work, this keeps the picker alive when an update is set off by its own click
    // and the styles are the same; deleting it then would destroy an object still emitting its
    // signal.
    if (m_style && styles == m_styles)
        return;
    // Deleting the widget also takes it out of the holder's layout. The pointer is cleared because
    // an empty list returns below without making a new picker.
    delete m_style;
    m_style = nullptr;
    m_styles = styles;
    if (styles.isEmpty())
        return;
    m_style = new SegmentedPicker(QStringLiteral("Chart type"), rawValues(styles), m_styleHolder);
    m_style->setObjectName(QStringLiteral("reportChartStyle"));
    m_style->setToolTip(QStringLiteral("Chart type"));
    // The index is looked up in m_styles at the time of the click. That matches the segments
    // because the list and the picker are replaced together.
    connect(m_style, &SegmentedPicker::activated, this, [this](int index) {
        if (index >= 0 && index < m_styles.size())
            Q_EMIT styleChosen(m_styles.at(index));
    });
    m_styleHolder->layout()->addWidget(m_style);
}

} // namespace bw
