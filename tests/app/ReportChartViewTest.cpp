#include "app/reportspane/ReportChartView.h"
#include "app/reportspane/ReportsPane.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QCategoryAxis>
#include <QChart>
#include <QFontMetrics>
#include <QGraphicsSimpleTextItem>
#include <QChartView>
#include <QCoreApplication>
#include <QImage>
#include <QLegend>
#include <QPieSeries>

#include <gtest/gtest.h>

#include <cmath>

using namespace bw;

namespace {

ReportChart chartOf(std::initializer_list<std::tuple<const char *, const char *, double>> points)
{
    ReportChart chart;
    for (const auto &[label, series, value] : points) {
        ReportChartPoint p;
        p.label = QString::fromUtf8(label);
        p.series = QString::fromUtf8(series);
        p.value = value;
        chart.points << p;
        if (!chart.labels.contains(p.label))
            chart.labels << p.label;
    }
    chart.styles = {ChartStyle::bar, ChartStyle::line, ChartStyle::pie};
    return chart;
}

} // namespace

TEST(ReportChartView, ShortMoney)
{
    const std::pair<double, const char *> cases[] = {
        {0, "$0"},          {-0.0, "$0"},        {-0.4, "-$0"},      {999.6, "$1000"},    {999'999, "$1000K"},
        {9'999, "$10.0K"},  {10'000, "$10K"},    {1'234, "$1.2K"},   {-2'500, "-$2.5K"},  {1'000'000, "$1.0M"},
        {-1'234'567, "-$1.2M"}, {1'500'000, "$1.5M"},
        // Past where the millions' digits would be the double's noise, and no figure at all.
        {4e37, "$4.0e37"},  {-1.5e20, "-$1.5e20"}, {std::nan(""), "\u2013"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(ReportChartView::shortMoney(value), QString::fromUtf8(text)) << value;
}

// A figure too large to hold has no mark; its label says so, and the amount axis is made of
// the marks that can be drawn.
TEST(ReportChartView, AValueThatIsNotANumberHasNoMarkAndItsLabelSaysSo)
{
    const double nan = std::nan("");
    const ReportChart chart = chartOf({{"Jan", "Spent", 4e37}, {"Jan", "Money In", 0}, {"Feb", "Spent", 10},
                                       {"Feb", "Money In", 1000}, {"Mar", "Spent", nan}, {"Mar", "Money In", 0}});
    EXPECT_EQ(chart.shownLabels(chart.labels), (QStringList{u"Jan"_qs, u"Feb"_qs, u"Mar (\u2013)"_qs}));
    for (const ChartStyle style : {ChartStyle::bar, ChartStyle::line}) {
        SCOPED_TRACE(int(style));
        ReportChartView view;
        view.resize(600, 300);
        view.setChart(chart, style);
        QStringList amounts, categories;
        for (QAbstractAxis *axis : view.chartView()->chart()->axes()) {
            if (auto *a = qobject_cast<QCategoryAxis *>(axis))
                amounts = a->categoriesLabels();
            else if (auto *c = qobject_cast<QBarCategoryAxis *>(axis))
                categories = c->categories();
        }
        EXPECT_EQ(amounts, (QStringList{u"$0"_qs, u"$1.0e37"_qs, u"$2.0e37"_qs, u"$3.0e37"_qs, u"$4.0e37"_qs}));
        EXPECT_EQ(categories, (QStringList{u"Jan"_qs, u"Feb"_qs, u"Mar (\u2013)"_qs}));
        for (QAbstractSeries *series : view.chartView()->chart()->series()) {
            if (auto *bars = qobject_cast<QAbstractBarSeries *>(series)) {
                for (QBarSet *set : bars->barSets()) {
                    for (int i = 0; i < set->count(); ++i)
                        EXPECT_FALSE(std::isnan(set->at(i)));
                }
            }
        }
    }
}

TEST(ReportChartView, ColorsRepeatAfterThirteen)
{
    const QList<QColor> colors = ReportChartView::colors(14);
    ASSERT_EQ(colors.size(), 14);
    EXPECT_EQ(colors.at(13), colors.at(0));
    EXPECT_NE(colors.at(12), colors.at(0));
}

TEST(ReportChartView, MarkedCategoryLabels)
{
    auto marks = [](int count, bool printing) { return ReportChartView::markedLabels(count, printing); };
    EXPECT_EQ(marks(16, false).size(), 16);
    EXPECT_EQ(marks(17, false), (QList<int>{0, 2, 4, 6, 8, 10, 12, 14, 16}));
    EXPECT_EQ(marks(30, false).size(), 15);
    EXPECT_EQ(marks(12, true).size(), 12);
    EXPECT_EQ(marks(13, true).size(), 7);
    EXPECT_EQ(marks(25, true), (QList<int>{0, 3, 6, 9, 12, 15, 18, 21, 24}));
    EXPECT_TRUE(marks(0, false).isEmpty());
}

TEST(ReportChartView, HorizontalRowsAndTheirHeight)
{
    ReportChart three = chartOf({{"a", "x", 1}, {"a", "y", 2}, {"a", "z", 3}});
    three.horizontal = true;
    EXPECT_EQ(ReportChartView::rowHeight(three), 44);
    three.stacked = true;
    EXPECT_EQ(ReportChartView::rowHeight(three), 22);

    ReportChart forty;
    forty.horizontal = true;
    forty.styles = {ChartStyle::bar};
    for (int i = 0; i < 40; ++i) {
        ReportChartPoint p;
        p.label = QStringLiteral("Merchant %1").arg(i);
        p.series = u"Spent"_qs;
        p.value = 100 - i;
        forty.points << p;
        forty.labels << p.label;
    }
    ReportChartView screen;
    screen.setChart(forty, ChartStyle::bar);
    EXPECT_EQ(screen.contentHeight(), 22 * 40 + 40);
    ASSERT_EQ(screen.chart()->series().size(), 1);
    EXPECT_EQ(screen.chart()->series().first()->type(), QAbstractSeries::SeriesTypeHorizontalStackedBar);
    EXPECT_FALSE(screen.chart()->legend()->isVisible());

    ReportChartView print(nullptr, true);
    print.setChart(forty, ChartStyle::bar);
    auto *bars = static_cast<QAbstractBarSeries *>(print.chart()->series().first());
    EXPECT_EQ(bars->barSets().first()->count(), 12);

    forty.labels.resize(3);
    forty.points.resize(3);
    screen.setChart(forty, ChartStyle::bar);
    EXPECT_EQ(screen.contentHeight(), 160);

    // A short list taller than its rows need sits at the top, right under the headline figures.
    screen.resize(600, 400);
    screen.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(screen.chartView()->height(), 160);
    EXPECT_EQ(screen.chartView()->y(), 0);
}

TEST(ReportChartView, EachStyleDrawsItsSeries)
{
    ReportChart two = chartOf({{"Jan", "Spent", 10}, {"Jan", "Money In", 20}, {"Feb", "Spent", 5}});
    two.horizontal = true;   // lines and pies ignore it
    ReportChartView view;
    view.setChart(two, ChartStyle::line);
    ASSERT_EQ(view.chart()->series().size(), 2);
    EXPECT_EQ(view.chart()->series().first()->type(), QAbstractSeries::SeriesTypeLine);
    EXPECT_TRUE(view.chart()->legend()->isVisible());

    two.horizontal = false;
    view.setChart(two, ChartStyle::bar);
    EXPECT_EQ(view.chart()->series().first()->type(), QAbstractSeries::SeriesTypeBar);
    two.stacked = true;
    view.setChart(two, ChartStyle::bar);
    EXPECT_EQ(view.chart()->series().first()->type(), QAbstractSeries::SeriesTypeStackedBar);

    view.setChart(two, ChartStyle::pie);
    auto *pie = static_cast<QPieSeries *>(view.chart()->series().first());
    ASSERT_EQ(pie->count(), 3);
    EXPECT_EQ(pie->slices().first()->label(), u"Jan  57%"_qs);
    EXPECT_EQ(pie->slices().last()->label(), u"Feb  14%"_qs);
    EXPECT_EQ(pie->holeSize(), 0.5);
}

// The pie's legend stands 16 points beside the ring, whatever the chart's width, and shows each
// text as written: the slice's label, two blanks, its share.
TEST(ReportChartView, PieLegendStandsBesideTheRingWithItsTextsWhole)
{
    const ReportChart chart = chartOf({{"Shopping & Retail", "x", 60}, {"Fuel", "x", 30}, {"<b>Tools</b>", "x", 10}});
    ReportChartView view;
    view.setChart(chart, ChartStyle::pie);
    EXPECT_EQ(view.pieLegendTexts(),
              (QStringList{u"Shopping & Retail  60%"_qs, u"Fuel  30%"_qs, u"<b>Tools</b>  10%"_qs}));
    for (const QSize size : {QSize(900, 260), QSize(520, 300)}) {
        SCOPED_TRACE(size.width());
        view.resize(size);
        view.show();
        QCoreApplication::processEvents();
        QWidget *ringView = view.chartView();
        QWidget *legend = view.pieLegend();
        ASSERT_TRUE(ringView && legend);
        const QRect ring(ringView->mapTo(&view, QPoint(0, 0)), ringView->size());
        const QRect beside(legend->mapTo(&view, QPoint(0, 0)), legend->size());
        EXPECT_EQ(beside.left() - (ring.right() + 1), ReportChartView::pieLegendGap);
        EXPECT_GE(beside.width(), legend->sizeHint().width());
        EXPECT_LE(beside.right(), view.width() - 1);
        // The ring is drawn out to its view's trailing edge: the gap is the distance to the legend.
        const QImage image = ringView->grab().toImage();
        int rightmost = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = image.width() - 1; x > rightmost; --x) {
                if (image.pixelColor(x, y).saturation() > 100) {
                    rightmost = x;
                    break;
                }
            }
        }
        EXPECT_GE(rightmost, image.width() - 3);
    }
}

// Every marked period label is drawn at its mark, the first and the last month of a two-year
// chart too, where the chart library would hide a label that reaches past the axis's ends.
TEST(ReportChartView, EveryMarkedPeriodLabelIsDrawnAtItsMark)
{
    ReportChart chart;
    for (int m = 0; m < 27; ++m) {
        const QString label = QDate(2023, 1, 1).addMonths(m).toString(u"MMM ''yy"_qs);
        chart.labels << label;
        ReportChartPoint point;
        point.label = label;
        point.series = u"Spent"_qs;
        point.value = 1000.0 + 100 * (m % 5);
        chart.points << point;
    }
    for (const ChartStyle style : {ChartStyle::bar, ChartStyle::line}) {
        SCOPED_TRACE(int(style));
        ReportChartView view;
        view.resize(640, 280);
        view.setChart(chart, style);
        view.show();
        QCoreApplication::processEvents();
        const QList<int> marks = ReportChartView::markedLabels(27, false);
        ASSERT_EQ(marks.first(), 0);
        ASSERT_EQ(marks.last(), 26);
        const QList<QGraphicsSimpleTextItem *> items = view.periodLabels();
        ASSERT_EQ(items.size(), marks.size());
        const QRectF plot = view.chart()->plotArea();
        QAbstractSeries *series = view.chart()->series().first();
        for (qsizetype k = 0; k < items.size(); ++k) {
            SCOPED_TRACE(k);
            const QGraphicsSimpleTextItem *item = items.at(k);
            EXPECT_EQ(item->text(), chart.labels.at(marks.at(k)));
            EXPECT_TRUE(item->isVisible());
            const QRectF box = item->sceneBoundingRect();
            EXPECT_NEAR(box.center().x(), view.chart()->mapToPosition(QPointF(marks.at(k), 0), series).x(), 1.0);
            EXPECT_GE(box.top(), plot.bottom());
            EXPECT_LE(box.bottom(), view.chartView()->height());
            EXPECT_GE(box.left(), 0);
            EXPECT_LE(box.right(), view.chartView()->width());
        }
        // The axis's own labels, which the library may hide, are not what the reader sees.
        auto *axis = qobject_cast<QBarCategoryAxis *>(view.chart()->axes(Qt::Horizontal).first());
        ASSERT_NE(axis, nullptr);
        EXPECT_EQ(axis->labelsColor().alpha(), 0);
    }
}

TEST(ReportChartView, EffectiveStyle)
{
    ReportChart chart;
    chart.styles = {ChartStyle::bar, ChartStyle::pie};
    EXPECT_EQ(ReportsPane::effectiveStyle(chart, ChartStyle::line), ChartStyle::bar);
    EXPECT_EQ(ReportsPane::effectiveStyle(chart, ChartStyle::pie), ChartStyle::pie);
}

// Horizontal bars are read from the top: the first label (the largest category, the first of the
// largest transactions) must be drawn as the topmost row. Checked on the picture, because the
// axis can claim an order that the drawing does not follow.
TEST(ReportChartView, HorizontalBarsDrawTheFirstLabelAtTheTop)
{
    ReportChart chart = chartOf({{"First", "Spent", 100}, {"Second", "Spent", 50}, {"Third", "Spent", 10}});
    chart.horizontal = true;
    ReportChartView view;
    view.resize(500, 260);
    view.setChart(chart, ChartStyle::bar);
    view.show();
    QCoreApplication::processEvents();

    const QImage image = view.chartView()->grab().toImage();
    const QColor blue = ReportChartView::colors(1).first();
    // The bars as bands of rows holding the series colour, top to bottom, with their widths.
    QList<int> widths;
    bool inBand = false;
    for (int y = 0; y < image.height(); ++y) {
        int width = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - blue.red()) < 8 && std::abs(c.green() - blue.green()) < 8
                && std::abs(c.blue() - blue.blue()) < 8)
                ++width;
        }
        if (width > 0 && !inBand)
            widths << width;
        else if (width > 0)
            widths.last() = std::max(widths.last(), width);
        inBand = width > 0;
    }
    ASSERT_EQ(widths.size(), 3);
    EXPECT_GT(widths.at(0), widths.at(1));
    EXPECT_GT(widths.at(1), widths.at(2));
}

