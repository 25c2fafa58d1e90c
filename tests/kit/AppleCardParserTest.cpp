/*
 * Checks the Apple Card parser on small PDF statements that each test draws itself. A test lays
 * out rows of text with the builder, the fixture has the parser read the result, and the test
 * compares period, transactions and warnings. Rows count only below a section heading, and the
 * transactions come out sorted by date, whatever their order on the page. Printed amounts say what
 * is owed, so their signs are turned round: a purchase is negative in the result and a payment
 * positive.
 */
#include "kit/AppleCardParser.h"
#include "kit/PdfText.h"
#include "PdfStatementTestSupport.h"
#include "support/StatementPdf.h"

#include <gtest/gtest.h>

using namespace bw;
using bw::test::StatementPdfBuilder;
using testsupport::dec;

namespace {

// Adds to the shared PDF fixture the two steps that most tests here need: drawing a first page and
// parsing the finished document under a fixed file name.
class AppleCardParserTest : public testsupport::PdfStatementTest
{
protected:
    ParsedStatement read(const StatementPdfBuilder &pdf)
    {
        // The name passed here comes back as the file name of the result and as the prefix of the
        // transaction ids, such as "apple.pdf#1".
        return readWith(AppleCardParser::parse, pdf, u"apple.pdf"_qs);
    }

    // A first page with the holder, the period and the balances; more pages are added by tests.
    static StatementPdfBuilder statement(const QStringList &summary)
    {
        StatementPdfBuilder pdf;
        // The holder is the text before the first comma of the second row, so the account reads
        // "Apple Card (JANE Q DOE)" in the results and warnings.
        pdf.lines(40, 60, {"Apple Card Customer", "JANE Q DOE, 1 MAIN ST, SPRINGFIELD"});
        pdf.lines(40, 120, summary);
        return pdf;
    }
};

QDate day(int y, int m, int d)
{
    return QDate(y, m, d);
}

} // namespace

