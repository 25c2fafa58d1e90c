#pragma once

#include "Decimal.h"
#include "Transaction.h"

#include <QString>
#include <QStringView>

namespace Poppler {
class Document;
}

namespace bw {

// Reads the monthly PDF statement of an Apple Card: the holder's account, the statement period,
// purchases, payments, credits and the month's interest as transactions with running balances,
// checked against the total balance the statement prints. Keeps no state between calls.
namespace AppleCardParser {

// True when the first page's text names the card ("Apple Card Customer" or "Apple Card is
// issued by"); false for a document without pages or without text on its first page.
bool isAppleCard(Poppler::Document &document);
bool isAppleCard(QStringView firstPageText);

// Never fails: unreadable lines and balance problems become warnings. The transactions carry
// no institution; the statement reader stamps it.
ParsedStatement parse(Poppler::Document &document, const QString &fileName);

// "-$1,234.50" and "$-1,234.50" both give -1234.5: any "-" makes the amount negative. Text
// that holds no number gives 0.
Decimal money(QStringView text);

} // namespace AppleCardParser
} // namespace bw
