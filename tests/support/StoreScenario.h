#pragma once

// A store with a workspace already in place, for tests of the operations on a loaded
// workspace (edits, filters, periods, coverage).

#include "support/StoreAccess.h"
#include "support/StoreTesting.h"

#include "store/SavedState.h"
#include "store/Store.h"

#include <QFile>

#include <memory>

namespace bw::testing {

// A store whose current workspace (workspaceId(1)) holds the given state, rows built.
inline std::unique_ptr<Store> storeWith(StoreHarness &h, SavedState state)
{
    auto store = h.makeStore();
    store->setWorkspaceID(workspaceId(1));
    bw::testing::StoreAccess::setState(*store, std::move(state));
    bw::testing::StoreAccess::rebuild(*store);
    return store;
}

inline std::unique_ptr<Store> storeWith(StoreHarness &h, QList<Transaction> transactions)
{
    SavedState state;
    state.transactions = std::move(transactions);
    return storeWith(h, std::move(state));
}

// The current workspace's file as it is on disk; nothing when missing or unreadable.
inline std::optional<SavedState> savedOnDisk(Store &store)
{
    store.waitForSaves();
    const auto path = bw::testing::StoreAccess::workspaceFilePath(store, store.workspaceID());
    if (!path)
        return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return SavedState::fromJson(file.readAll());
}

// A transaction with its own id and institution.
inline Transaction txn(const char *id, QDate date, const char *amount, const QString &merchant,
                       const QString &account = QStringLiteral("Checking (0773)"),
                       const std::optional<QString> &institution = QStringLiteral("MACU"),
                       const QString &sourceFile = QStringLiteral("March.pdf"))
{
    Transaction t = transaction(date, amount, merchant, account, sourceFile);
    t.id = QString::fromLatin1(id);
    t.institution = institution;
    return t;
}

} // namespace bw::testing