TEST(AppleCardMoney, ReadsPrintedAmounts)
{
    // The minus may stand before or after the dollar sign, a lone "$" counts as zero, and text
    // after the number is ignored. The results are compared as text, so 1,234.50 has to come out
    // as 1234.5.
    const QList<std::pair<QString, QString>> cases = {
        {"$1,234.50", "1234.5"},
        {"-$1,234.50", "-1234.5"},
        {"$-1,234.50", "-1234.5"},
        {"$0.00", "0"},
        {"$", "0"},
        {"$12.00 extra", "12"},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(AppleCardParser::money(text).toString(), expected) << qPrintable(text);
}

TEST_F(AppleCardParserTest, RecognizesTheCardByItsFirstPage)
{
    // Either the issuer's sentence or the "Apple Card Customer" row is enough, as long as it
    // stands on the first page.
    StatementPdfBuilder issued;
    issued.text(40, 700, "Apple Card is issued by Goldman Sachs Bank USA, Salt Lake City Branch.");
    StatementPdfBuilder customer = statement({});
    StatementPdfBuilder later;   // the name only on page 2
    later.text(40, 40, "Statement").page().text(40, 40, "Apple Card Customer");
    StatementPdfBuilder blank;
    blank.pageWithoutText();

    EXPECT_TRUE(AppleCardParser::isAppleCard(*open(issued)));
    EXPECT_TRUE(AppleCardParser::isAppleCard(*open(customer)));
    EXPECT_FALSE(AppleCardParser::isAppleCard(*open(later)));
    EXPECT_FALSE(AppleCardParser::isAppleCard(*open(blank)));

    // Here there is no first page to look at, which must give a plain no just like a page without
    // text.
    const QString noPages = dir.filePath("nopages.pdf");
    ASSERT_TRUE(StatementPdfBuilder::writeFile(noPages, StatementPdfBuilder::documentWithoutPages()));
    EXPECT_FALSE(AppleCardParser::isAppleCard(*openPdf(noPages)));
}

TEST_F(AppleCardParserTest, ReadsAWholeStatement)
{
    // The year is printed once, after the end date. December comes later in the year than January,
    // so the period has to start in the year before, 2023.
    StatementPdfBuilder pdf = statement({u"Dec 15 \u2013 Jan 14, 2024"_qs, "Previous Total Balance $500.00",
                                         "Total Balance $450.00", "Interest charge $0.00"});
    // The payments stand first on the page but are dated last, so this also tests the sorting. The
    // row under "Daily Cash" looks like a purchase and would be a fourth transaction if that
    // heading did not end the section.
    pdf.page().lines(40, 60, {
            "Payments made by Jane",
            "01/12/2024 Payment Received -$100.00",
            "Total payments for this period -$100.00",
            "Transactions by Jane",
            u"01/06/2024 O\uFB03ce Depot 1% $0.30 $30.00"_qs,
            "01/05/2024 COFFEE SHOP 123 MAIN ST USA 2% $0.40 $20.00",
            "Total Daily Cash this month $0.70",
            "Daily Cash",
            "01/20/2024 NOT A TRANSACTION 2% $0.40 $20.00",
    });

    const ParsedStatement result = read(pdf);
    EXPECT_EQ(result.fileName, "apple.pdf");
    EXPECT_EQ(result.periodStart, day(2023, 12, 15));
    EXPECT_EQ(result.periodEnd, day(2024, 1, 14));
    EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join('\n').toStdString();
    ASSERT_EQ(result.transactions.size(), 3);

    const Transaction &coffee = result.transactions.at(0);
    // Ids are numbered after sorting: the coffee is the last row read but the earliest by date, so
    // it gets number 1.
    EXPECT_EQ(coffee.id, "apple.pdf#1");
    EXPECT_EQ(coffee.date, day(2024, 1, 5));
    EXPECT_EQ(coffee.amount, dec("-20"));
    // The running balance starts at the previous total, taken as -500, and goes to -520, -550 and,
    // with the payment, -450. That matches the printed total of 450, so there is no warning.
    EXPECT_EQ(coffee.balance, dec("-520"));
    EXPECT_EQ(coffee.account, "Apple Card (JANE Q DOE)");
    EXPECT_EQ(coffee.type, "Credit Card Purchase");
    // The country at the end of the row is dropped from the merchant, and the Daily Cash columns
    // move to the details.
    EXPECT_EQ(coffee.merchant, "COFFEE SHOP 123 MAIN ST");
    EXPECT_EQ(coffee.details, QStringList{"Daily Cash 2% ($0.40)"});
    EXPECT_EQ(coffee.sourceFile, "apple.pdf");
    EXPECT_EQ(coffee.page, 2);
    EXPECT_FALSE(coffee.institution);

    const Transaction &office = result.transactions.at(1);
    EXPECT_EQ(office.id, "apple.pdf#2");
    EXPECT_EQ(office.merchant, "Office Depot");   // the ligature read back as letters
    EXPECT_EQ(office.amount, dec("-30"));
    EXPECT_EQ(office.balance, dec("-550"));

    const Transaction &payment = result.transactions.at(2);
    EXPECT_EQ(payment.id, "apple.pdf#3");
    EXPECT_EQ(payment.type, "Credit Card Payment");
    EXPECT_EQ(payment.merchant, "Payment Received");
    EXPECT_EQ(payment.amount, dec("100"));
    EXPECT_EQ(payment.balance, dec("-450"));
    EXPECT_TRUE(payment.details.isEmpty());
}

TEST_F(AppleCardParserTest, ReadsAStatementSetInSmallTypeWithNarrowWordGaps)
{
    // As the card's statements are set: 8.35-point type whose words stand 1.40 points apart.
    StatementPdfBuilder pdf;
    // Every row goes through this helper, because one row with ordinary gaps would not show
    // whether narrow gaps still separate the words.
    const auto tight = [&pdf](double yTop, const QString &row) { pdf.words(40, yTop, row, 1.40, 8.35); };
    tight(60, "Apple Card Customer");
    tight(72, "JANE Q DOE, 1 MAIN ST, SPRINGFIELD");
    tight(96, u"Dec 15 \u2013 Jan 14, 2024"_qs);
    tight(108, "Previous Total Balance $500.00");
    tight(120, "Total Balance $450.00");
    tight(150, "Payments made by Jane Doe");
    tight(162, "01/12/2024 Payment Received -$100.00");
    tight(174, "Total payments for this month -$100.00");
    tight(186, "01/13/2024 ACH Deposit Internet transfer -$10.00");
    tight(210, "Transactions by Jane Doe");
    tight(222, "01/05/2024 COFFEE SHOP 123 MAIN ST USA 2% $1.20 $60.00");
    tight(234, "Daily Cash");
    tight(246, "01/20/2024 NOT A TRANSACTION 2% $0.40 $20.00");   // after the section ended

    const ParsedStatement result = read(pdf);
    EXPECT_EQ(result.periodStart, day(2023, 12, 15));
    EXPECT_EQ(result.periodEnd, day(2024, 1, 14));
    EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join('\n').toStdString();
    ASSERT_EQ(result.transactions.size(), 3);
    EXPECT_EQ(result.transactions.at(0).account, "Apple Card (JANE Q DOE)");
    EXPECT_EQ(result.transactions.at(0).merchant, "COFFEE SHOP 123 MAIN ST");
    EXPECT_EQ(result.transactions.at(0).details, QStringList{"Daily Cash 2% ($1.20)"});
    EXPECT_EQ(result.transactions.at(1).merchant, "Payment Received");
    EXPECT_EQ(result.transactions.at(1).type, "Credit Card Payment");
    // The totals row kept the payments section open for the credit below it.
    EXPECT_EQ(result.transactions.at(2).merchant, "ACH Deposit Internet transfer");
    // -500 - 60 + 100 + 10 = -450; without the deposit below the totals row the balance would end
    // at -460 and a warning would appear.
    EXPECT_EQ(result.transactions.at(2).balance, dec("-450"));
}

TEST_F(AppleCardParserTest, ReadsPaymentsCreditsAndReturnsWithTheirSigns)
{
    StatementPdfBuilder pdf = statement({"Previous Total Balance $0.00", "Total Balance $0.00"});
    // Added to the first page, below the summary, so sections are found there as well as on later
    // pages.
    pdf.lines(40, 300, {
            "Payments made by Jane",
            "01/10/2024 ACH Deposit Internet transfer from account ending in 1234 -$200.00",
            "01/11/2024 Paymentus refund -$5.00",
            "01/12/2024 Payment Received -$50.00",
            "Transactions by Jane",
            "01/06/2024 STORE RETURN 2% -$0.20 -$10.00",
            "01/07/2024 ANOTHER STORE 3% $7.50 $250.00",
    });
    const ParsedStatement result = read(pdf);
    ASSERT_EQ(result.transactions.size(), 5);
    struct Expected
    {
        const char *merchant;
        const char *amount;
        const char *type;
    };
    // Listed by date, not in the order of the page, so the purchases come first. In the payments
    // section the type depends on the word "payment": with it a row is a payment, without it a
    // credit.
    const Expected expected[] = {
        {"STORE RETURN", "10", "Credit Card Purchase"},
        {"ANOTHER STORE", "-250", "Credit Card Purchase"},
        {"ACH Deposit Internet transfer from account ending in 1234", "200", "Credit Card Credit"},
        {"Paymentus refund", "5", "Credit Card Credit"},   // "payment" only as a whole word
        {"Payment Received", "50", "Credit Card Payment"},
    };
    for (int i = 0; i < 5; ++i) {
        const Transaction &t = result.transactions.at(i);
        EXPECT_EQ(t.merchant, expected[i].merchant);
        EXPECT_EQ(t.amount, dec(expected[i].amount)) << expected[i].merchant;
        EXPECT_EQ(t.type, expected[i].type) << expected[i].merchant;
    }
    // A return keeps the purchase type and is told apart by its positive amount: the printed
    // -$10.00 becomes 10.
    EXPECT_TRUE(result.transactions.at(0).isCardRefund());
    // 0 + 10 - 250 + 200 + 5 + 50 = 15, printed total 0.
    EXPECT_EQ(result.warnings, QStringList{"Apple Card (JANE Q DOE): previous balance 0 + activity = -15, but the "
                                           "statement's total balance is 0"});
}

TEST_F(AppleCardParserTest, BalanceWarnings)
{
    // Together these rows add 50 to what is owed and take 100 off it.
    const QStringList purchases = {"Transactions by Jane", "01/05/2024 A 2% $0.40 $20.00",
                                   "01/06/2024 B 2% $0.60 $30.00"};
    const QStringList payments = {"Payments made by Jane", "01/12/2024 Payment Received -$100.00"};

    // 500 + 50 - 100 = 450, so the printed total is wrong by one dollar. The transactions are kept
    // all the same; the mismatch only adds a warning.
    StatementPdfBuilder mismatch = statement({"Previous Total Balance $500.00", "Total Balance $451.00"});
    mismatch.page().lines(40, 60, purchases + payments);
    const ParsedStatement wrong = read(mismatch);
    ASSERT_EQ(wrong.transactions.size(), 3);
    EXPECT_EQ(wrong.warnings, QStringList{"Apple Card (JANE Q DOE): previous balance 500 + activity = 450, but the "
                                          "statement's total balance is 451"});

    // Without a previous balance the running balance starts at zero, giving -20 and -50. The
    // printed total of 50 would agree with that, but the check needs both printed balances and
    // says so when one is absent.
    StatementPdfBuilder noPrevious;   // no holder either
    noPrevious.lines(40, 60, QStringList{"Total Balance $50.00"} + purchases);
    const ParsedStatement missing = read(noPrevious);
    ASSERT_EQ(missing.transactions.size(), 2);
    EXPECT_EQ(missing.transactions.at(0).account, "Apple Card");
    EXPECT_EQ(missing.transactions.at(0).balance, dec("-20"));
    EXPECT_EQ(missing.transactions.at(1).balance, dec("-50"));
    EXPECT_EQ(missing.warnings,
              QStringList{"Apple Card: couldn't find the previous/total balance to verify the totals"});
}

TEST_F(AppleCardParserTest, UnreadableAndImpossibleLinesAreLeftOutWithAWarning)
{
    StatementPdfBuilder pdf = statement({"Previous Total Balance $0.00", "Total Balance $5.00"});
    // This page in between makes the rows land on page 3, the number that the transaction and both
    // warnings must give.
    pdf.page().text(40, 60, "Page two");
    pdf.page().lines(40, 60, {
            "Transactions by Jane",
            "01/05/2024 COFFEE $5.00",                   // no Daily Cash columns
            "02/30/2024 NO SUCH DAY 2% $0.10 $5.00",     // a day that does not exist
            "01/06/2024 GOOD 2% $0.10 $5.00",
            "Some note 01/07/2024",                      // not dated at the start: ignored
    });
    const ParsedStatement result = read(pdf);
    // The one good row of $5.00 accounts for the whole printed total. Counting either rejected row
    // as well would make it 10 and add a balance warning to the two expected below.
    ASSERT_EQ(result.transactions.size(), 1);
    EXPECT_EQ(result.transactions.first().merchant, "GOOD");
    EXPECT_EQ(result.transactions.first().page, 3);
    EXPECT_EQ(result.warnings, (QStringList{
                                       u"Page 3: couldn't read \u201C01/05/2024 COFFEE $5.00\u201D"_qs,
                                       u"Page 3: couldn't read the date of \u201C02/30/2024 NO SUCH DAY 2% $0.10 $5.00\u201D"_qs,
                               }));
}

TEST_F(AppleCardParserTest, PeriodRows)
{
    struct Case
    {
        QStringList rows;
        std::optional<QDate> start;
        std::optional<QDate> end;
    };
    // An em dash and a plain hyphen both work between the dates. "Sept" is not taken as a month,
    // which leaves both dates unset. A row with an impossible day such as Feb 30 is passed over as
    // a whole, its valid start included, and the next row is used; of two valid rows the first
    // wins.
    const QList<Case> cases = {
        {{u"Dec 1 \u2014 Dec 31, 2023"_qs}, day(2023, 12, 1), day(2023, 12, 31)},
        {{"Dec 15 - Jan 14, 2024"}, day(2023, 12, 15), day(2024, 1, 14)},
        {{"Sept 1 - Sep 30, 2023"}, std::nullopt, std::nullopt},
        {{"Feb 1 - Feb 30, 2024", "Mar 1 - Mar 31, 2024"}, day(2024, 3, 1), day(2024, 3, 31)},
        {{"Jan 1 - Jan 31, 2024", "Feb 1 - Feb 29, 2024"}, day(2024, 1, 1), day(2024, 1, 31)},
    };
    for (const Case &c : cases) {
        const ParsedStatement result = read(statement(c.rows + QStringList{"Previous Total Balance $0.00"}));
        EXPECT_EQ(result.periodStart, c.start) << c.rows.join(" / ").toStdString();
        EXPECT_EQ(result.periodEnd, c.end) << c.rows.join(" / ").toStdString();
    }
}

TEST_F(AppleCardParserTest, InterestCharge)
{
    // Printed on page 1, recorded as page 2, dated at the period end, after that day's purchases.
    StatementPdfBuilder pdf = statement({"Jan 1 - Jan 31, 2024", "Previous Total Balance $0.00",
                                         "Total Balance $13.21", "Interest charge $3.21"});
    // Dated on the last day of the period, so that the purchase and the interest tie and their
    // order is tested.
    pdf.lines(40, 300, {"Transactions by Jane", "01/31/2024 LAST DAY 1% $0.10 $10.00"});
    const ParsedStatement result = read(pdf);
    ASSERT_EQ(result.transactions.size(), 2);
    const Transaction &interest = result.transactions.at(1);
    EXPECT_EQ(interest.type, "Credit Card Interest");
    EXPECT_EQ(interest.merchant, "Interest charge");
    EXPECT_EQ(interest.amount, dec("-3.21"));
    EXPECT_EQ(interest.date, day(2024, 1, 31));
    EXPECT_EQ(interest.page, 2);
    // 0 - 10 - 3.21 = -13.21, which agrees with the printed total and therefore gives no warning.
    EXPECT_EQ(interest.balance, dec("-13.21"));
    EXPECT_TRUE(result.warnings.isEmpty());

    // Without a period: the date of the last row read.
    StatementPdfBuilder noPeriod = statement({"Interest charge $1.00"});
    // The later date is printed first, so the last row read and the latest date differ: the
    // interest takes January 10 from row A, not January 20 from row B.
    noPeriod.lines(40, 300, {"Transactions by Jane", "01/20/2024 B 1% $0.10 $10.00", "01/10/2024 A 1% $0.10 $10.00"});
    const ParsedStatement dated = read(noPeriod);
    ASSERT_EQ(dated.transactions.size(), 3);
    // The interest ties with A on January 10 and follows it, ahead of B, hence the middle place.
    EXPECT_EQ(dated.transactions.at(1).type, "Credit Card Interest");
    EXPECT_EQ(dated.transactions.at(1).date, day(2024, 1, 10));

    // Nothing to date it by: left out with a warning rather than dated today.
    const ParsedStatement undated = read(statement({"Interest charge $2.50"}));
    EXPECT_TRUE(undated.transactions.isEmpty());
    // Leaving the interest out empties the statement, which brings the second warning. With no
    // transactions there is no further warning about the balances, although neither is printed.
    EXPECT_EQ(undated.warnings, (QStringList{
                                        "Apple Card (JANE Q DOE): couldn't find the statement period to date the "
                                        "interest charge of 2.5",
                                        u"No account activity found \u2014 is this an Apple Card statement?"_qs,
                                }));

    // Zero interest adds nothing; only the first interest row counts.
    StatementPdfBuilder zero = statement({"Jan 1 - Jan 31, 2024", "Interest charge $0.00", "Interest charge $9.99"});
    // The first row settles the interest at zero, so the $9.99 below it is not picked up instead.
    EXPECT_TRUE(read(zero).transactions.isEmpty());
}

TEST_F(AppleCardParserTest, OnlyTheFirstBalanceRowsCount)
{
    // 10 + 5 = 15 holds for the first pair of balances only; had the second pair replaced it, the
    // running balance would start from 99.
    StatementPdfBuilder pdf = statement({"Previous Total Balance $10.00", "Total Balance $15.00",
                                         "Previous Total Balance $99.00", "Total Balance $99.00"});
    pdf.lines(40, 300, {"Transactions by Jane", "01/05/2024 A 1% $0.05 $5.00"});
    const ParsedStatement result = read(pdf);
    ASSERT_EQ(result.transactions.size(), 1);
    EXPECT_EQ(result.transactions.first().balance, dec("-15"));
    EXPECT_TRUE(result.warnings.isEmpty());
}

TEST_F(AppleCardParserTest, EqualDatesKeepReadingOrder)
{
    // FIRST and SECOND share a date and have EARLIER between them on the page, so sorting must
    // move EARLIER to the front without swapping the other two.
    StatementPdfBuilder pdf = statement({"Previous Total Balance $0.00", "Total Balance $6.00"});
    pdf.lines(40, 300, {"Transactions by Jane", "01/05/2024 FIRST 1% $0.01 $1.00", "01/04/2024 EARLIER 1% $0.02 $2.00",
                        "01/05/2024 SECOND 1% $0.03 $3.00"});
    const ParsedStatement result = read(pdf);
    ASSERT_EQ(result.transactions.size(), 3);
    EXPECT_EQ(result.transactions.at(0).merchant, "EARLIER");
    EXPECT_EQ(result.transactions.at(1).merchant, "FIRST");
    // Read first but sorted second, so its id ends in 2.
    EXPECT_EQ(result.transactions.at(1).id, "apple.pdf#2");
    EXPECT_EQ(result.transactions.at(2).merchant, "SECOND");
    EXPECT_EQ(result.transactions.at(2).id, "apple.pdf#3");
}

TEST_F(AppleCardParserTest, NothingRecognizableGivesTheNoActivityWarning)
{
    const QString noPages = dir.filePath("nopages.pdf");
    ASSERT_TRUE(StatementPdfBuilder::writeFile(noPages, StatementPdfBuilder::documentWithoutPages()));
    const auto document = openPdf(noPages);
    ASSERT_TRUE(document);
    const QStringList expected{u"No account activity found \u2014 is this an Apple Card statement?"_qs};
    // The whole list is compared: nothing else, such as a missing balance, may be reported beside
    // the no-activity warning.
    EXPECT_EQ(AppleCardParser::parse(*document, "x.pdf").warnings, expected);

    StatementPdfBuilder blank;
    // Unlike the file above, this one has pages, but nothing to read on them.
    blank.pageWithoutText();
    blank.page();
    const ParsedStatement result = read(blank);
    EXPECT_TRUE(result.transactions.isEmpty());
    EXPECT_EQ(result.warnings, expected);
}

TEST_F(AppleCardParserTest, ManyPagesReadWithoutTrouble)
{
    // The 499 added pages carry one dollar each, so a printed total of 500 is one too many. The
    // resulting warning shows the exact sum and would give away a lost or repeated page.
    StatementPdfBuilder pdf = statement({"Previous Total Balance $0.00", "Total Balance $500.00"});
    for (int p = 1; p < 500; ++p)
        pdf.page().lines(40, 60, {"Transactions by Jane", "01/05/2024 PAGE " + QString::number(p + 1) + " 1% $0.01 $1.00"});
    const ParsedStatement result = read(pdf);
    ASSERT_EQ(result.transactions.size(), 499);
    // All rows share one date, so the page order must survive the sorting for page 500 to come
    // last.
    EXPECT_EQ(result.transactions.last().page, 500);
    EXPECT_EQ(result.warnings, QStringList{"Apple Card (JANE Q DOE): previous balance 0 + activity = 499, but the "
                                           "statement's total balance is 500"});
}
