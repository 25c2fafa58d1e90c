#include "PdfStatementReader.h"

#include "AppleCardParser.h"
#include "PdfText.h"
#include "SelfCardParser.h"

#include <QFileInfo>

#include <poppler-qt6.h>

namespace bw {

namespace {

ParsedStatement stamped(ParsedStatement statement, const QString &institution)
{
    for (Transaction &transaction : statement.transactions)
        transaction.institution = institution;
    return statement;
}

// The MACU reader opens the file itself and takes every PDF the other readers leave, including
// files that do not open. Until it is part of the build, such a file gives what that reader
// gives for a PDF that is not a MACU statement.
ParsedStatement readMacu(const QString &path, bool opened)
{
    ParsedStatement result;
    result.fileName = QFileInfo(path).fileName();
    result.warnings.append(opened ? u"No account sections found \u2014 is this a MACU statement?"_qs
                                  : u"Could not open PDF"_qs);
    return result;
}

} // namespace

ParsedStatement readPdfStatement(const QString &path)
{
    const QString fileName = QFileInfo(path).fileName();
    // Opened, and its first page read, once for both card tests; the MACU reader opens the
    // file on its own.
    const std::unique_ptr<Poppler::Document> document = openPdf(path);
    const QString firstPage = document ? firstPageText(*document) : QString();
    if (document && SelfCardParser::isSelfCard(firstPage))
        return stamped(SelfCardParser::parse(*document, fileName), u"Self"_qs);
    if (!document)
        return stamped(readMacu(path, false), u"MACU"_qs);
    if (AppleCardParser::isAppleCard(firstPage))
        return stamped(AppleCardParser::parse(*document, fileName), u"Apple Card"_qs);
    return stamped(readMacu(path, true), u"MACU"_qs);
}

} // namespace bw
