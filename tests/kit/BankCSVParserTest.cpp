/*
 * Feeds small CSV texts to the bank export parser and checks the statements that come back: the
 * heading row found, dates and money, the order and ids of the transactions, their merchant, type
 * and details, the running balance and the warnings. Most cases go through read(), which labels
 * the result with the account in harbor, and then compare a single column of it pulled out by
 * ids(), amounts() or balances(). Column lookup, dates, money, the preview and the label's JSON
 * are tested by direct calls. Warnings are compared as whole texts and in order, so new wording or
 * a new sequence fails here.
 */
#include "StatementTestSupport.h"

#include "kit/BankCSVParser.h"
#include "kit/Json.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace bw;
using testsupport::dec;
using testsupport::merchants;

namespace {

// The account text stands word for word at the head of the balance warnings expected below, so
// changing it means changing those too.
const BankCSVLabel harbor{u"Harbor CU"_qs, u"Checking (0773)"_qs};

// The file name matters where ids are compared: a row without an id from the bank is numbered
// under it, as in export.csv#1.
ParsedStatement read(const QString &csv, const QString &fileName = u"export.csv"_qs)
{
    return BankCSVParser::parse(csv, fileName, harbor);
}

QStringList ids(const ParsedStatement &s)
{
    QStringList out;
    for (const Transaction &t : s.transactions)
        out.append(t.id);
    return out;
}

// Amounts are compared as printed, and printing drops trailing zeros: -7.50 in the file comes out
// as -7.5.
QStringList amounts(const ParsedStatement &s)
{
    QStringList out;
    for (const Transaction &t : s.transactions)
        out.append(t.amount.toString());
    return out;
}

// A row whose balance cell is empty still gives an entry, the carried figure or 0, so this list is
// as long as the list of transactions.
QStringList balances(const ParsedStatement &s)
{
    QStringList out;
    for (const Transaction &t : s.transactions)
        out.append(t.balance.toString());
    return out;
}

} // namespace

TEST(BankCSVColumns, RecognizesHeadingRows)
{
    using BankCSVParser::Columns;

    // Case and surrounding blanks, tabs and line feeds do not count in a heading cell. The
    // positions found are cell indexes from 0.
    const auto spaced = Columns::fromHeader({u" DATE "_qs, u"\tdescription"_qs, u"Debit"_qs, u"CREDIT "_qs, u"Balance\n"_qs});
    ASSERT_TRUE(spaced);
    EXPECT_EQ(spaced->date, 0);
    EXPECT_EQ(spaced->description, 1);
    EXPECT_EQ(spaced->debit, 2);
    EXPECT_EQ(spaced->credit, 3);
    EXPECT_EQ(spaced->balance, 4);
    // Debit and credit together make a heading without an amount column; its index then stays
    // empty.
    EXPECT_FALSE(spaced->amount);

    // Neither an amount column nor both debit and credit; no description.
    EXPECT_FALSE(Columns::fromHeader({u"Date"_qs, u"Description"_qs, u"Debit"_qs, u"Balance"_qs}));
    EXPECT_FALSE(Columns::fromHeader({u"Date"_qs, u"Amount"_qs, u"Balance"_qs}));
    EXPECT_FALSE(Columns::fromHeader({}));

    // The first name of the list that occurs anywhere wins, whatever the cell order.
    const auto both = Columns::fromHeader({u"Date"_qs, u"Posting Date"_qs, u"Payee"_qs, u"Description"_qs, u"Amount"_qs});
    ASSERT_TRUE(both);
    // Posting Date in cell 1 beats Date in cell 0, and Description in cell 3 beats Payee in cell
    // 2.
    EXPECT_EQ(both->date, 1);
    EXPECT_EQ(both->description, 3);

    // Type and Transaction Type are two different columns, and neither may be taken for the other.
    const auto types = Columns::fromHeader({u"Type"_qs, u"Transaction Type"_qs, u"Date"_qs, u"Name"_qs,
                                            u"Amount"_qs, u"Amount"_qs, u"Check #"_qs, u"Reference"_qs});
    ASSERT_TRUE(types);
    EXPECT_EQ(types->type, 0);
    EXPECT_EQ(types->transactionType, 1);
    EXPECT_EQ(types->amount, 4);   // the leftmost of equal cells
    EXPECT_EQ(types->checkNumber, 6);
    EXPECT_EQ(types->reference, 7);
    EXPECT_FALSE(types->balance);
}

