// A ".csv" statement file through the statement dispatcher, as an import reads it: first whether
// it needs a bank and account, then the reading without and with one. Nothing may crash, every
// transaction read has a real day (a row whose date cannot be formed is skipped), and every
// result is the one the reading it replaced (kept as the oracle in tests/reference) gives.

#include "FuzzCheck.h"

#include "kit/StatementParser.h"
#include "reference/ReferenceCsvReading.h"

namespace {

void checkRead(const bw::ParsedStatement &statement)
{
    for (const bw::Transaction &t : statement.transactions)
        FUZZ_CHECK(t.date.isValid(), u"transaction without a day: "_qs + t.id);
}

void checkAsBefore(const bw::ParsedStatement &now, const bw::ParsedStatement &before)
{
    FUZZ_CHECK(now.fileName == before.fileName, now.fileName);
    FUZZ_CHECK(now.periodStart == before.periodStart && now.periodEnd == before.periodEnd, now.fileName);
    FUZZ_CHECK(now.warnings == before.warnings, now.warnings.join(u" | "_qs) + u" vs "_qs + before.warnings.join(u" | "_qs));
    FUZZ_CHECK(now.transactions.size() == before.transactions.size(), QString::number(now.transactions.size()));
    for (qsizetype i = 0; i < now.transactions.size(); ++i)
        FUZZ_CHECK(now.transactions[i] == before.transactions[i], u"transaction "_qs + QString::number(i));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = bw::fuzz::inputFile(u"Statement.csv"_qs, data, size);
    const bool needsLabel = bw::StatementParser::needsLabel(path);
    FUZZ_CHECK(needsLabel == bw::reference::needsLabel(path), u"needsLabel unlike before"_qs);
    const bw::ParsedStatement unlabelled = bw::StatementParser::parse(path);
    checkRead(unlabelled);
    checkAsBefore(unlabelled, bw::reference::parseStatement(path));
    FUZZ_CHECK(bw::BankCSVParser::preview(path) == bw::reference::bank::preview(path), u"preview unlike before"_qs);
    const bw::BankCSVLabel label{u"Harbor CU"_qs, u"Checking"_qs};
    const bw::ParsedStatement labelled = bw::StatementParser::parse(path, label, u"Harbor.csv"_qs);
    checkAsBefore(labelled, bw::reference::parseStatement(path, label, u"Harbor.csv"_qs));
    if (needsLabel) {
        FUZZ_CHECK(unlabelled.transactions.isEmpty(), u"a bank export read without its bank"_qs);
        checkRead(labelled);
        for (const bw::Transaction &t : labelled.transactions)
            FUZZ_CHECK(t.institution == label.institution, u"institution not stamped on "_qs + t.id);
    }
    return 0;
}
