#include "ReportChartView.h"

#include "store/Fmt.h"

#include "app/widgets/Style.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPainterPath>
#include <QPieSeries>
#include <QPieSlice>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QGraphicsSimpleTextItem>
#include <QScrollArea>
#include <QStackedBarSeries>
#include <QVBoxLayout>
#include <QBarSeries>

#include <algorithm>
#include <cmath>

namespace bw {

namespace {

// The toolkit gives the row names of horizontal bars at most this share of the chart's width and
// cuts off the start of anything wider.
constexpr double rowNameShare = 0.4;

// A category axis needs distinct names: a label left without a mark becomes a run of
// zero-width spaces as long as its position, which draws nothing.
QString unmarked(int position)
{
    return QString(position + 1, QChar(0x200B));
}

QColor axisTextColor(const QWidget *widget)
{
    return Style::secondaryColor(widget->palette());
}

QColor gridColor(const QWidget *widget)
{
    QColor color = widget->palette().color(QPalette::WindowText);
    color.setAlphaF(0.12f);
    return color;
}

// The category labels with only the marked ones drawn, so that crowded labels never overlap.
QStringList thinnedLabels(const QStringList &labels, bool printing)
{
    const QList<int> marked = ReportChartView::markedLabels(int(labels.size()), printing);
    QStringList shown;
    for (int i = 0; i < labels.size(); ++i)
        shown << (marked.contains(i) ? labels.at(i) : unmarked(i));
    return shown;
}

// The value axis of bar and line charts: round ticks labelled in the short money form. A
// category axis, because a value axis cannot format its labels that way; equal texts are told
// apart by trailing zero-width spaces.
QCategoryAxis *amountAxis(const QWidget *widget, double low, double high)
{
    auto *amounts = new QCategoryAxis;
    amounts->setTruncateLabels(false);
    const QList<double> values = ReportChartView::ticks(low, high);
    amounts->setRange(values.first(), values.last());
    amounts->setStartValue(values.first() - (values.last() - values.first()) * 1e-9);
    amounts->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    QStringList used;
    for (double v : values) {
        QString text = ReportChartView::shortMoney(v);
        while (used.contains(text))
            text += QChar(0x200B);
        used << text;
        amounts->append(text, v);
    }
    amounts->setLabelsFont(Style::caption2Font());
    amounts->setLabelsColor(axisTextColor(widget));
    amounts->setGridLineColor(gridColor(widget));
    return amounts;
}

// A small point symbol of its own shape for each series of a line chart.
QImage marker(int index, const QColor &color)
{
    const int size = 9;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    const QRectF box(1, 1, size - 2, size - 2);
    switch (index % 6) {
    case 0:
        p.drawEllipse(box);
        break;
    case 1:
        p.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
        break;
    case 2: {
        QPainterPath triangle;
        triangle.moveTo(box.center().x(), box.top());
        triangle.lineTo(box.bottomRight());
        triangle.lineTo(box.bottomLeft());
        triangle.closeSubpath();
        p.drawPath(triangle);
        break;
    }
    case 3: {
        QPainterPath diamond;
        diamond.moveTo(box.center().x(), box.top());
        diamond.lineTo(box.right(), box.center().y());
        diamond.lineTo(box.center().x(), box.bottom());
        diamond.lineTo(box.left(), box.center().y());
        diamond.closeSubpath();
        p.drawPath(diamond);
        break;
    }
    case 4: {
        p.setPen(QPen(color, 2));
        p.drawLine(box.topLeft(), box.bottomRight());
        p.drawLine(box.topRight(), box.bottomLeft());
        break;
    }
    default: {
        QPainterPath triangle;
        triangle.moveTo(box.topLeft());
        triangle.lineTo(box.topRight());
        triangle.lineTo(box.center().x(), box.bottom());
        triangle.closeSubpath();
        p.drawPath(triangle);
        break;
    }
    }
    return image;
}

// The pie's legend: a swatch and a text per slice, one under the other. Drawn here rather than
// by the chart library, whose legend reads its texts as markup (folding the two blanks before
// each share into one) and keeps a wide chart's legend at the chart's edge, far from the ring.
class PieLegend final : public QWidget
{
public:
    PieLegend(const QStringList &texts, const QList<QColor> &colors, QWidget *parent)
        : QWidget(parent), m_texts(texts), m_colors(colors)
    {
        setObjectName(QStringLiteral("pieLegend"));
        setFont(Style::captionFont());
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    }

    QStringList texts() const { return m_texts; }

