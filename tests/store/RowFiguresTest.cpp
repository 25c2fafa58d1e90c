// The figures the store keeps for the windows (category totals, the shown and checked totals,
// the accounts, institutions and statement coverage) against the same figures computed afresh,
// after every kind of change a person can make.

#include "support/StoreScenario.h"
#include "support/StoreAccess.h"
#include "support/SyntheticWorkspace.h"

#include "store/RowFigures.h"

#include <gtest/gtest.h>

#include <functional>

using namespace bw;
using namespace bw::testing;

namespace {

// A store made from nothing but the other's state and filters: whatever it answers was
// computed for the first time.
std::unique_ptr<Store> freshCopy(StoreHarness &h, const Store &store)
{
    auto fresh = storeWith(h, store.state());
    fresh->setInstitution(store.institution());
    fresh->setAccount(store.account());
    fresh->setDirection(store.direction());
    fresh->setHideOwnTransfers(store.hideOwnTransfers());
    fresh->setCustomFrom(store.customFrom());
    fresh->setCustomTo(store.customTo());
    fresh->setPeriod(store.period());
    fresh->setSearch(store.search());
    fresh->setViewCategories(store.viewCategories());
    return fresh;
}

void expectSameFigures(StoreHarness &h, const Store &store, const std::string &step)
{
    SCOPED_TRACE(step);
    // The fresh store passes over the rows in one range.
    const qsizetype ranges = std::exchange(h.rowsPerPoolRange, qsizetype(1) << 40);
    auto fresh = freshCopy(h, store);
    h.rowsPerPoolRange = ranges;
    ASSERT_EQ(store.rows(), fresh->rows());
    ASSERT_EQ(store.positionsFiltered(store.direction(), false), fresh->positionsFiltered(fresh->direction(), false));
    ASSERT_EQ(store.filteredPositions(), fresh->filteredPositions());

    const CategoryTotals byCategory = FreshFigures::byCategory(fresh->rows(), fresh->positionsFiltered(fresh->direction(), false));
    EXPECT_EQ(store.categoryTotals(), byCategory);
    EXPECT_EQ(fresh->categoryTotals(), byCategory);
    // One pass in row order, whatever the store's ranges.
    const ShownTotals shown = FreshFigures::shown(fresh->rows(), fresh->filteredPositions(), fresh->rows().size() + 1);
    EXPECT_EQ(store.shownTotals(), shown);
    const CheckedTotals checked = FreshFigures::checked(fresh->rows(), fresh->state().checked, fresh->filteredPositions());
    EXPECT_EQ(store.checkedTotals(), checked);

    EXPECT_EQ(store.institutions(), fresh->institutions());
    EXPECT_EQ(store.periods(), fresh->periods());
    EXPECT_EQ(store.accounts(), fresh->accounts());
    EXPECT_EQ(store.coverage(), fresh->coverage());
    EXPECT_EQ(store.statementsNeedAttention(), fresh->statementsNeedAttention());
}

QSet<QString> idsAt(const Store &store, const QList<qsizetype> &positions)
{
    QSet<QString> ids;
    for (qsizetype i : positions)
        ids.insert(store.rows().at(i).id());
    return ids;
}

// The ids of every `step`-th row from `first`.
QSet<QString> everyNth(const Store &store, qsizetype first, qsizetype step)
{
    QList<qsizetype> positions;
    for (qsizetype i = first; i < store.rows().size(); i += step)
        positions << i;
    return idsAt(store, positions);
}

} // namespace

class RowFiguresSteps : public ::testing::TestWithParam<qsizetype>
{
};

// Ranges of 64 rows take the passes over 3,000 rows onto the pool's threads, as 100,000 rows
// take them with the application's ranges.
INSTANTIATE_TEST_SUITE_P(RowFigures, RowFiguresSteps, ::testing::Values(qsizetype(16384), qsizetype(64)));

