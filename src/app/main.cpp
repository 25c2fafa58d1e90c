// Brindlewick: statements in, one categorized list of transactions out.

#include "store/DataFolder.h"
#include "app/application/Application.h"
#include "app/application/SingleInstance.h"
#include "app/application/StartNotices.h"
#include "app/widgets/Symbols.h"
#include "app/window/MainWindow.h"

#include <QApplication>
#include <QTimer>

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
    environment.dataFolder = bw::DataFolder::defaultLocation();
    environment.arguments = QApplication::arguments();
    bw::SingleInstance instance(environment.dataFolder);
    const auto outcome = instance.claim(bw::LaunchRequest::fromArguments(environment.arguments));
    if (const auto status = bw::StartNotices::exitStatus(outcome, instance.problem()))
        return *status;

    // The store is made, loaded and given the launch options before the first window opens,
    // so that window already shows the workspace.
    bw::Application app(std::move(environment));
    instance.setHandler([&app](const bw::LaunchRequest &request) { app.applyLaunchRequest(request); });
    bw::MainWindow *window = app.newMainWindow();
    if (const auto problem = instance.listenProblem()) {
        // Once the window is up, so that the alert stands on it.
        QTimer::singleShot(0, window, [window, text = *problem] { bw::StartNotices::showListenProblem(window, text); });
    }
    return QApplication::exec();
}
