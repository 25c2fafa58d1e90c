/*
 * Builds the strip above a report: title, blurb and scope with the buttons beside them, then a row
 * of pickers, then an optional note. Choices leave by two ways: the data source is written
 * straight to the store, while measure, grouping, limit, chart style and button clicks go out as
 * signals. State comes back through showReport, which sets the texts and pickers and hides the
 * controls that the report kind has no use for. Pickers deal in indexes, so each list of labels
 * must keep the order of the list its index is looked up in.
 */
#include "ReportHeader.h"

#include "SegmentedPicker.h"
#include "Style.h"

#include "store/Fmt.h"
#include "store/Store.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace bw {

namespace {

// A theme without the named icon gives an empty QIcon, and the button then shows its text alone.
// The fixed size policy keeps the buttons from stretching with the row.
QPushButton *button(const QString &name, const QString &text, const QString &themeIcon, const QString &tip,
                    QWidget *parent)
{
    auto *b = new QPushButton(QIcon::fromTheme(themeIcon), text, parent);
    b->setObjectName(name);
    if (!tip.isEmpty())
        b->setToolTip(tip);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return b;
}

// Labels in the order of the cases, so that a picker's index is also the index of the case.
QStringList rawValues(const auto &cases)
{
    QStringList texts;
    for (auto value : cases)
        texts << rawValue(value);
    return texts;
}

// The reverse of looking up a picker's index: the place of a value in allCases. A value that is
// not listed gives the number of cases, one past the last valid index.
template<typename E>
int position(E value)
{
    const auto &all = allCases<E>();
    return int(std::find(all.begin(), all.end(), value) - all.begin());
}

} // namespace

