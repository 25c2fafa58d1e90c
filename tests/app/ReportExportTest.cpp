/*
 * Feeds hand-built tables through the report exports and checks the CSV text, the files on disk,
 * how lines spread over pages, and how columns, amounts and headers shrink to fit. PrintableReport
 * derives orientation and line counts from its table and the parts around it, and pdf() and
 * print() draw the resulting pages. The PDFs are parsed again with Poppler, so page sizes and
 * texts are judged by an independent reader. Saving takes a chooser function in place of a dialog,
 * and the tests pass one that returns a temporary path.
 */
#include "app/reportspane/ReportChartView.h"
#include "app/reportspane/ReportExport.h"
#include "app/reportspane/ReportPages.h"
#include "app/reportspane/ReportPrintChart.h"
#include "app/widgets/Alert.h"

#include "reports/ReportEngine.h"
#include "support/StoreTesting.h"

#include <QApplication>
#include <QBuffer>
#include <QFontMetricsF>
#include <QPdfWriter>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>
#include <QWidget>

#include <poppler-qt6.h>

#include <gtest/gtest.h>

#include <memory>

using namespace bw;
using bw::testing::money;

namespace {

// A cell with shown text and no number behind it. The CSV quotes it and printing leaves it whole,
// even when it reads like "$1,234.56".
ReportCell text(const char *t) { return ReportCell(QString::fromUtf8(t)); }
// Past the exact range, so not a number.
Decimal notANumber() { return money("99999999999999999999999999999999999999") * money("10"); }

// A cell with shown text and a number. The CSV takes the number, so "-$1,234.50" is written as
// -1234.5, and printing uses it to form a shorter amount.
ReportCell amount(const char *shown, const char *value) { return ReportCell(QString::fromUtf8(shown), money(value)); }

ReportLine line(QList<ReportCell> cells, ReportLine::Style style = ReportLine::Style::normal)
{
    ReportLine l;
    l.cells = std::move(cells);
    l.style = style;
    return l;
}

// Line n reads MERCHANT n, counted from 1, so a page's text tells where it ends. With 8 points of
// allowance per column the widths come to 390 + 24 = 414, which is portrait; a further column of
// 300 makes 722 and turns the page to landscape.
ReportTable merchantTable(int lines)
{
    ReportTable table;
    table.columns = {{QStringLiteral("Merchant"), false, 220}, {QStringLiteral("Amount"), true, 100},
                     {QStringLiteral("Share"), true, 70}};
    for (int i = 1; i <= lines; ++i)
        table.lines.append(line({ReportCell(QStringLiteral("MERCHANT %1").arg(i)), amount("-$12.50", "-12.5"),
                                 text("3.1%")}));
    return table;
}

ReportChart barChart()
{
    ReportChart chart;
    chart.styles = {ChartStyle::bar};
    for (int m = 1; m <= 6; ++m) {
        const QString label = QStringLiteral("2024-%1").arg(m, 2, 10, QLatin1Char('0'));
        chart.labels << label;
        chart.points.append(ReportChartPoint{{}, label, QStringLiteral("Spent"), 100.0 * m});
    }
    return chart;
}

// The flags choose which parts share page 1 with the table. The default, KPIs and a chart without
// a note, leaves 22 lines there in portrait.
PrintableReport report(ReportTable table, bool kpis = true, bool chart = true, bool note = false)
{
    PrintableReport r;
    r.title = QStringLiteral("By Merchant");
    r.subtitle = QStringLiteral("Main · Shown transactions · All Accounts · All Dates · 67 transactions");
    r.output.table = std::move(table);
    if (kpis)
        r.output.kpis = {ReportKPI{{}, QStringLiteral("Spent"), QStringLiteral("$837.50")},
                         ReportKPI{{}, QStringLiteral("Transactions"), QStringLiteral("67")}};
    if (chart)
        r.output.chart = barChart();
    if (note)
        r.output.note = QString();
    // A fixed day keeps the footer text the same whenever the tests run.
    r.footerDate = QDate(2026, 3, 5);
    return r;
}

// The ASSERT macros return without a value and cannot be used in a function that returns one. A
// failed parse is recorded here and null comes back, so callers assert on the pointer before using
// it.
std::unique_ptr<Poppler::Document> readBack(const QByteArray &pdf)
{
    auto document = Poppler::Document::loadFromData(pdf);
    EXPECT_TRUE(document) << "not a PDF";
    return document;
}

// Pages count from 0 here but from 1 in the printed footer, and the index must be below
// numPages(). A null rectangle asks Poppler for the text of the whole page.
QString pageText(Poppler::Document &document, int page)
{
    return document.page(page)->text(QRectF());
}

} // namespace

