#pragma once

#include "kit/BankCSVParser.h"
#include "kit/Categorizer.h"
#include "kit/Transaction.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace bw {

class JsonValue;
class JsonWriter;

// What was learnt about one imported statement file at its last reading.
struct SourceInfo
{
    QStringList warnings;                // the reader's warnings; empty when the balances checked out
    std::optional<QDate> periodStart;    // first day the file covers
    std::optional<QDate> periodEnd;      // last day the file covers
    int count = 0;                       // transactions the reading gave
    QStringList accounts;                // account names found in the file
    QDateTime checkedAt;                 // when the file was last read (UTC)
    std::optional<QString> fileHash;     // SHA-256 of the file, 64 lower-case hex digits
    std::optional<QString> note;         // set when a re-read was skipped

    bool operator==(const SourceInfo &other) const = default;

    void writeJson(JsonWriter &writer) const;
    static std::optional<SourceInfo> fromJson(const JsonValue &value, QString *error = nullptr);
};

size_t qHash(const SourceInfo &info, size_t seed = 0) noexcept;

// How SavedState::toJsonPieces splits its work.
struct JsonPieceOptions
{
    int threads = 0;                          // 0: one per processor, at most 8
    qsizetype transactionsPerPiece = 4096;    // about 1.6 MB of text
};

// Everything one workspace keeps: the content of its workspace file. Copies are cheap (every
// member is implicitly shared), which is what lets each undo step hold a whole state.
struct SavedState
{
    QMap<QString, QString> sources;              // source name -> the file's full path
    QList<Transaction> transactions;             // in the store's order
    QHash<QString, QString> overrides;           // transaction id -> category chosen by hand
    QList<CategoryRule> rules = Categorizer::defaultRules();
    int rulesVersion = Categorizer::rulesVersion;
    QMap<QString, QStringList> groups;           // saved group name -> category names
    QSet<QString> checked;                       // checked transaction ids
    QMap<QString, BankCSVLabel> bankCSVLabels;   // file path -> label of a bank export
    QMap<QString, QString> accountRenames;       // account key -> account name chosen by the user
    int idScheme = currentIdScheme;
    QMap<QString, SourceInfo> sourceInfo;        // source name -> what its last reading found
    QMap<QString, QString> taxLines;             // category name -> Schedule C line code

    // Stored ids are content ids from scheme 2 on; scheme 1 held the readers' own row ids.
    static constexpr int currentIdScheme = 2;

    bool operator==(const SavedState &other) const = default;

    // The workspace file: pretty-printed JSON with every key written and keys sorted at every
    // level. Fails (with a reason) only for a value JSON cannot hold exactly, such as an
    // amount that is not a number.
    std::optional<QByteArray> toJson(QString *error = nullptr) const;
    void writeJson(JsonWriter &writer) const;

    // The same text as toJson, handed to `put` piece by piece in file order, each as soon as it
    // is ready, so that writing the first pieces overlaps making the rest: the transactions of a
    // large workspace are serialized on several threads at once. Fails as toJson does (possibly
    // after some pieces went out), or at the first piece `put` refuses (its reason is its own).
    using PieceSink = std::function<bool(const QByteArray &piece)>;
    bool toJsonPieces(const PieceSink &put, QString *error = nullptr, JsonPieceOptions options = {}) const;

    // A key that is missing or null takes the value an older file implies (versions 1, the
    // default rules, empty collections); a key of the wrong type, or a record inside that
    // misses a required key, makes the whole file unreadable, with the reason in *error.
    // The bytes are taken by value: handed over with std::move, they are parsed in place.
    static std::optional<SavedState> fromJson(QByteArray utf8, QString *error = nullptr);
    static std::optional<SavedState> fromJson(const JsonValue &value, QString *error = nullptr);

private:
    // The file up to the opening of the "transactions" list, and its end after the last item.
    void writeJsonUpToTransactions(JsonWriter &writer) const;
    static void writeJsonAfterTransactions(JsonWriter &writer);
};

} // namespace bw