// Series side by side in a horizontal row (Year over Year) read top to bottom in the legend's
// order, as on paper: the older year's bar stands above the newer one's, and the legend names the
// older year first (leftmost).
TEST(ReportChartView, SideBySideRowsFollowTheLegendsOrder)
{
    ReportChart chart = chartOf({{"Food", "2024", 100}, {"Food", "2025", 80}, {"Fuel", "2024", 60}, {"Fuel", "2025", 70}});
    chart.horizontal = true;
    ReportChartView view;
    view.resize(600, 320);
    view.setChart(chart, ChartStyle::bar);
    view.show();
    QCoreApplication::processEvents();

    const QImage image = view.chartView()->grab().toImage();
    const QList<QColor> colors = ReportChartView::colors(2);
    const auto near = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) < 8 && std::abs(a.green() - b.green()) < 8 && std::abs(a.blue() - b.blue()) < 8;
    };
    // Per series colour: the first row (top to bottom) holding more than a legend swatch of it,
    // i.e. its first bar, and the leftmost column where it shows at all above the bars (its swatch).
    struct Seen
    {
        int firstBarRow = -1;
        int swatchColumn = -1;
    };
    Seen seen[2];
    for (int y = 0; y < image.height(); ++y) {
        for (int s = 0; s < 2; ++s) {
            int run = 0, first = -1;
            for (int x = 0; x < image.width(); ++x) {
                if (near(image.pixelColor(x, y), colors.at(s))) {
                    ++run;
                    if (first < 0)
                        first = x;
                }
            }
            if (run > 30 && seen[s].firstBarRow < 0)
                seen[s].firstBarRow = y;
            if (run > 0 && run <= 30 && seen[s].firstBarRow < 0 && seen[s].swatchColumn < 0)
                seen[s].swatchColumn = first;
        }
    }
    ASSERT_GE(seen[0].firstBarRow, 0);
    ASSERT_GE(seen[1].firstBarRow, 0);
    EXPECT_LT(seen[0].firstBarRow, seen[1].firstBarRow);
    ASSERT_GE(seen[0].swatchColumn, 0);
    ASSERT_GE(seen[1].swatchColumn, 0);
    EXPECT_LT(seen[0].swatchColumn, seen[1].swatchColumn);
}

