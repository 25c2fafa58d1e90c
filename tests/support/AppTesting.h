#pragma once

// Builders for tests of the application's windows: an Application on an isolated store (a
// temporary data folder and user defaults, statements read synchronously by a reader the test
// controls), panels that answer as the test says, and helpers to find and drive dialogs.

#include "support/StoreTesting.h"
#include "support/Waiting.h"

#include "app/application/Application.h"
#include "app/widgets/Alert.h"
#include "app/window/MainWindow.h"

#include "kit/StatementParser.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QPushButton>
#include <QSemaphore>

#include <gtest/gtest.h>

#include <memory>

namespace bw::testing {

// What the panels were asked and what they answer.
struct PanelScript
{
    QStringList statementsToChoose;      // the open panel's answer; empty: cancelled
    QString exportPath;                  // the save panel's answer; empty: cancelled
    QStringList importMessagesShown;     // the open panel's messages, one per showing
    QStringList proposedExportNames;
    QStringList openedFolders;
};

// Statements by path for the fake reader; files it does not know hold one withdrawal named
// after the file. A gate, once closed, holds every reading until it is opened.
struct FakeReading
{
    QMutex mutex;
    QHash<QString, ParsedStatement> byPath;
    QList<std::optional<BankCSVLabel>> labelsGiven;
    bool gated = false;
    QSemaphore gate;
};

// An account of its own per file, so that no two files overlap and replace each other.
inline ParsedStatement oneWithdrawal(const QString &path, const std::optional<BankCSVLabel> &label)
{
    ParsedStatement s;
    s.fileName = QFileInfo(path).fileName();
    Transaction t;
    t.date = QDate(2024, 3, 5);
    t.amount = *Decimal::fromString(u"-12.5");
    t.balance = *Decimal::fromString(u"100");
    t.account = label ? label->account : QStringLiteral("Checking (%1)").arg(QFileInfo(path).fileName());
    t.institution = label ? std::optional<QString>(label->institution) : std::optional<QString>(QStringLiteral("MACU"));
    t.type = QStringLiteral("Point of Sale Withdrawal");
    t.merchant = QFileInfo(path).completeBaseName().toUpper();
    t.sourceFile = s.fileName;
    t.id = s.fileName;
    s.transactions = {t};
    return s;
}

struct AppHarness
{
    StoreHarness store;
    PanelScript panels;
    std::shared_ptr<FakeReading> reading = std::make_shared<FakeReading>();
    QStringList arguments{QStringLiteral("brindlewick")};
    bool synchronous = true;
    std::unique_ptr<Application> app;

    // The welcome window stays away unless a test asks for a first start.
    explicit AppHarness(bool termsAccepted = true)
    {
        if (termsAccepted)
            store.settings->setValue(QStringLiteral("acceptedTerms"), true);
    }

    ~AppHarness()
    {
        {
            QMutexLocker lock(&reading->mutex);
            reading->gated = false;
        }
        reading->gate.release(1000);
        app.reset();
    }

    Application &start()
    {
        StoreEnvironment env = store.environment();
        env.arguments = arguments;
        env.synchronousReading = synchronous;
        auto fake = reading;
        env.reader.parse = [fake](const QString &path, const std::optional<BankCSVLabel> &label,
                                  const std::optional<QString> &) {
            std::optional<ParsedStatement> known;
            bool gated = false;
            {
                QMutexLocker lock(&fake->mutex);
                fake->labelsGiven.append(label);
                gated = fake->gated;
                if (const auto it = fake->byPath.constFind(path); it != fake->byPath.cend())
                    known = *it;
            }
            if (gated)
                fake->gate.acquire();
            return known ? *known : oneWithdrawal(path, label);
        };

        Panels p;
        PanelScript *script = &panels;
        p.chooseStatements = [script](QWidget *, const QString &message) {
            script->importMessagesShown << message;
            return script->statementsToChoose;
        };
        p.chooseExportFile = [script](QWidget *, const QString &proposed) {
            script->proposedExportNames << proposed;
            return script->exportPath;
        };
        p.openFolder = [script](const QString &folder) { script->openedFolders << folder; };
        app = std::make_unique<Application>(std::move(env), std::move(p));
        return *app;
    }

    // Reading in the background, every file held until releaseReading().
    // The flag is read by readers on the pool's threads, under the mutex.
    void holdReading()
    {
        synchronous = false;
        QMutexLocker lock(&reading->mutex);
        reading->gated = true;
    }
    void releaseReading()
    {
        {
            QMutexLocker lock(&reading->mutex);
            reading->gated = false;
        }
        reading->gate.release();
    }

    // Starts the application unless it runs, then opens a main window and lets it appear.
    MainWindow *openWindow();

    QString path(const QString &relative) const { return store.dir.filePath(QStringLiteral("files/") + relative); }

    QString file(const QString &relative, const QByteArray &bytes = "%PDF-1.4\n")
    {
        const QString p = path(relative);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            ADD_FAILURE() << "cannot write " << p.toStdString();
        return QFileInfo(p).absoluteFilePath();
    }

    // A bank transaction export: the file names neither bank nor account.
    QString bankExport(const QString &relative, int rows = 3)
    {
        QByteArray text = "Date,Description,Amount,Balance\n";
        for (int i = rows; i >= 1; --i)
            text += QStringLiteral("2024-03-%1,COFFEE %2,-%3.00,%4.00\n")
                        .arg(i, 2, 10, QLatin1Char('0'))
                        .arg(i)
                        .arg(i)
                        .arg(100 + i)
                        .toUtf8();
        return file(relative, text);
    }
};

// The merchants of the current workspace's transactions, sorted.
inline QStringList merchantsOf(const Store &store)
{
    QStringList out;
    for (const Transaction &t : store.state().transactions)
        out << t.merchant;
    out.sort();
    return out;
}

inline void processEvents()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

inline MainWindow *AppHarness::openWindow()
{
    if (!app)
        start();
    MainWindow *window = app->newMainWindow();
    processEvents();
    return window;
}

// The visible dialogs of a type named so, in creation order.
template<typename T = QDialog>
QList<T *> visibleDialogs(const QString &objectName)
{
    QList<T *> found;
    for (QWidget *w : QApplication::allWidgets()) {
        auto *d = qobject_cast<T *>(w);
        if (d && d->objectName() == objectName && d->isVisible())
            found << d;
    }
    return found;
}

inline void press(Alert *alert, const QString &buttonText)
{
    ASSERT_NE(alert, nullptr);
    QPushButton *button = alert->button(buttonText);
    ASSERT_NE(button, nullptr) << buttonText.toStdString();
    button->click();
    processEvents();
}

} // namespace bw::testing
