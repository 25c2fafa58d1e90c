/*
 * Checks the reader of the older statement layout, first with rows passed to parseRows() and then
 * with built PDFs that take the whole way through parse(). A heading with an ID opens an account,
 * its previous balance starts the running balance, each transaction line is checked against it,
 * and "Ending Balance" is checked last. "TOTAL FEES" ends the reading of accounts. The x position
 * separates transaction lines from their details, and the year comes from the statement period,
 * wherever that line stands. Differences and undatable lines become warnings, so the tests compare
 * the warnings as closely as the transactions.
 */
#include "kit/MACUParser.h"
#include "PdfStatementTestSupport.h"
#include "support/StatementPdf.h"

#include <gtest/gtest.h>

using namespace bw;
using bw::test::StatementPdfBuilder;
using MACUParser::Row;
using testsupport::dec;

namespace {

using Pages = QList<QList<Row>>;

// One account section of the older layout with a previous balance; rows at the left margin
// are transaction lines, rows at x 100 detail lines.
QList<Row> section(const QString &heading, const QString &previous, const QList<Row> &lines)
{
    // The previous balance comes right after the heading, so that even the first of the given
    // lines has something to be checked against. The result is a plain list of rows, which a
    // caller can extend with the period line.
    QList<Row> rows{{40, heading}, {40, QStringLiteral("Previous Balance ") + previous}};
    rows += lines;
    return rows;
}

} // namespace

TEST(MACUParserTest, ReadsAccountsAcrossPagesAndChecksEveryBalance)
{
    // The balances run 1234.56 - 34.56 = 1200, then 1200 + 100 = 1300 across the page break, and
    // 50 - 20 = 30 for the second account. The pending notice under the card purchase and its
    // continuation are no details. "Dividend Earned" has no date, so it is no transaction and
    // leaves the 1300 alone, but it does close the deposit above it. The page number at x 250 is
    // outside the detail column.
    const Pages pages{
        {
            {40, QStringLiteral("MEMBER STATEMENT")},
            {300, QStringLiteral("STATEMENT DATE: 12/01/23 - 12/31/23")},
            {40, QStringLiteral("SHARE SAVINGS - ID 01")},
            {40, QStringLiteral("12/01 Previous Balance 1,234.56")},
            {40, QStringLiteral("12/03 Withdrawal Debit Card -34.56 1,200.00")},
            {100, QStringLiteral("12/02 1234567890123 AMAZON MKTPL")},
            {100, QStringLiteral("WA")},
            {100, QStringLiteral("Pending credit/return for $12.34 on card 1234")},
            {100, QStringLiteral("credit/return")},
            {250, QStringLiteral("Page 1 of 2")},
        },
        {
            {40, QStringLiteral("SHARE SAVINGS Continued - ID 01")},
            {40, QStringLiteral("12/10 Deposit ACH 100.00 1,300.00")},
            {100, QStringLiteral("CO: ACME PAYROLL")},
            {40, QStringLiteral("Dividend Earned 0.25")},
            {100, QStringLiteral("not a detail of the deposit")},
            {40, QStringLiteral("Ending Balance 1,300.00")},
            {40, QStringLiteral("CHECKING - ID 09")},
            {40, QStringLiteral("Previous Balance 50.00")},
            {40, QStringLiteral("12/15 Withdrawal ATM -20.00 30.00")},
            {40, QStringLiteral("Ending Balance 30.00")},
            {40, QStringLiteral("TOTAL FEES")},
        },
    };

    const ParsedStatement result = MACUParser::parseRows(pages, QStringLiteral("stmt.pdf"));

    EXPECT_EQ(result.fileName, QStringLiteral("stmt.pdf"));
    EXPECT_EQ(result.periodStart, QDate(2023, 12, 1));
    EXPECT_EQ(result.periodEnd, QDate(2023, 12, 31));
    EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join(u'\n').toStdString();
    ASSERT_EQ(result.transactions.size(), 3);

    const Transaction &card = result.transactions[0];
    EXPECT_EQ(card.id, QStringLiteral("stmt.pdf#1"));
    // The date comes from the transaction line itself, not from the 12/02 in the detail below it.
    EXPECT_EQ(card.date, QDate(2023, 12, 3));
    EXPECT_EQ(card.amount, dec("-34.56"));
    EXPECT_EQ(card.balance, dec("1200"));
    // The heading is put in title case and its ID follows in brackets. The "Continued" of page 2
    // is not taken into the name, so the deposit below has the same account.
    EXPECT_EQ(card.account, QStringLiteral("Share Savings (01)"));
    EXPECT_EQ(card.type, QStringLiteral("Withdrawal Debit Card"));
    // In this layout each detail row stays an entry of its own.
    EXPECT_EQ(card.details, (QStringList{QStringLiteral("12/02 1234567890123 AMAZON MKTPL"), QStringLiteral("WA")}));
    // The merchant is taken from the details: the date and the long number in front are removed,
    // and the "WA" of the second row is added.
    EXPECT_EQ(card.merchant, QStringLiteral("AMAZON MKTPL WA"));
    EXPECT_EQ(card.sourceFile, QStringLiteral("stmt.pdf"));
    EXPECT_EQ(card.page, 1);
    EXPECT_FALSE(card.institution.has_value());

    const Transaction &deposit = result.transactions[1];
    // Numbering runs on over the pages of a file.
    EXPECT_EQ(deposit.id, QStringLiteral("stmt.pdf#2"));
    EXPECT_EQ(deposit.account, QStringLiteral("Share Savings (01)"));
    EXPECT_EQ(deposit.page, 2);
    EXPECT_EQ(deposit.details, QStringList{QStringLiteral("CO: ACME PAYROLL")});
    EXPECT_EQ(deposit.merchant, QStringLiteral("ACME PAYROLL"));

    const Transaction &atm = result.transactions[2];
    EXPECT_EQ(atm.account, QStringLiteral("Checking (09)"));
    // There are no details to take a name from, so the type without its leading "Withdrawal"
    // serves as merchant.
    EXPECT_EQ(atm.merchant, QStringLiteral("ATM"));
    EXPECT_TRUE(atm.details.isEmpty());
}