// Long row names of horizontal bars lose their middle to fit the room beside the bars, each
// name still its own: the axis takes a name only once.
TEST(ReportChartView, LongRowNamesAreShortenedInTheMiddleAndStayApart)
{
    const QFontMetrics metrics(QApplication::font());
    const QString a = u"Great Northern National Bank and Trust · Cash Back Everyday Mastercard"_qs;
    const QString b = u"Great Northern National Bank and Trust · Kids College Fund Savings"_qs;
    const int room = metrics.horizontalAdvance(u"Great Northern National"_qs);
    const QStringList names = ReportChartView::rowNames({a, b, u"Gas"_qs}, metrics, room);
    ASSERT_EQ(names.size(), 3);
    EXPECT_TRUE(names.at(0).startsWith(u"Great"_qs) && names.at(0).endsWith(u"card"_qs)) << names.at(0).toStdString();
    EXPECT_TRUE(names.at(1).endsWith(u"Savings"_qs)) << names.at(1).toStdString();
    EXPECT_LE(metrics.horizontalAdvance(names.at(0)), room);
    EXPECT_EQ(names.at(2), u"Gas"_qs);

    // Two names that would shorten to the same text: the second stays whole.
    const QString c = a.left(30) + u" middle one "_qs + a.right(20);
    const QString d = a.left(30) + u" middle two "_qs + a.right(20);
    const QStringList clash = ReportChartView::rowNames({c, d}, metrics, room);
    EXPECT_NE(clash.at(0), clash.at(1));
    EXPECT_EQ(clash.at(1), d);

    // On screen the axis shows the shortened names, and shortens them again for a narrower chart.
    ReportChart chart = chartOf({{"Great Northern National Bank and Trust · Cash Back Everyday Mastercard", "x", 5},
                                 {"First Community Federal Credit Union of the Valley · Savings", "x", 3}});
    chart.horizontal = true;
    ReportChartView view;
    view.resize(900, 300);
    view.setChart(chart, ChartStyle::bar);
    view.show();
    QCoreApplication::processEvents();
    auto widest = [&] {
        auto *axis = qobject_cast<QBarCategoryAxis *>(view.chart()->axes(Qt::Vertical).first());
        int w = 0;
        for (const QString &name : axis->categories())
            w = std::max(w, QFontMetrics(axis->labelsFont()).horizontalAdvance(name));
        return w;
    };
    const int wide = widest();
    EXPECT_LE(wide, 900 * 2 / 5);
    view.resize(450, 300);
    QCoreApplication::processEvents();
    EXPECT_LT(widest(), wide);
    EXPECT_LE(widest(), 450 * 2 / 5);
}
