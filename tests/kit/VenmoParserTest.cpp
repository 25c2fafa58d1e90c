/*
 * Builds Venmo statement CSVs row by row and checks what VenmoParser makes of them: recognition,
 * account name, amounts, mapped transactions, balances and warnings. A test file is put together
 * in the order title(), heading, then activity() and summary() rows. The row helpers fill the same
 * fifteen columns as the heading, so a cell's position decides what the parser takes it for. Row
 * numbers in expected warnings count from 1 and include the two title rows and the heading, so the
 * first row after the heading is row 4.
 */
#include "StatementTestSupport.h"

#include "kit/VenmoParser.h"

#include <gtest/gtest.h>

using namespace bw;

namespace {

// Every field is quoted and its inner quotes doubled, so "Austin, TX" or "$1,234.50" stays one
// cell when the parser splits on commas.
QString csvLine(const QStringList &fields)
{
    QStringList quoted;
    // Taken by value because replace() changes the text in place.
    for (QString field : fields)
        quoted.append(u'"' + field.replace(u"\""_qs, u"\"\""_qs) + u'"');
    return quoted.join(u',') + u'\n';
}

// The order here is the contract for activity() and summary(): ID is cell 1, the balances are
// cells 12 and 13, and the terminal location is cell 14. A column added here has to be added in
// both.
const QString heading = csvLine({u""_qs, u"ID"_qs, u"Datetime"_qs, u"Type"_qs, u"Status"_qs, u"Note"_qs, u"From"_qs,
                                 u"To"_qs, u"Amount (total)"_qs, u"Amount (fee)"_qs, u"Funding Source"_qs,
                                 u"Destination"_qs, u"Beginning Balance"_qs, u"Ending Balance"_qs,
                                 u"Terminal Location"_qs});

// The defaults let a test name only the cells it cares about. Designated initializers must follow
// the order of declaration, so moving a member breaks the calls that name it.
struct Activity
{
    QString id = {};
    QString datetime = {};
    QString type = {};
    QString status = u"Complete"_qs;
    QString note = {};
    QString from = {};
    QString to = {};
    QString amount = {};
    QString fee = {};
    QString funding = {};
    QString destination = {};
    QString terminal = {};
};

QString activity(const Activity &a)
{
    return csvLine({u""_qs, a.id, a.datetime, a.type, a.status, a.note, a.from, a.to, a.amount, a.fee, a.funding,
                    a.destination, u""_qs, u""_qs, a.terminal});
}

// A row with no ID, which is what tells the parser that it carries balances rather than an
// activity.
QString summary(const QString &beginning, const QString &ending)
{
    return csvLine({u""_qs, u""_qs, u""_qs, u""_qs, u""_qs, u""_qs, u""_qs, u""_qs, u""_qs, u""_qs, u""_qs, u""_qs,
                    beginning, ending, u""_qs});
}

// Gives two rows. The account name is read from the first cell of the first one, and the second
// holds the words that mark a Venmo file.
QString title(const QString &first = u"Account Statement - (@demo-user)"_qs)
{
    return csvLine({first}) + csvLine({u"Account Activity"_qs});
}

} // namespace

TEST(VenmoParser, Recognition)
{
    EXPECT_TRUE(VenmoParser::isVenmo(u"Account Activity\nID,Amount (total),Funding Source"_qs));
    // One lower-case letter in "Funding source" is enough to fail, since the words are matched by
    // case.
    EXPECT_FALSE(VenmoParser::isVenmo(u"Account Activity\nID,Amount (total),Funding source"_qs));
    EXPECT_FALSE(VenmoParser::isVenmo(u""_qs));

    const ParsedStatement none = VenmoParser::parse(u"Date,Description,Amount\n"_qs, u"v.csv"_qs);
    EXPECT_EQ(none.fileName, u"v.csv"_qs);
    EXPECT_TRUE(none.transactions.isEmpty());
    EXPECT_EQ(none.warnings, QStringList{u"No Venmo account activity found — is this a Venmo statement CSV?"_qs});

    // Datetime and Amount (total) are enough to find a heading row, but without ID and Type the
    // columns cannot be used, so the warning differs from the one above.
    const ParsedStatement columns = VenmoParser::parse(u"Datetime,Amount (total),Kind\n"_qs, u"v.csv"_qs);
    EXPECT_EQ(columns.warnings, QStringList{u"Unrecognized Venmo CSV columns"_qs});
}

