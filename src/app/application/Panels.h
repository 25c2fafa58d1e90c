#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace bw {

// The ways the application leaves its own windows: the open and save panels and the file
// browser. The application uses the system() set; a test hands in its own answers.
struct Panels
{
    // The files and folders chosen to add, in the panel's order; empty when cancelled.
    std::function<QStringList(QWidget *parent, const QString &message)> chooseStatements;
    // The file to write the transactions CSV to; empty when cancelled.
    std::function<QString(QWidget *parent, const QString &proposedName)> chooseExportFile;
    // Shows a folder of ours in the file browser; a failure is not reported.
    std::function<void(const QString &folder)> openFolder;

    static Panels system();
};

// The platform's save panel, opened on the Documents folder with the proposed name; the chosen
// path, or empty when cancelled.
QString chooseSaveFile(QWidget *parent, const QString &caption, const QString &proposedName,
                       const QString &nameFilter, const QString &suffix);

} // namespace bw
