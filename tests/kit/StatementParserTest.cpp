/*
 * Checks the entry point that takes a statement file, picks a reader for it and returns a
 * ParsedStatement. Each file test writes bytes to a temporary folder, asks needsLabel() whether
 * the user must name the bank and account, and usually calls parse() on the same path to see that
 * the two agree. A Venmo statement names its own account, whereas a bank export takes its bank and
 * account from the label passed in. Unreadable or unsuitable input is expected to come back as
 * warnings in the result. One test builds a ParsedStatement by hand to check how it drops amounts
 * that are out of range.
 */
#include "StatementTestSupport.h"

#include "kit/StatementParser.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace bw;
using testsupport::writeFile;

namespace {

// The label a user would choose for a bank export. Its account also opens the warnings about that
// account's totals, such as "Checking (0773): no Balance column".
const BankCSVLabel harbor{u"Harbor CU"_qs, u"Checking (0773)"_qs};

// The balances agree with the amounts (95.50 + 100.00 = 195.50), so a labelled reading gives no
// warning.
const QByteArray bankExport = "Date,Description,Amount,Balance\n"
                              "3/1/2024,Coffee Co,-4.50,95.50\n"
                              "3/2/2024,Payroll,100.00,195.50\n";

const QString notRecognized =
    u"Not a recognized statement CSV (Venmo statements and bank transaction exports are supported)."_qs;
const QString chooseBank =
    u"This bank export doesn't say which bank or account it's from; choose them when importing."_qs;

class StatementParserTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so no test writes to a folder that
    // was never created.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString write(const QString &name, const QByteArray &bytes) { return writeFile(dir.path(), name, bytes); }

    // GoogleTest builds a new fixture for each test, so each gets an empty folder of its own,
    // removed with its files when the fixture is destroyed.
    QTemporaryDir dir;
};

} // namespace

TEST_F(StatementParserTest, LabelledBankExportTakesTheSourceName)
{
    // The upper-case extension is deliberate: the file must still be taken for a CSV.
    const QString path = write(u"export.CSV"_qs, bankExport);
    EXPECT_TRUE(StatementParser::needsLabel(path));

    const QString source = u"Checking export – Harbor CU"_qs;
    const ParsedStatement s = StatementParser::parse(path, harbor, source);
    EXPECT_EQ(s.fileName, source);
    ASSERT_EQ(s.transactions.size(), 2);
    for (const Transaction &t : s.transactions) {
        EXPECT_EQ(t.sourceFile, source);
        EXPECT_EQ(t.institution, harbor.institution);
        EXPECT_EQ(t.account, harbor.account);
    }
    // Ids are built from the source name too, so the same file imported under another name gets
    // other ids.
    EXPECT_EQ(s.transactions[0].id, source + u"#1"_qs);
    EXPECT_TRUE(s.warnings.isEmpty());

    // Without a source name the file's own name is used.
    EXPECT_EQ(StatementParser::parse(path, harbor).transactions[0].sourceFile, u"export.CSV"_qs);
}

TEST_F(StatementParserTest, UnlabelledBankExportAsksForALabel)
{
    const QString path = write(u"export.csv"_qs, bankExport);
    // The given name is kept even when nothing is read, so the request for a label can be shown
    // under the name the user knows.
    const ParsedStatement s = StatementParser::parse(path, std::nullopt, u"Named"_qs);
    EXPECT_EQ(s.fileName, u"Named"_qs);
    EXPECT_TRUE(s.transactions.isEmpty());
    EXPECT_EQ(s.warnings, QStringList{chooseBank});
}