TEST(MACUParserTest, MismatchWarnsOnceAndContinuesFromThePrintedBalance)
{
    // The first line gives 1234.56 - 34.56 = 1200 against a printed 1201. From there 1201 - 1 =
    // 1200 agrees, so one wrong balance does not make the next line fail as well. The ending
    // balance of 1250 is then compared with 1200.
    const Pages pages{section(QStringLiteral("SHARE SAVINGS - ID 01"), QStringLiteral("1,234.56"),
                              {
                                  {40, QStringLiteral("12/03 Withdrawal ATM -34.56 1,201.00")},
                                  {40, QStringLiteral("12/04 Withdrawal ATM -1.00 1,200.00")},
                                  {40, QStringLiteral("Ending Balance 1,250.00")},
                              })
                      + QList<Row>{{40, QStringLiteral("STATEMENT DATE: 12/01/23 - 12/31/23")}}};

    const ParsedStatement result = MACUParser::parseRows(pages, QStringLiteral("s.pdf"));

    EXPECT_EQ(result.warnings,
              (QStringList{QStringLiteral("Share Savings (01) 12/03 Withdrawal ATM: balance mismatch (1234.56 + -34.56 != 1201)"),
                           QStringLiteral("Share Savings (01): last balance 1200 != ending balance 1250")}));
    ASSERT_EQ(result.transactions.size(), 2);
    // The transaction keeps the printed balance, not the computed 1200.
    EXPECT_EQ(result.transactions[0].balance, dec("1201"));
}

TEST(MACUParserTest, FirstLineOfAnAccountWithoutPreviousBalanceIsNotChecked)
{
    // Nothing is known before the first line, so its 999 is accepted as printed and becomes the
    // start for the next: 999 + 1 = 1000.
    const Pages pages{{
        {40, QStringLiteral("STATEMENT DATE: 12/01/23 - 12/31/23")},
        {40, QStringLiteral("SHARE SAVINGS - ID 01")},
        {40, QStringLiteral("12/03 Withdrawal ATM -34.56 999.00")},
        {40, QStringLiteral("12/04 ACH DEPOSIT ....... PAYROLL 1.00 1,000.00")},
        {40, QStringLiteral("Ending Balance 1,000.00")},
    }};

    const ParsedStatement result = MACUParser::parseRows(pages, QStringLiteral("s.pdf"));

    EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join(u'\n').toStdString();
    ASSERT_EQ(result.transactions.size(), 2);
    // The row of dots and the text behind it are left out of the type.
    EXPECT_EQ(result.transactions[1].type, QStringLiteral("ACH DEPOSIT"));
}