TEST(BankCSVParser, FindsTheHeadingOnlyAmongTheFirstTenRows)
{
    const QString heading = u"Date,Description,Amount\n3/5/2024,Coffee,-4.50\n"_qs;
    const QString nine = u"Export\n"_qs.repeated(9);
    const QString ten = u"Export\n"_qs.repeated(10);

    // Nine lines before it put the heading in row 10, which is still searched; the tenth line
    // below pushes it to row 11.
    EXPECT_TRUE(BankCSVParser::isBankCSV(nine + heading));
    EXPECT_EQ(read(nine + heading).transactions.size(), 1);

    EXPECT_FALSE(BankCSVParser::isBankCSV(ten + heading));
    // Without a heading parse() still returns a statement, with the file name, one warning and no
    // transactions.
    const ParsedStatement s = read(ten + heading, u"late.csv"_qs);
    EXPECT_TRUE(s.transactions.isEmpty());
    EXPECT_EQ(s.fileName, u"late.csv"_qs);
    EXPECT_EQ(s.warnings, QStringList{u"No Date / Description / Amount columns found — is this a bank transaction export?"_qs});
}

TEST(BankCSVParser, ParseDate)
{
    // An invalid QDate as the expected value means that parseDate() must return nothing, not an
    // optional holding an invalid date.
    struct Case { QString text; QDate expected; };
    const Case cases[] = {
        {u"3/5/2024"_qs, QDate(2024, 3, 5)},
        {u"03/05/2024"_qs, QDate(2024, 3, 5)},
        {u"2024-03-05"_qs, QDate(2024, 3, 5)},
        {u"3/5/24"_qs, QDate(2024, 3, 5)},          // two digits mean this century, never the year 24
        {u"12/31/99"_qs, QDate(2099, 12, 31)},
        {u"03-05-2024"_qs, QDate(2024, 3, 5)},
        {u"2024/03/05"_qs, QDate(2024, 3, 5)},
        {u"Mar 5, 2024"_qs, QDate(2024, 3, 5)},
        {u"dec 31, 2023"_qs, QDate(2023, 12, 31)},
        {u"2/29/2024"_qs, QDate(2024, 2, 29)},
        // Not a day, or not the whole text: no date at all (never today).
        {u"2/30/2024"_qs, QDate()},
        {u"13/1/2024"_qs, QDate()},
        {u"3/5/224"_qs, QDate()},
        {u"3/5/2024 10:15"_qs, QDate()},
        {u"2024-03-05T10:15:00"_qs, QDate()},
        {u"Mrz 5, 2024"_qs, QDate()},
        {u""_qs, QDate()},
        {u"pending"_qs, QDate()},
    };
    for (const Case &c : cases) {
        const auto date = BankCSVParser::parseDate(c.text);
        if (c.expected.isValid()) {
            // This has to be an ASSERT, because the next line dereferences the optional.
            ASSERT_TRUE(date) << c.text.toStdString();
            EXPECT_EQ(*date, c.expected) << c.text.toStdString();
        } else {
            EXPECT_FALSE(date) << c.text.toStdString();
        }
    }
}

TEST(BankCSVParser, Money)
{
    // A null expected text stands for a cell that is no amount. Brackets make an amount negative,
    // a minus counts on either side of the dollar sign, and blanks, thousands commas and a
    // trailing USD are passed over.
    const testsupport::AmountCase cases[] = {
        {u"$1,200.00"_qs, "1200"},
        {u"(15.00)"_qs, "-15"},
        {u"($1,015.25)"_qs, "-1015.25"},
        {u"-$7,971.39"_qs, "-7971.39"},
        {u"$-25.00"_qs, "-25"},
        {u"+ 12.5"_qs, "12.5"},
        {u"12.34 USD"_qs, "12.34"},
        {u".5"_qs, "0.5"},
        {u""_qs, nullptr},
        {u" $ "_qs, nullptr},
        {u"()"_qs, nullptr},
        {u"n/a"_qs, nullptr},
        {u"123456789012345678901234567890123456789"_qs, nullptr},   // too large: refused, not wrapped
    };
    testsupport::expectAmounts(BankCSVParser::money, cases);
}

