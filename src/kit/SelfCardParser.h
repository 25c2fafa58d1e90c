#pragma once

#include "Transaction.h"

#include <QString>
#include <QStringView>

namespace Poppler {
class Document;
}

namespace bw {

// Reads the monthly PDF statement of a Self Visa credit card: the account with the card's last
// four digits, the period from the closing date and the days in the billing cycle, and every
// payment, credit, purchase, fee and interest charge with running balances, checked against the
// new balance the statement prints. Keeps no state between calls.
namespace SelfCardParser {

// True when the first page's text, upper-cased, holds "SELF VISA CREDIT CARD", or both
// "SELF FINANCIAL" and "CREDIT CARD"; false without pages or without text on the first page.
bool isSelfCard(Poppler::Document &document);
bool isSelfCard(QStringView firstPageText);

// Never fails: problems become warnings. The transactions carry no institution; the statement
// reader stamps it.
ParsedStatement parse(Poppler::Document &document, const QString &fileName);

} // namespace SelfCardParser
} // namespace bw
