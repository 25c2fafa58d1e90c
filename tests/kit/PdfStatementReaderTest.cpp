/*
 * Checks how readPdfStatement chooses a reader for a file and what it returns when the file does
 * not open or no reader recognizes it. Each test writes its files to the fixture's temporary
 * folder, reads them in this process and compares the resulting ParsedStatement. A file that opens
 * but matches neither Self Visa nor Apple Card ends up with the MACU reader, whose warning then
 * tells it apart from a file that could not be opened.
 */
#include "kit/PdfStatementReader.h"
#include "PdfStatementTestSupport.h"
#include "support/StatementPdf.h"

#include <gtest/gtest.h>

using namespace bw;
using bw::test::StatementPdfBuilder;

namespace {

const QStringList appleCard = {"Apple Card Customer", "JANE DOE, 1 MAIN ST", "Previous Total Balance $0.00",
                               "Total Balance $5.00", "Transactions by Jane", "01/05/2024 COFFEE 2% $0.10 $5.00"};
const QStringList selfVisa = {"Self Visa Credit Card", "CREDIT CARD NUMBER *4321", "Previous balance $0.00",
                              "New balance $7.00", "Transactions", "01/06/2024 DINER $7.00"};

const QString couldNotOpen = u"Could not open PDF"_qs;
const QString notMacu = u"No account sections found \u2014 is this a MACU statement?"_qs;

class PdfStatementReaderTest : public testsupport::PdfStatementTest
{
protected:
    QString write(const QString &name, const QStringList &rows) { return save(page(rows), name); }

    QString writeBytes(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(StatementPdfBuilder::writeFile(path, bytes));
        return path;
    }
};

} // namespace

TEST_F(PdfStatementReaderTest, PicksTheReaderAndStampsItsInstitution)
{
    const ParsedStatement apple = readPdfStatement(write("apple.pdf", appleCard));
    EXPECT_EQ(apple.fileName, "apple.pdf");
    ASSERT_EQ(apple.transactions.size(), 1);
    // The name is the part of the address line before the comma: "JANE DOE, 1 MAIN ST" gives "JANE
    // DOE".
    EXPECT_EQ(apple.transactions.first().account, "Apple Card (JANE DOE)");
    EXPECT_EQ(apple.transactions.first().institution, "Apple Card");
    EXPECT_EQ(apple.transactions.first().sourceFile, "apple.pdf");
    EXPECT_TRUE(apple.warnings.isEmpty());

    // Any extension but .csv is tried as a PDF.
    const ParsedStatement self = readPdfStatement(write("Statement March.download", selfVisa));
    EXPECT_EQ(self.fileName, "Statement March.download");
    ASSERT_EQ(self.transactions.size(), 1);
    EXPECT_EQ(self.transactions.first().account, "Self Visa (4321)");
    EXPECT_EQ(self.transactions.first().institution, "Self");
    EXPECT_EQ(self.transactions.first().bank(), "Self");
}

TEST_F(PdfStatementReaderTest, SelfVisaIsTriedBeforeAppleCard)
{
    // One page carries the marks of both banks, so only the order in which the readers are tried
    // decides the result.
    const ParsedStatement both = readPdfStatement(write("both.pdf", selfVisa + appleCard));
    // The loop below would pass on an empty list without checking anything.
    ASSERT_FALSE(both.transactions.isEmpty());
    for (const Transaction &t : both.transactions) {
        EXPECT_EQ(t.account, "Self Visa (4321)");
        EXPECT_EQ(t.institution, "Self");
    }
}

TEST_F(PdfStatementReaderTest, FilesThatDoNotOpenGiveAWarning)
{
    // Five ways to fail: not a PDF, locked by a password, empty, cut off after 200 bytes, and not
    // there at all. Poppler can load the locked one, but it is still refused.
    const QList<QString> paths = {
        writeBytes("notes.txt", "Date,Amount\n01/02/2024,5.00\n"),
        writeBytes("locked.pdf", StatementPdfBuilder::passwordProtectedDocument()),
        writeBytes("empty.pdf", QByteArray()),
        writeBytes("cut.pdf", StatementPdfBuilder().text(40, 40, "Apple Card Customer").data().left(200)),
        dir.filePath("missing.pdf"),
    };
    for (const QString &path : paths) {
        const ParsedStatement result = readPdfStatement(path);
        EXPECT_EQ(result.fileName, path.section('/', -1));
        EXPECT_TRUE(result.transactions.isEmpty()) << qPrintable(path);
        // Exactly one warning, so no reader was run on the file and added its own.
        EXPECT_EQ(result.warnings, QStringList{couldNotOpen}) << qPrintable(path);
        EXPECT_FALSE(result.periodStart);
    }
}

TEST_F(PdfStatementReaderTest, UnrecognizedPdfsGoToTheMacuReader)
{
    StatementPdfBuilder blank;
    blank.pageWithoutText();
    // All three open: one has text that no reader knows, one a page without text, and one no
    // pages, so choosing a reader must cope with there being no first page.
    const QList<QString> paths = {
        write("letter.pdf", {"Dear customer,", "Thank you for banking with us."}),
        writeBytes("blank.pdf", blank.data()),
        writeBytes("nopages.pdf", StatementPdfBuilder::documentWithoutPages()),
    };
    for (const QString &path : paths) {
        const ParsedStatement result = readPdfStatement(path);
        EXPECT_EQ(result.fileName, path.section('/', -1));
        EXPECT_TRUE(result.transactions.isEmpty()) << qPrintable(path);
        // The MACU reader may say more (no period found, say), but it always says this.
        EXPECT_TRUE(result.warnings.contains(notMacu)) << qPrintable(path);
    }
}
