// Brindlewick: statements in, one categorized list of transactions out.

#include "Application.h"
#include "MainWindow.h"
#include "Symbols.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication qapp(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brindlewick"));
    QApplication::setApplicationName(QStringLiteral("Brindlewick"));
    QApplication::setApplicationDisplayName(QStringLiteral("Brindlewick"));
    QApplication::setApplicationVersion(QStringLiteral(BRINDLEWICK_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("brindlewick"));
    QApplication::setWindowIcon(bw::applicationIcon());

    // The store is made, loaded and given the launch options before the first window opens,
    // so that window already shows the workspace.
    bw::StoreEnvironment environment;
    environment.arguments = QApplication::arguments();
    bw::Application app(std::move(environment));
    app.newMainWindow();
    return QApplication::exec();
}