TEST(ReportCsv, WritesHeaderNumbersAndQuotedTexts)
{
    ReportTable table;
    table.columns = {{QStringLiteral("Merchant \"A\""), false, 200}, {QStringLiteral("Amount"), true, 100},
                     {QStringLiteral("Share"), true, 60}};
    table.lines = {
        line({text("Joe's \"Diner\", Main St\nSuite 2"), amount("-$1,234.50", "-1234.50"), text("")}),
        line({text("=HYPERLINK(\"x\")"), amount("$100.00", "100.00"), text("12.5%")}, ReportLine::Style::detail),
        line({text("Total")}, ReportLine::Style::total),
        line({text("a"), text("b"), text("c"), text("-d")}),
    };
    // Texts are quoted with inner quotes doubled; numbers stand bare, without currency sign,
    // grouping or trailing zeros. A text starting with = or - gets an apostrophe so that a
    // spreadsheet does not evaluate it, while the number -1234.5 is left alone. The one-cell line
    // is filled up to three columns, the fourth cell of the last line is kept, and no line break
    // follows at the end.
    EXPECT_EQ(ReportExport::csvText(table),
              QStringLiteral("\"Merchant \"\"A\"\"\",\"Amount\",\"Share\"\n"
                             "\"Joe's \"\"Diner\"\", Main St\nSuite 2\",-1234.5,\"\"\n"
                             "\"'=HYPERLINK(\"\"x\"\")\",100,\"12.5%\"\n"
                             "\"Total\",,\n"
                             "\"a\",\"b\",\"c\",\"'-d\""));

    // A figure that could not be computed is an empty cell, not the word "NaN".
    ReportTable unknown;
    unknown.columns = table.columns;
    unknown.lines = {line({text("x"), ReportCell(QStringLiteral("–"), notANumber()), text("")})};
    // Taking the section from 1 skips the header line. The dash shown in the cell is not written
    // either.
    EXPECT_EQ(ReportExport::csvText(unknown).section(u'\n', 1), QStringLiteral("\"x\",,\"\""));

    ReportTable empty;
    empty.columns = table.columns;
    EXPECT_EQ(ReportExport::csvText(empty), QStringLiteral("\"Merchant \"\"A\"\"\",\"Amount\",\"Share\""));
    ReportOutput noChart;
    const PrintableReport pages = ReportExport::printable(ReportKind::summary, QStringLiteral("Main"),
                                                          QStringLiteral("Shown transactions · 3 transactions"), noChart,
                                                          ChartStyle::pie);
    EXPECT_EQ(pages.title, QStringLiteral("Summary"));
    EXPECT_EQ(pages.subtitle, QStringLiteral("Main · Shown transactions · 3 transactions"));
    // Pie was asked for, but the report has no chart, and the style comes back as bar.
    EXPECT_EQ(pages.style, ChartStyle::bar);
    EXPECT_EQ(ReportExport::fileBase(QStringLiteral("Main"), ReportKind::largest),
              QStringLiteral("Main – Largest Transactions"));
}

TEST(ReportCsv, ExportProposesTheBaseNameAndWritesUtf8)
{
    QTemporaryDir dir;
    QStringList proposed;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    ReportOutput output;
    output.table = merchantTable(1);
    // An é takes two bytes in UTF-8 (C3 A9) and one in Latin-1, so the byte comparison below
    // notices a wrong encoding.
    output.table.lines[0].cells[0] = text("Café");
    QWidget window;
    const bool written = ReportExport::exportCSV(&window, output, QStringLiteral("A/B – Summary"),
                                                 [&](QWidget *, const QString &, const QString &name, const QString &,
                                                     const QString &) {
                                                     proposed << name;
                                                     return path;
                                                 });
    EXPECT_TRUE(written);
    // A slash would read as a folder separator, so it becomes a hyphen. The name is only a
    // proposal: the file goes to the path the chooser returns.
    EXPECT_EQ(proposed, QStringList{QStringLiteral("A-B – Summary.csv")});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes, ReportExport::csvText(output.table).toUtf8());
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
}

