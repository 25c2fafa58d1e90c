/*
 * Turns one computed report into letter-sized pages and sends them to a PDF or a printer. The
 * table's width picks the orientation, which fixes how many table lines fit on the first and later
 * pages, and pages() cuts the table by those counts. drawPage() then draws one page in points,
 * with the title block on page 1 only, while pdf() and print() set up the device and step through
 * the pages. No page layout is stored: each step works it out again from the public fields, so
 * these must not change while pages are drawn. The line counts and the drawing code must agree on
 * heights.
 */
#include "ReportPages.h"

#include "ReportChartView.h"
#include "ReportPrintChart.h"

#include "store/Fmt.h"

#include <QBuffer>
#include <QDateTime>
#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <cmath>

namespace bw {

namespace {

// US letter, 8.5 by 11 inches at 72 points each. With 36 points of margin the content is 540 wide
// in portrait and 720 in landscape.
constexpr double portraitWidth = 612;
constexpr double portraitHeight = 792;
// Wider than the 540 points of portrait content on purpose of the layout: a table 580 points wide
// stays in portrait and is shrunk by tableScale() rather than turned.
constexpr double landscapeThreshold = 600;
// Must stay twice cellPadding: landscape() and tableScale() count with this value, while
// drawTable() lays the columns out with cellPadding itself.
constexpr double columnAllowance = 8;   // a column's width plus its padding on both sides
// What pagination allows for the header row and its divider.
constexpr double tableHeader = 24;
// The note's size in points.
constexpr double noteSize = 8;

// Paper is white and print has no colours: secondary text is a lighter black.
const QColor ink(0, 0, 0);
const QColor secondaryInk(0, 0, 0, 150);

// Sizes are in page points whatever the device: a printer's painter is scaled from points to
// its own pixels, so a font is given the size that comes out right after that scaling.
QFont printFont(const QPainter &painter, double points, QFont::Weight weight = QFont::Normal)
{
    QFont font;
    // On a 600-dpi printer 9 points become 1.08, which the device sets as 9 pixels; the painter's
    // scale of 600/72 then makes them 75 pixels, an eighth of an inch. At 72 dpi the size stays as
    // given.
    font.setPointSizeF(points * 72.0 / painter.device()->logicalDpiY());
    font.setWeight(weight);
    return font;
}

// How much larger than printed text is set (see PrintableReport::drawText()): sizes to a
// twentieth of a point.
constexpr double fineScale = 20;

QFont enlarged(QFont font)
{
    // 8.5 points become 170 and 5.6 become 112, so rounding to a whole pixel costs at most a small
    // fraction of the size.
    font.setPointSizeF(font.pointSizeF() * fineScale);
    return font;
}

// Fits the text to the rectangle's width and centres it vertically. The colour is the painter's
// current pen, so callers set that first. A minScale of 1 rules out shrinking and leaves only the
// ellipsis.
void drawFitted(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font, Qt::Alignment align,
                double minScale)
{
    const PrintableReport::FittedLine fitted =
        PrintableReport::fitLine(text, font, rect.width(), minScale, painter.device());
    PrintableReport::drawText(painter, rect, int(align | Qt::AlignVCenter) | Qt::TextSingleLine, fitted.text,
                              fitted.font);
}

double textHeight(const QPainter &painter, const QFont &font)
{
    return QFontMetricsF(font, painter.device()).height();
}

} // namespace

void PrintableReport::drawText(QPainter &painter, const QRectF &rect, int flags, const QString &text, const QFont &font)
{
    // The scale and the large font must not reach the caller, who goes on drawing in page points.
    // The rectangle is multiplied by as much as the painter is scaled down, so the text lands
    // where the caller asked.
    painter.save();
    painter.scale(1 / fineScale, 1 / fineScale);
    painter.setFont(enlarged(font));
    painter.drawText(QRectF(rect.topLeft() * fineScale, rect.size() * fineScale), flags, text);
    painter.restore();
}

double PrintableReport::advance(const QString &text, const QFont &font, QPaintDevice *device)
{
    // Measures with the same enlarged font drawText() uses, then divides back to points. Measuring
    // with the plain font would give widths that do not match what is drawn.
    return QFontMetricsF(enlarged(font), device).horizontalAdvance(text) / fineScale;
}

PrintableReport::FittedLine PrintableReport::fitLine(const QString &text, QFont font, double width, double minScale,
                                                     QPaintDevice *device)
{
    // Every new size is derived from this starting size, so rounding does not build up from step
    // to step.
    const double size = font.pointSizeF();
    double natural = advance(text, font, device);
    // Glyph widths need not follow the point size exactly: shrink, measure again and go on in
    // small steps until the text fits or the smallest size is reached.
    double scale = 1;
    while (natural > width && scale > minScale) {
        // The ratio aims straight at the fitting size: 100 points of text in a width of 80 goes to
        // 0.8 at once. When the ratio is closer to 1 than 0.98, the 2 % step applies instead, so
        // each pass makes real progress and the loop ends at minScale at the latest.
        scale = std::max(minScale, std::min(scale * 0.98, scale * width / natural));
        font.setPointSizeF(size * scale);
        natural = advance(text, font, device);
    }
    // Cut only what is still too wide; a hair's breadth of rounding is no reason for an ellipsis.
    if (natural <= width + 0.01)
        return {font, text, natural};
    // The font is enlarged here, so the width must be too. The shortened text is measured again,
    // since it seldom fills the width exactly.
    const QString shown = QFontMetricsF(enlarged(font), device).elidedText(text, Qt::ElideRight, width * fineScale);
    return {font, shown, advance(shown, font, device)};
}

bool PrintableReport::landscape() const
{
    double width = 0;
    // Adds up the widths the columns ask for, before the first one is capped or the others are
    // shrunk.
    for (const ReportColumn &column : output.table.columns)
        width += column.width + columnAllowance;
    return width > landscapeThreshold;
}

QSizeF PrintableReport::pageSize() const
{
    return landscape() ? QSizeF(portraitHeight, portraitWidth) : QSizeF(portraitWidth, portraitHeight);
}

bool PrintableReport::hasChart() const
{
    // A chart without points counts as no chart, both when lines are counted and when page 1 is
    // drawn, so no empty block is left.
    return output.chart && !output.chart->points.isEmpty();
}

double PrintableReport::noteHeight(QPaintDevice *device) const
{
    if (!output.note)
        return 0;
    // Measured as on a 72-dpi page unless a device is given.
    QImage page(1, 1, QImage::Format_RGB32);
    // 2835 dots per metre are 72 dots per inch, so one pixel of this image is one point.
    page.setDotsPerMeterX(2835);
    page.setDotsPerMeterY(2835);
    QPaintDevice *on = device ? device : &page;
    QFont font;
    font.setPointSizeF(noteSize * 72.0 / on->logicalDpiY());
    const QFontMetricsF metrics(enlarged(font), on);
    const double width = (pageSize().width() - 2 * margin) * fineScale;
    // The width is the page's content width in enlarged units and the height is practically
    // unlimited, so only word wrap decides the number of lines.
    const QRectF wrapped = metrics.boundingRect(QRectF(0, 0, width, 1e9), Qt::TextWordWrap, *output.note);
    // An empty note has no wrapped height of its own; the font's height makes it count as one
    // line.
    return std::max(wrapped.height(), metrics.height()) / fineScale;
}

int PrintableReport::linesOnFirstPage() const
{
    // Heights here must follow drawFirstPageBlock(): a block that grows there without growing here
    // pushes the last rows towards the footer.
    const double usable = pageSize().height() - 2 * margin - footerHeight;
    const double chart = hasChart() ? chartBlock : 0;
    // A note takes 18 points as one line; one that wraps takes its further lines from the table.
    double noteBlock = 0;
    if (output.note) {
        QFont font;
        font.setPointSizeF(noteSize);
        QImage page(1, 1, QImage::Format_RGB32);
        page.setDotsPerMeterX(2835);
        page.setDotsPerMeterY(2835);
        // One line is measured on the same 72-dpi basis as noteHeight(), so the difference is just
        // the further lines. If a line were 10 points high, a note of three lines would take 18 +
        // 20 = 38 points.
        const double oneLine = QFontMetricsF(enlarged(font), &page).height() / fineScale;
        noteBlock = 18 + std::max(0.0, noteHeight() - oneLine);
    }
    // 48 points stand for the title and subtitle; the headline figures add 40.
    const double top = noteBlock + (output.kpis.isEmpty() ? 48 : 88);
    // Portrait with figures and a chart but no note: 696 usable, less 88, 250 and 24, leaves 334
    // points, so 22 lines of 15. However little is left, page 1 is given four lines.
    return std::max(4, int(std::floor((usable - top - chart - tableHeader) / lineHeight)));
}

int PrintableReport::linesOnLaterPages() const
{
    const double usable = pageSize().height() - 2 * margin - footerHeight;
    // Part of a line does not count: portrait leaves 672 points, 44.8 lines, so 44; landscape
    // leaves 492, so 32. Both are above zero, which pages() relies on to come to an end.
    return int(std::floor((usable - tableHeader) / lineHeight));
}

QList<QList<ReportLine>> PrintableReport::pages() const
{
    const ReportLines &lines = output.table.lines;
    QList<QList<ReportLine>> result;
    qsizetype start = 0;
    qsizetype take = linesOnFirstPage();
    // The body runs once even for a table without lines, which gives one page with an empty list.
    // With 22 lines on the first page and 44 on later ones, 100 lines become 22, 44 and 34; mid()
    // stops at the end of the list by itself.
    do {
        result.append(lines.mid(start, take));
        start += take;
        take = linesOnLaterPages();
    } while (start < lines.size());
    return result;
}

double PrintableReport::tableScale(const QList<ReportColumn> &columns, double contentWidth)
{
    // With a single column there is nothing to shrink, as the first column is capped instead.
    if (columns.size() < 2)
        return 1;
    double others = 0;
    for (qsizetype i = 1; i < columns.size(); ++i)
        others += columns.at(i).width + columnAllowance;
    if (others <= 0)
        return 1;
    const double first = std::min(columns.constFirst().width, firstColumnCap);
    // The first column and its padding keep their size and the rest share what remains. For a
    // content width of 720, a first column capped at 150 and ten others of 92: (720 - 150 - 8) /
    // 1000 = 0.562.
    return std::min(1.0, (contentWidth - first - columnAllowance) / others);
}

QString PrintableReport::cellText(const ReportCell &cell, const ReportColumn &column, double scale)
{
    // Money is recognised by how the text begins, so counts and percentages in numeric columns
    // print unchanged at any scale.
    const bool money = cell.text.startsWith(u'$') || cell.text.startsWith(QStringLiteral("-$"));
    if (!column.numeric || !cell.number || !money)
        return cell.text;
    const double value = cell.number->toDouble();
    // The narrower the columns, the less is printed: below 0.55 the short form, below 0.85 whole
    // dollars, otherwise the full text. At 0.7, "$1,234.56" prints as "$1,235".
    if (scale < 0.55)
        return ReportChartView::shortMoney(value);
    if (scale < 0.85) {
        const QString whole = QLocale(QLocale::English, QLocale::UnitedStates).toCurrencyString(std::round(value), QStringLiteral("$"), 0);
        if (whole.isEmpty())
            return cell.text;
        // The locale writes a negative amount in parentheses; the windows write "-$".
        if (whole.startsWith(u'('))
            return QStringLiteral("-") + whole.mid(1, whole.size() - 2);
        return whole;
    }
    return cell.text;
}

void PrintableReport::drawPage(QPainter &painter, int index) const
{
    // The table is cut into pages anew on each call, so a page can be drawn alone and in any
    // order. An index out of range draws nothing.
    const QList<QList<ReportLine>> all = pages();
    if (index < 0 || index >= all.size())
        return;
    const QSizeF page = pageSize();
    painter.save();
    painter.fillRect(QRectF(QPointF(0, 0), page), Qt::white);
    painter.setPen(ink);
    const double width = page.width() - 2 * margin;
    double y = margin;
    // Only page 1 has the block above the table; on later pages the table starts right at the top
    // margin.
    if (index == 0)
        y = drawFirstPageBlock(painter, y, width);
    drawTable(painter, y, width, all.at(index));
    drawFooter(painter, index + 1, int(all.size()));
    painter.restore();
}

// Draws the blocks from the top down, each moving y past itself, and returns where the table
// starts.
double PrintableReport::drawFirstPageBlock(QPainter &painter, double y, double width) const
{
    constexpr double spacing = 8;
    const QFont titleFont = printFont(painter, 18, QFont::Bold);
    const double titleHeight = textHeight(painter, titleFont);
    painter.setPen(ink);
    // With a smallest scale of 1, a long title keeps its size and is cut with an ellipsis.
    drawFitted(painter, QRectF(margin, y, width, titleHeight), title, titleFont, Qt::AlignLeft, 1);
    y += titleHeight + spacing;

    const QFont subtitleFont = printFont(painter, 9);
    painter.setFont(subtitleFont);
    painter.setPen(secondaryInk);
    {
        // At most two lines.
        const QFontMetricsF metrics(subtitleFont, painter.device());
        const QRectF bounds = metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, subtitle);
        // A short subtitle takes only its own height; a longer one is held to two lines.
        const double height = std::min(bounds.height(), 2 * metrics.lineSpacing());
        painter.save();
        painter.setClipRect(QRectF(margin, y, width, height));
        // The text rectangle is one line taller than the clip, so the clip decides where the
        // subtitle ends and a third line does not show.
        painter.drawText(QRectF(margin, y, width, height + metrics.lineSpacing()), Qt::TextWordWrap, subtitle);
        painter.restore();
        y += height + spacing;
    }

