/*
 * Checks the reading of Self credit card statements on small PDFs built from lists of printed
 * rows. Most tests lay the rows out on a page, pass it through read() and compare the
 * transactions, period and warnings that come back; recognition is tested apart from that, through
 * isSelfCard(). Signs are those of the account holder: a charge printed as a positive number
 * becomes a negative amount, a payment printed as negative becomes a positive one, and a balance
 * owed is negative. Transactions are expected in date order, whatever order the sections print
 * them in.
 */
#include "kit/PdfText.h"
#include "kit/SelfCardParser.h"
#include "PdfStatementTestSupport.h"
#include "support/StatementPdf.h"

#include <gtest/gtest.h>

using namespace bw;
using bw::test::StatementPdfBuilder;
using testsupport::dec;
using testsupport::merchants;

namespace {

class SelfCardParserTest : public testsupport::PdfStatementTest
{
protected:
    // Ties the inherited readWith() to the Self reader under one fixed file name. The expected
    // ids, such as self.pdf#1, and the expected sourceFile depend on that name.
    ParsedStatement read(const StatementPdfBuilder &pdf)
    {
        return readWith(SelfCardParser::parse, pdf, u"self.pdf"_qs);
    }
};

} // namespace

TEST_F(SelfCardParserTest, RecognizesTheCardByItsFirstPage)
{
    struct Case
    {
        QStringList rows;
        bool expected;
    };
    // The issuer's name alone is not enough: "SELF FINANCIAL" beside "Secured loan" is refused,
    // because nothing there speaks of a credit card.
    const QList<Case> cases = {
        {{"Self Visa Credit Card statement"}, true},
        {{"Issued through Self Financial, Inc.", "Your credit card account"}, true},   // any case, apart
        {{"SELF FINANCIAL", "Secured loan"}, false},
        {{"Apple Card Customer"}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SelfCardParser::isSelfCard(*open(page(c.rows))), c.expected) << c.rows.join(" / ").toStdString();

    // The second page would be recognized if it came first, so this fails if the check ever moves
    // on to later pages.
    StatementPdfBuilder blank;
    blank.pageWithoutText().page().text(40, 40, "Self Visa Credit Card");   // text only on page 2
    EXPECT_FALSE(SelfCardParser::isSelfCard(*open(blank)));

    // With no first page to look at, the answer must be a plain false. The ASSERT stops the test
    // if the fixture file can't be written, since opening it would then prove nothing.
    const QString noPages = dir.filePath("nopages.pdf");
    ASSERT_TRUE(StatementPdfBuilder::writeFile(noPages, StatementPdfBuilder::documentWithoutPages()));
    EXPECT_FALSE(SelfCardParser::isSelfCard(*openPdf(noPages)));
}

TEST_F(SelfCardParserTest, ReadsAWholeStatement)
{
    // The payment is printed above the purchase but dated later, so the rows must be sorted. The
    // doubled backslash in C++ leaves one backslash before the apostrophe in the PDF text, and the
    // merchant must come out without it.
    StatementPdfBuilder pdf = page({
            "Self Visa Credit Card",
            "Statement closing date 03/15/2024",
            "Days in billing cycle 30",
            "Previous balance $200.00",
            "New balance $150.00",
            "Payments, credits and adjustments",
            "03/10/2024 Payment - Thank you $-100.00",
            "Transactions",
            "03/01/2024 JOE\\'S DINER $50.00",
    });
    // The card number only on page 2 still names every transaction.
    pdf.page().lines(40, 60, {"CREDIT CARD NUMBER *4321"});

    const ParsedStatement result = read(pdf);
    EXPECT_EQ(result.fileName, "self.pdf");
    // The closing day counts as part of the cycle: 30 days ending on March 15 are March 1 to 15
    // (15 days) and February 15 to 29 (15 days, 2024 being a leap year).
    EXPECT_EQ(result.periodStart, QDate(2024, 2, 15));
    EXPECT_EQ(result.periodEnd, QDate(2024, 3, 15));
    EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join('\n').toStdString();
    ASSERT_EQ(result.transactions.size(), 2);

    // Ids are numbered after sorting: the purchase of March 1 is #1 although its row comes after
    // the payment's.
    const Transaction &diner = result.transactions.at(0);
    EXPECT_EQ(diner.id, "self.pdf#1");
    EXPECT_EQ(diner.date, QDate(2024, 3, 1));
    EXPECT_EQ(diner.merchant, "JOE'S DINER");
    EXPECT_EQ(diner.amount, dec("-50"));
    // The running balance starts from the previous balance as a debt, -200. The purchase takes it
    // to -250 and the payment of 100 to -150, which matches the printed new balance of 150, so
    // there is no warning.
    EXPECT_EQ(diner.balance, dec("-250"));
    EXPECT_EQ(diner.type, "Credit Card Purchase");
    EXPECT_EQ(diner.account, "Self Visa (4321)");
    EXPECT_EQ(diner.sourceFile, "self.pdf");
    // The page is the one the transaction's row is on, not the one that gave the card number.
    EXPECT_EQ(diner.page, 1);
    EXPECT_TRUE(diner.details.isEmpty());
    EXPECT_FALSE(diner.institution);

    const Transaction &payment = result.transactions.at(1);
    EXPECT_EQ(payment.id, "self.pdf#2");
    EXPECT_EQ(payment.type, "Credit Card Payment");
    EXPECT_EQ(payment.amount, dec("100"));
    EXPECT_EQ(payment.balance, dec("-150"));
    EXPECT_EQ(payment.account, "Self Visa (4321)");
}

TEST_F(SelfCardParserTest, SectionsGiveTheTypes)
{
    // A section lasts until a row ends it: "Interest charge calculation" and the year-to-date
    // totals do, while an unknown line among the transactions does not. The activity adds up to
    // the new balance only if the three $1.00 rows are left out: -50 - 15 - 9.99 + 25 + 3.10 +
    // 1200 + 2 = 1155.11.
    const ParsedStatement result = read(page({
            "Previous balance $0.00",
            "Payments, credits and adjustments",
            "01/20/2024 Payment - Thank you $-50.00",
            "01/21/2024 Late payment fee reversal $-15.00",
            "01/22/2024 Merchant refund $-9.99",
            "Fees",
            "01/23/2024 Late fee $25.00",
            "Interest charged",
            "01/24/2024 Interest on purchases $3.10",
            "Interest charge calculation",
            "01/25/2024 Ignored after the section ends $1.00",
            "Transactions (continued)",
            "01/26/2024 Still ignored: no heading $1.00",
            "Transactions",
            "01/27/2024 SHOP $1,200.00",
            "A line that is not a transaction",
            "01/28/2024 SHOP TWO $2.00",
            "2024 totals year-to-date",
            "01/29/2024 After the totals $1.00",
            "New balance $1,155.11",
    }));
    EXPECT_EQ(merchants(result), (QStringList{"Payment - Thank you", "Late payment fee reversal", "Merchant refund",
                                              "Late fee", "Interest on purchases", "SHOP", "SHOP TWO"}));
    // Rows of the payments section are told apart by their text: "Late payment fee reversal"
    // contains the word payment and still has to be a credit.
    const QStringList types = {"Credit Card Payment", "Credit Card Credit", "Credit Card Credit", "Credit Card Fee",
                               "Credit Card Interest", "Credit Card Purchase", "Credit Card Purchase"};
    const char *amounts[] = {"50", "15", "9.99", "-25", "-3.1", "-1200", "-2"};
    ASSERT_EQ(result.transactions.size(), types.size());
    for (int i = 0; i < types.size(); ++i) {
        EXPECT_EQ(result.transactions.at(i).type, types.at(i)) << i;
        EXPECT_EQ(result.transactions.at(i).amount, dec(amounts[i])) << i;
    }
    // Without a card number on the statement the account is the bare card name, with no empty
    // brackets after it.
    EXPECT_EQ(result.transactions.last().account, "Self Visa");
    EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join('\n').toStdString();
    EXPECT_FALSE(result.periodEnd);
}

TEST_F(SelfCardParserTest, BalanceWarnings)
{
    const QStringList activity = {"Transactions", "01/05/2024 SHOP $50.00", "Payments, credits and adjustments",
                                  "01/06/2024 PAYMENT $-100.00"};
    // The check works in the statement's own signs, with debt positive: 200 + 50 - 100 = 150, one
    // more than the 149 printed. The transactions are kept all the same.
    const ParsedStatement wrong = read(page(QStringList{"Previous balance $200.00", "New balance $149.00"} + activity));
    ASSERT_EQ(wrong.transactions.size(), 2);
    EXPECT_EQ(wrong.warnings, QStringList{"Self Visa: previous balance 200 + activity = 150, but the statement's "
                                          "new balance is 149"});

    const ParsedStatement missing = read(page(QStringList{"Previous balance $200.00"} + activity));
    ASSERT_EQ(missing.transactions.size(), 2);
    // The previous balance alone is enough for running balances: -200 - 50 = -250, then + 100 =
    // -150. Only the final comparison is given up.
    EXPECT_EQ(missing.transactions.at(0).balance, dec("-250"));
    EXPECT_EQ(missing.transactions.at(1).balance, dec("-150"));
    EXPECT_EQ(missing.warnings,
              QStringList{"Self Visa: couldn't find the previous/new balance to verify the totals"});

    // "New balance" must end its row.
    const ParsedStatement trailing =
            read(page(QStringList{"Previous balance $200.00", "New balance $150.00 as of today"} + activity));
    EXPECT_EQ(trailing.warnings,
              QStringList{"Self Visa: couldn't find the previous/new balance to verify the totals"});
}

TEST_F(SelfCardParserTest, PeriodNeedsAClosingDate)
{
    // With no cycle length the start stays unset instead of being guessed.
    const ParsedStatement endOnly = read(page({"Statement closing date 03/15/2024", "Previous balance $0.00"}));
    EXPECT_FALSE(endOnly.periodStart);
    EXPECT_EQ(endOnly.periodEnd, QDate(2024, 3, 15));

    // A closing date that is no day is passed over for a later one.
    const ParsedStatement later = read(page({"Statement closing date 02/30/2024", "Days in billing cycle 31",
                                             "Statement closing date 03/31/2024", "Previous balance $0.00"}));
    // Counted back from the date that was accepted: 31 days ending on March 31 begin on March 1.
    EXPECT_EQ(later.periodStart, QDate(2024, 3, 1));
    EXPECT_EQ(later.periodEnd, QDate(2024, 3, 31));

    // A cycle length has no date to count back from here, so both ends stay unset.
    const ParsedStatement daysOnly = read(page({"Days in billing cycle 30", "Previous balance $0.00"}));
    EXPECT_FALSE(daysOnly.periodStart);
    EXPECT_FALSE(daysOnly.periodEnd);
}

TEST_F(SelfCardParserTest, ImpossibleDateSkipsTheRowWithAWarning)
{
    // The new balance of $2.00 counts just the readable row, so the skipped one brings its date
    // warning and no balance warning on top.
    const ParsedStatement result = read(page({"Previous balance $0.00", "New balance $2.00", "Transactions",
                                              "02/30/2024 NO SUCH DAY $1.00", "02/01/2024 REAL $2.00"}));
    EXPECT_EQ(merchants(result), QStringList{"REAL"});
    EXPECT_EQ(result.warnings,
              QStringList{u"Page 1: couldn't read the date of \u201C02/30/2024 NO SUCH DAY $1.00\u201D"_qs});
}

TEST_F(SelfCardParserTest, EqualDatesKeepReadingOrder)
{
    // FIRST and SECOND share a date, so the sort by date must be stable. EARLIER moves ahead of
    // both, which leaves SECOND with id #3.
    const ParsedStatement result = read(page({"Transactions", "01/05/2024 FIRST $1.00", "01/04/2024 EARLIER $2.00",
                                              "01/05/2024 SECOND $3.00"}));
    EXPECT_EQ(merchants(result), (QStringList{"EARLIER", "FIRST", "SECOND"}));
    ASSERT_EQ(result.transactions.size(), 3);
    EXPECT_EQ(result.transactions.at(2).id, "self.pdf#3");
}

TEST_F(SelfCardParserTest, NothingRecognizableGivesTheNoActivityWarning)
{
    const QStringList expected{u"No account activity found \u2014 is this a Self credit card statement?"_qs};
    // The period is still reported when there is no activity, and the single warning takes the
    // place of the one about missing balances.
    const ParsedStatement result = read(page({"Self Visa Credit Card", "Statement closing date 03/15/2024"}));
    EXPECT_TRUE(result.transactions.isEmpty());
    EXPECT_EQ(result.periodEnd, QDate(2024, 3, 15));
    EXPECT_EQ(result.warnings, expected);

    const QString noPages = dir.filePath("nopages.pdf");
    ASSERT_TRUE(StatementPdfBuilder::writeFile(noPages, StatementPdfBuilder::documentWithoutPages()));
    EXPECT_EQ(SelfCardParser::parse(*openPdf(noPages), "x.pdf").warnings, expected);
}