TEST(ReportExport, AFailedWriteIsShownAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    QWidget window;
    ReportOutput output;
    output.table = merchantTable(2);
    const QString missingFolder = dir.filePath(QStringLiteral("no such folder/report.csv"));
    // Makes a chooser that returns a set path. The path is captured by value because the returned
    // function outlives the argument.
    const auto answer = [](const QString &path) {
        return [path](QWidget *, const QString &, const QString &, const QString &, const QString &) { return path; };
    };
    EXPECT_FALSE(ReportExport::exportCSV(&window, output, QStringLiteral("Main – Summary"), answer(missingFolder)));
    const auto *alert = window.findChild<Alert *>(QStringLiteral("reportExportFailure"));
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), QStringLiteral("The CSV File Couldn't Be Saved"));
    EXPECT_TRUE(alert->message().startsWith(QStringLiteral("“report.csv” could not be written: ")));

    // A PDF with nothing in it never replaces a file.
    const QString existing = dir.filePath(QStringLiteral("old.pdf"));
    {
        // The inner block closes the file, so "old" is on disk before writeFile is called.
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    QString reason;
    EXPECT_FALSE(ReportExport::writeFile(existing, QByteArray(), &reason));
    EXPECT_FALSE(reason.isEmpty());
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));

    // Cancelling writes nothing and shows nothing more.
    EXPECT_FALSE(ReportExport::savePDF(&window, report(merchantTable(1)), QStringLiteral("Main"), answer(QString())));
    // The one alert is left from the failed CSV export above.
    EXPECT_EQ(window.findChildren<Alert *>().size(), 1);
}

TEST(PrintableReport, PageOneHoldsWhatTheTitleBlockLeaves)
{
    struct Case
    {
        bool wide, note, kpis, chart;
        int firstPage;
    };
    // A portrait page takes 44 lines, and the title block leaves 41 of them on page 1. KPIs cost 3
    // and the chart 17, yet both together cost 19 and not 20, so the costs cannot be added as
    // whole lines. Landscape starts from 32 and 29 with the same deductions: KPIs and chart leave
    // 10. A note costs one line more in each pairing listed.
    const Case cases[] = {
        {false, false, true, true, 22},  {false, false, true, false, 38}, {false, false, false, true, 24},
        {false, false, false, false, 41}, {false, true, true, true, 21},   {false, true, false, false, 40},
        {true, false, true, true, 10},   {true, false, false, false, 29}, {true, true, true, true, 9},
        {true, true, false, true, 11},
    };
    for (const Case &c : cases) {
        ReportTable table = merchantTable(0);
        if (c.wide)
            table.columns.append({QStringLiteral("Wide"), false, 300});
        const PrintableReport r = report(table, c.kpis, c.chart, c.note);
        SCOPED_TRACE(::testing::Message() << c.wide << c.note << c.kpis << c.chart);
        EXPECT_EQ(r.landscape(), c.wide);
        EXPECT_EQ(r.linesOnFirstPage(), c.firstPage);
        EXPECT_EQ(r.linesOnLaterPages(), c.wide ? 32 : 44);
    }

    const auto pageSizes = [](int lines) {
        QList<qsizetype> sizes;
        for (const auto &page : report(merchantTable(lines)).pages())
            sizes << page.size();
        return sizes;
    };
    // An empty table still makes one page. 66 lines fill 22 + 44 exactly and start no third page;
    // the 67th does.
    EXPECT_EQ(pageSizes(0), (QList<qsizetype>{0}));
    EXPECT_EQ(pageSizes(23), (QList<qsizetype>{22, 1}));
    EXPECT_EQ(pageSizes(66), (QList<qsizetype>{22, 44}));
    EXPECT_EQ(pageSizes(67), (QList<qsizetype>{22, 44, 1}));

    // 600 points of columns with their allowances is still portrait.
    ReportTable edge;
    edge.columns = {{QStringLiteral("A"), false, 292}, {QStringLiteral("B"), true, 292}};
    // Two columns of 292 + 8 make exactly 600, and the limit itself still counts as portrait. One
    // point more, 601, turns the page.
    EXPECT_FALSE(report(edge).landscape());
    edge.columns[1].width = 293;
    EXPECT_TRUE(report(edge).landscape());
}