    if (output.note) {
        // Wrapped onto as many lines as it needs, as on screen: a tax caveat is not cut short.
        const double h = noteHeight(painter.device());
        drawText(painter, QRectF(margin, y, width, h), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, *output.note,
                 printFont(painter, noteSize));
        y += h + spacing;
    }

    if (!output.kpis.isEmpty()) {
        y += 4;
        const QFont kpiTitle = printFont(painter, 8);
        const QFont kpiValue = printFont(painter, 11, QFont::DemiBold);
        const QFontMetricsF titleMetrics(kpiTitle, painter.device());
        const QFontMetricsF valueMetrics(kpiValue, painter.device());
        double x = margin;
        for (const ReportKPI &kpi : output.kpis) {
            // Each figure is as wide as the wider of its title and value, so the two stay
            // left-aligned in one column and the next figure starts 14 points further on.
            const double w = std::max(titleMetrics.horizontalAdvance(kpi.title), valueMetrics.horizontalAdvance(kpi.value));
            painter.setFont(kpiTitle);
            painter.setPen(secondaryInk);
            // The extra point of width keeps rounding from clipping the last character.
            painter.drawText(QRectF(x, y, w + 1, titleMetrics.height()), Qt::AlignLeft | Qt::TextSingleLine, kpi.title);
            painter.setFont(kpiValue);
            painter.setPen(ink);
            painter.drawText(QRectF(x, y + titleMetrics.height() + 2, w + 1, valueMetrics.height()),
                             Qt::AlignLeft | Qt::TextSingleLine, kpi.value);
            x += w + 14;
        }
        y += titleMetrics.height() + 2 + valueMetrics.height() + spacing;
    }

