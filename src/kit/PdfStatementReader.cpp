#include "PdfStatementReader.h"

#include "AppleCardParser.h"
#include "MACUParser.h"
#include "PdfText.h"
#include "SelfCardParser.h"

#include <QFileInfo>

#include <poppler-qt6.h>

namespace bw {

namespace {

ParsedStatement stamped(ParsedStatement statement, const QString &institution)
{
    statement.stampInstitution(institution);
    return statement;
}

} // namespace

ParsedStatement readPdfStatement(const QString &path)
{
    const QString fileName = QFileInfo(path).fileName();
    // Opened, and its first page read, once for both card tests; the MACU reader opens the
    // file on its own and reports a file that does not open.
    const std::unique_ptr<Poppler::Document> document = openPdf(path);
    const QString firstPage = document ? firstPageText(*document) : QString();
    if (document && SelfCardParser::isSelfCard(firstPage))
        return stamped(SelfCardParser::parse(*document, fileName), u"Self"_qs);
    if (!document)
        return stamped(MACUParser::parse(path), u"MACU"_qs);
    if (AppleCardParser::isAppleCard(firstPage))
        return stamped(AppleCardParser::parse(*document, fileName), u"Apple Card"_qs);
    return stamped(MACUParser::parse(path), u"MACU"_qs);
}

} // namespace bw