// The period line may stand below the first transactions of the page; a December line on a
// statement that ends in January belongs to the year before.
TEST(MACUParserTest, DatesEveryLineByThePeriodWhereverItStands)
{
    // Two period lines follow the transactions, and the second names a different year. The first
    // one found must hold, or these dates would fall in 2022.
    const Pages pages{{
        {40, QStringLiteral("SHARE SAVINGS - ID 01")},
        {40, QStringLiteral("12/28 Withdrawal ATM -10.00 90.00")},
        {40, QStringLiteral("01/03 Withdrawal ATM -10.00 80.00")},
        {40, QStringLiteral("Ending Balance 80.00")},
        {40, QStringLiteral("STATEMENT DATE: 12/15/23 - 01/14/24")},
        {40, QStringLiteral("STATEMENT DATE: 05/01/22 - 05/31/22")},
    }};

    const ParsedStatement result = MACUParser::parseRows(pages, QStringLiteral("s.pdf"));

    EXPECT_EQ(result.periodStart, QDate(2023, 12, 15));
    EXPECT_EQ(result.periodEnd, QDate(2024, 1, 14));
    ASSERT_EQ(result.transactions.size(), 2);
    // December comes after the period's last month, January, so the year is one less than that of
    // the period's end.
    EXPECT_EQ(result.transactions[0].date, QDate(2023, 12, 28));
    EXPECT_EQ(result.transactions[1].date, QDate(2024, 1, 3));
    EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join(u'\n').toStdString();
}

TEST(MACUParserTest, LinesThatCannotBeDatedAreSkippedWithAWarning)
{
    // No period is included, so that the same rows serve both halves of the test. February 30 does
    // not exist, but its line is needed for the balances: 90 - 10 = 80, then 80 - 10 = 70.
    const QList<Row> rows{
        {40, QStringLiteral("SHARE SAVINGS - ID 01")},
        {40, QStringLiteral("Previous Balance 100.00")},
        {40, QStringLiteral("02/28 Withdrawal ATM -10.00 90.00")},
        {40, QStringLiteral("02/30 Withdrawal Debit Card -10.00 80.00")},
        {100, QStringLiteral("02/29 1234567890123 NOWHERE")},
        {40, QStringLiteral("02/27 Withdrawal ATM -10.00 70.00")},
        {40, QStringLiteral("Ending Balance 70.00")},
    };

    const ParsedStatement dated = MACUParser::parseRows(
        {QList<Row>{{40, QStringLiteral("STATEMENT DATE: 02/01/23 - 02/28/23")}} + rows}, QStringLiteral("s.pdf"));
    EXPECT_EQ(dated.warnings, QStringList{QStringLiteral(
                                  "Share Savings (01) 02/30 Withdrawal Debit Card: not a calendar date, so the "
                                  "transaction was skipped.")});
    ASSERT_EQ(dated.transactions.size(), 2);
    // The skipped line's detail does not fall to the line above it, and its balance still counts.
    EXPECT_TRUE(dated.transactions[0].details.isEmpty());
    // The printed order is kept, and dates need not rise from line to line.
    EXPECT_EQ(dated.transactions[1].date, QDate(2023, 2, 27));
    // Ids are given to the transactions that remain, so the skipped line leaves no gap in the
    // numbers.
    EXPECT_EQ(dated.transactions[1].id, QStringLiteral("s.pdf#2"));

    // Without a period not even valid days can be dated, because the lines carry no year.
    const ParsedStatement undated = MACUParser::parseRows({rows}, QStringLiteral("s.pdf"));
    EXPECT_FALSE(undated.periodEnd.has_value());
    EXPECT_TRUE(undated.transactions.isEmpty());
    // All three lines are counted, the impossible date among them, and it gets no warning of its
    // own.
    EXPECT_EQ(undated.warnings,
              QStringList{QStringLiteral("No statement period found, so 3 transaction(s) could not be dated and were skipped.")});
}

