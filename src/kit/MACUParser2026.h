#pragma once

#include "PdfText.h"
#include "Transaction.h"

#include <QList>
#include <QString>

namespace Poppler {
class Document;
}

namespace bw {

// The MACU statement in the layout introduced in 2026: account headings that carry the
// beginning balance, separate withdrawal and deposit columns, balances printed as magnitudes.
// Descriptions are rewritten into the older layout's type words with a merchant, so both
// layouts categorize and report alike. Reading never fails: every problem becomes a warning.
namespace MACUParser2026 {

// True when the first page reads as a statement of this layout.
bool isNewFormat(Poppler::Document &doc);
bool isNewFormat(QStringView firstPageText);

ParsedStatement parse(Poppler::Document &doc, const QString &fileName);

// The layout read from the rows of each page; pages[i] is page i + 1.
ParsedStatement parseRows(const QList<QList<MACUParser::Row>> &pages, const QString &fileName);

// Cleans and joins a transaction's detail lines (the description first) into one, and gives it
// the older layout's type and a merchant.
void finish(Transaction &transaction);

// A card or ACH description cut at its terminal number: "SHOP Terminal ID: 123 CITY ST" ->
// "SHOP CITY ST".
QString cardMerchant(const QString &text);

} // namespace MACUParser2026
} // namespace bw