TEST(BankCSVParser, AmountsFromAmountOrDebitAndCredit)
{
    // DEBIT turns the printed 25.00 into -25, while credit leaves the printed -25.00 negative: the
    // type may add a minus here but does not take one away.
    const ParsedStatement typed = read(u"Date,Description,Amount,Transaction Type\n"
                                       "3/1/2024,Rent,25.00,DEBIT\n"
                                       "3/2/2024,Fee,-25.00,credit\n"
                                       "3/3/2024,Payroll,100.00,Credit\n"
                                       "3/4/2024,Nothing,,\n"
                                       "3/5/2024,Unreadable,abc,\n"_qs);
    EXPECT_EQ(amounts(typed), (QStringList{u"-25"_qs, u"-25"_qs, u"100"_qs}));
    // The heading is row 1, so the rows without an amount are 5 and 6, and both are dropped. Only
    // two warnings are compared because the missing Balance column adds another one after them.
    EXPECT_EQ(typed.warnings.mid(0, 2), (QStringList{u"Row 5: no amount"_qs, u"Row 6: no amount"_qs}));

    // A debit gives minus its magnitude and a credit plus its magnitude: $1,200.00 becomes -1200,
    // (15.00) becomes 15 and -7.50 stays -7.5. A row with blank cells is not dropped here, unlike
    // in the single Amount layout above.
    const ParsedStatement split = read(u"Date,Description,Debit,Credit\n"
                                       "3/1/2024,Rent,\"$1,200.00\",\n"
                                       "3/2/2024,Refund,,(15.00)\n"
                                       "3/3/2024,Signed debit,-7.50,\n"
                                       "3/4/2024,Blank both,,\n"_qs);
    // Magnitudes are taken, so the sign printed does not matter; a row with neither is kept as 0.
    EXPECT_EQ(amounts(split), (QStringList{u"-1200"_qs, u"15"_qs, u"-7.5"_qs, u"0"_qs}));

    // An amount cell that does not read falls back to the debit and credit columns.
    const ParsedStatement fallback = read(u"Date,Description,Amount,Debit,Credit\n"
                                          "3/1/2024,Both,,12.00,\n"_qs);
    // The 12.00 stands in the debit column, hence the minus.
    EXPECT_EQ(amounts(fallback), QStringList{u"-12"_qs});
}

TEST(BankCSVParser, NewestFirstFilesComeOutOldestFirst)
{
    const ParsedStatement s = read(u"Date,Description,Amount,Balance\n"
                                   "3/9/2024,Third,-1.00,97.00\n"
                                   "3/5/2024,Second,-1.00,98.00\n"
                                   "3/1/2024,First,-1.00,99.00\n"_qs,
                                   u"Checking.csv"_qs);
    EXPECT_EQ(merchants(s), (QStringList{u"First"_qs, u"Second"_qs, u"Third"_qs}));
    // Numbering comes after the rows are turned round: #1 goes to 3/1, which is the last line of
    // the file. Numbering in file order would give it #3.
    EXPECT_EQ(ids(s), (QStringList{u"Checking.csv#1"_qs, u"Checking.csv#2"_qs, u"Checking.csv#3"_qs}));
    EXPECT_EQ(s.periodStart, QDate(2024, 3, 1));
    EXPECT_EQ(s.periodEnd, QDate(2024, 3, 9));
    EXPECT_EQ(s.transactions.first().sourceFile, u"Checking.csv"_qs);
    EXPECT_EQ(s.transactions.first().account, harbor.account);
    EXPECT_EQ(s.transactions.first().institution, harbor.institution);
    // Once turned round the balances chain, 99 - 1 = 98 and 98 - 1 = 97, so no row is reported. In
    // file order 97 - 1 would give 96 against a printed 98.
    EXPECT_TRUE(s.warnings.isEmpty()) << s.warnings.join(u'\n').toStdString();
}