TEST(VenmoParser, AccountName)
{
    // The handle may come with or without "@" and with blanks around it, and gives one name.
    // Parentheses around nothing but a blank count as no handle.
    struct Case { QString first; QString account; };
    const Case cases[] = {
        {u"Account Statement - (@demo-user)"_qs, u"Venmo (@demo-user)"_qs},
        {u"Account Statement - (demo-user)"_qs, u"Venmo (@demo-user)"_qs},
        {u"Account Statement - ( @demo-user )"_qs, u"Venmo (@demo-user)"_qs},
        {u"Account Statement"_qs, u"Venmo"_qs},
        {u"Account Statement - ( )"_qs, u"Venmo"_qs},
    };
    for (const Case &c : cases) {
        const ParsedStatement s = VenmoParser::parse(
            title(c.first) + heading
                + activity({.id = u"1"_qs, .datetime = u"2024-03-01T09:00:00"_qs, .type = u"Payment"_qs, .amount = u"+ $1.00"_qs}),
            u"v.csv"_qs);
        ASSERT_EQ(s.transactions.size(), 1) << c.first.toStdString();
        EXPECT_EQ(s.transactions[0].account, c.account) << c.first.toStdString();
        // These files hold no summary row, so the balance warning is expected too, and it starts
        // with the account name under test.
        EXPECT_EQ(s.warnings, QStringList{c.account + u": couldn't find the beginning/ending balance to verify the totals"_qs});
    }
}

TEST(VenmoParser, Money)
{
    // Parentheses do not mean a negative amount in Venmo files, and a bare sign or an empty cell
    // is no amount rather than zero.
    const testsupport::AmountCase cases[] = {
        {u"- $1,234.50"_qs, "-1234.5"},
        {u"+ $40.00"_qs, "40"},
        {u"$0.00"_qs, "0"},
        {u"(12.00)"_qs, nullptr},
        {u""_qs, nullptr},
        {u"+"_qs, nullptr},
        {u"n/a"_qs, nullptr},
    };
    testsupport::expectAmounts(VenmoParser::money, cases);
}