// A long note (the Schedule C caveat) prints whole, wrapped onto the lines it needs; page 1 gives
// the table as many fewer lines as the note takes more, so its last line stays above the footer.
TEST(PrintableReport, ALongNoteWrapsAndTakesItsLinesFromTheTable)
{
    const QString caveat = QStringLiteral(
        "A worksheet for preparing Schedule C, not tax advice. Not included: depreciation (line 13), home office "
        "(line 30), and the standard mileage rate if you use it instead of actual car costs. Meals count at 50%. "
        "Loan payments aren't deductible, but their interest is. Health insurance goes on Schedule 1.");
    PrintableReport r = report(merchantTable(60));
    r.output.note = caveat;
    const double oneLine = report(merchantTable(0), true, true, true).noteHeight();
    ASSERT_GT(oneLine, 0);
    const double wrapped = r.noteHeight();
    EXPECT_GT(wrapped, 2.5 * oneLine);   // three lines or more in portrait
    // The added height is counted in table lines of 15 points and rounded up, since a partly
    // covered line is lost. Subtracting 1e-9 keeps floating-point noise from turning an exact
    // multiple into one line more. An extra 30 points would cost 2 lines and leave 21 - 2 = 19;
    // however long the note, 4 lines remain.
    const int extraLines = int(std::ceil((wrapped - oneLine) / 15 - 1e-9));
    EXPECT_EQ(r.linesOnFirstPage(), std::max(4, 21 - extraLines));

    const auto document = readBack(r.pdf());
    ASSERT_TRUE(document);
    const std::unique_ptr<Poppler::Page> page = document->page(0);
    // Wrapping can break the sentence across lines; simplified() turns line breaks into single
    // spaces so that it can be found.
    const QString text = page->text(QRectF()).simplified();
    EXPECT_TRUE(text.contains(u"Health insurance goes on Schedule 1."_qs)) << text.toStdString();
    EXPECT_FALSE(text.contains(u'…'));
    // The last line of page 1 ends above the footer.
    double lastLine = 0, footer = 1e9;
    // textList gives a box per word, so the last merchant is looked up by its number alone. That
    // number may also stand elsewhere on the page, so the lowest match counts; y grows downwards.
    // If lastLine is still 0 afterwards, the line was not found.
    for (const auto &box : page->textList()) {
        if (box->text() == QStringLiteral("MERCHANT %1").arg(r.linesOnFirstPage()).split(u' ').last())
            lastLine = std::max(lastLine, box->boundingBox().bottom());
        if (box->text() == u"Brindlewick"_qs)
            footer = std::min(footer, box->boundingBox().top());
    }
    ASSERT_GT(lastLine, 0);
    EXPECT_LT(lastLine, footer);
}

