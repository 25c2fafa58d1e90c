/*
 * Pins down the text ids that identify a transaction by its content. An id is built in steps: the
 * account id comes from the account name, the account key puts the institution before it, the
 * content key adds date and amount, and withContentIDs appends an occurrence number within one
 * statement. reassignIDs does this for a whole saved state, marks copies from later files with a
 * "~n" suffix, and moves overrides and checked marks to the new ids. Saved choices refer to these
 * strings, so a change in the format cuts them loose.
 */
#include "support/StoreTesting.h"
#include "store/ContentIds.h"

#include <gtest/gtest.h>

using namespace bw;
using bw::testing::transaction;

namespace {

// Date, amount, account and source file can vary while the payee stays the same. The source file
// is not part of the content key, which lets tests make copies of one transaction in several
// files.
Transaction at(const char *amount, const QString &sourceFile, int day = 5, const QString &account = u"Checking (0773)"_qs)
{
    return transaction(QDate(2024, 3, day), amount, u"Shop"_qs, account, sourceFile);
}

QStringList ids(const QList<Transaction> &list)
{
    QStringList out;
    for (const Transaction &t : list)
        out.append(t.id);
    return out;
}

} // namespace

TEST(ContentIds, AccountIdIsTheLastParenthesizedPart)
{
    // Only a closed pair at the end of the name counts. An unclosed or reversed pair gives the
    // whole name back, an empty pair gives an empty id, and blanks inside the parentheses are
    // kept.
    const struct {
        const char16_t *name;
        const char16_t *id;
    } cases[] = {
        {u"Checking (0773)", u"0773"},
        {u"Checking", u"Checking"},
        {u"Card (a)(b)", u"b"},
        {u"Card (1234", u"Card (1234"},
        {u"Card 1234)", u"Card 1234)"},
        {u"Card )x(", u"Card )x("},
        {u"Card (a) (b", u"Card (a) (b"},
        {u"Savings ()", u""},
        {u"Joint ( 42 )", u" 42 "},
        {u"", u""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(accountID(QStringView(c.name)), QStringView(c.id)) << QString::fromUtf16(c.name).toStdString();
}

TEST(ContentIds, AccountKeyJoinsInstitutionAndAccountId)
{
    Transaction a = at("-1", u"a.pdf"_qs, 5, u"Checking (0773)"_qs);
    // A renamed account with the same number keeps its key, because only the part in parentheses
    // goes in.
    Transaction b = at("-1", u"a.pdf"_qs, 5, u"Business Checking (0773)"_qs);
    EXPECT_EQ(accountKey(a), u"MACU|0773");
    EXPECT_EQ(accountKey(a), accountKey(b));
    b.institution = u"Harbor CU"_qs;
    EXPECT_NE(accountKey(a), accountKey(b));
    // An empty account id still leaves the separator in place.
    EXPECT_EQ(accountKey(at("-1", u"a.pdf"_qs, 5, u"Savings ()"_qs)), u"MACU|");
}

TEST(ContentIds, KeptAccountKeysAreTheKeysOfEachTransaction)
{
    // More accounts than are kept, met over and over in a shuffled order, some differing only
    // in their institution (set, unset or another one).
    QList<Transaction> met;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 12; ++i) {
            // 7 and 12 share no factor, so each round meets all 12 account numbers in a shuffled
            // order. The shift by round pairs a number with another i, and with it another
            // institution setting.
            Transaction t = at("-1", u"a.pdf"_qs, 5, u"Checking (%1)"_qs.arg((i * 7 + round) % 12));
            if (i % 3 == 1)
                t.institution = u"Harbor CU"_qs;
            else if (i % 3 == 2)
                t.institution = u"MACU"_qs;
            // The same transaction twice in a row, then one that differs only in institution, then
            // the first again: a kept key must not be reused for the wrong institution.
            met.append(t);
            met.append(t);
            Transaction elsewhere = t;
            elsewhere.institution = u"Other"_qs;
            met.append(elsewhere);
            met.append(t);
        }
    }
    // One object serves the whole list, so keys kept from earlier transactions are in play for the
    // later ones.
    AccountKeys keys;
    for (const Transaction &t : std::as_const(met))
        EXPECT_EQ(keys.of(t), accountKey(t)) << t.account.toStdString();
}

TEST(ContentIds, ContentKeyRoundsToCentsAndWritesPlainText)
{
    EXPECT_EQ(contentKey(at("-12.50", u"a.pdf"_qs)), u"MACU|0773|2024-03-05|-12.5");
    // Halves round away from zero (2.345 to 2.35, -0.005 to -0.01), trailing zeros go, and -0.001
    // becomes "0" without a minus sign.
    const struct {
        const char *amount;
        const char16_t *text;
    } cases[] = {
        {"2.345", u"2.35"}, {"-0.005", u"-0.01"}, {"2.344", u"2.34"}, {"0", u"0"},   {"-0.001", u"0"},
        {"-7", u"-7"},      {"1234.5", u"1234.5"}, {"100.00", u"100"}, {"0.05", u"0.05"},
    };
    for (const auto &c : cases) {
        const QString key = contentKey(at(c.amount, u"a.pdf"_qs));
        // The amount is the part after the last separator.
        EXPECT_EQ(key.sliced(key.lastIndexOf(u'|') + 1), QStringView(c.text)) << c.amount;
    }
}

