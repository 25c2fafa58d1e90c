#pragma once

#include "Transaction.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace bw {

// The form in which a statement read in a helper process comes back to the application: every
// field of the statement and its transactions, texts as UTF-8, days as day numbers, amounts as
// their exact decimal text ("NaN" for a value that is not a number). decode(encode(s)) gives s
// back exactly. Pure.
namespace StatementWire {

QByteArray encode(const ParsedStatement &statement);

// Nothing when the bytes are not one whole statement in this form: a helper that stopped
// half-way through writing, or wrote anything else, gives nothing rather than part of one.
std::optional<ParsedStatement> decode(QByteArrayView bytes);

} // namespace StatementWire
} // namespace bw
