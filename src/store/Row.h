#pragma once

#include "kit/Transaction.h"

#include <QDate>
#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

namespace bw {

// One line of the transaction table and of the reports' row sets: a transaction with its
// effective category and merchant key. Rows are never edited: the Store rebuilds them all
// whenever a category could have changed, so a Row is a snapshot of one rebuild.
struct Row
{
    Transaction txn;
    QString category;      // the hand-set category for the id, else the rules' answer
    QString merchantKey;   // MerchantKey::normalize of the merchant

    Row() = default;
    Row(Transaction transaction, QString category, QString merchantKey)
        : txn(std::move(transaction)), category(std::move(category)), merchantKey(std::move(merchantKey))
    {
    }

    // A row is identified by its transaction's id; the sort keys of the table's columns
    // read straight through to the transaction.
    const QString &id() const { return txn.id; }
    QDate date() const { return txn.date; }
    const QString &merchant() const { return txn.merchant; }
    const QString &account() const { return txn.account; }
    const Decimal &amount() const { return txn.amount; }

    bool operator==(const Row &other) const = default;
};

// What a change of the store's rows changed: the categories of the rows at some positions
// alone, or anything of the whole list (its length, transactions, merchant keys).
struct RowsChange
{
    // Ascending; nothing when the whole list may have changed.
    std::optional<QList<qsizetype>> recategorizedAt;

    static RowsChange whole() { return {}; }
    static RowsChange recategorized(QList<qsizetype> positions) { return {std::move(positions)}; }
    bool isWhole() const { return !recategorizedAt.has_value(); }
};

inline size_t qHash(const Row &row, size_t seed = 0) noexcept
{
    return qHashMulti(seed, row.txn, row.category, row.merchantKey);
}

} // namespace bw

template<>
struct std::hash<bw::Row>
{
    size_t operator()(const bw::Row &row) const noexcept { return bw::qHash(row); }
};