TEST(VenmoParser, ReadsAStatement)
{
    // The rows are out of time order on purpose. In order of time the balance runs 150, +40 = 190,
    // the card payment leaves 190, -101.75 = 88.25, -4.50 = 83.75, +1 = 84.75, +30 = 114.75, which
    // is the ending balance given. The declined and cancelled rows add nothing, and the later
    // $99.00 beginning balance is ignored.
    const QString text = title() + heading
        + summary(u"$150.00"_qs, u""_qs)
        + activity({.id = u"123"_qs, .datetime = u"2024-03-02T10:00:00"_qs, .type = u"Payment"_qs,
                    .note = u"Lunch :venmo_dollar:"_qs, .from = u"Demo User"_qs, .to = u"Pat"_qs,
                    .amount = u"- $25.00"_qs, .funding = u"Card *1234"_qs})
        + activity({.id = u"124"_qs, .datetime = u"2024-03-01T09:00:00"_qs, .type = u"Charge"_qs,
                    .note = u"Dinner"_qs, .from = u"Sam"_qs, .to = u"Demo User"_qs, .amount = u"+ $40.00"_qs})
        + activity({.id = u"125"_qs, .datetime = u"2024-03-03T12:00:00"_qs, .type = u"Standard Transfer"_qs,
                    .status = u"Issued"_qs, .from = u"Demo User"_qs, .amount = u"- $101.75"_qs, .fee = u"$1.75"_qs})
        + activity({.id = u"126"_qs, .datetime = u"2024-03-04T08:30:00"_qs, .type = u"Merchant Transaction"_qs,
                    .note = u"Latte"_qs, .from = u"Demo User"_qs, .to = u"Coffee Co"_qs, .amount = u"- $4.50"_qs,
                    .funding = u"Venmo balance"_qs, .terminal = u"Austin, TX"_qs})
        + activity({.id = u"127"_qs, .datetime = u"2024-03-04T09:00:00"_qs, .type = u"Payment"_qs,
                    .status = u"Declined"_qs, .from = u"Demo User"_qs, .to = u"Pat"_qs, .amount = u"- $9.00"_qs})
        + activity({.id = u"128"_qs, .datetime = u"2024-03-04T09:00:00"_qs, .type = u"Payment"_qs,
                    .status = u"cancelled"_qs, .from = u"Demo User"_qs, .to = u"Pat"_qs, .amount = u"- $9.00"_qs})
        // Same instant as the add-funds row below but earlier in the file: it comes first.
        + activity({.id = u"130"_qs, .datetime = u"2024-03-05T23:59:59"_qs, .type = u"Venmo Rewards"_qs,
                    .from = u"Venmo"_qs, .to = u"Demo User"_qs, .amount = u"+ $1.00"_qs})
        + activity({.id = u"129"_qs, .datetime = u"2024-03-05T23:59:59"_qs, .type = u"Add Funds"_qs,
                    .amount = u"+ $30.00"_qs, .funding = u"Chase Checking"_qs})
        + summary(u"$99.00"_qs, u"$114.75"_qs)
        + csvLine({u"Cryptocurrency"_qs})
        + activity({.id = u"131"_qs, .datetime = u"2024-03-06T10:00:00"_qs, .type = u"Payment"_qs,
                    .from = u"Demo User"_qs, .to = u"Pat"_qs, .amount = u"- $1000.00"_qs})
        + summary(u""_qs, u"$1.00"_qs);

    const ParsedStatement s = VenmoParser::parse(text, u"venmo.csv"_qs);
    // No warning means that the computed balance met $114.75. Had reading gone on past the
    // Cryptocurrency row, the $1.00 ending balance there would have caused one.
    EXPECT_TRUE(s.warnings.isEmpty()) << s.warnings.join(u'\n').toStdString();
    EXPECT_EQ(s.fileName, u"venmo.csv"_qs);
    EXPECT_EQ(s.periodStart, QDate(2024, 3, 1));
    EXPECT_EQ(s.periodEnd, QDate(2024, 3, 5));
    // Six rows are kept, and the transfer with a fee gives two transactions.
    ASSERT_EQ(s.transactions.size(), 7);

    struct Expected
    {
        const char *amount;
        const char *balance;
        QString type;
        QString merchant;
        QStringList details;
    };
    const Expected expected[] = {
        {"40", "190", u"Payment Received (Request)"_qs, u"Sam"_qs,
         {u"Note: Dinner"_qs, u"Statement type: Charge"_qs, u"ID 124"_qs}},
        // Paid with a card: the balance does not move.
        {"-25", "190", u"Payment Sent"_qs, u"Pat"_qs,
         {u"Note: Lunch 💵"_qs, u"Paid with Card *1234 (not from the balance)"_qs, u"Statement type: Payment"_qs,
          u"ID 123"_qs}},
        {"-100", "88.25", u"Transfer to Bank"_qs, u"Standard Transfer to bank"_qs,
         {u"Statement type: Standard Transfer"_qs, u"ID 125"_qs}},
        {"-1.75", "88.25", u"Fee"_qs, u"Standard Transfer Fee"_qs,
         {u"Fee on: Standard Transfer to bank"_qs, u"Statement type: Standard Transfer"_qs, u"ID 125"_qs}},
        {"-4.5", "83.75", u"Card Purchase"_qs, u"Coffee Co Austin TX"_qs,
         {u"Statement type: Merchant Transaction"_qs, u"ID 126"_qs}},
        {"1", "84.75", u"Venmo Rewards"_qs, u"Venmo"_qs, {u"Statement type: Rewards"_qs, u"ID 130"_qs}},
        {"30", "114.75", u"Add Funds from Card"_qs, u"Add Funds from Chase Checking"_qs,
         {u"Statement type: Add Funds"_qs, u"ID 129"_qs}},
    };
    // The size assertion above keeps expected[i] in range.
    for (int i = 0; i < s.transactions.size(); ++i) {
        const Transaction &t = s.transactions[i];
        const Expected &e = expected[i];
        SCOPED_TRACE(i);
        // Ids count transactions after sorting, not rows of the file, so the fee line takes a
        // number of its own.
        EXPECT_EQ(t.id, u"venmo.csv#"_qs + QString::number(i + 1));
        EXPECT_EQ(t.amount.toString(), QString::fromLatin1(e.amount));
        EXPECT_EQ(t.balance.toString(), QString::fromLatin1(e.balance));
        EXPECT_EQ(t.type, e.type);
        EXPECT_EQ(t.merchant, e.merchant);
        EXPECT_EQ(t.details, e.details);
        EXPECT_EQ(t.account, u"Venmo (@demo-user)"_qs);
        EXPECT_EQ(t.sourceFile, u"venmo.csv"_qs);
        EXPECT_EQ(t.page, 1);
        // The parser itself leaves the institution unset.
        EXPECT_FALSE(t.institution);
    }
    EXPECT_EQ(s.transactions[0].date, QDate(2024, 3, 1));
    EXPECT_EQ(s.transactions[6].date, QDate(2024, 3, 5));
}

