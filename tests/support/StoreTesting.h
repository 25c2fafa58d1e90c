#pragma once

// Builders for tests of the store: an isolated environment (a temporary data folder, user
// defaults in a temporary file, a fixed clock, an undo stack) and transactions.

#include "store/Store.h"
#include "support/PdfReading.h"

#include "kit/Decimal.h"
#include "kit/Transaction.h"

#include <QDir>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUndoStack>

#include <memory>
#include <ostream>

// Readable failure messages for text values.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace bw::testing {

struct StoreHarness
{
    QTemporaryDir dir;
    std::unique_ptr<QSettings> settings =
        std::make_unique<QSettings>(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    QUndoStack undoStack;
    QDateTime clock = QDateTime(QDate(2024, 6, 1), QTime(12, 0), QTimeZone::utc());
    qsizetype rowsPerPoolRange = StoreEnvironment().rowsPerPoolRange;

    QString dataFolder() const { return dir.filePath(QStringLiteral("Brindlewick")); }

    StoreEnvironment environment()
    {
        StoreEnvironment env;
        env.dataFolder = dataFolder();
        env.settings = settings.get();
        env.clock = [this] { return clock; };
        env.undoStack = &undoStack;
        env.synchronousReading = true;
        env.rowsPerPoolRange = rowsPerPoolRange;
        env.reader.pdfReader = builtPdfReader();
        return env;
    }

    std::unique_ptr<Store> makeStore()
    {
        auto store = std::make_unique<Store>(environment());
        made.append(store.get());
        return store;
    }

    // Waits until the stores made here have written every queued save, so that what is on
    // disk (and every failure to write it) is what the last edit left.
    void settle()
    {
        for (const QPointer<Store> &store : std::as_const(made)) {
            if (store)
                store->waitForSaves();
        }
    }

    QList<QPointer<Store>> made;
};

inline Decimal money(const char *text)
{
    return *Decimal::fromString(QString::fromLatin1(text));
}

inline Transaction transaction(QDate date, const char *amount, const QString &merchant,
                               const QString &account = QStringLiteral("Checking (0773)"),
                               const QString &sourceFile = QStringLiteral("March.pdf"))
{
    Transaction t;
    t.date = date;
    t.amount = money(amount);
    t.balance = money("100");
    t.account = account;
    t.type = QStringLiteral("Point of Sale Withdrawal");
    t.merchant = merchant;
    t.sourceFile = sourceFile;
    t.id = sourceFile + u'#' + merchant;
    return t;
}

// A statement's check record with every key set, and one with only the keys every record has:
// for the tests of the workspace file. The file format test pins the bytes written from them.
inline SourceInfo fullSourceInfo(const QStringList &warnings)
{
    SourceInfo info;
    info.warnings = warnings;
    info.periodStart = QDate(2024, 2, 6);
    info.periodEnd = QDate(2024, 3, 5);
    info.count = 2;
    info.accounts = {QStringLiteral("Checking (0773)")};
    info.checkedAt = QDateTime(QDate(2024, 3, 7), QTime(9, 30, 15, 250), QTimeZone::utc());
    info.fileHash = QString(64, u'a');
    info.note = QStringLiteral("Kept as it was.");
    return info;
}

inline SourceInfo bareSourceInfo(const QDateTime &checkedAt)
{
    SourceInfo info;
    info.count = 0;
    info.checkedAt = checkedAt;
    return info;
}

// A workspace id (UUID text, upper case as new workspaces get them).
inline QString workspaceId(int n = 1)
{
    return QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace bw::testing
