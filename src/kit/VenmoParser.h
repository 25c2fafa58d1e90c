#pragma once

#include "Decimal.h"
#include "Transaction.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace bw {

// Reads the statement CSV that Venmo offers for download: a title block naming the account
// holder, a heading row, one row per activity, summary rows with the period's beginning and
// ending balance, and perhaps a cryptocurrency section at the end. Nothing here fails.
namespace VenmoParser {

// True when the text holds "Account Activity", "Amount (total)" and "Funding Source".
bool isVenmo(QStringView text);
bool isVenmo(QUtf8StringView text);

ParsedStatement parse(QStringView text, const QString &fileName);
// The same for the file's text as UTF-8, as read from the file: what the import uses.
ParsedStatement parse(QUtf8StringView text, const QString &fileName);

// "- $1,234.50" -> -1234.5, "+ $40.00" -> 40; nothing for empty text or text that does not
// start with a number ("(12.00)" included).
std::optional<Decimal> money(QStringView text);

} // namespace VenmoParser
} // namespace bw