TEST_P(RowFiguresSteps, KeptFiguresAreThoseAFreshPassGivesAfterEveryKindOfChange)
{
    StoreHarness h;
    h.rowsPerPoolRange = GetParam();
    SavedState state = syntheticWorkspace(3000);
    // Amounts past the exact range make their category's sum not-a-number until they leave it;
    // a second row with the same id as another is checked and edited by that id.
    state.transactions[10].amount = *Decimal::fromString(u"9999999999999999999999999999999999999");
    state.transactions[11].amount = *Decimal::fromString(u"9999999999999999999999999999999999999");
    state.transactions[2900].id = state.transactions[5].id;
    state.sourceInfo[state.transactions[0].sourceFile].warnings = {QStringLiteral("A balance does not add up.")};
    auto store = storeWith(h, state);
    store->setDirection(Direction::Both);
    // The figures are read before every change, as the windows read them, so that each is
    // brought up to date from the one before.
    const auto readAll = [&] {
        store->categoryTotals();
        store->shownTotals();
        store->checkedTotals();
        store->accounts();
        store->institutions();
        store->statementsNeedAttention();
        store->periods();
    };

    const QString big = store->rows().at(10).id();
    const std::vector<std::pair<std::string, std::function<void()>>> steps{
        {"start", [] {}},
        {"one row's category", [&] { store->setCategory(QStringLiteral("Hobbies"), {store->rows().at(7).id()}); }},
        {"the same row again", [&] { store->setCategory(QStringLiteral("Books"), {store->rows().at(7).id()}); }},
        {"a thousand rows", [&] { store->setCategory(QStringLiteral("Bulk"), everyNth(*store, 1, 3)); }},
        {"a not-a-number row's category", [&] { store->setCategory(QStringLiteral("Huge"), {big}); }},
        {"and back to the rules", [&] { store->setCategory(std::nullopt, {big}); }},
        {"an id two rows share", [&] { store->setCategory(QStringLiteral("Twins"), {store->rows().at(5).id()}); }},
        {"check", [&] { store->setChecked(everyNth(*store, 0, 7), true); }},
        {"check an id two rows share", [&] { store->setChecked({store->rows().at(5).id()}, true); }},
        {"uncheck some", [&] { store->setChecked(everyNth(*store, 0, 14), false); }},
        {"undo", [&] { h.undoStack.undo(); }},
        {"undo again", [&] { h.undoStack.undo(); }},
        {"redo", [&] { h.undoStack.redo(); }},
        {"a rule", [&] { store->alwaysCategorize(store->rows().at(3).merchantKey, QStringLiteral("Ruled")); }},
        {"rename an account",
         [&] { store->renameAccount(store->rows().at(0).account(), QStringLiteral("Renamed (0001)"), Store::allInstitutions); }},
        {"undo the rename", [&] { h.undoStack.undo(); }},
        {"search", [&] { store->setSearch(QStringLiteral("a")); }},
        {"edit while searching", [&] { store->setCategory(QStringLiteral("Found"), idsAt(*store, store->filteredPositions().mid(0, 40))); }},
        {"search narrower", [&] { store->setSearch(QStringLiteral("ar")); }},
        {"search for a category", [&] { store->setSearch(QStringLiteral("Found")); }},
        {"edit rows out of the search", [&] { store->setCategory(QStringLiteral("Lost"), idsAt(*store, store->filteredPositions().mid(0, 5))); }},
        {"clear the search", [&] { store->setSearch(QString()); }},
        {"money out", [&] { store->setDirection(Direction::Out); }},
        {"money in", [&] { store->setDirection(Direction::Inflow); }},
        {"own transfers shown", [&] { store->setHideOwnTransfers(false); }},
        {"view categories", [&] { store->setViewCategories({QStringLiteral("Bulk"), QStringLiteral("Hobbies")}); }},
        {"edit into the viewed categories", [&] { store->setCategory(QStringLiteral("Bulk"), everyNth(*store, 2, 50)); }},
        {"edit out of them", [&] { store->setCategory(QStringLiteral("Elsewhere"), everyNth(*store, 1, 30)); }},
        {"all categories", [&] { store->setViewCategories({}); }},
        {"a period", [&] { store->setPeriod(store->periods().at(1)); }},
        {"an institution", [&] { store->setInstitution(store->institutions().at(1)); }},
        {"an account", [&] { store->setAccount(store->accounts().at(1)); }},
        {"edit within the account", [&] { store->setCategory(QStringLiteral("Scoped"), idsAt(*store, store->filteredPositions().mid(0, 3))); }},
        {"every account and date", [&] {
             store->setInstitution(Store::allInstitutions);
             store->setPeriod(QStringLiteral("All Dates"));
         }},
        {"rules replaced", [&] { store->updateRules({}); }},
        {"undo the rules", [&] { h.undoStack.undo(); }},
        {"a re-read state", [&] {
             SavedState again = store->state();
             again.transactions.removeLast();
             again.transactions[1].amount = *Decimal::fromString(u"-1.5");
             again.sourceInfo.clear();
             bw::testing::StoreAccess::setState(*store, again);
             bw::testing::StoreAccess::rebuild(*store);
         }},
        {"remove all data", [&] { store->removeAllData(); }},
        {"undo the removal", [&] { h.undoStack.undo(); }},
        {"another workspace", [&] { store->createWorkspace(QStringLiteral("Second")); }},
    };
    for (const auto &[name, step] : steps) {
        step();
        expectSameFigures(h, *store, name);
        readAll();
    }
}

