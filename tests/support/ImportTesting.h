#pragma once

// Import scenarios for store tests: statement files in a temporary folder and a reader that
// gives, per path, the statement a test decided on (falling back on the real readers), and
// records what it was asked.

#include "support/StoreScenario.h"
#include "support/StoreAccess.h"
#include "support/Waiting.h"

#include "kit/StatementParser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace bw::testing {

// What one call of the reader was given.
struct ReadCall
{
    QString path;
    std::optional<BankCSVLabel> label;
    std::optional<QString> sourceName;
};

// Statements by path, shared with the reader (which may run on other threads).
struct FakeStatements
{
    QMutex mutex;
    QHash<QString, ParsedStatement> byPath;
    QList<ReadCall> calls;
    // Paths whose reading waits until the gate is released once for them.
    QSet<QString> gated;
    QSemaphore gate;
    // Milliseconds a path's reading takes, to make files finish out of order.
    QHash<QString, int> delays;

    QList<ReadCall> takeCalls()
    {
        QMutexLocker lock(&mutex);
        return std::exchange(calls, {});
    }
    QStringList calledPaths()
    {
        QMutexLocker lock(&mutex);
        QStringList paths;
        for (const ReadCall &c : std::as_const(calls))
            paths.append(c.path);
        return paths;
    }
};

// A reader that answers from `fake` for the paths it knows and reads every other file with the
// real readers. Bank exports are told by the real test.
inline StatementReader fakeReader(std::shared_ptr<FakeStatements> fake)
{
    StatementReader reader;
    reader.parse = [fake](const QString &path, const std::optional<BankCSVLabel> &label,
                          const std::optional<QString> &sourceName) {
        bool gated = false;
        int delay = 0;
        std::optional<ParsedStatement> known;
        {
            QMutexLocker lock(&fake->mutex);
            fake->calls.append({path, label, sourceName});
            gated = fake->gated.contains(path);
            delay = fake->delays.value(path);
            if (const auto it = fake->byPath.constFind(path); it != fake->byPath.cend())
                known = *it;
        }
        if (gated)
            fake->gate.acquire();
        if (delay > 0)
            QThread::msleep(delay);
        return known ? *known : StatementParser::parse(path, label, sourceName);
    };
    return reader;
}

// A statement of one file: its transactions carry the file name.
inline ParsedStatement statement(const QString &fileName, QList<Transaction> transactions,
                                 QStringList warnings = {})
{
    ParsedStatement s;
    s.fileName = fileName;
    for (Transaction &t : transactions)
        t.sourceFile = fileName;
    s.transactions = std::move(transactions);
    s.warnings = std::move(warnings);
    return s;
}

// n MACU Checking (0773) transactions, one a day from the start date, amounts -1, -2, ….
inline QList<Transaction> days(QDate from, int n, int firstAmount = 1,
                               const QString &account = QStringLiteral("Checking (0773)"),
                               const QString &institution = QStringLiteral("MACU"))
{
    QList<Transaction> list;
    for (int i = 0; i < n; ++i) {
        Transaction t = transaction(from.addDays(i), "0", QStringLiteral("SHOP %1").arg(firstAmount + i), account);
        t.amount = Decimal(-(firstAmount + i));
        t.institution = institution;
        list.append(t);
    }
    return list;
}

// A bank export CSV with one row per (date, description, amount).
inline QByteArray bankExport(const QList<std::tuple<QString, QString, QString>> &rows)
{
    QByteArray text = "Date,Description,Amount\n";
    for (const auto &[date, description, amount] : rows)
        text += (date + u',' + description + u',' + amount + u'\n').toUtf8();
    return text;
}

inline QString writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return QFileInfo(path).absoluteFilePath();
}

// A store with an empty current workspace (workspaceId(1)) that reads through the fake.
struct ImportScenario
{
    StoreHarness h;
    std::shared_ptr<FakeStatements> fake = std::make_shared<FakeStatements>();
    std::unique_ptr<Store> store;
    // Run each time the store hands a batch's merge to a worker, while it merges.
    std::function<void()> onMergeStarted;

    explicit ImportScenario(bool synchronous = true, QStringList arguments = {})
    {
        StoreEnvironment env = h.environment();
        env.reader = fakeReader(fake);
        env.mergeStarted = [this] {
            if (onMergeStarted)
                onMergeStarted();
        };
        env.synchronousReading = synchronous;
        env.arguments = std::move(arguments);
        store = std::make_unique<Store>(std::move(env));
        store->setWorkspaceID(workspaceId(1));
        bw::testing::StoreAccess::rebuild(*store);
    }

    QString path(const QString &relative) const { return h.dir.filePath(QStringLiteral("files/") + relative); }

    // Puts a file on disk and tells the reader what it holds.
    QString file(const QString &relative, const ParsedStatement &content, const QByteArray &bytes = "%PDF-1.4 x")
    {
        const QString p = writeFile(path(relative), bytes + relative.toUtf8());
        QMutexLocker lock(&fake->mutex);
        fake->byPath.insert(p, content);
        return p;
    }

    void setContent(const QString &path, const ParsedStatement &content)
    {
        QMutexLocker lock(&fake->mutex);
        fake->byPath.insert(path, content);
    }

    QStringList sourcesOf() const
    {
        QStringList names;
        for (const Transaction &t : store->state().transactions) {
            if (!names.contains(t.sourceFile))
                names.append(t.sourceFile);
        }
        return names;
    }
};

} // namespace bw::testing