    if (hasChart()) {
        // The chart keeps 8 points free above and below within its block of 250.
        const QRectF area(margin, y + 8, width, chartBlock - 16);
        // A chart painter may change pen, font or transform; restoring afterwards keeps the table
        // from inheriting that.
        painter.save();
        if (chartPainter)
            chartPainter(painter, area, *output.chart, style);
        else
            ReportPrintChart::draw(painter, area, *output.chart, style);
        painter.restore();
        y += chartBlock + spacing;
    }
    return y;
}

// Draws the header row, so every page repeats it, then the given lines, and returns the y below
// the last one.
double PrintableReport::drawTable(QPainter &painter, double y, double width, const QList<ReportLine> &lines) const
{
    const QList<ReportColumn> &columns = output.table.columns;
    const double scale = tableScale(columns, width);

    // Column geometry: the first column capped, the others scaled, no spacing between cells.
    QList<QRectF> cells;   // x and width of each column's text area, y unused
    double x = margin;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // Padding is scaled along with the width, so a shrunk table fills the content width
        // exactly. In the example at tableScale(), 158 points for the first column and 1000 *
        // 0.562 = 562 for the rest make 720.
        const double w = i == 0 ? std::min(columns.at(i).width, firstColumnCap) : columns.at(i).width * scale;
        const double pad = i == 0 ? cellPadding : cellPadding * scale;
        cells.append(QRectF(x + pad, 0, std::max(0.0, w), 0));
        x += w + 2 * pad;
    }
    const double rowWidth = x - margin;
    const auto alignment = [&](qsizetype i) { return columns.at(i).numeric ? Qt::AlignRight : Qt::AlignLeft; };

    const QFont headerFont = printFont(painter, 8, QFont::DemiBold);
    painter.setPen(secondaryInk);
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QRectF &c = cells.at(i);
        drawFitted(painter, QRectF(c.x(), y, c.width(), headerHeight), columns.at(i).title, headerFont, alignment(i), 0.7);
    }
    y += headerHeight;
    painter.save();
    painter.setPen(QPen(QColor(0, 0, 0, 60), 0.5));
    // Half the pen's width is added, so the line's upper edge lies on y. The divider and the
    // shading of total rows span the content width even when the table is narrower.
    painter.drawLine(QPointF(margin, y + 0.25), QPointF(margin + std::max(rowWidth, width), y + 0.25));
    painter.restore();
    y += 1;

    const QFont regular = printFont(painter, 8.5);
    const QFont bold = printFont(painter, 8.5, QFont::Bold);
    for (const ReportLine &line : lines) {
        // The shading is filled first, since it would otherwise cover the text.
        if (line.style == ReportLine::Style::total)
            painter.fillRect(QRectF(margin, y, std::max(rowWidth, width), lineHeight), QColor(0, 0, 0, 18));
        const bool strong = line.style == ReportLine::Style::section || line.style == ReportLine::Style::total;
        painter.setPen(ink);
        // A line with fewer cells than columns leaves the remaining columns blank.
        for (qsizetype i = 0; i < columns.size() && i < line.cells.size(); ++i) {
            const QRectF &c = cells.at(i);
            // Money is shortened by the table's scale first; only then is the text shrunk, down to
            // 75 % of its size, and cut if still too wide.
            drawFitted(painter, QRectF(c.x(), y, c.width(), lineHeight), cellText(line.cells.at(i), columns.at(i), scale),
                       strong ? bold : regular, alignment(i), 0.75);
        }
        y += lineHeight;
    }
    return y;
}