    QSize sizeHint() const override
    {
        int width = 0;
        for (const QString &text : m_texts)
            width = std::max(width, fontMetrics().horizontalAdvance(text));
        return QSize(swatch + swatchGap + width + 1, rowHeight() * int(m_texts.size()));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int row = rowHeight();
        // Centred on the ring's height.
        int y = std::max(0, (height() - row * int(m_texts.size())) / 2);
        for (qsizetype i = 0; i < m_texts.size(); ++i, y += row) {
            p.setPen(Qt::NoPen);
            p.setBrush(m_colors.at(i));
            p.drawEllipse(QRectF(0, y + (row - swatch) / 2.0, swatch, swatch));
            p.setPen(palette().color(QPalette::WindowText));
            const QString text = fontMetrics().elidedText(m_texts.at(i), Qt::ElideMiddle, width() - swatch - swatchGap);
            p.drawText(QPointF(swatch + swatchGap, y + (row - fontMetrics().height()) / 2.0 + fontMetrics().ascent()), text);
        }
    }

private:
    static constexpr int swatch = 8;
    static constexpr int swatchGap = 6;
    int rowHeight() const { return fontMetrics().height() + 4; }

    QStringList m_texts;
    QList<QColor> m_colors;
};

} // namespace

ReportChartView::ReportChartView(QWidget *parent, bool printing) : QWidget(parent), m_printing(printing)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

QChart *ReportChartView::chart() const
{
    return m_view ? m_view->chart() : nullptr;
}

// ---- derived values ---------------------------------------------------------------------------

QString ReportChartView::shortMoney(double value)
{
    if (!std::isfinite(value))
        return Fmt::noFigure();
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    const double a = std::abs(value);
    QString number;
    // Past a thousand million millions the millions' digits are the double's rounding noise.
    if (a >= 1e15)
        number = QString::number(a, 'e', 1).remove(u'+');
    else if (a >= 1'000'000)
        number = QString::asprintf("%.1f", a / 1'000'000) + u'M';
    else if (a >= 1'000)
        number = QString::asprintf(a < 10'000 ? "%.1f" : "%.0f", a / 1'000) + u'K';
    else
        number = QString::asprintf("%.0f", a);
    return sign + u'$' + number;
}

QList<QColor> ReportChartView::colors(int n)
{
    static const QList<QColor> palette{
        QColor(0, 122, 255),   // blue
        QColor(52, 199, 89),   // green
        QColor(255, 149, 0),   // orange
        QColor(175, 82, 222),  // purple
        QColor(255, 59, 48),   // red
        QColor(48, 176, 199),  // teal
        QColor(255, 204, 0),   // yellow
        QColor(255, 45, 85),   // pink
        QColor(162, 132, 94),  // brown
        QColor(88, 86, 214),   // indigo
        QColor(0, 199, 190),   // mint
        QColor(50, 173, 230),  // cyan
        QColor(142, 142, 147), // gray
    };
    QList<QColor> result;
    for (int i = 0; i < n; ++i)
        result << palette.at(i % palette.size());
    return result;
}

QStringList ReportChartView::seriesNames(const ReportChart &chart)
{
    QStringList names;
    for (const ReportChartPoint &point : chart.points) {
        if (!names.contains(point.series))
            names << point.series;
    }
    return names;
}

QList<int> ReportChartView::markedLabels(int labelCount, bool printing)
{
    const int limit = printing ? 12 : 16;
    const int step = labelCount <= limit ? 1 : (labelCount + limit - 1) / limit;
    QList<int> marked;
    for (int i = 0; i < labelCount; i += step)
        marked << i;
    return marked;
}

int ReportChartView::rowHeight(const ReportChart &chart)
{
    const int series = chart.seriesCount();
    if (series < 2 || chart.stacked)
        return 22;
    return 12 * series + 8;
}

QList<double> ReportChartView::ticks(double low, double high, int wanted)
{
    low = std::min(low, 0.0);
    high = std::max(high, 0.0);
    if (!(high > low))
        high = low + 1;
    const double rough = (high - low) / std::max(wanted, 1);
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    const double residual = rough / magnitude;
    const double step = (residual <= 1 ? 1 : residual <= 2 ? 2 : residual <= 5 ? 5 : 10) * magnitude;
    const double first = std::floor(low / step) * step;
    const double last = std::ceil(high / step) * step;
    QList<double> result;
    for (int i = 0; first + i * step <= last + step / 2; ++i)
        result << first + i * step;
    return result;
}

// ---- drawing ----------------------------------------------------------------------------------

void ReportChartView::setChart(const ReportChart &data, ChartStyle style)
{
    // Every drawing starts from an empty chart: the series types differ between the styles.
    m_pieLegend = nullptr;
    // The chart owns the label items; it goes with its view below.
    m_periodMarks.clear();
    m_periodLabels.clear();
    m_periodSeries = nullptr;
    if (m_holder) {
        delete m_holder;
        m_holder = nullptr;
        m_view = nullptr;
    }
    delete m_view;
    m_contentHeight = 0;
    m_rowLabels.clear();

    m_view = new QChartView(this);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setStyleSheet(QStringLiteral("background: transparent"));
    QChart *chart = m_view->chart();
    chart->setBackgroundVisible(false);
    // Room for the last amount label, which stands centred on the axis's end.
    chart->setMargins(QMargins(0, 0, 14, 0));
    // On screen the pane pads the chart already: the chart's own frame padding would leave a
    // band of empty space between the headline figures and the legend, and over the table.
    // What stays above is room for the top amount label, which stands centred on the axis's end.
    if (!m_printing)
        chart->layout()->setContentsMargins(0, 8, 0, 0);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setLabelColor(palette().color(QPalette::WindowText));
    chart->legend()->setFont(Style::captionFont());

    const bool horizontal = style == ChartStyle::bar && data.horizontal;
    switch (style) {
    case ChartStyle::bar:
        drawBars(data, horizontal);
        break;
    case ChartStyle::line:
        drawLines(data);
        break;
    case ChartStyle::pie:
        drawPie(data);
        break;
    }

    if (horizontal && !m_printing) {
        // Rows keep their height; a long list scrolls.
        m_contentHeight = std::max(rowHeight(data) * int(data.labels.size()) + 40, 160);
        auto *scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        auto *content = new QWidget(scroll);
        auto *inner = new QHBoxLayout(content);
        inner->setContentsMargins(0, 0, 8, 0);
        m_view->setParent(content);
        m_view->setFixedHeight(m_contentHeight);
        // A short list sits under the headline figures, not centred in a taller area.
        inner->addWidget(m_view, 0, Qt::AlignTop);
        scroll->setWidget(content);
        m_holder = scroll;
        layout()->addWidget(scroll);
    } else if (m_pieLegend) {
        // Ring and legend side by side, the pair centred; fitPie() sizes the ring.
        auto *row = new QWidget(this);
        auto *pair = new QHBoxLayout(row);
        pair->setContentsMargins(0, 0, 0, 0);
        pair->setSpacing(0);
        pair->addStretch(1);
        m_view->setParent(row);
        pair->addWidget(m_view);
        pair->addSpacing(pieLegendGap);
        m_pieLegend->setParent(row);
        pair->addWidget(m_pieLegend);
        pair->addStretch(1);
        m_holder = row;
        layout()->addWidget(row);
        fitPie();
    } else {
        layout()->addWidget(m_view);
    }
    fitRowNames();
}

void ReportChartView::markPeriods(const QStringList &labels, QAbstractSeries *series)
{
    // The toolkit hides a label that overflows the axis's ends or meets its neighbour, so that a
    // chart of two years loses its first month. The axis keeps its own labels, invisible, for the
    // room they take under the plot; every marked label is drawn here at its mark, colliding or not.
    QChart *chart = m_view->chart();
    auto *axis = qobject_cast<QBarCategoryAxis *>(chart->axes(Qt::Horizontal, series).value(0));
    if (!axis)
        return;
    axis->setLabelsColor(Qt::transparent);
    m_periodSeries = series;
    m_periodMarks = markedLabels(int(labels.size()), m_printing);
    for (const int i : std::as_const(m_periodMarks)) {
        auto *item = new QGraphicsSimpleTextItem(labels.at(i), chart);
        item->setFont(axis->labelsFont());
        item->setBrush(axisTextColor(this));
        item->setZValue(10);
        m_periodLabels << item;
    }
    connect(chart, &QChart::plotAreaChanged, this, &ReportChartView::placePeriodLabels);
    placePeriodLabels();
}

void ReportChartView::placePeriodLabels()
{
    if (!m_view || !m_periodSeries || m_periodLabels.size() != m_periodMarks.size())
        return;
    QChart *chart = m_view->chart();
    // Where the axis would put its labels: a little below the plot's bottom edge.
    const double top = chart->plotArea().bottom() + 4;
    for (qsizetype k = 0; k < m_periodLabels.size(); ++k) {
        QGraphicsSimpleTextItem *item = m_periodLabels.at(k);
        const double centre = chart->mapToPosition(QPointF(m_periodMarks.at(k), 0), m_periodSeries).x();
        item->setPos(centre - item->boundingRect().width() / 2, top);
    }
}

QStringList ReportChartView::pieLegendTexts() const
{
    const auto *legend = static_cast<const PieLegend *>(m_pieLegend);
    return legend ? legend->texts() : QStringList();
}

void ReportChartView::fitPie()
{
    if (!m_pieLegend || !m_view)
        return;
    // The ring fills its view (no margins): the view is a square as large as the height allows
    // and the legend's width leaves.
    const int legendWidth = std::min(m_pieLegend->sizeHint().width(), width() / 2);
    m_pieLegend->setFixedWidth(legendWidth);
    const int side = std::max(0, std::min(height(), width() - pieLegendGap - legendWidth));
    m_view->setFixedSize(side, side);
}

void ReportChartView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitRowNames();
    fitPie();
}

void ReportChartView::fitRowNames()
{
    if (m_rowLabels.isEmpty() || !m_view)
        return;
    const QList<QAbstractAxis *> axes = m_view->chart()->axes(Qt::Vertical);
    auto *categories = axes.isEmpty() ? nullptr : qobject_cast<QBarCategoryAxis *>(axes.first());
    if (!categories)
        return;
    // The view itself is laid out later than this widget; the scroll bar takes a little more.
    const int width = std::max(m_view->width(), this->width() - 24);
    const int room = std::max(60, int(width * rowNameShare) - 16);
    const QStringList names = rowNames(m_rowLabels, QFontMetrics(m_rowFont), room);
    if (names != categories->categories())
        categories->setCategories(names);
}

QStringList ReportChartView::rowNames(const QStringList &labels, const QFontMetrics &metrics, int width)
{
    // Drawn whole, a long name runs out of the chart's leading edge and loses its start; the
    // toolkit's own shortening leaves nothing but "...". The middle goes, so an account keeps
    // its institution's first words and its own name's last. The axis takes each name once: a
    // shortened name that meets another stays whole.
    QStringList names;
    for (const QString &label : labels) {
        const QString shown = metrics.elidedText(label, Qt::ElideMiddle, width);
        names << (names.contains(shown) || labels.contains(shown) ? label : shown);
    }
    return names;
}

void ReportChartView::drawBars(const ReportChart &data, bool horizontal)
{
    QChart *chart = m_view->chart();
    const QStringList series = seriesNames(data);
    const QList<QColor> palette = colors(int(series.size()));
    const bool stack = data.stacked || data.seriesCount() == 1;

    QStringList labels = data.labels;
    if (horizontal && m_printing && labels.size() > 12)
        labels.resize(12);
    // Horizontal bars stack their categories upwards from the axis's origin, and the axis's
    // reverse flag does not turn the drawing over (Qt 6.4): the rows are handed over last first
    // so that the first label stands at the top.
    if (horizontal)
        std::reverse(labels.begin(), labels.end());

    QList<QBarSet *> sets;
    for (int s = 0; s < series.size(); ++s) {
        auto *set = new QBarSet(series.at(s));
        set->setColor(palette.at(s));
        set->setBorderColor(palette.at(s));
        for (qsizetype i = 0; i < labels.size(); ++i)
            set->append(0);
        sets << set;
    }
    // Low and high ends of every category's bars, for the amount axis.
    QList<double> up(labels.size(), 0), down(labels.size(), 0);
    for (const ReportChartPoint &point : data.points) {
        const qsizetype at = labels.indexOf(point.label);
        // A value that is not a number has no bar; its label says so (shownLabels).
        if (at < 0 || std::isnan(point.value))
            continue;
        QBarSet *set = sets.at(series.indexOf(point.series));
        set->replace(int(at), set->at(int(at)) + point.value);
    }
    double low = 0, high = 0;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        for (QBarSet *set : sets) {
            const double v = set->at(int(i));
            if (stack)
                (v < 0 ? down[i] : up[i]) += v;
            else {
                low = std::min(low, v);
                high = std::max(high, v);
            }
        }
        low = std::min(low, down.at(i));
        high = std::max(high, up.at(i));
    }

