#pragma once

#include "reports/ReportModel.h"

#include <QByteArray>
#include <QDate>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;
class QPrinter;

namespace bw {

// One computed report as printed pages: US-letter, portrait or landscape by the width of its
// table, 36 points of margin; page 1 carries the title block, the headline figures and the
// chart, every page a table that shrinks to the page width and a footer. Pages are drawn with
// 1 unit = 1 point, for a PDF file as for a printer.
class PrintableReport
{
public:
    // Draws the chart into the rectangle; the page hands in its own chart view's drawing.
    using ChartPainter = std::function<void(QPainter &, const QRectF &, const ReportChart &, ChartStyle)>;

    QString title;      // the report kind's title
    QString subtitle;   // workspace name, " · ", the scope line
    ReportOutput output;
    ChartStyle style = ChartStyle::bar;
    // The footer's day; by default today in UTC, taken when the pages are drawn.
    QDate footerDate;
    // Empty: the built-in print chart (ReportPrintChart).
    ChartPainter chartPainter;

    static constexpr double margin = 36;
    static constexpr double lineHeight = 15;
    static constexpr double headerHeight = 15;
    static constexpr double footerHeight = 24;
    static constexpr double chartBlock = 250;
    static constexpr double cellPadding = 4;
    static constexpr double firstColumnCap = 150;

    bool landscape() const;
    QSizeF pageSize() const;
    bool hasChart() const;
    int linesOnFirstPage() const;
    // The height the note takes on page 1, wrapped to the content width: one line (also for an
    // empty note) or more; 0 without a note.
    double noteHeight(QPaintDevice *device = nullptr) const;
    int linesOnLaterPages() const;
    // The table lines of each page; always at least one page.
    QList<QList<ReportLine>> pages() const;

    // The factor other columns than the first shrink by to fit the content width (at most 1).
    static double tableScale(const QList<ReportColumn> &columns, double contentWidth);
    // What a cell prints as: money in a narrow numeric column is shortened.
    static QString cellText(const ReportCell &cell, const ReportColumn &column, double scale);

    // One line of text for a width: shrunk step by step down to minScale of its size while too
    // wide, then cut at the end with an ellipsis only when it still does not fit. Sizes and widths
    // are exact to a small fraction of a point (see drawText()).
    struct FittedLine
    {
        QFont font;
        QString text;
        double width = 0;   // the text's advance in that font
    };
    static FittedLine fitLine(const QString &text, QFont font, double width, double minScale, QPaintDevice *device);

    // Text drawn and measured in fractions of a point: Qt rounds a font's size to whole device
    // pixels, which on a 72-dpi page are whole points (8.5 points would print at 9, and 70 % of
    // 8 at 6). The text is set larger on a painter scaled down by as much.
    static void drawText(QPainter &painter, const QRectF &rect, int flags, const QString &text, const QFont &font);
    static double advance(const QString &text, const QFont &font, QPaintDevice *device);

    // Draws page `index` (from 0) with its top-left corner at the painter's origin.
    void drawPage(QPainter &painter, int index) const;
    // Every page, one after another, on a paged device that is already laid out for them.
    bool drawPages(QPagedPaintDevice &device) const;

    // The PDF document; empty bytes when it could not be made.
    QByteArray pdf() const;
    // Prints every page on a configured printer, each scaled down (never up) to the printable
    // area and turned to its orientation.
    bool print(QPrinter &printer) const;

private:
    double drawFirstPageBlock(QPainter &painter, double y, double width) const;
    double drawTable(QPainter &painter, double y, double width, const QList<ReportLine> &lines) const;
    void drawFooter(QPainter &painter, int number, int of) const;
};

} // namespace bw