TEST(RowFigures, CategoryFiguresMoveRowsBetweenCategoriesAsAFreshPassCounts)
{
    // Straight on the class: several edits brought in at once, rows leaving the list and
    // categories that empty.
    QList<Row> rows;
    for (int i = 0; i < 40; ++i) {
        Transaction t;
        t.id = QString::number(i);
        t.amount = *Decimal::fromString(QString::number(-i) + u".07"_qs);
        rows.append(Row(t, i % 3 == 0 ? u"A"_qs : u"B"_qs, {}));
    }
    QList<qsizetype> positions;
    for (qsizetype i = 0; i < rows.size(); i += 2)
        positions << i;
    CategoryFigures figures;
    figures.reset(rows, positions);
    EXPECT_EQ(figures.totals(), FreshFigures::byCategory(rows, positions));

    for (qsizetype i : {0, 3, 6, 9, 12})
        rows[i].category = u"C"_qs;
    // 3 and 9 join the list, 12 leaves it.
    positions = {0, 2, 3, 4, 6, 8, 9, 10, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38};
    figures.recategorize(rows, positions, {0, 3, 6, 9, 12});
    EXPECT_EQ(figures.totals(), FreshFigures::byCategory(rows, positions));

    // Every row of A leaves it: A is no longer listed.
    QList<qsizetype> moved;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i].category == u"A"_qs) {
            rows[i].category = u"B"_qs;
            moved << i;
        }
    }
    figures.recategorize(rows, positions, moved);
    EXPECT_FALSE(figures.totals().contains(u"A"_qs));
    EXPECT_EQ(figures.totals(), FreshFigures::byCategory(rows, positions));
}

TEST(RowFigures, RangesAddedUpTogetherGiveWhatOnePassGives)
{
    // Cents, finer places (whose sums the order of additions may round) and a sum past the
    // exact range: the figures of ranges of 8 rows against one pass.
    const QList<std::pair<const char *, QList<const char *>>> cases{
        {"cents", {"-12.34", "5.01", "-0.99", "100", "-7.5"}},
        {"finer places", {"-0.123456789", "1.5", "-2.25", "0.000001", "-3"}},
        {"past the exact range", {"99999999999999999999999999999999999999", "1", "-2.5", "7"}},
    };
    for (const auto &[name, amounts] : cases) {
        SCOPED_TRACE(name);
        QList<Row> rows;
        for (int i = 0; i < 200; ++i) {
            Transaction t;
            t.id = QString::number(i);
            t.amount = *Decimal::fromString(QString::fromLatin1(amounts.at(i % amounts.size())));
            rows.append(Row(t, i % 7 == 0 ? u"Seven"_qs : (i % 2 ? u"Odd"_qs : u"Even"_qs), {}));
        }
        QList<qsizetype> positions;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (i % 5 != 3)
                positions << i;
        }
        EXPECT_EQ(FreshFigures::shown(rows, positions, 8), FreshFigures::shown(rows, positions, 1000));
        CategoryFigures inRanges;
        inRanges.reset(rows, positions, 8);
        EXPECT_EQ(inRanges.totals(), FreshFigures::byCategory(rows, positions));
    }
}

TEST(RowFigures, SelectionTotalsCountTheSelectedRowsAndThoseOfThemShown)
{
    // Rows 0..199; the merchant key of a row is "M" for the even ones. Ranges of 8 rows on the
    // pool against one pass, for each selection.
    QList<Row> rows;
    for (int i = 0; i < 200; ++i) {
        Transaction t;
        t.id = QString::number(i);
        t.amount = *Decimal::fromString(QString::number(i % 2 ? -i : i) + u".25"_qs);
        rows.append(Row(t, u"C"_qs, i % 2 ? QString::number(i) : u"M"_qs));
    }
    QList<qsizetype> shown;
    for (qsizetype i = 0; i < 100; ++i)
        shown << i;
    QSet<QString> checked;
    for (int i = 0; i < 200; i += 4)
        checked << QString::number(i);

    struct Case
    {
        const char *name;
        QList<qsizetype> selected;
        SelectionTotals expected;
    };
    QList<qsizetype> evens;   // all "M"; every fourth checked; half of them shown
    for (qsizetype i = 0; i < 200; i += 2)
        evens << i;
    QList<qsizetype> fours;   // all checked
    for (qsizetype i = 0; i < 200; i += 4)
        fours << i;
    const auto sumOf = [&](const QList<qsizetype> &at) {
        Decimal sum;
        for (qsizetype i : at)
            sum += rows.at(i).amount();
        return sum;
    };
    QList<qsizetype> shownEvens;
    for (qsizetype i : evens) {
        if (i < 100)
            shownEvens << i;
    }
    const QList<Case> cases{
        {"nothing", {}, {}},
        {"one unchecked row of its own merchant", {1}, {1, sumOf({1}), 1, sumOf({1}), u"1"_qs, false, false}},
        {"the even rows", evens, {100, sumOf(evens), 50, sumOf(shownEvens), u"M"_qs, false, true}},
        {"the checked rows", fours, {50, sumOf(fours), 25, sumOf(fours.first(25)), u"M"_qs, true, true}},
        {"two merchants", {0, 1, 150}, {3, sumOf({0, 1, 150}), 2, sumOf({0, 1}), std::nullopt, false, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FreshFigures::selection(rows, c.selected, checked, shown, 1000), c.expected);
        EXPECT_EQ(FreshFigures::selection(rows, c.selected, checked, shown, 8), c.expected);
    }
}