TEST(MACUParserTest, OnlyLeftAlignedRowsAreTransactionsAndOnlyIndentedRowsDetails)
{
    // A transaction has to start left of x 85, and details lie from 85 up to, but not including,
    // 200. The rows at 85 and 90 look just like transactions, so the position alone makes them
    // details.
    const Pages pages{{
        {40, QStringLiteral("STATEMENT DATE: 12/01/23 - 12/31/23")},
        {40, QStringLiteral("SHARE SAVINGS - ID 01")},
        {84.9, QStringLiteral("12/03 Withdrawal ATM -10.00 90.00")},
        {85, QStringLiteral("12/04 Withdrawal ATM -10.00 80.00")},
        {90, QStringLiteral("12/05 Withdrawal ATM -10.00 70.00")},
        {199.9, QStringLiteral("last detail")},
        {200, QStringLiteral("too far right")},
        {40, QStringLiteral("Ending Balance 90.00")},
    }};

    const ParsedStatement result = MACUParser::parseRows(pages, QStringLiteral("s.pdf"));

    ASSERT_EQ(result.transactions.size(), 1);
    EXPECT_EQ(result.transactions[0].details,
              (QStringList{QStringLiteral("12/04 Withdrawal ATM -10.00 80.00"),
                           QStringLiteral("12/05 Withdrawal ATM -10.00 70.00"), QStringLiteral("last detail")}));
    // The ending balance of 90 equals that of the one real transaction. Had the indented lines
    // been counted, the last balance would be 70 and a warning would follow.
    EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join(u'\n').toStdString();
}

TEST(MACUParserTest, NothingOutsideASectionIsRead)
{
    // The first withdrawal stands before any heading and the last one after "TOTAL FEES", so the
    // one dated 12/02 is the only line inside an account.
    const Pages pages{{
        {40, QStringLiteral("STATEMENT DATE: 12/01/23 - 12/31/23")},
        {40, QStringLiteral("12/01 Withdrawal ATM -10.00 90.00")},
        {40, QStringLiteral("SHARE SAVINGS - ID 01")},
        {40, QStringLiteral("12/02 Withdrawal ATM -10.00 80.00")},
        {40, QStringLiteral("TOTAL FEES")},
        {40, QStringLiteral("12/03 Withdrawal ATM -10.00 70.00")},
        {40, QStringLiteral("Ending Balance 80.00")},
    }};

    const ParsedStatement result = MACUParser::parseRows(pages, QStringLiteral("s.pdf"));

    // The transaction is kept even though its account never reaches an ending balance and the
    // warning below is given.
    ASSERT_EQ(result.transactions.size(), 1);
    EXPECT_EQ(result.transactions[0].date, QDate(2023, 12, 2));
    // The only "Ending Balance" stands after "TOTAL FEES", so no section counts as read.
    EXPECT_EQ(result.warnings, QStringList{QStringLiteral("No account sections found — is this a MACU statement?")});
}

TEST(MACUParserTest, RowsWithoutSectionsGiveOnlyWarnings)
{
    // The second page is empty, which must be accepted like any other page.
    const ParsedStatement result =
        MACUParser::parseRows({{{40, QStringLiteral("Some other bank")}}, {}}, QStringLiteral("x.pdf"));

    EXPECT_TRUE(result.transactions.isEmpty());
    // With no transactions waiting for a date, the warning about the period is the short one
    // without a count.
    EXPECT_EQ(result.warnings, (QStringList{QStringLiteral("No statement period found."),
                                            QStringLiteral("No account sections found — is this a MACU statement?")}));
}

TEST(MACUParserTest, MerchantNames)
{
    // For a debit card the first detail loses its date and thirteen-digit number, but a nine-digit
    // number stays along with the date. A second detail is added when it is "WA" but not when it
    // is "SEATTLE". For ACH the name is taken from the detail that starts with "CO:", wherever it
    // stands in the list. A home banking transfer appends its detail after a dash. The remaining
    // types ignore their details and give the type without its leading "Withdrawal" or "Deposit".
    const struct
    {
        const char *type;
        QStringList details;
        const char *merchant;
    } cases[] = {
        {"Withdrawal Debit Card", {"12/03 1234567890123 AMAZON MKTPL", "WA"}, "AMAZON MKTPL WA"},
        {"Withdrawal Debit Card", {"12/03 1234567890123 AMAZON MKTPL", "SEATTLE"}, "AMAZON MKTPL"},
        {"Deposit POS Return", {"12/03 123456789 SHOP "}, "12/03 123456789 SHOP"},
        {"Withdrawal Debit Card", {}, "Debit Card"},
        {"Withdrawal ACH", {"PPD", "CO: ACME PAYROLL "}, "ACME PAYROLL"},
        {"Withdrawal Home Banking Transfer To Share 01", {"To SAVINGS"}, "Home Banking Transfer To Share 01 — To SAVINGS"},
        {"Deposit Dividend", {"something"}, "Dividend"},
        {"Dividend", {"CO: IGNORED"}, "Dividend"},
    };
    for (const auto &c : cases) {
        // The expected text is decoded as UTF-8 because of the dash in the transfer's merchant.
        EXPECT_EQ(MACUParser::merchantName(QString::fromUtf8(c.type), c.details), QString::fromUtf8(c.merchant))
            << c.type;
    }
}

