/*
 * Checks the reader of the 2026 statement layout at three levels: rows with their x positions go
 * straight into parseRows(), single descriptions go through the helpers, and PDFs built here are
 * saved and read through MACUParser::parse(). The reader carries a running balance for the open
 * account, compares it with the balance printed on each line and with the ending balance, and
 * answers a difference with a warning while it reads on. The warnings are therefore compared as
 * exactly as the transactions. In this layout a debit has its minus behind the number, as in
 * $25.00-.
 */
#include "kit/MACUParser.h"
#include "kit/MACUParser2026.h"
#include "PdfStatementTestSupport.h"
#include "support/StatementPdf.h"

#include <gtest/gtest.h>

using namespace bw;
using bw::test::StatementPdfBuilder;
using MACUParser::Row;
using testsupport::dec;

namespace {

using Pages = QList<QList<Row>>;

// The period crosses a year end, so lines dated 12/15 must become 2025 and lines dated 01/02 must
// become 2026.
const QString period = QStringLiteral("Statement For: 12/01/2025 - 01/02/2026");

// Puts the description in both the type and the single detail, then lets finish() rewrite the type
// and set the merchant in place. The amount has to be set first, since its sign decides between
// deposit and withdrawal for descriptions such as "Card Purchase SHOP".
Transaction finished(const QString &description, const char *amount)
{
    Transaction t;
    t.amount = dec(amount);
    t.type = description;
    t.details = QStringList{description};
    MACUParser2026::finish(t);
    return t;
}

} // namespace

