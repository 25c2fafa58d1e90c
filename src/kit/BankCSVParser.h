#pragma once

#include "Decimal.h"
#include "Transaction.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace bw {

class JsonValue;
class JsonWriter;

// The user's answer for one bank export file, which names neither its bank nor its account.
// Kept per file path in the workspace file.
struct BankCSVLabel
{
    QString institution;   // becomes Transaction::institution of every transaction of the file
    QString account;       // becomes Transaction::account and begins the balance warnings

    bool operator==(const BankCSVLabel &other) const = default;

    // {"account": ..., "institution": ...}
    void writeJson(JsonWriter &writer) const;
    JsonValue toJson() const;
    // Both keys are required and must be strings; otherwise nothing and a reason in *error.
    static std::optional<BankCSVLabel> fromJson(const JsonValue &value, QString *error = nullptr);
};

size_t qHash(const BankCSVLabel &label, size_t seed = 0) noexcept;

// A quick look at a bank export for the labelling sheet.
struct BankCSVPreview
{
    int rows = 0;                            // usable rows
    std::optional<QDate> first;              // the oldest usable row's date
    std::optional<QDate> last;               // the newest usable row's date
    std::optional<Decimal> endingBalance;    // the newest row's printed balance
    QStringList sampleDescriptions;          // up to 4 distinct descriptions, newest first

    bool operator==(const BankCSVPreview &other) const = default;
};

// Reads the transaction exports that banks offer: a CSV file with a heading row among its
// first ten rows. Nothing here fails; every problem becomes a warning.
namespace BankCSVParser {

// Only the first rows of a file are searched for the heading row.
inline constexpr int headingSearchRows = 10;

// Column positions (0-based) found in a heading row.
struct Columns
{
    int date = 0;
    std::optional<int> amount;
    std::optional<int> debit;
    std::optional<int> credit;
    int description = 0;
    std::optional<int> transactionID;
    std::optional<int> effectiveDate;
    std::optional<int> transactionType;
    std::optional<int> status;
    std::optional<int> checkNumber;
    std::optional<int> reference;
    std::optional<int> category;
    std::optional<int> type;
    std::optional<int> balance;
    std::optional<int> memo;
    std::optional<int> extendedDescription;

    bool operator==(const Columns &other) const = default;

    // The columns of a heading row; nothing when the row has no date and description column,
    // or neither an amount column nor both a debit and a credit column.
    static std::optional<Columns> fromHeader(const QStringList &header);
};

// One usable row: what putting the rows in order and the balance check need of it.
struct Line
{
    QDate date;
    Decimal amount;
    std::optional<Decimal> balance;   // as printed in the row
    int order = 0;                    // 0-based index among all rows of the file
};

// Where the heading row stands among the first rows, with its columns.
struct Heading
{
    int index = 0;
    Columns columns;
};
std::optional<Heading> findHeading(const QList<QStringList> &rows);

// A large export is read in pieces of about this many bytes, in parallel (tests cut smaller
// ones).
inline constexpr qsizetype pieceBytes = 2 << 20;

ParsedStatement parse(QStringView text, const QString &fileName, const BankCSVLabel &label,
                      qsizetype pieceBytes = BankCSVParser::pieceBytes);
// The same for the file's text as UTF-8, as read from the file: what the import uses.
ParsedStatement parse(QUtf8StringView text, const QString &fileName, const BankCSVLabel &label,
                      qsizetype pieceBytes = BankCSVParser::pieceBytes);

// Reads the file itself; nothing when it is not UTF-8 text or has no heading row.
std::optional<BankCSVPreview> preview(const QString &path);

// True when one of the first ten rows of the text is a heading row.
bool isBankCSV(QStringView text);

// A date in one of the forms banks print ("3/5/2024", "2024-03-05", "3/5/24", "03-05-2024",
// "2024/03/05", "Mar 5, 2024"); a two-digit year is in the 2000s.
std::optional<QDate> parseDate(QStringView text);
// "$1,200.00" -> 1200, "(15.00)" -> -15, "-$7,971.39" -> -7971.39; nothing when no number.
std::optional<Decimal> money(QStringView text);
// How many neighbouring pairs, both with a printed balance, don't follow one from the other.
int chain(const QList<Line> &lines);

} // namespace BankCSVParser
} // namespace bw
