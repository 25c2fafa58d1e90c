#pragma once

#include <QByteArray>

namespace bw {

// Indents compact JSON (as JsonWriter writes it: no blanks outside strings) with two spaces,
// one member or item per line; empty objects and arrays stay "{}" and "[]". The files stay
// readable by a person and diff well between backups.
QByteArray prettyPrintedJson(const QByteArray &compact);

} // namespace bw
