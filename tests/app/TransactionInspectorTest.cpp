/*
 * Checks the detail panel against a small saved state: page 0 is the hint, page 1 a single
 * transaction, page 2 the count and sum of several. Each test builds the scenario, changes the
 * shared selection through select(), which also settles pending updates, and then reads labels by
 * their object names. The page follows the rows found for the selected ids, not the number of ids.
 */
#include "TableScenario.h"

#include "app/table/TransactionInspector.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::testing;

namespace {

struct InspectorScenario : TableScenario
{
    TransactionInspector *inspector = nullptr;
    // As a member of the derived struct the window is destroyed before the store and selection
    // held by the base, which the inspector works on.
    QWidget window;

    explicit InspectorScenario(SavedState state) : TableScenario(std::move(state))
    {
        inspector = new TransactionInspector(store.get(), selection.get(), &window);
        window.resize(320, 600);
        window.show();
    }

    void select(const QSet<QString> &forIds)
    {
        selection->setIds(forIds);
        settle();
    }
    // The name has to be the object name of a QLabel under the inspector, since findChild()
    // returns null for any other and the pointer is used directly.
    QString text(const char *name) const
    {
        return inspector->findChild<QLabel *>(QString::fromLatin1(name))->text();
    }
};

SavedState statement()
{
    SavedState state;
    state.transactions = {
        txn("a", QDate(2025, 3, 5), "-45.20", QStringLiteral("<b>Maverik</b> #12")),
        txn("b", QDate(2025, 3, 6), "-10.00", QStringLiteral("Sinclair"), u"Apple Card"_qs, u"Apple Card"_qs,
            u"April.pdf"_qs),
        txn("c", QDate(2025, 3, 7), "25.00", QStringLiteral("Refund")),
    };
    state.transactions[0].details = {u"Card 1234"_qs, u"Ref 99"_qs};
    state.transactions[0].page = 3;
    state.transactions[0].balance = money("1234.5");
    // March.pdf alone gets a path, and the path decides whether the button for opening the
    // statement appears: b comes from April.pdf, so it has none.
    state.sources.insert(u"March.pdf"_qs, u"/statements/March.pdf"_qs);
    state.overrides.insert(u"a"_qs, u"Fuel"_qs);
    return state;
}

} // namespace

TEST(TransactionInspector, NothingSelectedShowsTheHint)
{
    InspectorScenario s(statement());
    EXPECT_EQ(s.inspector->page(), 0);
    EXPECT_EQ(s.text("hint"), u"Select a transaction to see its details."_qs);
    s.select(ids({"gone"}));
    EXPECT_EQ(s.inspector->page(), 0);
}

TEST(TransactionInspector, OneTransactionAsPrinted)
{
    InspectorScenario s(statement());
    // Of three ids only one is still a row.
    s.select(ids({"a", "gone", "also gone"}));
    ASSERT_EQ(s.inspector->page(), 1);
    EXPECT_EQ(s.text("amount"), u"-$45.20"_qs);
    EXPECT_EQ(s.text("merchant"), u"<b>Maverik</b> #12"_qs);
    EXPECT_EQ(s.inspector->findChild<QLabel *>(u"merchant"_qs)->textFormat(), Qt::PlainText);
    EXPECT_EQ(s.text("date"), u"Mar 5, 2025"_qs);
    EXPECT_EQ(s.text("category"), u"Fuel"_qs);
    EXPECT_EQ(s.text("account"), u"Checking (0773)"_qs);
    EXPECT_EQ(s.text("balance"), u"$1,234.50"_qs);
    EXPECT_EQ(s.text("statementText"), u"Point of Sale Withdrawal\nCard 1234\nRef 99"_qs);
    EXPECT_EQ(s.text("source"), u"March.pdf, page 3"_qs);
    // isVisibleTo() asks whether the button itself is hidden within the inspector, whatever the
    // state of the window around it.
    EXPECT_TRUE(s.inspector->findChild<QPushButton *>(u"openStatement"_qs)->isVisibleTo(s.inspector));

    // Without detail lines only the type; without a stored path no button.
    s.select(ids({"b"}));
    EXPECT_EQ(s.text("statementText"), u"Point of Sale Withdrawal"_qs);
    EXPECT_EQ(s.text("source"), u"April.pdf, page 1"_qs);
    EXPECT_FALSE(s.inspector->findChild<QPushButton *>(u"openStatement"_qs)->isVisibleTo(s.inspector));

    // A new category shows at once.
    s.store->setCategory(u"Travel"_qs, ids({"b"}));
    settle();
    EXPECT_EQ(s.text("category"), u"Travel"_qs);
}

TEST(TransactionInspector, SeveralShowTheirCountAndSignedSum)
{
    InspectorScenario s(statement());
    s.select(ids({"b", "c"}));
    ASSERT_EQ(s.inspector->page(), 2);
    EXPECT_EQ(s.text("count"), u"2 selected"_qs);
    // Signs count: -10.00 and 25.00 give 15.00, where adding the sizes would give 35.00.
    EXPECT_EQ(s.text("sum"), u"$15.00"_qs);
    s.select(ids({"a", "b"}));
    EXPECT_EQ(s.text("sum"), u"-$55.20"_qs);
}
