#pragma once

// The CSV statement reading as it was written first, one QString per cell: the splitter, the
// bank export and Venmo readers and the dispatcher's CSV branch, unchanged but for their names.
// The reading that replaced it must give exactly what this gives, on every input; the tests
// and the fuzz targets compare the two. Nothing else may call it.

#include "kit/BankCSVParser.h"
#include "kit/Decimal.h"
#include "kit/Transaction.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace bw::reference {

QList<QStringList> csvParse(QStringView text);
QList<QStringList> csvParseFirstRows(QStringView text, qsizetype maxRows);

std::optional<QString> readUtf8File(const QString &path);

namespace bank {
std::optional<BankCSVParser::Columns> columnsFromHeader(const QStringList &header);
std::optional<BankCSVParser::Heading> findHeading(const QList<QStringList> &rows);
bool isBankCSV(QStringView text);
std::optional<QDate> parseDate(QStringView text);
std::optional<Decimal> money(QStringView text);
ParsedStatement parse(QStringView text, const QString &fileName, const BankCSVLabel &label);
std::optional<BankCSVPreview> preview(const QString &path);
} // namespace bank

namespace venmo {
bool isVenmo(QStringView text);
std::optional<Decimal> money(QStringView text);
ParsedStatement parse(QStringView text, const QString &fileName);
} // namespace venmo

// The dispatcher's two operations, for ".csv" paths (any other path is no concern here).
bool needsLabel(const QString &path);
ParsedStatement parseStatement(const QString &path, const std::optional<BankCSVLabel> &label = std::nullopt,
                               const std::optional<QString> &sourceName = std::nullopt);

} // namespace bw::reference
