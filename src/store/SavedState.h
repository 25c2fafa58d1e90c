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

    // A key that is missing or null takes the value an older file implies (versions 1, the
    // default rules, empty collections); a key of the wrong type, or a record inside that
    // misses a required key, makes the whole file unreadable, with the reason in *error.
    // The bytes are taken by value: handed over with std::move, they are parsed in place.
    static std::optional<SavedState> fromJson(QByteArray utf8, QString *error = nullptr);
    static std::optional<SavedState> fromJson(const JsonValue &value, QString *error = nullptr);
};

} // namespace bw
