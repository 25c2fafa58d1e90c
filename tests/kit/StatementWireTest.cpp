#include "kit/StatementWire.h"
#include "StatementTestSupport.h"

#include <gtest/gtest.h>

using namespace bw;
using testsupport::dec;
using testsupport::expectSameStatement;

namespace {

// A statement with every field set, and every one of them at an edge somewhere: amounts of 38
// digits, of many places and not a number; texts empty, non-Latin and holding line ends; an
// institution set and not; a day that is not a day.
ParsedStatement awkwardStatement()
{
    ParsedStatement s;
    s.fileName = u"Relevé März 2024 – “joint”.pdf"_qs;
    s.periodStart = QDate(2024, 2, 29);
    s.periodEnd = QDate(2024, 3, 28);
    s.warnings = {u"Page 2: couldn't read “01/02/2024 ÉCOLE\u00a0$5”"_qs, QString(), u"two\nlines"_qs};

    Transaction full;
    full.id = u"a.pdf#1"_qs;
    full.date = QDate(1, 1, 1);
    full.amount = dec("-99999999999999999999999999999999999999");
    full.balance = dec("0.00000000000000000000000000000000000001");
    full.account = u"Apple Card (JANE DOE)"_qs;
    full.type = u"Credit Card Purchase"_qs;
    full.details = {u"Daily Cash 2% ($0.10)"_qs, QString(), u"家"_qs};
    full.merchant = u"SQ *BLUE MOOSE 🦌"_qs;
    full.sourceFile = s.fileName;
    full.page = 5000;
    full.institution = u"Apple Card"_qs;

    Transaction bare;
    bare.amount = dec("12.5");
    bare.balance = Decimal::nan();
    bare.page = -1;

    Transaction notANumber = full;
    notANumber.id = u"a.pdf#2"_qs;
    notANumber.date = QDate(9999, 12, 31);
    notANumber.amount = Decimal::nan();
    notANumber.balance = dec("-0.01");
    notANumber.institution = QString();

    s.transactions = {full, bare, notANumber};
    return s;
}

} // namespace

TEST(StatementWire, GivesBackEveryFieldExactly)
{
    const ParsedStatement statements[] = {awkwardStatement(), ParsedStatement(),
                                          ParsedStatement::withWarning(u"x.pdf"_qs, u"Could not open PDF"_qs)};
    for (const ParsedStatement &statement : statements) {
        const auto back = StatementWire::decode(StatementWire::encode(statement));
        ASSERT_TRUE(back) << statement.fileName.toStdString();
        expectSameStatement(*back, statement);
    }
}

TEST(StatementWire, RefusesAnythingButOneWholeStatement)
{
    const QByteArray whole = StatementWire::encode(awkwardStatement());
    // Cut short anywhere: what a helper killed while writing leaves.
    for (qsizetype n = 0; n < whole.size(); ++n)
        EXPECT_FALSE(StatementWire::decode(QByteArrayView(whole).first(n))) << n;
    EXPECT_FALSE(StatementWire::decode(whole + '\0'));
    EXPECT_FALSE(StatementWire::decode(QByteArray("Out of memory\n")));

    // An amount in any form but the one written, and a count no bytes could hold (taken, it
    // would reserve room for two billion transactions).
    ParsedStatement five;
    five.transactions = {Transaction()};
    five.transactions[0].amount = 5;
    QByteArray otherAmount = StatementWire::encode(five);
    const qsizetype at = otherAmount.indexOf(QByteArray("\x00\x00\x00\x01" "5", 5)) + 4;
    ASSERT_GE(at, 4);
    otherAmount[at] = '6';
    EXPECT_TRUE(StatementWire::decode(otherAmount));
    otherAmount[at] = ' ';
    EXPECT_FALSE(StatementWire::decode(otherAmount));

    QByteArray hugeCount = StatementWire::encode(ParsedStatement());
    const qsizetype count = hugeCount.size() - 8;   // transactions: 0, then the end mark
    hugeCount[count] = '\x7f';
    EXPECT_FALSE(StatementWire::decode(hugeCount));
}