namespace {

// Two pages, two accounts: a savings account continued on page 2 and a loan. The balances given
// are printed after the lines of that name.
StatementPdfBuilder olderStatement(const QString &afterUtilities, const QString &savingsEnding)
{
    // With 1,500.00 and 1,400.00 every balance agrees: 1234.56 - 34.56 = 1200, 1200 + 500 = 1700,
    // 1700 - 200 = 1500 and 1500 - 100 = 1400. The loan goes from -5000 to -4900 in either case,
    // so it stays correct when a test changes the savings account.
    StatementPdfBuilder pdf;
    pdf.text(40, 40, QStringLiteral("MOUNTAIN AMERICA CREDIT UNION"));
    pdf.text(350, 60, QStringLiteral("STATEMENT DATE: 12/15/23 - 01/14/24"));
    pdf.lines(40, 100, {QStringLiteral("SHARE SAVINGS - ID 01"), QStringLiteral("Previous Balance 1,234.56"),
                        QStringLiteral("12/28 Withdrawal Debit Card -34.56 1,200.00")});
    pdf.lines(100, 136, {QStringLiteral("12/27 1234567890123 AMAZON MKTPL"), QStringLiteral("WA")});
    pdf.text(40, 160, QStringLiteral("12/31 ACH DEPOSIT ....... PAYROLL 500.00 1,700.00"));
    // This row is placed in the detail column under the deposit, so its text and not its position
    // must keep it out.
    pdf.text(100, 172, QStringLiteral("Pending"));
    pdf.text(400, 700, QStringLiteral("Page 1 of 2"));
    pdf.page();
    pdf.lines(40, 60, {QStringLiteral("SHARE SAVINGS Continued - ID 01"),
                       QStringLiteral("01/03 Withdrawal ACH -200.00 ") + afterUtilities});
    // The start heights leave twelve points for each line, here two lines below 60. A line added
    // above moves this one and those that follow.
    pdf.text(100, 84, QStringLiteral("CO: ACME UTILITIES"));
    pdf.lines(40, 96, {QStringLiteral("01/05 Withdrawal ATM -100.00 1,400.00"),
                       QStringLiteral("Ending Balance ") + savingsEnding, QStringLiteral("AUTO LOAN - ID 50"),
                       QStringLiteral("Previous Balance -5,000.00"),
                       QStringLiteral("01/06 Deposit Home Banking Transfer From Share 01 100.00 -4,900.00")});
    pdf.text(100, 156, QStringLiteral("From SAVINGS"));
    // The last ending balance belongs to no account. If it were read, the loan's -4900 would be
    // compared with 12 and a warning would appear.
    pdf.lines(40, 168, {QStringLiteral("Ending Balance -4,900.00"), QStringLiteral("TOTAL FEES"),
                        QStringLiteral("Ending Balance 12.00")});
    return pdf;
}

using MACUParserFileTest = testsupport::PdfStatementTest;

} // namespace

