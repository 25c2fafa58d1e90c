// Any bytes as a PDF statement, through poppler and the card and bank readers. Poppler itself
// is not instrumented; what is checked is that our readers survive whatever it makes of the
// file, and that every transaction they give has a real day.

#include "FuzzCheck.h"

#include "kit/PdfStatementReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The readers open the file by its path (the bank reader opens it a second time), so the
    // bytes go to a file rather than to Poppler::Document::loadFromData.
    const QString path = bw::fuzz::inputFile(u"Statement.pdf"_qs, data, size);
    const bw::ParsedStatement statement = bw::readPdfStatement(path);
    FUZZ_CHECK(statement.fileName == u"Statement.pdf", statement.fileName);
    for (const bw::Transaction &t : statement.transactions)
        FUZZ_CHECK(t.date.isValid(), u"transaction without a day: "_qs + t.id);
    return 0;
}