TEST(ContentIds, OccurrencesCountWithinOneStatementAndRepeatOnRereading)
{
    // "-4.5" and "-4.50" are the same amount and share one count. The third entry is a day later
    // and starts at 1 again, so the fourth gets 3.
    const QList<Transaction> statement{at("-4.5", u"a.pdf"_qs), at("-4.50", u"a.pdf"_qs), at("-4.5", u"a.pdf"_qs, 6),
                                       at("-4.5", u"a.pdf"_qs)};
    const QList<Transaction> withIds = withContentIDs(statement);
    EXPECT_EQ(ids(withIds), (QStringList{u"MACU|0773|2024-03-05|-4.5|1"_qs, u"MACU|0773|2024-03-05|-4.5|2"_qs,
                                         u"MACU|0773|2024-03-06|-4.5|1"_qs, u"MACU|0773|2024-03-05|-4.5|3"_qs}));
    // Each call is one statement: reading the same file again gives the same ids.
    EXPECT_EQ(ids(withContentIDs(statement)), ids(withIds));
    // Only the id changes.
    for (qsizetype i = 0; i < statement.size(); ++i) {
        Transaction t = withIds[i];
        t.id = statement[i].id;
        EXPECT_EQ(t, statement[i]);
    }
}

TEST(ContentIds, ALongStatementCountsOccurrencesAcrossItsRanges)
{
    // Far more transactions than one range of the pool holds, equal keys spread over all of them.
    QList<Transaction> statement;
    const char *const amounts[] = {"-1", "-2.5", "3", "-4.25", "5", "-6", "7.75"};
    // The cycles of 7 amounts, 5 days and 2 accounts give 70 different keys over 20000 entries, so
    // each key comes back hundreds of times or nearly so.
    for (int i = 0; i < 20000; ++i)
        statement.append(at(amounts[i % 7], u"a.pdf"_qs, 1 + i % 5, i % 3 ? u"Checking (0773)"_qs : u"Savings (1234)"_qs));
    const QList<Transaction> before = statement;

    const QList<Transaction> withIds = withContentIDs(statement);
    QHash<QString, int> seen;
    for (qsizetype i = 0; i < statement.size(); ++i) {
        const QString key = contentKey(statement[i]);
        // Counts in list order as the plain one-pass reference: the numbering must not depend on
        // how the work was split.
        ASSERT_EQ(withIds[i].id, key + u'|' + QString::number(++seen[key])) << i;
    }
    // The list handed in is another's copy: it is left as it was.
    EXPECT_EQ(statement, before);
    EXPECT_EQ(ids(statement), ids(before));
}

TEST(ContentIds, ReassigningMarksLaterCopiesAndMovesChoices)
{
    SavedState s;
    // The files rank as feb, mar, apr. All three hold the same -9, so mar's first becomes "1~2"
    // and apr's "1~3", while mar's second is occurrence 2, which no earlier file has, and needs no
    // suffix.
    s.transactions = {at("-9", u"feb.pdf"_qs), at("-9", u"mar.pdf"_qs), at("-3", u"feb.pdf"_qs, 7),
                      at("-9", u"apr.pdf"_qs), at("-9", u"mar.pdf"_qs)};
    const QList<Transaction> before = s.transactions;
    s.transactions[0].id = u"feb.pdf#1"_qs;
    s.transactions[1].id = u"mar.pdf#1"_qs;
    s.transactions[2].id = u"feb.pdf#2"_qs;
    s.transactions[3].id = u"dup"_qs;
    s.transactions[4].id = u"dup"_qs;   // two holders of one old id: the one processed last wins
    // "gone" belongs to no transaction. Its choice stays under the old id instead of being
    // dropped.
    s.overrides = {{u"feb.pdf#2"_qs, u"Dining"_qs}, {u"dup"_qs, u"Travel"_qs}, {u"gone"_qs, u"Kept"_qs}};
    s.checked = {u"mar.pdf#1"_qs, u"gone"_qs};

    reassignIDs(s);

    const QString k = u"MACU|0773|2024-03-05|-9|"_qs;
    EXPECT_EQ(ids(s.transactions), (QStringList{k + u"1"_qs, k + u"1~2"_qs, u"MACU|0773|2024-03-07|-3|1"_qs,
                                                k + u"1~3"_qs, k + u"2"_qs}));
    // "dup" was held by apr's entry and mar's second one. apr.pdf is processed after mar.pdf, so
    // Travel lands on "1~3" even though mar's entry stands later in the list.
    EXPECT_EQ(s.overrides, (QHash<QString, QString>{{u"MACU|0773|2024-03-07|-3|1"_qs, u"Dining"_qs},
                                                    {k + u"1~3"_qs, u"Travel"_qs},
                                                    {u"gone"_qs, u"Kept"_qs}}));
    EXPECT_EQ(s.checked, (QSet<QString>{k + u"1~2"_qs, u"gone"_qs}));
    for (qsizetype i = 0; i < before.size(); ++i) {
        Transaction t = s.transactions[i];
        t.id = before[i].id;
        EXPECT_EQ(t, before[i]);
    }

    // Done again, nothing moves.
    const SavedState once = s;
    reassignIDs(s);
    EXPECT_EQ(s, once);
}

TEST(ContentIds, SuffixesAreBuiltFromTheComputedIdItself)
{
    // The second file's own "|2" and the third file's "|1~2"-to-be must not chain into "~2~2".
    SavedState s;
    s.transactions = {at("-1", u"a.pdf"_qs), at("-1", u"a.pdf"_qs), at("-1", u"b.pdf"_qs), at("-1", u"b.pdf"_qs),
                      at("-1", u"c.pdf"_qs)};
    reassignIDs(s);
    const QString k = u"MACU|0773|2024-03-05|-1|"_qs;
    // The suffix counts files holding the same computed id: b.pdf is second for both "1" and "2",
    // c.pdf is third for "1".
    EXPECT_EQ(ids(s.transactions), (QStringList{k + u"1"_qs, k + u"2"_qs, k + u"1~2"_qs, k + u"2~2"_qs, k + u"1~3"_qs}));
}