TEST_F(MACUParserFileTest, ReadsAStatementWhoseBalancesCheckOut)
{
    const ParsedStatement result =
        MACUParser::parse(save(olderStatement(QStringLiteral("1,500.00"), QStringLiteral("1,400.00")),
                               QStringLiteral("Statement Jan.pdf")));

    EXPECT_EQ(result.fileName, QStringLiteral("Statement Jan.pdf"));
    EXPECT_EQ(result.periodStart, QDate(2023, 12, 15));
    EXPECT_EQ(result.periodEnd, QDate(2024, 1, 14));
    EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join(u'\n').toStdString();

    // The second entry has its type as merchant as well, since the deposit has no details and the
    // word behind the dots is dropped.
    const testsupport::ExpectedTransaction expected[] = {
        {QDate(2023, 12, 28), "-34.56", "1200", "Share Savings (01)", "Withdrawal Debit Card", "AMAZON MKTPL WA", 1},
        {QDate(2023, 12, 31), "500", "1700", "Share Savings (01)", "ACH DEPOSIT", "ACH DEPOSIT", 1},
        {QDate(2024, 1, 3), "-200", "1500", "Share Savings (01)", "Withdrawal ACH", "ACME UTILITIES", 2},
        {QDate(2024, 1, 5), "-100", "1400", "Share Savings (01)", "Withdrawal ATM", "ATM", 2},
        {QDate(2024, 1, 6), "100", "-4900", "Auto Loan (50)", "Deposit Home Banking Transfer From Share 01",
         "Home Banking Transfer From Share 01 — From SAVINGS", 2},
    };
    ASSERT_EQ(result.transactions.size(), std::size(expected));
    testsupport::expectTransactions(result.transactions, expected, QStringLiteral("Statement Jan.pdf"));
    // The pending authorization under the deposit is not one of its details.
    EXPECT_TRUE(result.transactions[1].details.isEmpty());
}

TEST_F(MACUParserFileTest, ReportsEveryBalanceThatDoesNotFollow)
{
    // The first balance is 10 too high and the savings account's ending balance is 50 too high.
    const ParsedStatement result =
        MACUParser::parse(save(olderStatement(QStringLiteral("1,510.00"), QStringLiteral("1,450.00")),
                               QStringLiteral("s.pdf")));

    // The raised balance shows twice: 1700 - 200 = 1500 against 1510, then 1510 - 100 = 1410
    // against the correct 1400. The second message prints the two numbers that were added, not
    // their sum.
    EXPECT_EQ(result.warnings,
              (QStringList{
                  QStringLiteral("Share Savings (01) 01/03 Withdrawal ACH: balance mismatch (1700 + -200 != 1510)"),
                  QStringLiteral("Share Savings (01) 01/05 Withdrawal ATM: balance mismatch (1510 + -100 != 1400)"),
                  QStringLiteral("Share Savings (01): last balance 1400 != ending balance 1450"),
              }));
    // No line is dropped because of a mismatch.
    EXPECT_EQ(result.transactions.size(), 5);
}

TEST_F(MACUParserFileTest, FilesThatAreNoReadablePdf)
{
    // The setup is asserted, because a file that failed to be written would give the same warning
    // as a missing one and the test would prove nothing about its content.
    ASSERT_TRUE(StatementPdfBuilder::writeFile(dir.filePath(QStringLiteral("notes.pdf")), "just text"));
    ASSERT_TRUE(StatementPdfBuilder::writeFile(dir.filePath(QStringLiteral("locked.pdf")),
                                               StatementPdfBuilder::passwordProtectedDocument()));
    // The first file is never created, the second holds no PDF and the third needs a password. All
    // three must end in the same single warning, with the file name still filled in.
    for (const char *name : {"missing.pdf", "notes.pdf", "locked.pdf"}) {
        const ParsedStatement result = MACUParser::parse(dir.filePath(QString::fromLatin1(name)));
        EXPECT_EQ(result.fileName, QString::fromLatin1(name));
        EXPECT_EQ(result.warnings, QStringList{QStringLiteral("Could not open PDF")}) << name;
        EXPECT_TRUE(result.transactions.isEmpty());
        EXPECT_FALSE(result.periodEnd.has_value());
    }

    // This document opens and has a period but no account. Its second page carries no text and
    // must not be taken for a file that cannot be opened.
    StatementPdfBuilder other;
    other.text(40, 40, QStringLiteral("STATEMENT DATE: 12/15/23 - 01/14/24"));
    other.pageWithoutText();
    const ParsedStatement result = MACUParser::parse(save(other, QStringLiteral("other.pdf")));
    EXPECT_TRUE(result.transactions.isEmpty());
    EXPECT_EQ(result.warnings, QStringList{QStringLiteral("No account sections found — is this a MACU statement?")});
}
