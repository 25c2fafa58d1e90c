/*
 * Supplies the real dialogs and the file browser behind the replaceable functions of Panels. Both
 * choosers block until the user answers, and cancelling gives an empty result instead of an error.
 */
#include "Panels.h"

#include "app/window/ImportPanel.h"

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
        if (panel.exec() != QDialog::Accepted)
            return QStringList();
        return panel.chosenPaths();
    };
    panels.chooseExportFile = [](QWidget *parent, const QString &proposedName) {
        return chooseSaveFile(parent, QStringLiteral("Export CSV"), proposedName,
                              QStringLiteral("CSV files (*.csv)"), QStringLiteral("csv"));
    };
    // The path becomes a file URL first, since a # in a folder name would otherwise start a
    // fragment.
    panels.openFolder = [](const QString &folder) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    };
    return panels;
}

QString chooseSaveFile(QWidget *parent, const QString &caption, const QString &proposedName,
                       const QString &nameFilter, const QString &suffix)
{
    QFileDialog dialog(parent, caption);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({nameFilter});
    // Added when the typed name has no suffix: with csv, "march" becomes "march.csv".
    dialog.setDefaultSuffix(suffix);
    // Set before the name is selected, because a bare proposed name is taken relative to the
    // dialog's current folder.
    dialog.setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog.selectFile(proposedName);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace bw