TEST(MACUParser2026Test, ReadsAccountsAcrossPagesAndChecksEveryBalance)
{
    // The balances follow from each other: 1000 - 25 = 975 on page 1, 975 + 1000 = 1975 on page 2,
    // and -5000 + 100 = -4900 for the loan. The other rows must leave no trace: titles, column
    // headings, totals, the twelve-digit number and the call-us notice under the purchase, and the
    // row after the summary line. "FEE WAIVER" ends the loan's transactions, so the 01/02
    // withdrawal below it is not read.
    const Pages pages{
        {
            {40, QStringLiteral("Account Statement")},
            {40, QStringLiteral("1 2/5 UNQ 01-02-26 CLT")},
            {300, period},
            {40, QStringLiteral("CHECKING - SHARE DRAFT ID 0009 Beginning Balance $1,000.00")},
            {40, QStringLiteral("Date Transaction Description Withdrawals Deposits Balance")},
            {40, QStringLiteral("12/15 Card Purchase AMAZON MKTPL Terminal ID: 12345678 SEATTLE WA $25.00- $975.00")},
            {60, QStringLiteral("123456789012")},
            {60, QStringLiteral("When you have questions, call us")},
            {40, QStringLiteral("12/15 $975.00 12/31 $975.00")},
            {60, QStringLiteral("not a detail: the summary line closed the purchase")},
            {40, QStringLiteral("Continued on next page")},
        },
        {
            {40, QStringLiteral("1 2/5 UNQ 01-02-26 CLT CHECKING - SHARE DRAFT ID 0009 Continued from previous page.")},
            {40, QStringLiteral("01/02 Deposit ACH PAYROLL - $1,000.00 $1,975.00")},
            {60, QStringLiteral("ACME CORP Ref: 12345 678")},
            {40, QStringLiteral("Total Deposits for Share Draft $1,000.00")},
            {40, QStringLiteral("Ending Balance $1,975.00")},
            {40, QStringLiteral("LOANS - AUTO LOAN ID 0050 Beginning Balance $5,000.00-")},
            {40, QStringLiteral("01/01 Deposit Transfer From Share 0009 Home Banking - $100.00 $4,900.00-")},
            {40, QStringLiteral("FEE WAIVER")},
            {40, QStringLiteral("01/02 Withdrawal ATM $1.00- $4,899.00")},
            {40, QStringLiteral("Ending Balance $4,900.00-")},
        },
    };

    const ParsedStatement result = MACUParser2026::parseRows(pages, QStringLiteral("new.pdf"));

    EXPECT_EQ(result.fileName, QStringLiteral("new.pdf"));
    EXPECT_EQ(result.periodStart, QDate(2025, 12, 1));
    EXPECT_EQ(result.periodEnd, QDate(2026, 1, 2));
    EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join(u'\n').toStdString();
    // This must stop the test on a wrong count, because the references below index into the list.
    ASSERT_EQ(result.transactions.size(), 3);

    const Transaction &card = result.transactions[0];
    // The id is the file name, "#" and a number that starts at 1.
    EXPECT_EQ(card.id, QStringLiteral("new.pdf#1"));
    EXPECT_EQ(card.date, QDate(2025, 12, 15));
    EXPECT_EQ(card.amount, dec("-25"));
    EXPECT_EQ(card.balance, dec("975"));
    EXPECT_EQ(card.account, QStringLiteral("Share Draft (0009)"));
    EXPECT_EQ(card.type, QStringLiteral("Withdrawal Debit Card"));
    // The terminal number is cut from the middle of the description and the words on either side
    // are joined.
    EXPECT_EQ(card.merchant, QStringLiteral("AMAZON MKTPL SEATTLE WA"));
    // The continuation rows are merged into the description, so a transaction has one detail
    // string. The twelve-digit row added nothing to it.
    EXPECT_EQ(card.details,
              QStringList{QStringLiteral("Card Purchase AMAZON MKTPL Terminal ID: 12345678 SEATTLE WA")});
    EXPECT_EQ(card.page, 1);
    EXPECT_FALSE(card.institution.has_value());

    const Transaction &payroll = result.transactions[1];
    // The month is that of the period's end, so the line takes the year 2026.
    EXPECT_EQ(payroll.date, QDate(2026, 1, 2));
    EXPECT_EQ(payroll.amount, dec("1000"));
    EXPECT_EQ(payroll.balance, dec("1975"));
    EXPECT_EQ(payroll.page, 2);
    EXPECT_EQ(payroll.type, QStringLiteral("Deposit ACH"));
    // Two things are gone from the printed text: the lone "-" in front of the deposit amount and
    // the reference from "Ref:" onward. "ACME CORP", which stood before the reference, is kept.
    EXPECT_EQ(payroll.details, QStringList{QStringLiteral("Deposit ACH PAYROLL ACME CORP")});
    EXPECT_EQ(payroll.merchant, QStringLiteral("PAYROLL ACME CORP"));

    // A loan's beginning balance printed with a trailing "-" is a debt: the payment brings it
    // closer to zero, and the printed magnitudes check out.
    const Transaction &loan = result.transactions[2];
    EXPECT_EQ(loan.account, QStringLiteral("Auto Loan (0050)"));
    EXPECT_EQ(loan.amount, dec("100"));
    EXPECT_EQ(loan.balance, dec("-4900"));
    // Share 0009 is shortened in two ways: to two digits in the type ("09") and to the bare number
    // in the merchant ("9").
    EXPECT_EQ(loan.type, QStringLiteral("Deposit Home Banking Transfer From Share 09"));
    EXPECT_EQ(loan.merchant, QStringLiteral("Home Banking Transfer From Share 9"));
}

TEST(MACUParser2026Test, MismatchesWarnAndTheRunningBalanceFollowsThePrintedOne)
{
    // The first line gives 1000 - 25 = 975 against a printed 980. The reader goes on from 980, so
    // 980 - 5 = 975 agrees and the second line is silent. The third gives 970 against 900, and the
    // ending balance of 975 is then held against 900. The heading "Withdrawals and Other Charges"
    // ends the account, so neither the 12/06 line nor the second ending balance is read.
    const Pages pages{{
        {40, period},
        {40, QStringLiteral("SAVINGS - SHARE SAVINGS ID 0001 Beginning Balance $1,000.00")},
        {40, QStringLiteral("12/03 Withdrawal ATM $25.00- $980.00")},
        {40, QStringLiteral("12/04 Withdrawal Bill Payment ELECTRIC COMPANY OF AMERICA $5.00- $975.00")},
        {40, QStringLiteral("12/05 Withdrawal Bill Payment ELECTRIC COMPANY OF AMERICA $5.00- $900.00")},
        {40, QStringLiteral("Ending Balance $975.00")},
        {40, QStringLiteral("Withdrawals and Other Charges")},
        {40, QStringLiteral("12/06 Withdrawal ATM $1.00- $899.00")},
        {40, QStringLiteral("Ending Balance $1.00")},
    }};

    const ParsedStatement result = MACUParser2026::parseRows(pages, QStringLiteral("s.pdf"));

    // The description in a warning is cut to 40 characters, which is why "OF AMERICA" is missing
    // from the second one.
    EXPECT_EQ(result.warnings,
              (QStringList{
                  QStringLiteral("Share Savings (0001) 12/03 Withdrawal ATM: balance 975 ≠ printed 980"),
                  QStringLiteral("Share Savings (0001) 12/05 Withdrawal Bill Payment ELECTRIC COMPANY: balance 970 ≠ printed 900"),
                  QStringLiteral("Share Savings (0001): computed ending balance 900 ≠ printed 975"),
              }));
    ASSERT_EQ(result.transactions.size(), 3);
    // A transaction keeps the balance printed on its line even where the computed one differs: 980
    // here, not 975.
    EXPECT_EQ(result.transactions[0].balance, dec("980"));
    EXPECT_EQ(result.transactions[1].balance, dec("975"));
    EXPECT_EQ(result.transactions[2].balance, dec("900"));
}

