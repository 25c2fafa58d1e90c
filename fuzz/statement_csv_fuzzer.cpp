// A ".csv" statement file through the statement dispatcher, as an import reads it: first whether
// it needs a bank and account, then the reading without and with one. Nothing may crash, and
// every transaction read has a real day (a row whose date cannot be formed is skipped).

#include "FuzzCheck.h"

#include "kit/StatementParser.h"

namespace {

void checkRead(const bw::ParsedStatement &statement)
{
    for (const bw::Transaction &t : statement.transactions)
        FUZZ_CHECK(t.date.isValid(), u"transaction without a day: "_qs + t.id);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = bw::fuzz::inputFile(u"Statement.csv"_qs, data, size);
    const bool needsLabel = bw::StatementParser::needsLabel(path);
    const bw::ParsedStatement unlabelled = bw::StatementParser::parse(path);
    checkRead(unlabelled);
    if (needsLabel) {
        FUZZ_CHECK(unlabelled.transactions.isEmpty(), u"a bank export read without its bank"_qs);
        const bw::BankCSVLabel label{u"Harbor CU"_qs, u"Checking"_qs};
        const bw::ParsedStatement labelled = bw::StatementParser::parse(path, label, u"Harbor.csv"_qs);
        checkRead(labelled);
        for (const bw::Transaction &t : labelled.transactions)
            FUZZ_CHECK(t.institution == label.institution, u"institution not stamped on "_qs + t.id);
    }
    return 0;
}