void PrintableReport::drawFooter(QPainter &painter, int number, int of) const
{
    const QSizeF page = pageSize();
    const QFont font = printFont(painter, 8);
    const double h = textHeight(painter, font);
    // The row ends on the bottom margin, inside the space footerHeight keeps free of table lines.
    const QRectF row(margin, page.height() - margin - h, page.width() - 2 * margin, h);
    const QDate day = footerDate.isValid() ? footerDate : QDateTime::currentDateTimeUtc().date();
    painter.setFont(font);
    painter.setPen(secondaryInk);
    painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Brindlewick · ") + Fmt::date(day));
    painter.drawText(row, Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("Page %1 of %2").arg(QString::number(number), QString::number(of)));
}

// Applies no scale of its own, so the device must have 72 units to the inch and no margins, as
// pdf() sets it up.
bool PrintableReport::drawPages(QPagedPaintDevice &device) const
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const qsizetype count = pages().size();
    for (int i = 0; i < count; ++i) {
        // Beginning to paint already opens the first page; a new one is asked for only between
        // pages.
        if (i > 0 && !device.newPage())
            return false;
        drawPage(painter, i);
    }
    return painter.end();
}

QByteArray PrintableReport::pdf() const
{
    QByteArray bytes;
    {
        // The writer and its buffer end with this block, before the bytes are handed out.
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::WriteOnly))
            return {};
        QPdfWriter writer(&buffer);
        // At 72 dpi one device unit is one point, as drawPage() needs.
        writer.setResolution(72);
        writer.setCreator(QStringLiteral("Brindlewick"));
        writer.setTitle(title);
        // Page margins are zero because drawPage() leaves its own, and the orientation comes from
        // landscape() so that it matches pageSize().
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter),
                                         landscape() ? QPageLayout::Landscape : QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        if (!drawPages(writer))
            return {};
    }
    return bytes;
}