TEST(MACUParser2026Test, TheFirstLineOfAnAccountWithoutBeginningBalanceTakesItsSignFromTheAmount)
{
    // Both accounts begin in the middle, so there is no earlier balance to add the amount to. Both
    // first lines print $50.00-, yet the withdrawal must give -50 and the deposit 50: the amount
    // settles the sign and the printed minus does not.
    const Pages pages{{
        {40, period},
        {40, QStringLiteral("SAVINGS - SHARE SAVINGS ID 0001 Continued from previous page.")},
        {40, QStringLiteral("12/03 Withdrawal ATM $20.00- $50.00-")},
        {40, QStringLiteral("CHECKING - SHARE DRAFT ID 0009 Continued from previous page.")},
        {40, QStringLiteral("12/03 Deposit Cash - $20.00 $50.00-")},
        {40, QStringLiteral("Ending Balance $50.00")},
    }};

    const ParsedStatement result = MACUParser2026::parseRows(pages, QStringLiteral("s.pdf"));

    // The first account has no ending balance line, and that alone is no reason for a warning. The
    // second ends at 50 as printed.
    EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join(u'\n').toStdString();
    ASSERT_EQ(result.transactions.size(), 2);
    EXPECT_EQ(result.transactions[0].balance, dec("-50"));
    EXPECT_EQ(result.transactions[1].balance, dec("50"));
}

TEST(MACUParser2026Test, EachAccountIsCheckedWhenAnotherAccountBegins)
{
    // The savings account runs 100 - 10 = 90 on page 1 and 90 - 10 = 80 on page 2, so the 90 has
    // to survive the page break. Its heading appears once more after the ending balance, and then
    // the checking account begins.
    const Pages pages{
        {
            {40, period},
            {40, QStringLiteral("SAVINGS - SHARE SAVINGS ID 0001 Beginning Balance $100.00")},
            {40, QStringLiteral("12/03 Withdrawal ATM $10.00- $90.00")},
            {40, QStringLiteral("Continued on next page")},
        },
        {
            {40, QStringLiteral("SAVINGS - SHARE SAVINGS ID 0001 Continued from previous page.")},
            {40, QStringLiteral("12/04 Withdrawal ATM $10.00- $80.00")},
            {40, QStringLiteral("Ending Balance $95.00")},
            {40, QStringLiteral("SAVINGS - SHARE SAVINGS ID 0001 Continued from previous page.")},
            {40, QStringLiteral("CHECKING - SHARE DRAFT ID 0009 Beginning Balance $10.00")},
        },
    };

    const ParsedStatement result = MACUParser2026::parseRows(pages, QStringLiteral("s.pdf"));

    // The difference is reported once, although the savings heading was repeated after the ending
    // balance. The checking account has no ending balance and adds no warning.
    EXPECT_EQ(result.warnings,
              QStringList{QStringLiteral("Share Savings (0001): computed ending balance 80 ≠ printed 95")});
}