TEST(BankCSVParser, EqualEndDatesFollowTheBalanceChain)
{
    // Printed newest first on one day: only the reversed order chains.
    const ParsedStatement reversed = read(u"Date,Description,Amount,Balance\n"
                                          "3/5/2024,Later,-2.00,95.00\n"
                                          "3/5/2024,Earlier,-3.00,97.00\n"_qs);
    // Earlier leaves 97, and Later takes 2 from it to reach the printed 95. In file order 95 - 3
    // would be 92, not 97.
    EXPECT_EQ(merchants(reversed), (QStringList{u"Earlier"_qs, u"Later"_qs}));
    EXPECT_TRUE(reversed.warnings.isEmpty());

    // Oldest first already: stays.
    const ParsedStatement kept = read(u"Date,Description,Amount,Balance\n"
                                      "3/5/2024,Earlier,-3.00,97.00\n"
                                      "3/5/2024,Later,-2.00,95.00\n"_qs);
    // Here 97 - 2 = 95 holds in file order, so turning the rows round would break the chain.
    EXPECT_EQ(merchants(kept), (QStringList{u"Earlier"_qs, u"Later"_qs}));

    // No balances: a tie keeps file order.
    const ParsedStatement tie = read(u"Date,Description,Amount\n"
                                     "3/5/2024,A,-3.00\n"
                                     "3/6/2024,B,-3.00\n"
                                     "3/5/2024,C,-2.00\n"_qs);
    // B is dated a day after C and still stays before it: rows are kept or turned round as a
    // whole, not sorted by date.
    EXPECT_EQ(merchants(tie), (QStringList{u"A"_qs, u"B"_qs, u"C"_qs}));
}

TEST(BankCSVParser, TransactionIds)
{
    // A Transaction ID goes before a Reference, so B uses A1 and not R9. With neither, as in D,
    // the id is the file name and the row's place among the transactions.
    const ParsedStatement s = read(u"Date,Description,Amount,Transaction ID,Reference\n"
                                   "3/1/2024,A,-1,A1,\n"
                                   "3/2/2024,B,-1,A1,R9\n"
                                   "3/3/2024,C,-1,,R9\n"
                                   "3/4/2024,D,-1,,\n"
                                   "3/5/2024,E,-1,A1#2,\n"
                                   "3/6/2024,F,-1,A1,\n"_qs,
                                   u"f.csv"_qs);
    // A repeated id gets a running suffix: B is the second A1 and becomes A1#2, F is the third and
    // becomes A1#3. Ids within one statement have to stay distinct even when the bank's own ids
    // look like suffixed ones.
    EXPECT_EQ(ids(s), (QStringList{u"bankcsv:A1"_qs, u"bankcsv:A1#2"_qs, u"bankcsv:R9"_qs, u"f.csv#4"_qs,
                                   // The bank's own "A1#2" was already given: it must not repeat.
                                   u"bankcsv:A1#2#2"_qs, u"bankcsv:A1#3"_qs}));
}

TEST(BankCSVParser, SkipsPendingBlankAndUndatedRows)
{
    // A status counts as pending in any case and with more words after it, as in "pending review".
    // An empty status counts as posted.
    const ParsedStatement s = read(u"Date,Description,Amount,Status\n"
                                   "3/1/2024,Posted,-1.00,Posted\n"
                                   "3/2/2024,Waiting,-2.00,Pending\n"
                                   " , , , \n"
                                   "2/30/2024,Bad day,-3.00,Posted\n"
                                   ",No date,-4.00,\n"
                                   "3/3/2024,Also waiting,-5.00,pending review\n"
                                   "3/4/2024,Posted too,-6.00,\n"_qs);
    EXPECT_EQ(merchants(s), (QStringList{u"Posted"_qs, u"Posted too"_qs}));
    // The blank row 4 is passed over without a warning but still counts, so the bad date is
    // reported as row 5. Rows with unreadable dates are named one by one, while pending rows are
    // summed up in a single warning.
    EXPECT_EQ(s.warnings, (QStringList{
                              u"Row 5: unreadable date “2/30/2024”"_qs,
                              u"Row 6: unreadable date “”"_qs,
                              u"Skipped 2 pending transaction(s); import again once they post."_qs,
                              u"Checking (0773): no Balance column, so the totals couldn't be checked"_qs,
                          }));
}