// Creates the widgets once and leaves the report's texts and current choices to showReport. The
// store is kept as a plain pointer that showReport dereferences, so it must not be null and must
// outlive the header's use.
ReportHeader::ReportHeader(Store *store, QWidget *parent) : QWidget(parent), m_store(store)
{
    setObjectName(QStringLiteral("reportHeader"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    // Title row.
    auto *titleRow = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("reportTitle"));
    m_title->setFont(Style::titleFont(2, QFont::Bold));
    m_blurb = new QLabel(this);
    m_blurb->setObjectName(QStringLiteral("reportBlurb"));
    m_blurb->setFont(Style::calloutFont());
    m_blurb->setWordWrap(true);
    Style::makeSecondary(m_blurb);
    m_scope = new QLabel(this);
    m_scope->setObjectName(QStringLiteral("reportScope"));
    m_scope->setTextFormat(Qt::PlainText);
    m_scope->setFont(Style::captionFont());
    m_scope->setWordWrap(true);
    // Caps the scope at two caption lines and 2 pixels of slack, so that a long list of categories
    // cannot push the report down. With a line spacing of 15 the limit is 32 pixels.
    m_scope->setMaximumHeight(QFontMetrics(Style::captionFont()).lineSpacing() * 2 + 2);
    Style::makeTertiary(m_scope);
    texts->addWidget(m_title);
    texts->addWidget(m_blurb);
    texts->addWidget(m_scope);
    titleRow->addLayout(texts, 1);

    // The buttons share one container so that showReport can enable or disable them in a single
    // call.
    m_buttons = new QWidget(this);
    m_buttons->setObjectName(QStringLiteral("reportButtons"));
    auto *buttonRow = new QHBoxLayout(m_buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(6);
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
    titleRow->addWidget(m_buttons, 0, Qt::AlignVCenter);
    column->addLayout(titleRow);

    // Controls row.
    auto *controls = new QHBoxLayout;
    controls->setSpacing(16);
    m_source = new QComboBox(this);
    m_source->setObjectName(QStringLiteral("reportSource"));
    m_source->addItems(rawValues(allReportSources));
    m_source->setToolTip(QStringLiteral(
        "Report on the transactions the filters show, the ones selected in the Transactions view, or the check-marked ones"));
    // QComboBox emits activated for the user's choice and not for setCurrentIndex, so showReport
    // can set the picker without writing the source back to the store.
    connect(m_source, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < int(allReportSources.size()))
            m_store->setReportSource(allReportSources.at(index));
    });
    controls->addWidget(labelled(QStringLiteral("Data"), m_source));

    // The labels and the lookup in the handler both come from allCases, which is what makes the
    // emitted index meaningful. The grouping picker works the same way.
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
    // The limit itself is stored as the item's data. The handler reads it from there and
    // showReport searches for it, so neither depends on the text "All" or on the order of the
    // entries.
    for (int n : topNChoices())
        m_topN->addItem(n == 0 ? QStringLiteral("All") : QString::number(n), n);
    connect(m_topN, &QComboBox::activated, this, [this](int index) { Q_EMIT topNChosen(m_topN->itemData(index).toInt()); });
    m_topNBox = labelled(QStringLiteral("Top"), m_topN);
    controls->addWidget(m_topNBox);

    controls->addStretch(1);
    // A fixed place at the trailing end for the chart style picker, which is deleted and made
    // again as the styles change. The holder keeps its position in the row meanwhile.
    m_styleHolder = new QWidget(this);
    auto *styleLayout = new QHBoxLayout(m_styleHolder);
    styleLayout->setContentsMargins(0, 0, 0, 0);
    controls->addWidget(m_styleHolder);
    column->addLayout(controls);

    // Note.
    m_noteRow = new QWidget(this);
    auto *noteLayout = new QHBoxLayout(m_noteRow);
    noteLayout->setContentsMargins(0, 0, 0, 0);
    noteLayout->setSpacing(5);
    auto *info = new QLabel(m_noteRow);
    // Sizes the icon to one line of caption text; with the top alignment below it sits beside the
    // first line of a wrapped note.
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

// Puts a picker and its label into one box, and moves the picker from the header into that box.
// Hiding the returned box therefore hides both, which is how showReport removes a control. The
// caller still has to add the box to a layout.
QWidget *ReportHeader::labelled(const QString &label, QWidget *picker)
{
    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto *text = new QLabel(label, box);
    text->setBuddy(picker);
    row->addWidget(text);
    picker->setParent(box);
    picker->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(picker);
    return box;
}

// Lists the kinds without a measure picker; a kind added later shows the picker unless it is named
// here. The grouping and limit tests below work the other way round and hide theirs by default.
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

const QList<int> &ReportHeader::topNChoices()
{
    // 0 stands for no limit and is shown as "All". The list is static, so the returned reference
    // stays valid.
    static const QList<int> choices{10, 25, 50, 100, 0};
    return choices;
}

// Describes what the report covers, as parts joined by dots, for example "Checked transactions ·
// (scope) · (period) · search “coffee” · 1,234 transactions" in a US English locale. The count is
// taken as given, not worked out from the store.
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
    // Selected rows are reported with their count alone: scope, period, search and categories are
    // left out of the text for them.
    if (source != ReportSource::Selected) {
        parts << store.scopeLabel();
        if (store.period() == QLatin1String("Custom Range")) {
            // The two ends may be stored in either order, so the earlier one is put first: 31
            // March and 1 March read as 1 March – 31 March.
            const QDateTime from = std::min(store.customFrom(), store.customTo());
            const QDateTime to = std::max(store.customFrom(), store.customTo());
            parts << Fmt::date(from) + QStringLiteral(" – ") + Fmt::date(to);
        } else {
            parts << store.period();
        }
        // Blanks and tabs only: a search of spaces narrows nothing.
        const QString &search = store.search();
        // An empty search counts as blank too, since all_of is true for an empty range.
        const bool blank = std::all_of(search.begin(), search.end(),
                                       [](QChar c) { return c == u' ' || c == u'\t'; });
        if (!blank)
            parts << QStringLiteral("search “") + search + QStringLiteral("”");
        if (source == ReportSource::Shown && !store.viewCategories().isEmpty()) {
            // Reached for shown transactions only; the text for checked ones does not mention the
            // view's categories. The names are copied to a list so that they can be sorted without
            // touching the store.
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

// Brings the whole header in line with one report. The kind, measure, grouping, limit and style
// come from the choices, but the data source and the scope are read from the store, so the store
// must be up to date before this is called.
void ReportHeader::showReport(const ReportOutput &output, int count, const Choices &choices)
{
    m_title->setText(rawValue(choices.kind));
    m_blurb->setText(blurb(choices.kind));
    m_scope->setText(scopeText(*m_store, count));

    m_map->setVisible(choices.kind == ReportKind::scheduleC);
    // An empty report disables the whole group, the category mapping button included.
    m_buttons->setEnabled(count > 0);

    m_source->setCurrentIndex(int(std::find(allReportSources.begin(), allReportSources.end(), m_store->reportSource())
                                  - allReportSources.begin()));
    // A picker's index is set even while its box is hidden, so it is already right when a later
    // report kind shows it again.
    m_measureBox->setVisible(showsMeasure(choices.kind));
    m_measure->setCurrentIndex(position(choices.measure));
    m_groupingBox->setVisible(showsGrouping(choices.kind));
    m_grouping->setCurrentIndex(position(choices.grouping));
    m_topNBox->setVisible(showsTopN(choices.kind));
    // A limit that is none of the choices (edited by hand) leaves the picker blank.
    m_topN->setCurrentIndex(m_topN->findData(choices.topN));

    const QList<ChartStyle> styles = output.chart ? output.chart->styles : QList<ChartStyle>{};
    // One style or none leaves nothing to choose, so the picker appears from two styles on.
    if (styles.size() >= 2) {
        rebuildStylePicker(styles);
        // A chosen style that this chart does not offer falls back in the picker to the first one
        // offered; the caller's choice is left as it is. With A and B on offer and C chosen, index
        // 0 is marked.
        const ChartStyle effective = styles.contains(choices.style) ? choices.style : styles.first();
        m_style->setCurrentIndex(int(styles.indexOf(effective)));
        m_styleHolder->show();
    } else {
        rebuildStylePicker({});
        m_styleHolder->hide();
    }

    m_noteRow->setVisible(output.note.has_value());
    m_note->setText(output.note.value_or(QString()));
}

// Keeps the existing picker when the styles are the same. That matters if a receiver of
// styleChosen calls showReport directly: the picker whose signal is still being delivered is then
// not deleted under it.
void ReportHeader::rebuildStylePicker(const QList<ChartStyle> &styles)
{
    if (m_style && styles == m_styles)
        return;
    delete m_style;
    m_style = nullptr;
    // Must change together with the picker, because the handler below turns an index into a style
    // through m_styles.
    m_styles = styles;
    if (styles.isEmpty())
        return;
    m_style = new SegmentedPicker(QStringLiteral("Chart type"), rawValues(styles), m_styleHolder);
    m_style->setObjectName(QStringLiteral("reportChartStyle"));
    m_style->setToolTip(QStringLiteral("Chart type"));
    connect(m_style, &SegmentedPicker::activated, this, [this](int index) {
        if (index >= 0 && index < m_styles.size())
            Q_EMIT styleChosen(m_styles.at(index));
    });
    m_styleHolder->layout()->addWidget(m_style);
}

} // namespace bw