TEST(VenmoParser, MappingDetails)
{
    const QString text = title() + heading
        + activity({.id = u"1"_qs, .datetime = u"2024-03-01T09:00:00"_qs, .type = u"Merchant Transaction"_qs,
                    .note = u"Bagels"_qs, .from = u"Demo User"_qs, .amount = u"- $3.00"_qs, .terminal = u"VENMO"_qs})
        + activity({.id = u"2"_qs, .datetime = u"2024-03-01T10:00:00"_qs, .type = u"Instant Transfer"_qs,
                    .from = u"Demo User"_qs, .amount = u"- $50.00"_qs, .fee = u"- $0.88"_qs,
                    .destination = u"Chase x1234"_qs})
        + activity({.id = u"3"_qs, .datetime = u"2024-03-01T11:00:00"_qs, .type = u"Payment"_qs,
                    .from = u"Demo User"_qs, .amount = u"- $5.00"_qs, .fee = u"$0.15"_qs})
        + activity({.id = u"4"_qs, .datetime = u"2024-03-01T12:00:00"_qs, .type = u"Payment"_qs,
                    .from = u"Demo User"_qs, .amount = u"oops"_qs});
    const ParsedStatement s = VenmoParser::parse(text, u"v.csv"_qs);
    // Four rows, two of which carry a fee that becomes a line of its own.
    ASSERT_EQ(s.transactions.size(), 6);
    EXPECT_EQ(s.transactions[0].merchant, u"Bagels"_qs);   // no recipient: the note; "Venmo" location left off
    EXPECT_EQ(s.transactions[1].merchant, u"Instant Transfer to Chase x1234"_qs);
    // The total of -50.00 includes the fee, so the transfer itself is -50.00 + 0.88 = -49.12. The
    // fee is written "- $0.88" here and "$0.15" in the next row, and both read as money out.
    EXPECT_EQ(s.transactions[1].amount.toString(), u"-49.12"_qs);
    EXPECT_EQ(s.transactions[2].merchant, u"Instant Transfer Fee"_qs);
    EXPECT_EQ(s.transactions[2].amount.toString(), u"-0.88"_qs);
    // A fee on anything but a bank transfer.
    EXPECT_EQ(s.transactions[3].merchant, u"Payment"_qs);
    EXPECT_EQ(s.transactions[4].type, u"Fee"_qs);
    EXPECT_EQ(s.transactions[4].merchant, u"Transaction Fee"_qs);
    EXPECT_EQ(s.transactions[4].details.first(), u"Fee on: Payment"_qs);
    EXPECT_EQ(s.transactions[4].id, u"v.csv#5"_qs);
    // An amount that does not read counts as 0 and the row is kept.
    EXPECT_EQ(s.transactions[5].amount.toString(), u"0"_qs);
    // Zero is not positive, so the unreadable amount falls on the sent side.
    EXPECT_EQ(s.transactions[5].type, u"Payment Sent"_qs);
}