TEST_F(StatementParserTest, VenmoWinsOverABankHeading)
{
    // The summary rows carry "Date"/"Description"/"Amount" cells as well: still Venmo.
    const QString path = write(u"venmo.csv"_qs,
                               "Account Statement - (@demo-user)\n"
                               "Account Activity\n"
                               "Date,Description,Amount\n"
                               ",ID,Datetime,Type,Status,Note,From,To,Amount (total),Funding Source,"
                               "Beginning Balance,Ending Balance\n"
                               ",,,,,,,,,,$10.00,\n"
                               ",1,2024-03-01T09:00:00,Payment,Complete,Tacos,Sam,Demo User,+ $5.00,,,\n"
                               ",,,,,,,,,,,$15.00\n");
    // The third row is a complete bank heading and lies within the rows searched for one, so Venmo
    // has to be ruled out before that heading counts.
    EXPECT_FALSE(StatementParser::needsLabel(path));

    // Both the label and the source name are passed on purpose, and neither may show in the
    // result.
    const ParsedStatement s = StatementParser::parse(path, harbor, u"Given name"_qs);
    EXPECT_EQ(s.fileName, u"venmo.csv"_qs);
    ASSERT_EQ(s.transactions.size(), 1);
    EXPECT_EQ(s.transactions[0].sourceFile, u"venmo.csv"_qs);
    EXPECT_EQ(s.transactions[0].institution, u"Venmo"_qs);
    EXPECT_EQ(s.transactions[0].account, u"Venmo (@demo-user)"_qs);
    // One payment names both people once: the one receiving money in is taken as the holder.
    EXPECT_EQ(s.transactions[0].merchant, u"Sam"_qs);
    // The totals agree, beginning 10.00 + 5.00 = ending 15.00, so nothing is reported.
    EXPECT_TRUE(s.warnings.isEmpty()) << s.warnings.join(u'\n').toStdString();
}

TEST_F(StatementParserTest, HeadingOnTheEleventhRowIsNotABankExport)
{
    // Ten preamble rows push the heading to row 11, one past the search. The label doesn't help:
    // the file is refused as unrecognized, not read as a bank export.
    const QString path = write(u"late.csv"_qs, QByteArray("Preamble\n").repeated(10) + bankExport);
    EXPECT_FALSE(StatementParser::needsLabel(path));
    const ParsedStatement s = StatementParser::parse(path, harbor);
    EXPECT_EQ(s.fileName, u"late.csv"_qs);
    EXPECT_TRUE(s.transactions.isEmpty());
    EXPECT_EQ(s.warnings, QStringList{notRecognized});
}

TEST_F(StatementParserTest, OtherExtensionsAreNotReadAsCsv)
{
    // The content is a good bank export, so only the extension can be what keeps it from the CSV
    // reader.
    const QString path = write(u"statement.txt"_qs, bankExport);
    EXPECT_FALSE(StatementParser::needsLabel(path));
    const ParsedStatement s = StatementParser::parse(path, harbor, u"Given name"_qs);
    EXPECT_TRUE(s.transactions.isEmpty());
    ASSERT_FALSE(s.warnings.isEmpty());
    EXPECT_FALSE(s.warnings.contains(notRecognized));
    EXPECT_FALSE(s.warnings.contains(chooseBank));
    // Not a PDF either: the last reader in line, the MACU one, says it could not open it.
    EXPECT_EQ(s.fileName, u"statement.txt"_qs) << "the source name reaches only bank exports";
    EXPECT_TRUE(s.warnings.contains(u"Could not open PDF"_qs)) << s.warnings.join(u" | "_qs).toStdString();

    EXPECT_FALSE(StatementParser::needsLabel(dir.filePath(u"missing.pdf"_qs)));
    EXPECT_FALSE(StatementParser::parse(dir.filePath(u"missing.pdf"_qs)).warnings.isEmpty());
}

