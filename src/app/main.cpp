// Brindlewick: statements in, one categorized list of transactions out.

#include "app/application/Application.h"
#include "app/application/SingleInstance.h"
#include "app/widgets/Symbols.h"
#include "app/window/MainWindow.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication qapp(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brindlewick"));
    QApplication::setApplicationName(QStringLiteral("Brindlewick"));
    QApplication::setApplicationDisplayName(QStringLiteral("Brindlewick"));
    QApplication::setApplicationVersion(QStringLiteral(BRINDLEWICK_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("brindlewick"));
    QApplication::setWindowIcon(bw::applicationIcon());

    // One process per data folder, decided before anything there is read or written. A later
    // start hands its options to the running process and leaves; the lock is held until this
    // function returns, after the store and everything it writes are gone.
    bw::StoreEnvironment environment;
    environment.dataFolder = bw::Store::defaultSupportDir();
    environment.arguments = QApplication::arguments();
    bw::SingleInstance instance(environment.dataFolder);
    switch (instance.claim(bw::LaunchRequest::fromArguments(environment.arguments))) {
    case bw::SingleInstance::Outcome::Primary:
        break;
    case bw::SingleInstance::Outcome::Forwarded:
        return 0;
    case bw::SingleInstance::Outcome::Unreachable:
    case bw::SingleInstance::Outcome::Failed:
        std::fprintf(stderr, "%s\n", qPrintable(instance.problem()));
        return 1;
    }

    // The store is made, loaded and given the launch options before the first window opens,
    // so that window already shows the workspace.
    bw::Application app(std::move(environment));
    instance.setHandler([&app](const bw::LaunchRequest &request) { app.applyLaunchRequest(request); });
    app.newMainWindow();
    return QApplication::exec();
}