TEST(MACUParser2026Test, DetailLinesAreTheIndentedRowsUnderATransaction)
{
    // The rows at 49, 50, 299 and 300 mark the borders of the detail column: x counts from 50 up
    // to, but not including, 300. The rows at 60 are inside it and test the text instead. The page
    // number, the post office box and the bare reference are dropped, while "MAIN ST Ref: 99" and
    // the print-run row keep the words outside the reference and the marker.
    const Pages pages{{
        {40, period},
        {40, QStringLiteral("SAVINGS - SHARE SAVINGS ID 0001 Beginning Balance $100.00")},
        {40, QStringLiteral("12/03 Withdrawal ATM $10.00- $90.00")},
        {49, QStringLiteral("too far left")},
        {50, QStringLiteral("B")},
        {299, QStringLiteral("C")},
        {300, QStringLiteral("too far right")},
        {60, QStringLiteral("Page: 2")},
        {60, QStringLiteral("P.O. Box 9001")},
        {60, QStringLiteral("12345678")},
        {60, QStringLiteral("Ref: 12345 678")},
        {60, QStringLiteral("MAIN ST Ref: 99")},
        {60, QStringLiteral("1 2/5 UNQ 01-02-26 CLT LOBBY")},
    }};

    const ParsedStatement result = MACUParser2026::parseRows(pages, QStringLiteral("s.pdf"));

    ASSERT_EQ(result.transactions.size(), 1);
    // An eight-digit number stays in the details, unlike the twelve-digit one under the card
    // purchase in the first test.
    EXPECT_EQ(result.transactions[0].details, QStringList{QStringLiteral("Withdrawal ATM B C 12345678 MAIN ST LOBBY")});
    EXPECT_EQ(result.transactions[0].type, QStringLiteral("Withdrawal"));
    EXPECT_EQ(result.transactions[0].merchant, QStringLiteral("ATM B C 12345678 MAIN ST LOBBY"));
}

TEST(MACUParser2026Test, LinesThatCannotBeDatedAreSkippedWithAWarning)
{
    // The period is left out so that the same rows can be read with and without it. Their balances
    // run 100, 90, 80, 70, and the 80 belongs to the line dated 11/31, a day that does not exist.
    const QList<Row> rows{
        {40, QStringLiteral("SAVINGS - SHARE SAVINGS ID 0001 Beginning Balance $100.00")},
        {40, QStringLiteral("12/03 Withdrawal ATM $10.00- $90.00")},
        {40, QStringLiteral("11/31 Card Purchase NOWHERE $10.00- $80.00")},
        {60, QStringLiteral("NOWHERE DETAIL")},
        {40, QStringLiteral("12/05 Withdrawal ATM $10.00- $70.00")},
        {40, QStringLiteral("Ending Balance $70.00")},
    };

    // The period is placed behind all the transactions, so dates can be settled only after the
    // rows have been read.
    const ParsedStatement dated = MACUParser2026::parseRows({rows + QList<Row>{{40, period}}}, QStringLiteral("s.pdf"));
    // This is the only warning, so the skipped line still moved the running balance to 80. Had it
    // not, the 12/05 line would compute 90 - 10 = 80 against the printed 70.
    EXPECT_EQ(dated.warnings, QStringList{QStringLiteral(
                                  "Share Savings (0001) 11/31 Card Purchase NOWHERE: not a calendar date, so the "
                                  "transaction was skipped.")});
    ASSERT_EQ(dated.transactions.size(), 2);
    // The detail under the skipped line is dropped with it and does not move up to the transaction
    // before.
    EXPECT_EQ(dated.transactions[0].details, QStringList{QStringLiteral("Withdrawal ATM")});
    EXPECT_EQ(dated.transactions[0].date, QDate(2025, 12, 3));
    EXPECT_EQ(dated.transactions[1].date, QDate(2025, 12, 5));

    const ParsedStatement undated = MACUParser2026::parseRows({rows}, QStringLiteral("s.pdf"));
    EXPECT_TRUE(undated.transactions.isEmpty());
    // The count includes the 11/31 line. Without a period one warning stands for all the lines,
    // and the impossible date gets none of its own.
    EXPECT_EQ(undated.warnings,
              QStringList{QStringLiteral("No statement period found, so 3 transaction(s) could not be dated and were skipped.")});

    // A period without any account heading gives the account warning alone.
    const ParsedStatement empty = MACUParser2026::parseRows({{{40, period}, {40, QStringLiteral("Hello")}}},
                                                            QStringLiteral("s.pdf"));
    EXPECT_EQ(empty.warnings, QStringList{QStringLiteral("No account sections found — is this a MACU statement?")});
}

