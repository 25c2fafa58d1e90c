#include "StatementParser.h"

#include "CSV.h"
#include "PdfStatementReader.h"
#include "StatementText.h"
#include "VenmoParser.h"

#include <QFileInfo>

namespace bw::StatementParser {
namespace {

bool isCsvPath(const QString &path)
{
    return QFileInfo(path).suffix().toLower() == u"csv";
}

ParsedStatement parseCsv(const QString &path, const std::optional<BankCSVLabel> &label,
                         const QString &name)
{
    // The readers look at the file's bytes through views, so the text is never decoded whole.
    const auto file = readUtf8Bytes(path);
    const std::string_view text = file ? file->text() : std::string_view();
    if (VenmoParser::isVenmo(QUtf8StringView(text))) {
        ParsedStatement statement = VenmoParser::parse(QUtf8StringView(text), QFileInfo(path).fileName());
        statement.stampInstitution(QStringLiteral("Venmo"));
        return statement;
    }
    if (BankCSVParser::findHeading(CSV::parseFirstRows(text, BankCSVParser::headingSearchRows))) {
        if (label)
            return BankCSVParser::parse(QUtf8StringView(text), name, *label);
        return ParsedStatement::withWarning(
            name, QStringLiteral("This bank export doesn't say which bank or account it's from; choose them when importing."));
    }
    return ParsedStatement::withWarning(
        name, QStringLiteral("Not a recognized statement CSV (Venmo statements and bank transaction exports are supported)."));
}

} // namespace

bool readsAsPdf(const QString &path)
{
    return !isCsvPath(path);
}

bool needsLabel(const QString &path)
{
    if (!isCsvPath(path))
        return false;
    const auto file = readUtf8Bytes(path);
    if (!file || VenmoParser::isVenmo(QUtf8StringView(file->text())))
        return false;
    // The heading is looked for in the first rows only: splitting the rest of a large export
    // would only be thrown away.
    return BankCSVParser::findHeading(CSV::parseFirstRows(file->text(), BankCSVParser::headingSearchRows))
        .has_value();
}

ParsedStatement parse(const QString &path, const std::optional<BankCSVLabel> &label,
                      const std::optional<QString> &sourceName, const PdfReader &readPdf)
{
    const QString name = sourceName ? *sourceName : QFileInfo(path).fileName();
    ParsedStatement statement = isCsvPath(path) ? parseCsv(path, label, name)
        : readPdf                               ? readPdf(path)
                                                : readPdfStatement(path);
    // Every reader's sums and differences pass here, so none of them hands on a value that
    // could neither be shown nor written to the workspace file.
    statement.refuseAmountsNotANumber();
    return statement;
}

} // namespace bw::StatementParser
