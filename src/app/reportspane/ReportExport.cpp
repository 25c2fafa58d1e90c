/*
 * Turns a computed report into a CSV text, a PDF or printed pages, and handles the dialogs around
 * them. Both file exports take the same path: ask the chooser for a path, stop quietly if it is
 * empty, make the bytes, then write them through writeOrShow(), which raises the alert on failure.
 * Printing bypasses the files and hands the pages to a QPrinter set up by the print dialog.
 */
#include "ReportExport.h"

#include "app/application/Panels.h"
#include "app/table/TransactionsCsv.h"
#include "app/widgets/Alert.h"

#include "store/AtomicFile.h"

#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>

namespace bw::ReportExport {

QString fileBase(const QString &workspaceName, ReportKind kind)
{
    return workspaceName + QStringLiteral(" – ") + rawValue(kind);
}

PrintableReport printable(ReportKind kind, const QString &workspaceName, const QString &scopeText,
                          const ReportOutput &output, ChartStyle effectiveStyle)
{
    PrintableReport report;
    report.title = rawValue(kind);
    report.subtitle = workspaceName + QStringLiteral(" · ") + scopeText;
    report.output = output;
    report.style = output.chart ? effectiveStyle : ChartStyle::bar;
    return report;
}

QString csvText(const ReportTable &table)
{
    QString out;
    for (qsizetype i = 0; i < table.columns.size(); ++i) {
        if (i > 0)
            out += u',';
        out += TransactionsCsv::textCell(table.columns.at(i).title);
    }
    for (const ReportLine &line : table.lines) {
        out += u'\n';
        // The longer of the two counts wins, so cells beyond the last title are still written.
        // With 4 columns and 2 cells, the last two passes add just their comma, giving a line like
        // "a","b",,
        const qsizetype fields = std::max(line.cells.size(), table.columns.size());
        for (qsizetype i = 0; i < fields; ++i) {
            if (i > 0)
                out += u',';
            if (i >= line.cells.size())
                continue;
            const ReportCell &cell = line.cells.at(i);
            // A figure that could not be computed stays an empty cell, never the word "NaN".
            if (cell.number)
                out += cell.number->isNaN() ? QString() : cell.number->toString();
            else
                out += TransactionsCsv::textCell(cell.text);
        }
    }
    return out;
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    // A table with neither columns nor lines gives an empty CSV text, so it is refused here too.
    if (bytes.isEmpty()) {
        if (error)
            *error = QStringLiteral("There was nothing to write.");
        return false;
    }
    return writeFileAtomically(path, bytes, error);
}

namespace {

ChooseFile &chooserReplacement()
{
    // Built on first use and shared by the whole program. An empty std::function tests false,
    // which is how systemChooser() knows to use the save panel.
    static ChooseFile replacement;
    return replacement;
}

} // namespace

void setChooserForTesting(ChooseFile replacement)
{
    chooserReplacement() = std::move(replacement);
}

ChooseFile systemChooser()
{
    if (chooserReplacement())
        return chooserReplacement();
    return chooseSaveFile;
}

namespace {

// A workspace name may hold a slash, which would make the proposal a folder path.
QString proposedName(const QString &fileBase, const QString &suffix)
{
    QString name = fileBase + u'.' + suffix;
    name.replace(u'/', u'-');
    return name;
}

bool writeOrShow(QWidget *window, const QString &path, const QByteArray &bytes)
{
    QString reason;
    if (writeFile(path, bytes, &reason))
        return true;
    showWriteFailure(window, path, reason);
    return false;
}

} // namespace

bool exportCSV(QWidget *window, const ReportOutput &output, const QString &fileBase, const ChooseFile &choose)
{
    const QString path = choose(window, QStringLiteral("Export CSV"), proposedName(fileBase, QStringLiteral("csv")),
                                QStringLiteral("CSV files (*.csv)"), QStringLiteral("csv"));
    if (path.isEmpty())
        return false;
    return writeOrShow(window, path, csvText(output.table).toUtf8());
}

bool savePDF(QWidget *window, const PrintableReport &report, const QString &fileBase, const ChooseFile &choose)
{
    const QString path = choose(window, QStringLiteral("Save PDF"), proposedName(fileBase, QStringLiteral("pdf")),
                                QStringLiteral("PDF files (*.pdf)"), QStringLiteral("pdf"));
    if (path.isEmpty())
        return false;
    // The pages are rendered after a path is known, so cancelling costs no rendering.
    return writeOrShow(window, path, report.pdf());
}

void print(QWidget *window, const PrintableReport &report)
{
    QPrinter printer(QPrinter::HighResolution);
    // Set before the dialog is built on this printer, so the dialog starts from the orientation
    // the report wants and the user can still change it.
    printer.setPageOrientation(report.landscape() ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPrintDialog dialog(&printer, window);
    dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted)
        return;
    report.print(printer);
}

void showWriteFailure(QWidget *window, const QString &path, const QString &reason)
{
    // Compared without regard to case, so "Report.PDF" gets the PDF title; other suffixes, or
    // none, get the CSV title.
    const bool pdf = QFileInfo(path).suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0;
    auto *alert = new Alert(pdf ? QStringLiteral("The PDF File Couldn't Be Saved")
                                : QStringLiteral("The CSV File Couldn't Be Saved"),
                            QStringLiteral("“%1” could not be written: %2").arg(QFileInfo(path).fileName(), reason),
                            window);
    alert->setObjectName(QStringLiteral("reportExportFailure"));
    alert->addButton(QStringLiteral("OK"), Alert::Role::Default);
    // open() returns at once, so the alert must outlive this function: it lives on the heap and
    // deletes itself when closed.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->open();
}

} // namespace bw::ReportExport