TEST(MACUParser2026Test, FinishGivesTheOlderTypesAndAMerchant)
{
    // A card purchase takes its direction from the sign of the amount, so "Card Purchase SHOP"
    // with 1 is a deposit. A transfer to or from a share counts as home banking when nothing but
    // "Home Banking" follows the number. With other words behind it (RENT), or with a loan, it
    // stays a plain transfer, and the words go into the merchant after a dash. "Deposit ACH " has
    // no name behind it, so the whole description serves as merchant, trailing space included.
    const struct
    {
        const char *description;
        const char *amount;
        const char *type;
        const char *merchant;
    } cases[] = {
        {"Card Purchase AMAZON MKTPL Terminal ID: 12345678 SEATTLE WA", "-1", "Withdrawal Debit Card", "AMAZON MKTPL SEATTLE WA"},
        {"Card Purchase SHOP", "1", "Deposit Debit Card", "SHOP"},
        {"Card Purchase Return STORE Terminal ID: 1", "1", "Deposit Debit Card Return", "STORE"},
        {"Withdrawal Transfer To Share 0001 Home Banking", "-1", "Withdrawal Home Banking Transfer To Share 01", "Home Banking Transfer To Share 1"},
        {"Withdrawal Transfer To Share 0012", "-1", "Withdrawal Home Banking Transfer To Share 12", "Home Banking Transfer To Share 12"},
        {"Deposit Transfer From Loan 0012", "1", "Deposit Transfer", "Transfer From Loan 12"},
        {"Withdrawal Transfer To Share 0003 RENT", "-1", "Withdrawal Transfer", "Transfer To Share 3 — RENT"},
        {"Withdrawal ACH NETFLIX Terminal ID: 55 CA", "-1", "Withdrawal ACH", "NETFLIX CA"},
        {"Deposit ACH ", "1", "Deposit ACH", "Deposit ACH "},
        {"Deposit Check 1234", "1", "Deposit by Check", "Check Deposit"},
        {"Withdrawal Unpaid Item Withdrawal Fee", "-1", "Withdrawal Unpaid ACH", "Unpaid Item Fee"},
        {"Withdrawal Overdraft Fee", "-1", "Withdrawal Overdraft ACH", "Overdraft Fee"},
        {"Withdrawal Bill Payment POWER CO", "-1", "Withdrawal Bill Payment", "POWER CO"},
        {"Dividend", "1", "Deposit", "Dividend"},
        {"Fee", "-1", "Withdrawal", "Fee"},
        {"POS SHOP Terminal ID: 7 PROVO UT", "-1", "Withdrawal Debit Card", "POS SHOP PROVO UT"},
        {"Withdrawal ATM", "-1", "Withdrawal", "ATM"},
    };
    for (const auto &c : cases) {
        // The strings are decoded as UTF-8 because one of the expected merchants contains a dash
        // outside ASCII.
        const Transaction t = finished(QString::fromUtf8(c.description), c.amount);
        EXPECT_EQ(t.type, QString::fromUtf8(c.type)) << c.description;
        EXPECT_EQ(t.merchant, QString::fromUtf8(c.merchant)) << c.description;
    }
}

TEST(MACUParser2026Test, CardMerchantCutsAtTheTerminalNumber)
{
    // The label and its number go, and what stood on either side is joined by one space.
    EXPECT_EQ(MACUParser2026::cardMerchant(QStringLiteral("SHOP Terminal ID: 123 CITY ST")), QStringLiteral("SHOP CITY ST"));
    // The extra space before the label is removed too, and the colon needs no space after it.
    EXPECT_EQ(MACUParser2026::cardMerchant(QStringLiteral("SHOP  Terminal ID:123")), QStringLiteral("SHOP"));
    // Without a colon and a number the label is ordinary text and stays.
    EXPECT_EQ(MACUParser2026::cardMerchant(QStringLiteral("SHOP Terminal ID")), QStringLiteral("SHOP Terminal ID"));
}

TEST(MACUParser2026Test, RecognizesTheLayoutByItsFirstPage)
{
    EXPECT_TRUE(MACUParser2026::isNewFormat(u"MACU\nAccount Statement\nStatement For: 12/01/2025 - 01/02/2026"));
    // The title alone is not enough to recognize the layout.
    EXPECT_FALSE(MACUParser2026::isNewFormat(u"Account Statement"));
    // The words "Statement For:" do not decide alone either: a text with the older "STATEMENT
    // DATE:" line is refused although it contains them.
    EXPECT_FALSE(MACUParser2026::isNewFormat(u"STATEMENT DATE: 12/01/23 - 12/31/23 Statement For:"));
}