// Whatever the file holds, reading it ends with a result and a warning, never a crash or a hang.
TEST_F(StatementParserTest, DamagedFilesGiveWarnings)
{
    // The heading has 100,003 columns while the row below fills three. The missing cells must not
    // cost the transaction.
    const QByteArray wideHeading = "Date,Description,Amount" + QByteArray(",x").repeated(100'000)
                                 + "\n3/1/2024,Coffee,-1.00\n";
    // The reverse case: 100,000 cells beyond the heading's last column, which must be ignored.
    const QByteArray wideRow = "Date,Description,Amount\n3/1/2024,Coffee,-1.00" + QByteArray(",9").repeated(100'000)
                             + "\n";
    // The quote before Coffee never closes, so the commas and the line break after it belong to
    // the description. Row 2 is left with a date and a description but no amount, and the Tea line
    // is never a row of its own.
    const QByteArray openQuote = "Date,Description,Amount\n3/1/2024,\"Coffee,-1.00\n3/2/2024,Tea,-2.00\n";

    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool needsLabel;
        int transactions;
        const char *firstWarning;   // nullptr: the not-recognized sentence
    };
    // Arrays holding zero bytes are given an explicit length, since a plain literal would be cut
    // at the first one. A byte that is not valid UTF-8 rejects the whole file even under a good
    // heading, so those cases expect no label. Row numbers in the warnings count the heading as
    // row 1.
    const Case cases[] = {
        {"empty.csv", "", false, 0, nullptr},
        {"bom.csv", "\xef\xbb\xbf", false, 0, nullptr},
        {"binary.csv", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18), false, 0, nullptr},
        {"latin1.csv", "Date,Description,Amount\n3/1/2024,Caf\xe9,-1.00\n", false, 0, nullptr},
        {"truncated.csv", "Date,Description,Amount\n3/1/2024,Caf\xc3", false, 0, nullptr},
        {"nul.csv", QByteArray("\0\0\0\0", 4), false, 0, nullptr},
        {"wide-heading.csv", wideHeading, true, 1, "Checking (0773): no Balance column, so the totals couldn't be checked"},
        {"wide-row.csv", wideRow, true, 1, "Checking (0773): no Balance column, so the totals couldn't be checked"},
        {"wide-junk.csv", QByteArray("x,").repeated(100'000), false, 0, nullptr},
        {"open-quote.csv", openQuote, true, 0, "Row 2: no amount"},
        {"short-row.csv", "Date,Description,Amount\n3/1/2024,Cof", true, 0, "Row 2: no amount"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(QString::fromLatin1(c.name), c.bytes);
        EXPECT_EQ(StatementParser::needsLabel(path), c.needsLabel);
        const ParsedStatement s = StatementParser::parse(path, harbor);
        EXPECT_EQ(s.transactions.size(), c.transactions);
        ASSERT_FALSE(s.warnings.isEmpty());
        // Only the first warning is compared, because a file may earn several; the open quote
        // gives another, checked below.
        EXPECT_EQ(s.warnings.first(), c.firstWarning ? QString::fromUtf8(c.firstWarning) : notRecognized);
    }

    const ParsedStatement open = StatementParser::parse(write(u"open.csv"_qs, openQuote), harbor);
    EXPECT_TRUE(open.warnings.contains(
        u"Row 2: a quoted field is never closed, so the rest of the file was read as part of it."_qs));

    // Unreadable: missing, or a folder.
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"folder.csv"_qs));
    // Neither path can be read as a file, but both end in .csv, so they get the CSV refusal and
    // not the PDF one.
    for (const QString &path : {dir.filePath(u"missing.csv"_qs), dir.filePath(u"folder.csv"_qs)}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(StatementParser::needsLabel(path));
        const ParsedStatement s = StatementParser::parse(path, harbor);
        EXPECT_TRUE(s.transactions.isEmpty());
        EXPECT_EQ(s.warnings, QStringList{notRecognized});
    }
}

// Sums of amounts too large to hold are not numbers; no reader hands one on.
TEST_F(StatementParserTest, ARunningBalanceTooLargeToHoldIsRefusedNotWrapped)
{
    // The first balance is the largest value a Decimal holds, 38 nines. The second row prints no
    // balance, so it is worked out as that value + 1, which doesn't fit. The third row prints its
    // own and recovers.
    const QString path = write(u"huge.csv"_qs, "Date,Description,Amount,Balance\n"
                                               "3/1/2024,Deposit,5,99999999999999999999999999999999999999\n"
                                               "3/2/2024,Deposit,1,\n"
                                               "3/3/2024,Coffee Co,-4.50,95.50\n");
    const ParsedStatement s = StatementParser::parse(path, harbor);
    ASSERT_EQ(s.transactions.size(), 3);
    // Only the balance is given up; the amount itself was readable and the transaction stays.
    EXPECT_EQ(s.transactions[1].amount, Decimal(1));
    EXPECT_EQ(s.transactions[1].balance, Decimal(0));
    EXPECT_EQ(s.transactions[2].balance.toString(), u"95.5"_qs);
    EXPECT_TRUE(s.warnings.contains(
        u"The running balance of 1 transaction(s) is too large to hold and is shown as 0."_qs))
        << s.warnings.join(u'\n').toStdString();
}

TEST(ParsedStatement, AnAmountThatIsNotANumberIsSkippedWithAWarning)
{
    // Dereferencing is fine here because 38 nines still fit; one more than this is out of range.
    const Decimal max = *Decimal::fromString(u"99999999999999999999999999999999999999");
    ParsedStatement s;
    Transaction ok;
    ok.id = u"a"_qs;
    ok.amount = Decimal(-3);
    Transaction huge = ok;
    huge.id = u"b"_qs;
    huge.amount = -max - Decimal(1);   // an amount less its fee, past the range
    // The bad entry sits between two good ones, so removal must close the gap and keep the rest.
    // The two good ones share an id and both stay: this step looks at amounts, not at duplicates.
    s.transactions = {ok, huge, ok};
    s.refuseAmountsNotANumber();
    ASSERT_EQ(s.transactions.size(), 2);
    EXPECT_EQ(s.transactions[0].id, u"a"_qs);
    EXPECT_EQ(s.warnings, QStringList{u"Skipped 1 transaction(s) whose amount is too large to read."_qs});
}

// The heading is looked for in the first ten rows of the split text, which are not its first
// ten lines when a quoted field spans lines; the whole file must still be UTF-8 and must not be
// a Venmo statement.
TEST_F(StatementParserTest, NeedsLabelLooksAtTheFirstTenRowsOfTheWholeFile)
{
    // The pieces are joined in different orders below, so each ends with its own line break.
    const QByteArray heading = "Date,Description,Amount,Balance\n";
    const QByteArray row = "3/1/2024,Coffee Co,-4.50,95.50\n";
    const auto preamble = [](int lines) { return QByteArray("Exported by the bank\n").repeated(lines); };
    const QByteArray spanning = "\"Note spanning\nthree\nlines\"\n";   // one row, three lines
    // Enough of a Venmo statement to be taken for one, wherever in the file it stands.
    const QByteArray venmo = "Account Activity\nAmount (total),Funding Source\n";

    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool needsLabel;
    };
    // Row 10 is the last one searched. With the spanning field, 7 + 1 + 1 = 9 rows come before the
    // heading, which is then row 10; one more preamble line makes it row 11. The quote that never
    // closes swallows the heading into its first field. The two cases that go wrong after row 10
    // show that the search stops there but the checks on the file do not.
    const Case cases[] = {
        {"first-row.csv", heading + row, true},
        {"row-10.csv", preamble(9) + heading + row, true},
        {"row-11.csv", preamble(10) + heading + row, false},
        {"quoted-lines-row-10.csv", preamble(7) + spanning + "x\n" + heading + row, true},  // heading on line 12
        {"quoted-lines-row-11.csv", preamble(8) + spanning + "x\n" + heading + row, false},
        {"quoted-heading.csv", "\"Date\",\"Description\",Amount,\"Balance\"\n" + row, true},
        {"quote-never-closed.csv", "\"" + preamble(3) + heading + row, false},
        {"venmo-after-row-10.csv", heading + row.repeated(20) + venmo, false},
        {"latin1-after-row-10.csv", heading + row.repeated(20) + "3/2/2024,Caf\xe9,-1.00,94.50\n", false},
        {"long-file.csv", heading + row.repeated(200'000), true},
        {"no-heading.csv", row.repeated(30), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(QString::fromLatin1(c.name), c.bytes);
        EXPECT_EQ(StatementParser::needsLabel(path), c.needsLabel);
        // The reading agrees: a bank export without a label is the choose-bank result.
        const ParsedStatement s = StatementParser::parse(path, std::nullopt);
        // Files that need no label end in different ways, some refused and one read as Venmo, so
        // for them only the choose-bank result is ruled out.
        if (c.needsLabel)
            EXPECT_EQ(s.warnings, QStringList{chooseBank});
        else
            EXPECT_TRUE(s.warnings != QStringList{chooseBank});
    }
}