TEST(BankCSVParser, MerchantTypeAndDetails)
{
    const ParsedStatement s = read(
        u"Date,Description,Amount,Type,Category,Transaction Type,Memo,Extended Description,Check Number,Effective Date,Reference\n"
        "3/1/2024,HOME BANKING WITHDRAWAL TO SHARE 01,-50,,,,,,,,\n"
        "3/2/2024,Home Banking Deposit Paycheck,100,,Income,ACH,Payroll,PAYCHECK ACME,,3/1/2024,R1\n"
        "3/3/2024,,-20,,,Check,same,,1042,3/3/2024,\n"
        "3/4/2024,Coffee Co,-4.5,POS,Dining,,Coffee Co,coffee co,,,\n"
        "3/5/2024,Interest,0.12,,,,,,,,\n"_qs);
    // The indexes below need all five rows; with fewer they would run past the end of the list.
    ASSERT_EQ(s.transactions.size(), 5);

    const Transaction &share = s.transactions[0];
    // The leading HOME BANKING WITHDRAWAL is cut off and the rest keeps its case. No type cell is
    // filled, so the type is derived from the description.
    EXPECT_EQ(share.merchant, u"TO SHARE 01"_qs);
    EXPECT_EQ(share.type, u"Transfer Between Shares"_qs);
    EXPECT_TRUE(share.details.isEmpty());

    const Transaction &pay = s.transactions[1];
    EXPECT_EQ(pay.merchant, u"Paycheck"_qs);
    EXPECT_EQ(pay.type, u"Income"_qs);
    // The details have an order of their own: the extended description comes before the memo,
    // although its column stands to the right of it.
    EXPECT_EQ(pay.details, (QStringList{u"PAYCHECK ACME"_qs, u"Memo: Payroll"_qs, u"Bank category: Income"_qs,
                                        u"Effective 3/1/2024"_qs, u"Ref R1"_qs}));
    // With no Transaction ID column the reference becomes the id, and it is still listed in the
    // details as well.
    EXPECT_EQ(pay.id, u"bankcsv:R1"_qs);

    const Transaction &check = s.transactions[2];
    EXPECT_EQ(check.merchant, u"Check"_qs);   // falls back to the transaction type
    EXPECT_EQ(check.type, u"Check"_qs);
    // The effective date 3/3/2024 equals the date of the row and adds no line; in the row before,
    // 3/1 differs from 3/2 and is shown.
    EXPECT_EQ(check.details, (QStringList{u"Memo: same"_qs, u"Check #1042"_qs}));

    const Transaction &coffee = s.transactions[3];
    // A filled Type cell is used as it stands.
    EXPECT_EQ(coffee.type, u"POS"_qs);
    // The extended description equals the description but for case; the memo repeats it.
    EXPECT_EQ(coffee.details, QStringList{u"Bank category: Dining"_qs});

    // None of the type cells is filled in this row, so Deposit has to come from what is left of
    // it.
    EXPECT_EQ(s.transactions[4].type, u"Deposit"_qs);
    // A CSV file has no pages, so page 1 is expected.
    EXPECT_EQ(s.transactions[0].page, 1);
}

