/*
 * Turns the outcome of a claim into messages and an exit status. A start that must stop goes
 * through exitStatus(), which by default reaches showRefusal() and blocks there in a modal box. A
 * start that goes on gets showListenProblem() instead, which returns while its alert is still
 * open.
 */
#include "StartNotices.h"

#include "app/widgets/Alert.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>

namespace bw::StartNotices {

std::unique_ptr<QMessageBox> refusalBox(const QString &text)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, QStringLiteral("Brindlewick"), text, QMessageBox::Ok);
    box->setObjectName(QStringLiteral("startRefusal"));
    box->setTextFormat(Qt::PlainText);   // the text quotes folder names
    return box;
}

void showRefusal(const QString &text)
{
    const QString platform = QGuiApplication::platformName();
    if (platform == u"offscreen" || platform == u"minimal")
        return;
    refusalBox(text)->exec();
}

std::optional<int> exitStatus(SingleInstance::Outcome outcome, const QString &problem, const Presenter &present)
{
    switch (outcome) {
    case SingleInstance::Outcome::Primary:
        return std::nullopt;
    case SingleInstance::Outcome::Forwarded:
        return 0;
    case SingleInstance::Outcome::Unreachable:
    case SingleInstance::Outcome::Failed:
        break;
    }
    // Printed and flushed before the presenter runs, since that may block until a box is closed.
    std::fprintf(stderr, "%s\n", qPrintable(problem));
    std::fflush(stderr);
    if (present)
        present(problem);
    return 1;
}

Alert *showListenProblem(QWidget *window, const QString &text)
{
    auto *alert = new Alert(QStringLiteral("Other Starts Can't Reach This Window"), text, window);
    alert->setObjectName(QStringLiteral("listenProblem"));
    alert->addButton(QStringLiteral("OK"), Alert::Role::Cancel)->setDefault(true);
    // The alert deletes itself after it finishes, so a caller must not keep the returned pointer
    // beyond that.
    QObject::connect(alert, &QDialog::finished, alert, &QObject::deleteLater);
    alert->open();
    return alert;
}

} // namespace bw::StartNotices