    QAbstractBarSeries *bars = nullptr;
    if (horizontal)
        bars = stack ? static_cast<QAbstractBarSeries *>(new QHorizontalStackedBarSeries)
                     : static_cast<QAbstractBarSeries *>(new QHorizontalBarSeries);
    else
        bars = stack ? static_cast<QAbstractBarSeries *>(new QStackedBarSeries)
                     : static_cast<QAbstractBarSeries *>(new QBarSeries);
    // Side by side within a horizontal row, the toolkit draws the first set lowest: the sets go in
    // last first so that the first series (the older year) stands at the top, in the order the
    // legend and the printed page read. The legend is turned back to the series order.
    const bool sideBySideRows = horizontal && !stack;
    if (sideBySideRows)
        std::reverse(sets.begin(), sets.end());
    bars->append(sets);
    bars->setBarWidth(stack ? 0.7 : 0.85);
    chart->addSeries(bars);
    chart->legend()->setReverseMarkers(sideBySideRows);

    labels = data.shownLabels(labels);
    auto *categories = new QBarCategoryAxis;
    // Labels are drawn whole; the toolkit would otherwise shorten them to "..." when crowded.
    categories->setTruncateLabels(false);
    if (horizontal) {
        QFont font = Style::captionFont();
        if (m_printing)
            font.setPointSizeF(7);
        categories->append(labels);
        if (!m_printing) {
            m_rowLabels = labels;
            m_rowFont = font;
        }
        categories->setGridLineVisible(false);
        categories->setLabelsFont(font);
    } else {
        categories->append(thinnedLabels(labels, m_printing));
        categories->setLabelsFont(Style::caption2Font());
        categories->setGridLineColor(gridColor(this));
    }
    categories->setLabelsColor(axisTextColor(this));
    chart->addAxis(categories, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    bars->attachAxis(categories);
    if (!horizontal)
        markPeriods(labels, bars);

    QCategoryAxis *amounts = amountAxis(this, low, high);
    chart->addAxis(amounts, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    bars->attachAxis(amounts);

    chart->legend()->setVisible(data.seriesCount() >= 2);
}

void ReportChartView::drawLines(const ReportChart &data)
{
    QChart *chart = m_view->chart();
    const QStringList series = seriesNames(data);
    const QList<QColor> palette = colors(int(series.size()));

    QList<QLineSeries *> lines;
    for (int s = 0; s < series.size(); ++s) {
        auto *line = new QLineSeries;
        line->setName(series.at(s));
        line->setColor(palette.at(s));
        QPen pen(palette.at(s), 2);
        line->setPen(pen);
        line->setLightMarker(marker(s, palette.at(s)));
        line->setMarkerSize(9);
        lines << line;
    }
    double low = 0, high = 0;
    for (const ReportChartPoint &point : data.points) {
        const qsizetype at = data.labels.indexOf(point.label);
        if (at < 0 || std::isnan(point.value))
            continue;
        lines.at(series.indexOf(point.series))->append(double(at), point.value);
        low = std::min(low, point.value);
        high = std::max(high, point.value);
    }
    for (QLineSeries *line : lines)
        chart->addSeries(line);

    auto *categories = new QBarCategoryAxis;
    categories->setTruncateLabels(false);
    categories->append(thinnedLabels(data.shownLabels(data.labels), m_printing));
    categories->setLabelsFont(Style::caption2Font());
    categories->setLabelsColor(axisTextColor(this));
    categories->setGridLineColor(gridColor(this));
    chart->addAxis(categories, Qt::AlignBottom);

    QCategoryAxis *amounts = amountAxis(this, low, high);
    chart->addAxis(amounts, Qt::AlignLeft);
    for (QLineSeries *line : lines) {
        line->attachAxis(categories);
        line->attachAxis(amounts);
    }
    if (!lines.isEmpty())
        markPeriods(data.labels, lines.first());
    chart->legend()->setVisible(data.seriesCount() >= 2);
}

void ReportChartView::drawPie(const ReportChart &data)
{
    QChart *chart = m_view->chart();
    const QList<ReportChartPoint> slices = data.pieSlices();
    double total = 0;
    for (const ReportChartPoint &slice : slices)
        total += slice.value;
    const QList<QColor> sliceColors = colors(int(slices.size()));

    auto *pie = new QPieSeries;
    pie->setHoleSize(0.5);
    pie->setPieSize(1.0);
    for (int i = 0; i < slices.size(); ++i) {
        QString text = slices.at(i).label + QStringLiteral("  ");
        if (total > 0)
            text += QString::asprintf("%.0f%%", slices.at(i).value / total * 100);
        QPieSlice *slice = pie->append(text, slices.at(i).value);
        slice->setColor(sliceColors.at(i));
        // A thin gap of the background between neighbouring sectors.
        slice->setBorderColor(palette().color(QPalette::Window));
        slice->setBorderWidth(1);
        slice->setLabelVisible(false);
    }
    chart->addSeries(pie);
    chart->legend()->setVisible(false);
    // The ring reaches the view's edges, so the legend's distance is the gap beside the view.
    chart->setMargins(QMargins());
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    QStringList texts;
    for (QPieSlice *slice : pie->slices())
        texts << slice->label();
    m_pieLegend = new PieLegend(texts, sliceColors, this);
}

} // namespace bw