TEST(BankCSVParser, RunningBalanceCheck)
{
    // No printed balance before the third row: 0 until then, then the chain follows the file,
    // growing by the amount across a row whose balance cell is empty.
    const ParsedStatement s = read(u"Date,Description,Amount,Balance\n"
                                   "3/1/2024,A,-1.00,\n"
                                   "3/2/2024,B,-2.00,\n"
                                   "3/3/2024,C,-3.00,100.00\n"
                                   "3/4/2024,D,-4.00,\n"
                                   "3/5/2024,E,-5.00,91.00\n"
                                   "3/6/2024,F,-6.00,80.00\n"
                                   "3/7/2024,G,10.00,90.00\n"_qs);
    // D has no printed balance and carries 100 - 4 = 96, which E confirms with 96 - 5 = 91. A and
    // B are not worked out backwards from the 100; they stay 0.
    EXPECT_EQ(balances(s), (QStringList{u"0"_qs, u"0"_qs, u"100"_qs, u"96"_qs, u"91"_qs, u"80"_qs, u"90"_qs}));
    // 91 - 6 is 85, not 80; the chain then restarts from the printed 80.
    EXPECT_EQ(s.warnings, QStringList{u"Checking (0773): 1 row(s) don't agree with the running balance"_qs});

    // A missing column is reported, unlike the single empty cells above, which are filled from the
    // chain without a warning.
    const ParsedStatement none = read(u"Date,Description,Amount\n3/1/2024,A,-1.00\n"_qs);
    EXPECT_EQ(balances(none), QStringList{u"0"_qs});
    EXPECT_EQ(none.warnings, QStringList{u"Checking (0773): no Balance column, so the totals couldn't be checked"_qs});

    // An empty list is a valid argument and gives 0.
    EXPECT_EQ(BankCSVParser::chain({}), 0);
}

// Quirks of real banks' exports: each reads, or says clearly what went wrong.
TEST(BankCSVParser, RealExportQuirks)
{
    // A preamble before the heading, a heading whose first cell is blank, CR-only line ends,
    // a quoted description over two lines, a data row with one field too many, and minus
    // signs on either side of the dollar sign.
    const QString text = u"Account Name : Everyday Checking\r"
                         "Date Range : 03/01/2024 - 03/31/2024\r"
                         "\r"
                         ",Date,Description,Amount,Running Balance\r"
                         ",3/1/2024,\"Coffee Co\r\nAustin TX\",$-25.00,\"$7,996.39\"\r"
                         ",3/2/2024,Rent,\"-$7,971.39\",$25.00,extra\r"_qs;
    const ParsedStatement s = read(text);
    ASSERT_EQ(s.transactions.size(), 2);
    // Inside quotes the line end is kept as it stands, CR and LF both, while outside them a lone
    // CR ends the row.
    EXPECT_EQ(s.transactions[0].merchant, u"Coffee Co\r\nAustin TX"_qs);
    EXPECT_EQ(amounts(s), (QStringList{u"-25"_qs, u"-7971.39"_qs}));
    // The second balance is the $25.00 in the fifth cell, and 7996.39 - 7971.39 = 25, so the chain
    // holds. The sixth field has no heading and is ignored without a warning.
    EXPECT_EQ(balances(s), (QStringList{u"7996.39"_qs, u"25"_qs}));
    EXPECT_TRUE(s.warnings.isEmpty()) << s.warnings.join(u'\n').toStdString();

    // A quote that never closes swallows the rest of the file into one field: say so.
    const ParsedStatement open = read(u"Date,Description,Amount\n"
                                      "3/1/2024,Coffee,-1.00\n"
                                      "3/2/2024,\"Diner,-2.00\n"
                                      "3/3/2024,Books,-3.00\n"_qs);
    // The description of row 3 takes in all text from the open quote on, so that row has no amount
    // and is dropped, and Books does not become a row of its own.
    EXPECT_EQ(merchants(open), QStringList{u"Coffee"_qs});
    // The warning about the row comes before the one about the open quote. The missing Balance
    // column adds a later one, which is not compared.
    EXPECT_EQ(open.warnings.mid(0, 2), (QStringList{u"Row 3: no amount"_qs,
                                                    u"Row 3: a quoted field is never closed, so the rest of the file was read as part of it."_qs}));
}

