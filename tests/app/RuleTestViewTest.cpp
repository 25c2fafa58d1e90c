/*
 * Tests the view that shows which transactions a category rule's keywords match. The static
 * functions are checked alone: headline and note for wording, analyze for groups, totals and the
 * count lost to earlier rules, placement as plain geometry. Whole views are made on a store and
 * read through the object names of their labels. Earlier rules and hand-set categories do not
 * reduce the number of matches; they appear in the notes, and earlier rules also in a count of
 * their own.
 */
#include "app/sheets/RuleTestView.h"
#include "support/StoreAccess.h"

#include "kit/MerchantKey.h"
#include "store/Fmt.h"
#include "store/SavedState.h"

#include "support/AppTesting.h"
#include "support/StoreScenario.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::testing;

namespace {

CategoryRule rule(const char *category, QStringList keywords)
{
    return CategoryRule(QString::fromUtf8(category), std::move(keywords));
}

// n transactions of one merchant, ids "<prefix>1".."<prefix>n", amounts from the list in turn.
QList<Transaction> many(const char *prefix, const QString &merchant, int n, QList<const char *> amounts = {"-10"})
{
    QList<Transaction> list;
    for (int i = 1; i <= n; ++i) {
        const QByteArray id = QByteArray(prefix) + QByteArray::number(i);
        // Days run with i, so n may not exceed 31, and amounts must not be empty, as its size is
        // the divisor. With n = 7 and two amounts the first is used for i = 1, 3, 5, 7 and the
        // second for 2, 4, 6.
        list << txn(id.constData(), QDate(2024, 3, i), amounts.at((i - 1) % amounts.size()), merchant);
    }
    return list;
}

// A missing label and an empty one both give an empty string, so tests for absence ask findChild
// directly.
QString labelText(const QWidget &view, const char *name)
{
    const QLabel *label = view.findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

} // namespace

TEST(RuleTester, HeadlineCountsTransactionsWithTheSingularForOne)
{
    EXPECT_EQ(RuleTestView::headline(u"Coffee"_qs, 0), u"“Coffee” keywords match 0 transactions"_qs);
    EXPECT_EQ(RuleTestView::headline(u"Coffee"_qs, 1), u"“Coffee” keywords match 1 transaction"_qs);
    EXPECT_EQ(RuleTestView::headline(u"Coffee"_qs, 2), u"“Coffee” keywords match 2 transactions"_qs);
}

TEST(RuleTester, NotesJoinEarlierRulesAndHandSetCategories)
{
    struct Case { int count, takenEarlier, overridden; const char *note; };
    // When earlier rules take the whole group, the number gives way to a phrase. The two parts are
    // counted apart and may overlap: of 3 transactions, 1 taken earlier and 3 set by hand add up
    // to more than the group.
    const Case cases[] = {
        {3, 0, 0, ""},
        {3, 3, 0, "earlier rule wins"},
        {5, 2, 0, "2 to an earlier rule"},
        {3, 1, 3, "1 to an earlier rule · 3 set by hand"},
        {3, 3, 1, "earlier rule wins · 1 set by hand"},
        {4, 0, 2, "2 set by hand"},
    };
    for (const Case &c : cases) {
        RuleTestView::Group g;
        g.count = c.count;
        g.takenEarlier = c.takenEarlier;
        g.overridden = c.overridden;
        EXPECT_EQ(RuleTestView::note(g), QString::fromUtf8(c.note)) << c.count << c.takenEarlier << c.overridden;
    }
}

TEST(RuleTester, AnalysisGroupsByMerchantKeyLargestFirstWithExactTotals)
{
    SavedState state;
    state.transactions << many("a", u"CAFE ALPHA"_qs, 4) << many("b", u"CAFE BETA"_qs, 7, {"-2.10", "1.05"})
                       << many("c", u"CAFE GAMMA"_qs, 4) << many("n", u"GROCER"_qs, 3);
    // Refund and charge cancel out to an exact zero.
    state.transactions << txn("z1", QDate(2024, 4, 1), "-0.10", u"CAFE ZERO"_qs)
                       << txn("z2", QDate(2024, 4, 2), "0.1", u"CAFE ZERO"_qs);
    // An internal transfer is never counted, even when the keyword is in its text.
    Transaction transfer = txn("t1", QDate(2024, 4, 3), "-50", u"CAFE TRANSFER"_qs);
    transfer.type = u"Transfer Between Shares"_qs;
    state.transactions << transfer;

    const auto result = RuleTestView::analyze(state, rule("Coffee", {u"CAFE"_qs}), {});
    // ALPHA 4, BETA 7, GAMMA 4 and ZERO 2; the grocer lacks the keyword and the transfer is left
    // out.
    EXPECT_EQ(result.count, 17);
    EXPECT_EQ(result.earlier, 0);
    ASSERT_EQ(result.groups.size(), 4);
    EXPECT_EQ(result.groups.at(0).name, MerchantKey::normalize(u"CAFE BETA"_qs));
    EXPECT_EQ(result.groups.at(0).count, 7);
    EXPECT_EQ(result.groups.at(0).total, money("-5.25"));   // 4 × -2.10 + 3 × 1.05
    EXPECT_EQ(result.groups.at(1).count, 4);
    EXPECT_EQ(result.groups.at(2).count, 4);
    EXPECT_EQ(result.groups.at(3).count, 2);
    EXPECT_EQ(result.groups.at(3).total, money("0"));
    // A zero left over from a charge must not be printed with a minus sign.
    EXPECT_EQ(Fmt::currency(result.groups.at(3).total), u"$0.00"_qs);
    for (const auto &g : result.groups)
        EXPECT_EQ(RuleTestView::note(g), QString());
}

TEST(RuleTester, EarlierRulesAreCountedOncePerTransactionAndHandSetOnesNoted)
{
    SavedState state;
    state.transactions << many("s", u"STARBUCKS"_qs, 5) << many("p", u"PEETS COFFEE"_qs, 3);
    state.overrides.insert(u"p1"_qs, u"Treats"_qs);
    // Set by hand to the tested rule's own category, and still noted as set by hand.
    state.overrides.insert(u"p2"_qs, u"Coffee"_qs);
    state.overrides.insert(u"p3"_qs, u"Treats"_qs);
    // Two rules above take each of these.
    state.transactions[0].merchant = u"STARBUCKS DRIVE"_qs;
    state.transactions[1].merchant = u"STARBUCKS DRIVE"_qs;

    const QList<CategoryRule> earlier{rule("Drive", {u"DRIVE"_qs}), rule("Stars", {u"STARBUCKS DRIVE"_qs}),
                                      rule("Peets", {u"PEETS"_qs}), rule("Unrelated", {u"NOTHING"_qs})};
    // All five STARBUCKS match by the first keyword, the renamed two included, and the three PEETS
    // by COFFEE, which makes 8.
    const auto result = RuleTestView::analyze(state, rule("Coffee", {u"STARBUCKS"_qs, u"COFFEE"_qs}), earlier);
    EXPECT_EQ(result.count, 8);
    EXPECT_EQ(result.earlier, 5);   // 2 drive-throughs (matched twice, counted once) + 3 Peets
    QHash<QString, QString> notes;
    for (const auto &g : result.groups)
        notes.insert(g.name, RuleTestView::note(g));
    EXPECT_EQ(notes.value(MerchantKey::normalize(u"PEETS COFFEE"_qs)), u"earlier rule wins · 3 set by hand"_qs);

    // Against the tested rule's own matches only: a rule above that matches other
    // transactions of the workspace adds nothing.
    SavedState wide = state;
    wide.transactions << txn("x1", QDate(2024, 5, 1), "-1", u"DRIVE IN CINEMA"_qs);
    EXPECT_EQ(RuleTestView::analyze(wide, rule("Coffee", {u"STARBUCKS"_qs, u"COFFEE"_qs}), earlier).earlier, 5);
}

TEST(RuleTester, ShowsHeadlineOrangeLineAndAtMostEightyRows)
{
    StoreHarness h;
    QList<Transaction> list;
    for (int i = 0; i < 81; ++i) {
        const QByteArray id = "m" + QByteArray::number(i);
        // Distinct merchant keys: letters only, since digits are stripped from keys.
        QString name = u"SHOP "_qs;
        // i = 0 gives AAX, 25 AZX, 26 BAX and 80 DCX, so no two names are the same.
        name += QChar(u'A' + i / 26) + QString(QChar(u'A' + i % 26)) + u"X"_qs;
        list << txn(id.constData(), QDate(2024, 3, 1), "-1", name);
    }
    auto store = storeWith(h, list);

    // The rule above has an empty category and still counts; its keyword fits only the merchant of
    // m0.
    RuleTestView view(store.get(), rule("Shops", {u"SHOP"_qs}), {rule("", {u"SHOP AAX"_qs})});
    EXPECT_EQ(labelText(view, "headline"), u"“Shops” keywords match 81 transactions"_qs);
    EXPECT_EQ(labelText(view, "earlierLine"), u"1 of them go to a rule higher in the list instead."_qs);
    EXPECT_EQ(labelText(view, "moreLine"), u"…and 1 more merchants"_qs);
    EXPECT_EQ(view.findChildren<QLabel *>(u"note"_qs).size(), RuleTestView::maxGroupRows);
    EXPECT_EQ(view.findChild<QLabel *>(u"nothingLine"_qs), nullptr);
    EXPECT_EQ(view.width(), 520);

    // Drawn again from the store's new state: a new matching transaction.
    bw::testing::StoreAccess::setState(*store, [&] {
        SavedState s = store->state();
        // Keeps m0 alone, so the view goes from 81 matches to 1 without being made anew.
        s.transactions.removeIf([](const Transaction &t) { return t.id != u"m0"_qs; });
        return s;
    }());
    EXPECT_EQ(labelText(view, "headline"), u"“Shops” keywords match 1 transaction"_qs);
    // findChild also finds a child waiting for deleteLater, so the old line has to be detached or
    // deleted by now.
    EXPECT_EQ(view.findChild<QLabel *>(u"moreLine"_qs), nullptr);
}

TEST(RuleTester, NothingMatchedSaysSoWithoutGrid)
{
    StoreHarness h;
    auto store = storeWith(h, many("a", u"GROCER"_qs, 2));
    RuleTestView view(store.get(), rule("Coffee", {u"CAFE"_qs}), {});
    EXPECT_EQ(labelText(view, "headline"), u"“Coffee” keywords match 0 transactions"_qs);
    EXPECT_EQ(labelText(view, "nothingLine"), u"Nothing in this workspace matches yet."_qs);
    EXPECT_EQ(view.findChild<QLabel *>(u"earlierLine"_qs), nullptr);
    // The grid must not exist at all, since findChild would find a hidden one.
    EXPECT_EQ(view.findChild<QWidget *>(u"groupGrid"_qs), nullptr);
}

// The popover opens level with its button on the trailing side of the rule's row, past the
// delete button and the list's scroll bar (the row given reaches over both); where the screen has
// no room there it goes below the row, else above it, and never covers the row.
TEST(RuleTestView, PopoverPlacementNeverCoversTheRulesRow)
{
    const QRect screen(0, 0, 1600, 1000);
    const QSize size(520, 300);
    enum Side { Trailing, Below, Above };
    struct Case
    {
        const char *name;
        QRect anchor;
        QRect row;
        bool rtl;
        Side side;
    };
    // The popover is 520 wide on a screen of 1600: past the first row 960 + 520 = 1480 fits, past
    // the second 1300 + 520 = 1820 does not. Right to left the row's left edge counts: 700 - 520 =
    // 180 fits, 300 - 520 does not. Below the third row 934 + 300 passes the screen's 1000.
    const Case cases[] = {
        // The delete button and the scroll bar take the 76 points after the test button.
        {"room on the trailing side", QRect(860, 400, 24, 24), QRect(300, 390, 660, 44), false, Trailing},
        {"button near the right edge", QRect(1200, 400, 24, 24), QRect(600, 390, 700, 44), false, Below},
        {"near the right and bottom edges", QRect(1200, 900, 24, 24), QRect(600, 890, 700, 44), false, Above},
        {"right to left, near the left edge", QRect(376, 400, 24, 24), QRect(300, 390, 680, 44), true, Below},
        {"right to left, room on the left", QRect(776, 400, 24, 24), QRect(700, 390, 680, 44), true, Trailing},
    };
    for (const Case &c : cases) {
        const QRect popover(RuleTestView::placement(c.anchor, c.row, size, screen, c.rtl), size);
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(screen.contains(popover));
        EXPECT_FALSE(popover.intersects(c.row));
        // Whatever the side, nothing past the button's trailing edge in the row's band is covered.
        const QRect pastButton = c.rtl ? QRect(QPoint(c.row.left(), c.row.top()), QPoint(c.anchor.left() - 1, 2000))
                                       : QRect(QPoint(c.anchor.right() + 1, c.row.top()), QPoint(c.row.right(), 2000));
        // The strip runs from the row's top down to y = 2000, beyond the screen, so a popover
        // below the row may not reach past the button either: in the second case its last column
        // can be at most x = 1223.
        EXPECT_FALSE(popover.intersects(pastButton));
        switch (c.side) {
        case Trailing:
            // QRect's right() and bottom() are the last point inside, hence the + 1 to get the
            // edge.
            EXPECT_EQ(c.rtl ? popover.right() + 1 : popover.left(), c.rtl ? c.row.left() : c.row.right() + 1);
            EXPECT_NEAR(popover.center().y(), c.anchor.center().y(), 1);
            break;
        case Below:
            EXPECT_EQ(popover.top(), c.row.bottom() + 1);
            break;
        case Above:
            EXPECT_EQ(popover.bottom() + 1, c.row.top());
            break;
        }
    }
}