TEST(PrintableReport, NarrowMoneyColumnsShortenTheirAmounts)
{
    // Landscape content width 720, first column 260 (capped at 150).
    const QList<ReportColumn> medium{{QStringLiteral("Name"), false, 260}, {QStringLiteral("Amount"), true, 774}};
    const QList<ReportColumn> narrow{{QStringLiteral("Name"), false, 260}, {QStringLiteral("Amount"), true, 1192}};
    const double mediumScale = PrintableReport::tableScale(medium, 720);
    const double narrowScale = PrintableReport::tableScale(narrow, 720);
    // The first column is held at 150 plus its allowance of 8, which leaves 720 - 158 = 562 for
    // the rest. The amount column wants 774 + 8 = 782 or 1192 + 8 = 1200, so the scales are about
    // 0.72 and 0.47.
    EXPECT_NEAR(mediumScale, 562.0 / 782.0, 1e-9);
    EXPECT_NEAR(narrowScale, 562.0 / 1200.0, 1e-9);
    // A lone first column is not scaled, even at 900 points in a width of 540: the scale concerns
    // the columns after it.
    EXPECT_EQ(PrintableReport::tableScale({{QStringLiteral("Only"), false, 900}}, 540), 1.0);

    const ReportColumn money{QStringLiteral("Amount"), true, 100};
    const ReportCell cell = amount("$1,234.56", "1234.56");
    // Amounts lose detail in steps as the scale falls: cents remain at 0.9, whole dollars at 0.72,
    // thousands at 0.47. The short form is rounded from the number, so 1234.56 becomes $1,235.
    EXPECT_EQ(PrintableReport::cellText(cell, money, mediumScale), QStringLiteral("$1,235"));
    EXPECT_EQ(PrintableReport::cellText(amount("-$1,234.56", "-1234.56"), money, mediumScale), QStringLiteral("-$1,235"));
    EXPECT_EQ(PrintableReport::cellText(cell, money, narrowScale), QStringLiteral("$1.2K"));
    EXPECT_EQ(PrintableReport::cellText(cell, money, 0.9), QStringLiteral("$1,234.56"));
    // Percentages, texts of text columns and amounts without a number print as they are.
    EXPECT_EQ(PrintableReport::cellText(amount("33.3%", "33.3"), money, 0.4), QStringLiteral("33.3%"));
    // At 0.4 an amount would normally shrink to thousands. That takes a numeric column, a number
    // in the cell and a shown text that is money; where one is lacking, the text stays.
    EXPECT_EQ(PrintableReport::cellText(cell, {QStringLiteral("Note"), false, 100}, 0.4), QStringLiteral("$1,234.56"));
    EXPECT_EQ(PrintableReport::cellText(text("$1,234.56"), money, 0.4), QStringLiteral("$1,234.56"));
}