TEST(BankCSVParser, Preview)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // preview() takes a path and not a text, so its cases have to be real files; the directory and
    // its files go away when dir is destroyed.
    const QString path = testsupport::writeFile(dir.path(), u"export.csv"_qs,
                                                "Posted Date,Payee,Amount,Balance,Status\n"
                                                "3/9/2024,Coffee Co ,-4.00,90.00,\n"
                                                "3/8/2024,Pending thing,-9.00,,Pending\n"
                                                "3/7/2024,Books,-6.00,94.00,\n"
                                                "3/6/2024,Coffee Co,-1.00,100.00,\n"
                                                "3/5/2024,,-1.00,101.00,\n"
                                                "3/4/2024,Home Banking Deposit Pay,50.00,102.00,\n"
                                                "3/3/2024,Rent,-500.00,52.00,\n"
                                                "3/2/2024,Gym,-10.00,552.00,\n");
    const auto preview = BankCSVParser::preview(path);
    ASSERT_TRUE(preview);
    // Eight data rows less the pending one. The row with an empty payee still counts.
    EXPECT_EQ(preview->rows, 7);
    EXPECT_EQ(preview->first, QDate(2024, 3, 2));
    EXPECT_EQ(preview->last, QDate(2024, 3, 9));
    // The ending balance belongs to the newest row, 3/9, although that is the first one printed.
    EXPECT_EQ(preview->endingBalance, dec("90"));
    // Samples follow the file order, trimmed and without repeats. The second Coffee Co and the
    // empty payee are passed over, and the list stops at four, so Gym is left out. The home
    // banking wording stays, unlike in a parsed merchant.
    EXPECT_EQ(preview->sampleDescriptions, (QStringList{u"Coffee Co"_qs, u"Books"_qs,
                                                        u"Home Banking Deposit Pay"_qs, u"Rent"_qs}));

    const auto empty = BankCSVParser::preview(
        testsupport::writeFile(dir.path(), u"empty.csv"_qs, "Date,Description,Amount\n,,\n"));
    // A heading without usable rows is still a bank export. The result holds a default preview,
    // which differs from the empty optional returned for the files below.
    EXPECT_EQ(empty, BankCSVPreview{});

    EXPECT_FALSE(BankCSVParser::preview(testsupport::writeFile(dir.path(), u"notes.csv"_qs, "a,b\n1,2\n")));
    // The byte E9 is é in Latin-1 but does not form valid UTF-8 with the comma after it, so the
    // file is refused as a whole rather than read with a replaced letter.
    EXPECT_FALSE(BankCSVParser::preview(
        testsupport::writeFile(dir.path(), u"latin1.csv"_qs, "Date,Description,Amount\n3/1/2024,Caf\xe9,-1\n")));
    EXPECT_FALSE(BankCSVParser::preview(dir.filePath(u"missing.csv"_qs)));
}

TEST(BankCSVLabel, Json)
{
    const QByteArray json = harbor.toJson().serialize();
    // The keys come out in alphabetical order and without blanks.
    EXPECT_EQ(json, QByteArray(R"j({"account":"Checking (0773)","institution":"Harbor CU"})j"));

    JsonWriter writer;
    harbor.writeJson(writer);
    EXPECT_TRUE(writer.ok());
    // The streaming writer and the value tree have to give the same bytes, so either can be used
    // to store a label.
    EXPECT_EQ(writer.result(), json);

    const auto back = BankCSVLabel::fromJson(*JsonValue::parse(json));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, harbor);
    // Equal labels must hash alike, or lookups in a QHash or QSet would miss them.
    EXPECT_EQ(qHash(*back), qHash(harbor));

    // In turn: the account is missing, the institution is a number, and the value is an array
    // instead of an object. Each must give no label and leave an error text.
    for (const char *bad : {R"({"institution":"Harbor CU"})", R"({"account":"A","institution":7})", R"(["A","B"])"}) {
        QString error;
        EXPECT_FALSE(BankCSVLabel::fromJson(*JsonValue::parse(bad), &error)) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
}