namespace {

// Two pages, two accounts: a share draft continued on page 2 and a loan, with print-run markers
// alone and in front of a heading.
StatementPdfBuilder statement2026(const QString &afterTransfer, const QString &loanEnding)
{
    // The two parameters are the balances a test may falsify. With $900.00 and $4,900.00-
    // everything agrees: 1000 - 25 = 975, 975 - 75 = 900, 900 + 1000 = 1900, and -5000 + 100 =
    // -4900 for the loan.
    StatementPdfBuilder pdf;
    pdf.text(20, 24, QStringLiteral("1 2/5 UNQ 01-02-26 CLT"));
    pdf.lines(40, 40, {QStringLiteral("MACU"), QStringLiteral("Account Statement")});
    pdf.text(350, 52, QStringLiteral("Statement For: 12/01/2025 - 01/02/2026"));
    pdf.lines(40, 100, {QStringLiteral("CHECKING - SHARE DRAFT ID 0009 Beginning Balance $1,000.00"),
                        QStringLiteral("Date Transaction Description Withdrawal Deposit Balance"),
                        QStringLiteral("12/15 Card Purchase AMAZON MKTPL Terminal ID: 12345678 SEATTLE WA $25.00- $975.00")});
    // Both rows lie in the detail column but must add nothing to the purchase. The start heights
    // allow twelve points a line, so the three lines from 100 put this pair at 136; a line added
    // above means moving those below.
    pdf.lines(60, 136, {QStringLiteral("123456789012"), QStringLiteral("Ref: 12345 678")});
    pdf.lines(40, 160, {QStringLiteral("12/20 Withdrawal Transfer To Share 0001 Home Banking $75.00- ") + afterTransfer,
                        QStringLiteral("Continued on next page")});
    pdf.page();
    pdf.lines(40, 60, {QStringLiteral("1 2/5 UNQ 01-02-26 CLT CHECKING - SHARE DRAFT ID 0009 Continued from previous page."),
                       QStringLiteral("01/02 Deposit ACH PAYROLL - $1,000.00 $1,900.00")});
    pdf.text(60, 84, QStringLiteral("ACME CORP"));
    // The ending balance of the loan stands below "FEE WAIVER" and must still be checked, although
    // transactions are no longer read there.
    pdf.lines(40, 96, {QStringLiteral("Total Deposits for Share Draft $1,000.00"), QStringLiteral("Ending Balance $1,900.00"),
                       QStringLiteral("LOANS - AUTO LOAN ID 0050 Beginning Balance $5,000.00-"),
                       QStringLiteral("01/01 Deposit Transfer From Share 0009 Home Banking - $100.00 $4,900.00-"),
                       QStringLiteral("FEE WAIVER"), QStringLiteral("Ending Balance ") + loanEnding,
                       QStringLiteral("Deposits and Other Credits")});
    return pdf;
}

// Saves the built document and reads it through the entry point that the older layout uses as
// well, so these tests also cover the choice of the right reader from the document's text.
class MACUParser2026FileTest : public testsupport::PdfStatementTest
{
protected:
    ParsedStatement read(const StatementPdfBuilder &pdf)
    {
        // The name given here returns as the file name of the result and is expected in the
        // transactions.
        return MACUParser::parse(save(pdf, QStringLiteral("MACU 2026-01.pdf")));
    }
};

} // namespace

TEST_F(MACUParser2026FileTest, ReadsAStatementWhoseBalancesCheckOut)
{
    const ParsedStatement result = read(statement2026(QStringLiteral("$900.00"), QStringLiteral("$4,900.00-")));

    EXPECT_EQ(result.fileName, QStringLiteral("MACU 2026-01.pdf"));
    EXPECT_EQ(result.periodStart, QDate(2025, 12, 1));
    EXPECT_EQ(result.periodEnd, QDate(2026, 1, 2));
    EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join(u'\n').toStdString();

    // The transactions come in the order of the statement, account by account, so the loan payment
    // of January 1 stands after the deposit of January 2.
    const testsupport::ExpectedTransaction expected[] = {
        {QDate(2025, 12, 15), "-25", "975", "Share Draft (0009)", "Withdrawal Debit Card", "AMAZON MKTPL SEATTLE WA", 1},
        {QDate(2025, 12, 20), "-75", "900", "Share Draft (0009)", "Withdrawal Home Banking Transfer To Share 01",
         "Home Banking Transfer To Share 1", 1},
        {QDate(2026, 1, 2), "1000", "1900", "Share Draft (0009)", "Deposit ACH", "PAYROLL ACME CORP", 2},
        {QDate(2026, 1, 1), "100", "-4900", "Auto Loan (0050)", "Deposit Home Banking Transfer From Share 09",
         "Home Banking Transfer From Share 9", 2},
    };
    ASSERT_EQ(result.transactions.size(), std::size(expected));
    testsupport::expectTransactions(result.transactions, expected, QStringLiteral("MACU 2026-01.pdf"));
    EXPECT_EQ(result.transactions[0].details,
              QStringList{QStringLiteral("Card Purchase AMAZON MKTPL Terminal ID: 12345678 SEATTLE WA")});
}

