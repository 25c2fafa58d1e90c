/*
 * Supplies the real desktop dialogs as a bundle of callables, so that callers ask through the
 * Panels value instead of creating dialogs themselves. The two choosers block until their dialog
 * closes and hand back the choice.
 */
#include "Panels.h"

#include "ImportPanel.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QStandardPaths>
#include <QUrl>

namespace bw {

Panels Panels::system()
{
    Panels panels;
    panels.chooseStatements = [](QWidget *parent, const QString &message) {
        ImportPanel panel(message, parent);
        panel.setWindowModality(Qt::ApplicationModal);
        // Cancelling gives an empty list, so the caller has to take empty as "do nothing".
        if (panel.exec() != QDialog::Accepted)
            return QStringList();
        return panel.chosenPaths();
    };
    panels.chooseExportFile = [](QWidget *parent, const QString &proposedName) {
        QFileDialog dialog(parent, QStringLiteral("Export CSV"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilters({QStringLiteral("CSV files (*.csv)")});
        // Added by the dialog when the typed name has no suffix: "report" comes back as
        // "report.csv".
        dialog.setDefaultSuffix(QStringLiteral("csv"));
        dialog.setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        dialog.selectFile(proposedName);
        dialog.setWindowModality(Qt::ApplicationModal);
        // A cancelled save is told by a null string.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    };
    panels.openFolder = [](const QString &folder) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    };
    return panels;
}

} // namespace bw
