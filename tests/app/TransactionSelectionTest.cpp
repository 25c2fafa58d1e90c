#include "TableScenario.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::testing;

namespace {

QList<Transaction> threeRows()
{
    return {
        txn("a", QDate(2024, 3, 1), "-10", QStringLiteral("Maverik")),
        txn("b", QDate(2024, 3, 2), "-20", QStringLiteral("Sinclair")),
        txn("c", QDate(2024, 3, 3), "-30", QStringLiteral("Maverik Fuel")),
    };
}

} // namespace

TEST(TransactionSelection, ASearchDropsTheSelectedRowsItHidesAndClearingItBringsNoneBack)
{
    TableScenario s(threeRows());
    TransactionSelection &selection = *s.selection;
    selection.setIds(ids({"a", "b", "c"}));

    s.store->setSearch(u"maverik"_qs);
    settle();
    EXPECT_EQ(selection.ids(), ids({"a", "c"}));

    s.store->setSearch(QString());
    settle();
    EXPECT_EQ(selection.ids(), ids({"a", "c"}));
}

TEST(TransactionSelection, ASelectionThatStaysVisibleIsLeftAlone)
{
    TableScenario s(threeRows());
    TransactionSelection &selection = *s.selection;
    selection.setIds(ids({"a"}));
    QSignalSpy changed(&selection, &TransactionSelection::changed);

    s.store->setSearch(u"maverik"_qs);
    settle();
    EXPECT_EQ(selection.ids(), ids({"a"}));
    EXPECT_EQ(changed.count(), 0);
}

TEST(TransactionSelection, HiddenIdsStayUntilTheShownListChanges)
{
    TableScenario s(threeRows());
    TransactionSelection &selection = *s.selection;
    // Ids the table does not show (or no row carries) are kept as long as the shown list is
    // the one the selection last saw, as at a window's first appearance.
    selection.setIds(ids({"a", "gone"}));
    s.store->setChecked(ids({"a"}), true);
    settle();
    EXPECT_EQ(selection.ids(), ids({"a", "gone"}));

    // An edit that leaves the shown list as it was prunes nothing either.
    s.store->setCategory(u"Fuel"_qs, ids({"a"}));
    settle();
    EXPECT_EQ(selection.ids(), ids({"a", "gone"}));

    s.store->setSearch(u"sinclair"_qs);
    settle();
    EXPECT_TRUE(selection.isEmpty());
}

TEST(TransactionSelection, NotifiesOnlyWhenTheSetChanges)
{
    TableScenario s(threeRows());
    QSignalSpy changed(s.selection.get(), &TransactionSelection::changed);
    s.selection->setIds(ids({"a"}));
    s.selection->setIds(ids({"a"}));
    s.selection->clear();
    s.selection->clear();
    EXPECT_EQ(changed.count(), 2);
}

TEST(TransactionSelection, AListChangeWhileNothingIsSelectedDoesNotCountAgainstTheNextSelection)
{
    TableScenario s(threeRows());
    TransactionSelection &selection = *s.selection;
    s.store->setSearch(u"maverik"_qs);
    settle();
    // Made in the new list, with an id it does not show.
    selection.setIds(ids({"a", "b"}));
    s.store->setCategory(u"Fuel"_qs, ids({"a"}));
    settle();
    EXPECT_EQ(selection.ids(), ids({"a", "b"}));

    s.store->setSearch(u"sinclair"_qs);
    settle();
    EXPECT_EQ(selection.ids(), ids({"b"}));
}