TEST_F(MACUParser2026FileTest, ReportsEveryBalanceThatDoesNotFollow)
{
    // The transfer prints 910 where 975 - 75 = 900, and the loan ends at 4950 where 4900 is due.
    const ParsedStatement result = read(statement2026(QStringLiteral("$910.00"), QStringLiteral("$4,950.00-")));

    // One wrong balance causes two warnings. The reader continues from the printed 910, so the
    // next line gives 910 + 1000 = 1910 against the correct 1900. In the last warning the computed
    // balance has its sign, while the printed one appears without its trailing minus.
    EXPECT_EQ(result.warnings,
              (QStringList{
                  QStringLiteral("Share Draft (0009) 12/20 Withdrawal Transfer To Share 0001 Home B: balance 900 ≠ printed 910"),
                  QStringLiteral("Share Draft (0009) 01/02 Deposit ACH PAYROLL: balance 1910 ≠ printed 1900"),
                  QStringLiteral("Auto Loan (0050): computed ending balance -4900 ≠ printed 4950"),
              }));
    // Lines with a mismatch are reported but kept, so all four transactions remain.
    EXPECT_EQ(result.transactions.size(), 4);
}

TEST_F(MACUParser2026FileTest, AMarkerInTinyTypeInFrontOfAHeadingLeavesTheAccountReadable)
{
    // The print-run marker is set in 4-point type, its words 1.11 points apart, on the line of
    // the next account's heading.
    StatementPdfBuilder pdf;
    pdf.lines(40, 40, {QStringLiteral("MACU"), QStringLiteral("Account Statement")});
    pdf.text(350, 52, QStringLiteral("Statement For: 01/01/2026 - 02/06/2026"));
    pdf.lines(40, 100, {QStringLiteral("CHECKING - SHARE DRAFT ID 0009 Beginning Balance $1,000.00"),
                        QStringLiteral("01/15 Withdrawal ATM $25.00- $975.00"),
                        QStringLiteral("Ending Balance $975.00")});
    // The marker starts at x 40 and the heading at x 90 on the same height, so both end up in one
    // row and the marker must come off before the heading can be recognized.
    pdf.words(40, 160, QStringLiteral("2/2 UNQ 02-06-26 CLT"), 1.11, 4);
    pdf.text(90, 160, QStringLiteral("CLUB - HOLIDAY CLUB ID 0015 Beginning Balance $300.00"));
    // If the heading were missed, this deposit would fall to the share draft and give 975 + 50 =
    // 1025 against the printed 350. Under its own account 300 + 50 = 350 agrees.
    pdf.lines(40, 172, {QStringLiteral("02/01 Deposit Transfer From Share 0009 Home Banking - $50.00 $350.00"),
                        QStringLiteral("Ending Balance $350.00"),
                        QStringLiteral("Deposits and Other Credits")});

    const ParsedStatement result = read(pdf);

    EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join(u'\n').toStdString();
    const testsupport::ExpectedTransaction expected[] = {
        {QDate(2026, 1, 15), "-25", "975", "Share Draft (0009)", "Withdrawal", "ATM", 1},
        {QDate(2026, 2, 1), "50", "350", "Holiday Club (0015)", "Deposit Home Banking Transfer From Share 09",
         "Home Banking Transfer From Share 9", 1},
    };
    ASSERT_EQ(result.transactions.size(), std::size(expected));
    testsupport::expectTransactions(result.transactions, expected, QStringLiteral("MACU 2026-01.pdf"));
}
