#pragma once

#include "ReportPages.h"

#include "reports/ReportModel.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QWidget;

namespace bw {

// The report header's "Export CSV", "Save PDF" and "Print": the report CSV file, the PDF of the
// printable pages, and printing those pages. Every file is written atomically; a write that
// fails is shown to the user in an alert on the window, never skipped silently.
namespace ReportExport {

// "Main – Summary": the workspace's display name, an en dash, the report kind's title.
QString fileBase(const QString &workspaceName, ReportKind kind);

// The pages of "Save PDF" and "Print": titled with the kind, the subtitle the workspace's
// display name, " · " and the header's scope line; the chart in the pane's effective style
// (bar when the report has no chart).
PrintableReport printable(ReportKind kind, const QString &workspaceName, const QString &scopeText,
                          const ReportOutput &output, ChartStyle effectiveStyle);

// The report CSV: the column titles as quoted fields, then one line per table line (whatever
// its style): numbers as plain decimal text, other cells quoted, short lines padded with empty
// fields. Line feeds between lines, none after the last.
QString csvText(const ReportTable &table);

// Writes the bytes atomically; false with the reason when the file could not be written. Empty
// bytes are refused, so a PDF that could not be made never replaces a file.
bool writeFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// The file chosen in a save panel; empty when cancelled. The filter and suffix name the type.
using ChooseFile = std::function<QString(QWidget *parent, const QString &caption, const QString &proposedName,
                                         const QString &nameFilter, const QString &suffix)>;
ChooseFile systemChooser();
// Makes systemChooser() hand out the replacement (empty: the save panel again), so the
// window's buttons can be driven without a modal panel.
void setChooserForTesting(ChooseFile replacement);

// The actions of the header's buttons, run modally on the window. The proposed file name is
// the file base with ".csv" or ".pdf". False when nothing was written (cancelled or failed).
bool exportCSV(QWidget *window, const ReportOutput &output, const QString &fileBase,
               const ChooseFile &choose = systemChooser());
bool savePDF(QWidget *window, const PrintableReport &report, const QString &fileBase,
             const ChooseFile &choose = systemChooser());
// Shows the print dialog and prints the pages, each turned to the paper's orientation and
// scaled down (never up) to fit it.
void print(QWidget *window, const PrintableReport &report);

// The alert for a file that could not be written ("csv" or "pdf" by the path's suffix).
void showWriteFailure(QWidget *window, const QString &path, const QString &reason);

} // namespace ReportExport
} // namespace bw