TEST(VenmoParser, BalanceCheckAndWarnings)
{
    // Only the first row has a date that reads. The other two are in the wrong form and on a day
    // that does not exist, so neither may add its $5.00 to the balance.
    const QString rows = activity({.id = u"1"_qs, .datetime = u"2024-03-01T09:00:00"_qs, .type = u"Payment"_qs,
                                   .from = u"Sam"_qs, .to = u"Demo User"_qs, .amount = u"+ $5.00"_qs})
        + activity({.id = u"2"_qs, .datetime = u"03/02/2024"_qs, .type = u"Payment"_qs, .amount = u"+ $5.00"_qs})
        + activity({.id = u"3"_qs, .datetime = u"2024-02-30T09:00:00"_qs, .type = u"Payment"_qs, .amount = u"+ $5.00"_qs});

    // Two summary rows: the first beginning balance and the last ending balance count.
    const ParsedStatement s = VenmoParser::parse(title() + heading + summary(u"$10.00"_qs, u"$1.00"_qs)
                                                     + summary(u"$20.00"_qs, u"junk"_qs) + rows
                                                     + summary(u""_qs, u"$16.00"_qs),
                                                 u"v.csv"_qs);
    ASSERT_EQ(s.transactions.size(), 1);
    // The beginning balance is the first, 10, and the ending balance the last that reads, 16;
    // "junk" replaces nothing. One readable row makes 10 + 5 = 15. The dates stand in rows 7 and 8
    // because two title rows, the heading, two summaries and one good row come before them.
    EXPECT_EQ(s.warnings, (QStringList{
                              u"Row 7: unreadable date “03/02/2024”"_qs,
                              u"Row 8: unreadable date “2024-02-30T09:00:00”"_qs,
                              u"Venmo (@demo-user): beginning balance 10 + activity = 15, but the statement's ending balance is 16"_qs,
                          }));

    const ParsedStatement noEnding = VenmoParser::parse(title() + heading + summary(u"$10.00"_qs, u""_qs) + rows,
                                                        u"v.csv"_qs);
    // The date warnings come first, so the balance warning is the last one.
    EXPECT_EQ(noEnding.warnings.last(),
              u"Venmo (@demo-user): couldn't find the beginning/ending balance to verify the totals"_qs);

    const ParsedStatement agrees = VenmoParser::parse(title() + heading + summary(u"$10.00"_qs, u"$15.00"_qs) + rows,
                                                      u"v.csv"_qs);
    EXPECT_EQ(agrees.warnings.size(), 2);   // the two dates only

    // A quote that never closes swallows the next row into the note: the warnings say so.
    const ParsedStatement open = VenmoParser::parse(
        title() + heading
            + u",9,2024-03-01T09:00:00,Payment,Complete,\"Lunch,Sam,Demo User,+ $5.00\n"
              ",10,2024-03-02T09:00:00,Payment,Complete,,Sam,Demo User,+ $6.00\n"_qs,
        u"v.csv"_qs);
    // The open quote takes in the rest of row 9 and all of row 10, so one transaction is left. Its
    // amount cell no longer exists and counts as 0.
    ASSERT_EQ(open.transactions.size(), 1);
    EXPECT_EQ(open.transactions[0].amount.toString(), u"0"_qs);
    EXPECT_EQ(open.warnings.first(),
              u"Row 4: a quoted field is never closed, so the rest of the file was read as part of it."_qs);
}