TEST(PrintableReport, ShortMoneyAndPieSlices)
{
    // The unit is chosen before rounding, which is why 999.6 gives $1000 and not $1.0K. Thousands
    // below 10,000 keep one decimal, so 9,999 rounds to $10.0K while 10,000 gives $10K. The sign
    // also comes from the unrounded value, hence -$0 for -0.4.
    const std::pair<double, const char *> cases[] = {
        {0, "$0"},         {-0.4, "-$0"},     {999.6, "$1000"},  {999'999, "$1000K"},
        {9'999, "$10.0K"}, {10'000, "$10K"},  {1'000'000, "$1.0M"}, {-1'234'567, "-$1.2M"},
        {-2'500, "-$2.5K"},
    };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(ReportChartView::shortMoney(value), QString::fromLatin1(expected)) << value;

    ReportChart chart;
    for (int i = 1; i <= 12; ++i)
        chart.points.append(ReportChartPoint{{}, QStringLiteral("C%1").arg(i), {}, double(i)});
    chart.points.append(ReportChartPoint{{}, QStringLiteral("Negative"), {}, -5});
    const QList<ReportChartPoint> slices = chart.pieSlices();
    // Slices run from largest to smallest. The nine largest points, C12 to C4, keep their own
    // slice, and C3, C2 and C1 are summed to 6 in the tenth. The negative point is left out;
    // counted in, the sum would be 1.
    ASSERT_EQ(slices.size(), 10);
    EXPECT_EQ(slices.constFirst().label, QStringLiteral("C12"));
    EXPECT_EQ(slices.constLast().label, QStringLiteral("All others"));
    EXPECT_EQ(slices.constLast().value, 1.0 + 2 + 3);
}

TEST(PrintableReport, PdfPagesReadBackWithTheirTexts)
{
    // 67 lines break into 22, 44 and 1, which gives a first page, a full later page and a short
    // last one.
    PrintableReport r = report(merchantTable(67));
    const QByteArray pdf = r.pdf();
    ASSERT_FALSE(pdf.isEmpty());
    const auto document = readBack(pdf);
    ASSERT_TRUE(document);
    ASSERT_EQ(document->numPages(), 3);
    EXPECT_EQ(document->page(0)->pageSizeF(), QSizeF(612, 792));

    const QString first = pageText(*document, 0);
    for (const char *expected : {"By Merchant", "Main · Shown transactions", "Spent", "$837.50", "MERCHANT 1",
                                 "MERCHANT 22", "Brindlewick · Mar 5, 2026", "Page 1 of 3", "Merchant", "Share"})
        EXPECT_TRUE(first.contains(QString::fromUtf8(expected))) << expected << "\n" << first.toStdString();
    EXPECT_FALSE(first.contains(QStringLiteral("MERCHANT 23")));
    const QString second = pageText(*document, 1);
    EXPECT_TRUE(second.contains(QStringLiteral("MERCHANT 23")));
    EXPECT_TRUE(second.contains(QStringLiteral("MERCHANT 66")));
    // The title block is on page 1 only; later pages give its space to the table.
    EXPECT_FALSE(second.contains(QStringLiteral("By Merchant")));
    EXPECT_TRUE(second.contains(QStringLiteral("Page 2 of 3")));
    EXPECT_TRUE(pageText(*document, 2).contains(QStringLiteral("MERCHANT 67")));

    // A wide table prints landscape; an empty one prints one page.
    ReportTable wide = merchantTable(0);
    wide.columns.append({QStringLiteral("Wide"), false, 300});
    const auto landscape = readBack(report(wide, false, false).pdf());
    ASSERT_TRUE(landscape);
    EXPECT_EQ(landscape->numPages(), 1);
    EXPECT_EQ(landscape->page(0)->pageSizeF(), QSizeF(792, 612));
    EXPECT_TRUE(pageText(*landscape, 0).contains(QStringLiteral("Page 1 of 1")));

    // With this variable set to a path, a copy of the PDF is kept there. Failing to open it does
    // not affect the test's result.
    if (const QByteArray out = qgetenv("BRINDLEWICK_REPORT_PDF"); !out.isEmpty()) {
        QFile f(QString::fromLocal8Bit(out));
        if (f.open(QIODevice::WriteOnly))
            f.write(pdf);
    }
}

TEST(PrintableReport, SavePdfWritesTheDocument)
{
    QTemporaryDir dir;
    QWidget window;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    QStringList proposed;
    ASSERT_TRUE(ReportExport::savePDF(&window, report(merchantTable(3)), QStringLiteral("Main – By Merchant"),
                                      [&](QWidget *, const QString &, const QString &name, const QString &,
                                          const QString &) {
                                          proposed << name;
                                          return path;
                                      }));
    EXPECT_EQ(proposed, QStringList{QStringLiteral("Main – By Merchant.pdf")});
    auto document = Poppler::Document::load(path);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->numPages(), 1);
    EXPECT_TRUE(pageText(*document, 0).contains(QStringLiteral("MERCHANT 3")));
}

TEST(PrintableReport, PrintingTurnsAWidePageToThePaper)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    // In this mode the printer counts in dots much finer than a point, so the page has to be
    // scaled as well as turned.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageOrientation(QPageLayout::Portrait);

    ReportTable wide = merchantTable(40);
    wide.columns.append({QStringLiteral("Wide"), false, 300});
    const PrintableReport r = report(wide);
    ASSERT_TRUE(r.landscape());
    ASSERT_TRUE(r.print(printer));

    auto document = Poppler::Document::load(path);
    ASSERT_TRUE(document);
    // Landscape with KPIs and chart holds 10 lines on page 1, so 40 lines make 10 + 30 on two
    // pages.
    EXPECT_EQ(document->numPages(), int(r.pages().size()));
    // The paper stays portrait; it is the wide content that turns.
    EXPECT_EQ(document->page(0)->pageSizeF(), QSizeF(612, 792));
    const QString first = pageText(*document, 0);
    EXPECT_TRUE(first.contains(QStringLiteral("By Merchant"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("Page 1 of 2"))) << first.toStdString();
    // QFile::copy does not overwrite, so the target must not exist yet.
    if (const QByteArray out = qgetenv("BRINDLEWICK_PRINTED_PDF"); !out.isEmpty())
        QFile::copy(path, QString::fromLocal8Bit(out));
}

// A landscape table of twelve month columns shrinks them to about 40 points: each month's header
// must print whole (shrunk up to 70 %) rather than as "Feb '…", which cannot be told apart.
TEST(PrintableReport, NarrowColumnHeadersShrinkBeforeTheyAreCut)
{
    // The fourteen columns want 1717 points with their allowances. Beside the first column's 158,
    // 562 points remain for 12 × 113 + 123 = 1479, a scale of 0.38, and 105 × 0.38 is the 40
    // points named above.
    ReportTable table;
    table.columns.append({QStringLiteral("Category"), false, 230});
    QStringList months;
    for (int m = 1; m <= 12; ++m) {
        months << ReportEngine::periodLabel(QDate(2025, m, 1), PeriodGrouping::month);
        table.columns.append({months.last(), true, 105});
    }
    table.columns.append({QStringLiteral("Total"), true, 115});
    ReportLine line;
    line.cells.append(ReportCell(QStringLiteral("Groceries")));
    table.lines.append(line);

    const PrintableReport r = report(table, false, false);
    ASSERT_TRUE(r.landscape());
    const auto document = readBack(r.pdf());
    ASSERT_TRUE(document);
    const QString text = pageText(*document, 0);
    EXPECT_FALSE(text.contains(u'…')) << text.toStdString();
    for (const QString &month : std::as_const(months))
        EXPECT_TRUE(text.contains(month)) << month.toStdString() << "\n" << text.toStdString();

    // Glyph widths do not scale with the size (at 70 % a header is about 75 % as wide), so a
    // single proportional step overshoots; whatever the month, a header that fits once shrunk
    // keeps every letter.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    // Text is measured against a PDF device at 72 dots per inch, where one unit is one point. The
    // buffer is declared before the writer so that it outlives it.
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    QFont font;
    font.setPointSizeF(8);
    font.setWeight(QFont::DemiBold);
    for (const QString &month : std::as_const(months)) {
        const double natural = QFontMetricsF(font, &writer).horizontalAdvance(month);
        // These shares lie well above the 0.7 floor, so the text must come back whole, in a font
        // of at least 8 × 0.7 = 5.6 points.
        for (double share : {0.99, 0.9, 0.8}) {
            const PrintableReport::FittedLine fitted = PrintableReport::fitLine(month, font, natural * share, 0.7, &writer);
            EXPECT_EQ(fitted.text, month) << share;
            EXPECT_GE(fitted.font.pointSizeF(), 8 * 0.7 - 1e-9);
            EXPECT_LE(fitted.width, natural * share + 0.01);
        }
    }
    // Too narrow even at 70 %: cut at the end.
    EXPECT_TRUE(PrintableReport::fitLine(months.first(), font, 10, 0.7, &writer).text.endsWith(u'…'));
}

// Twenty months of a category over time leave each month column a quarter of its width: headers
// shrink to 70 % in fractions of a point, not in whole points (which stop at 75 %), and print whole.
TEST(PrintableReport, HeadersShrinkToSeventyPercentInFractionsOfAPoint)
{
    ReportTable table;
    table.columns.append({QStringLiteral("Category"), false, 230});
    QStringList months;
    for (int m = 0; m < 20; ++m) {
        // The months run from January 2024 to August 2025, so January to August occur twice and
        // only the year tells their headers apart.
        months << ReportEngine::periodLabel(QDate(2024, 1, 1).addMonths(m), PeriodGrouping::month);
        table.columns.append({months.last(), true, 105});
    }
    table.columns.append({QStringLiteral("Total"), true, 115});
    ReportLine line;
    line.cells.append(ReportCell(QStringLiteral("Groceries")));
    table.lines.append(line);

    const PrintableReport r = report(table, false, false);
    const auto document = readBack(r.pdf());
    ASSERT_TRUE(document);
    const QString text = pageText(*document, 0);
    EXPECT_FALSE(text.contains(u'…')) << text.toStdString();
    // Exactly once, so a header that is missing and one that is printed twice both fail.
    for (const QString &month : std::as_const(months))
        EXPECT_EQ(text.count(month), 1) << month.toStdString() << "\n" << text.toStdString();

    // Widths follow the size given, fractions included: at 70 % a header is 70 % as wide.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    QFont font;
    font.setPointSizeF(8);
    font.setWeight(QFont::DemiBold);
    for (const QString &month : std::as_const(months)) {
        // 1000 points are far more than a month needs, so this gives the width before shrinking.
        const PrintableReport::FittedLine full = PrintableReport::fitLine(month, font, 1000, 0.7, &writer);
        // A target of 71 % leaves room only for sizes of about 5.6 to 5.68 points. Whole points
        // cannot meet it: 6 of 8 is 75 % and too wide, and 5 of 8 falls below the 70 % floor.
        const PrintableReport::FittedLine fitted = PrintableReport::fitLine(month, font, full.width * 0.71, 0.7, &writer);
        EXPECT_EQ(fitted.text, month);
        EXPECT_LE(fitted.width, full.width * 0.71 + 0.01);
    }
}