bool PrintableReport::print(QPrinter &printer) const
{
    // Puts the origin at the paper's corner instead of the printable area's, as the drawn page
    // brings its own margins. It is set before painting begins.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF paper = printer.pageLayout().fullRectPixels(printer.resolution());
    const QSizeF page = pageSize();
    const double toPixels = printer.resolution() / 72.0;
    const qsizetype count = pages().size();
    for (int i = 0; i < count; ++i) {
        if (i > 0 && !printer.newPage())
            return false;
        // Scale and rotation are set afresh for each page; without save and restore they would add
        // up from page to page.
        painter.save();
        // A page the paper's orientation does not fit is turned; then shrunk to fit, never enlarged.
        const bool turn = (page.width() > page.height()) != (paper.width() > paper.height());
        const QSizeF placed = turn ? page.transposed() : page;
        // Letter on A4 in portrait: A4 is about 595 points wide, so 595 / 612 gives a scale of
        // about 0.97. On letter paper the scale stays 1.
        const double fit = std::min({1.0, paper.width() / (placed.width() * toPixels),
                                     paper.height() / (placed.height() * toPixels)});
        painter.scale(toPixels * fit, toPixels * fit);
        if (turn) {
            // A quarter turn clockwise about the origin would put the page left of the paper;
            // moving right by the page's height first brings it back. The page's top-left corner
            // ends up at the paper's top right.
            painter.translate(page.height(), 0);
            painter.rotate(90);
        }
        drawPage(painter, i);
        painter.restore();
    }
    return painter.end();
}

} // namespace bw
