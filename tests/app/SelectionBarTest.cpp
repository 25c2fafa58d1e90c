/*
 * Tests the bar that appears while table rows are selected and offers actions on them. A test
 * changes the selection or the store, lets the events settle, and then reads the bar's labels and
 * buttons by their object names. The buttons work on the whole selection, including rows that a
 * filter hides, and some of them appear only when the selection allows their action. Further tests
 * cover the shortening of long merchant keys and the layouts the bar falls back to when it gets
 * narrower.
 */
#include "TableScenario.h"

#include "app/table/CategoryMenus.h"
#include "app/table/SelectionBar.h"
#include "app/widgets/WidgetHelpers.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::testing;

namespace {

// The base is built first, so store and selection exist when the bar is given them. On the way out
// the window goes first and takes the bar with it, while both are still alive.
struct BarScenario : TableScenario
{
    QWidget window;
    // Owned by the window through Qt's parent relation; it must not be deleted here.
    SelectionBar *bar = nullptr;

    explicit BarScenario(QList<Transaction> rows) : TableScenario(std::move(rows))
    {
        bar = new SelectionBar(store.get(), selection.get(), &window);
        window.resize(1400, 60);
        bar->setGeometry(0, 0, 1400, bar->sizeHint().height());
        window.show();
        settle();
    }

    // Settles after the change, so callers can read the bar right away.
    void select(const QSet<QString> &forIds)
    {
        selection->setIds(forIds);
        settle();
    }
    QString text(const char *name) const { return bar->findChild<QLabel *>(QString::fromLatin1(name))->text(); }
    QPushButton *button(const char *name) const { return bar->findChild<QPushButton *>(QString::fromLatin1(name)); }
    bool shows(const char *name) const
    {
        QWidget *child = bar->findChild<QWidget *>(QString::fromLatin1(name));
        // Asks whether the child would be seen if the bar were, so the answer doesn't depend on
        // the bar itself being shown. A name that isn't found counts as not shown.
        return child && child->isVisibleTo(bar);
    }
    void resize(int width)
    {
        // Resizes the bar alone; the window keeps its 1400 pixels.
        bar->resize(width, bar->height());
        settle();
    }
};

// Two rows share the merchant key MAVERIK and the third has another, and the amounts have both
// signs. That is enough to test the sum and the offer for a single merchant.
QList<Transaction> rows()
{
    return {
        txn("a", QDate(2024, 3, 1), "-12.50", QStringLiteral("MAVERIK #12")),
        txn("b", QDate(2024, 3, 2), "-50.00", QStringLiteral("MAVERIK #34")),
        txn("c", QDate(2024, 3, 3), "20.00", QStringLiteral("SINCLAIR")),
    };
}

} // namespace

TEST(SelectionBar, ShowsTheCountAndTheSizeOfTheSumWhileRowsAreSelected)
{
    BarScenario s(rows());
    EXPECT_FALSE(s.bar->isVisibleTo(&s.window));

    s.select(ids({"a"}));
    EXPECT_TRUE(s.bar->isVisibleTo(&s.window));
    EXPECT_EQ(s.text("count"), u"1 selected"_qs);
    EXPECT_EQ(s.text("sum"), u"$12.50"_qs);

    // -50.00 and +20.00: the size of the sum, not the sum of the sizes.
    s.select(ids({"b", "c"}));
    EXPECT_EQ(s.text("count"), u"2 selected"_qs);
    // -50.00 + 20.00 is -30.00, shown without its sign. Adding the sizes would have given $70.00.
    EXPECT_EQ(s.text("sum"), u"$30.00"_qs);

    // Rows hidden by a filter still count; ids no row carries do not.
    s.store->setDirection(Direction::Out);
    settle();
    // Row c is income, so the direction filter set above hides it from the table, yet it is
    // counted. "gone" belongs to no row and adds nothing to the count or the sum.
    s.select(ids({"c", "gone"}));
    EXPECT_EQ(s.text("count"), u"1 selected"_qs);
    EXPECT_EQ(s.text("sum"), u"$20.00"_qs);

    s.button("deselect")->click();
    settle();
    EXPECT_TRUE(s.selection->isEmpty());
    EXPECT_FALSE(s.bar->isVisibleTo(&s.window));
}

TEST(SelectionBar, CheckAndUncheckFollowTheCheckedRows)
{
    BarScenario s(rows());
    s.select(ids({"a", "b", "c"}));
    EXPECT_TRUE(s.shows("check"));
    EXPECT_FALSE(s.shows("uncheck"));

    s.store->setChecked(ids({"b"}), true);
    settle();
    // One of three rows is checked, so both actions have something to do and both are offered.
    EXPECT_TRUE(s.shows("check"));
    EXPECT_TRUE(s.shows("uncheck"));

    // Acts on the whole selection; row b, already checked, stays checked and isn't toggled off.
    s.button("check")->click();
    settle();
    EXPECT_EQ(s.checked(), ids({"a", "b", "c"}));
    EXPECT_FALSE(s.shows("check"));
    EXPECT_TRUE(s.shows("uncheck"));

    s.button("uncheck")->click();
    settle();
    EXPECT_TRUE(s.checked().isEmpty());
    EXPECT_TRUE(s.shows("check"));
    EXPECT_FALSE(s.shows("uncheck"));
}

TEST(SelectionBar, AlwaysCategorizeOnlyForOneMerchantKey)
{
    BarScenario s(rows());
    s.select(ids({"a", "b"}));
    ASSERT_TRUE(s.shows("alwaysCategorize"));
    // "MAVERIK #12" and "MAVERIK #34" differ as merchant texts but come down to the same key,
    // which is what the title names.
    EXPECT_EQ(s.button("alwaysCategorize")->text(), u"Always Categorize “MAVERIK”"_qs);
    EXPECT_EQ(s.button("alwaysCategorize")->toolTip(),
              u"Create a rule so every past and future transaction from MAVERIK gets this category"_qs);

    QSignalSpy asked(s.bar, &SelectionBar::merchantCategoryRequested);
    QMenu *menu = s.button("alwaysCategorize")->menu();
    ASSERT_TRUE(menu);
    const QString newItem = menu->actions().first()->text();
    EXPECT_EQ(newItem, CategoryMenus::newCategoryText(menu->font()));
    EXPECT_TRUE(newItem == u"＋ New Category…"_qs || newItem == u"+ New Category…"_qs) << newItem.toStdString();
    // The full-width plus only where a font has it: never a missing-glyph box.
    EXPECT_TRUE(fontsDraw(newItem, menu->font()));
    menu->actions().first()->trigger();
    ASSERT_EQ(asked.count(), 1);
    // The bar creates no rule here: it passes the key on in a signal and leaves the rest to the
    // receiver.
    EXPECT_EQ(asked[0][0].toString(), u"MAVERIK"_qs);

    s.select(ids({"a", "c"}));
    EXPECT_FALSE(s.shows("alwaysCategorize"));
    // With two different keys the short form must be hidden as well, not just the long one.
    EXPECT_FALSE(s.shows("alwaysCategorizeShort"));
}

TEST(SelectionBar, ALongKeyIsShortenedByWholeCharacters)
{
    // Keys of 22 characters stand whole; from 23 on, the first 21 and "…".
    EXPECT_EQ(SelectionBar::shortKey(u"ABCDEFGHIJKLMNOPQRSTUV"_qs), u"ABCDEFGHIJKLMNOPQRSTUV"_qs);
    EXPECT_EQ(SelectionBar::shortKey(u"ABCDEFGHIJKLMNOPQRSTUVW"_qs), u"ABCDEFGHIJKLMNOPQRSTU…"_qs);
    EXPECT_EQ(SelectionBar::shortKey(QString()), QString());

    // A letter with a combining mark, and a flag, are one character each: 22 of them stand whole
    // though they take more code units, and the cut never falls inside one.
    const QString accented = u"E\u0301"_qs;   // É as E + combining acute
    const QString flag = u"🇺🇸"_qs;
    // Each of these characters takes two code units, so 22 of them are 44 units long and would be
    // cut if units were counted.
    EXPECT_EQ(SelectionBar::shortKey(accented.repeated(22)), accented.repeated(22));
    EXPECT_EQ(SelectionBar::shortKey(accented.repeated(23)), accented.repeated(21) + u'…');
    // Twenty letters, two flags and X make 23 characters, one too many. The first 21 are the
    // letters and one whole flag, which alone takes four code units.
    EXPECT_EQ(SelectionBar::shortKey(u"ABCDEFGHIJKLMNOPQRST"_qs + flag + flag + u"X"_qs),
              u"ABCDEFGHIJKLMNOPQRST"_qs + flag + u'…');
}

// One branch is compiled per platform, so a run checks the wording for the system it was built on.
TEST(SelectionBar, TheHintUsesThisPlatformsKeyNames)
{
#ifdef Q_OS_MACOS
    EXPECT_EQ(SelectionBar::hintText(), u"⌘-click / ⇧-click to select several · ⌘A all · Space = check"_qs);
#else
    EXPECT_EQ(SelectionBar::hintText(), u"Ctrl+click / Shift+click to select several · Ctrl+A all · Space = check"_qs);
#endif
}

TEST(SelectionBar, NarrowerBarsGiveUpTheHintAndTheLongTitleButKeepChartAndDeselectAtTheEnd)
{
    QList<Transaction> list = rows();
    // Both rows get the same long merchant, which keeps the offer for a single merchant visible
    // and makes its full title wide.
    list[0].merchant = u"BLUEBIRD BOOKSHOP EMPORIUM"_qs;
    list[1].merchant = u"BLUEBIRD BOOKSHOP EMPORIUM"_qs;
    BarScenario s(list);
    s.select(ids({"a", "b"}));

    // The width the bar asks for, at which the long title and the hint both have room.
    const int widest = s.bar->sizeHint().width();
    s.resize(widest);
    EXPECT_TRUE(s.shows("alwaysCategorize"));
    EXPECT_TRUE(s.shows("hint"));

    // Each narrower width takes the widest layout that still fits.
    bool sawShortTitle = false;
    bool sawNoHint = false;
    // At which width the layout changes depends on the font, so the loop notes whether each
    // reduced form turned up at all instead of expecting it at a fixed width.
    for (int width = widest; width >= 600; width -= 20) {
        s.resize(width);
        const QPushButton *deselect = s.button("deselect");
        // A QRect's right() is its last pixel, one less than left plus width. With a margin of 14,
        // a bar 600 wide has Deselect ending at 585.
        EXPECT_EQ(deselect->geometry().right(), width - 14 - 1) << width;
        EXPECT_LT(s.button("chart")->geometry().right(), deselect->geometry().left()) << width;
        // The two titles stand for the same action, so at no width may both be shown.
        EXPECT_FALSE(s.shows("alwaysCategorize") && s.shows("alwaysCategorizeShort")) << width;
        sawShortTitle = sawShortTitle || s.shows("alwaysCategorizeShort");
        sawNoHint = sawNoHint || !s.shows("hint");
        // Nothing runs into Chart.
        for (const char *name : {"setCategory", "alwaysCategorize", "alwaysCategorizeShort", "hint"}) {
            QWidget *child = s.bar->findChild<QWidget *>(QString::fromLatin1(name));
            if (child->isVisibleTo(s.bar)) {
                EXPECT_LT(child->geometry().right(), s.button("chart")->geometry().left()) << name << " at " << width;
            }
        }
    }
    EXPECT_TRUE(sawShortTitle);
    EXPECT_TRUE(sawNoHint);
    EXPECT_EQ(s.button("alwaysCategorizeShort")->text(), u"Always Categorize…"_qs);
}

TEST(SelectionBar, ChartShowsTheSelectedTransactionsInTheReports)
{
    BarScenario s(rows());
    s.select(ids({"a"}));
    QSignalSpy chart(s.bar, &SelectionBar::chartRequested);
    s.button("chart")->click();
    EXPECT_EQ(s.store->reportSource(), ReportSource::Selected);
    EXPECT_EQ(chart.count(), 1);
    // Charting leaves the selection as it was, so the reports and the bar still refer to the same
    // rows.
    EXPECT_EQ(s.selection->ids(), ids({"a"}));
}

TEST(SelectionBar, SetCategoryActsOnTheWholeSelection)
{
    BarScenario s(rows());
    s.select(ids({"a", "c"}));
    QMenu *menu = s.button("setCategory")->menu();
    ASSERT_TRUE(menu);
    // The menu is never opened here, so the signal that precedes opening is sent by hand to let
    // the menu prepare its entries.
    Q_EMIT menu->aboutToShow();
    const QString category = s.store->allCategories().at(1);
    actionNamed(menu, category)->trigger();
    // The category is stored for each selected transaction by its id. Unlike the merchant action
    // this needs no common key: a and c have different merchants, and b, which shares one with a,
    // is left alone.
    EXPECT_EQ(s.store->state().overrides.value(u"a"_qs), category);
    EXPECT_EQ(s.store->state().overrides.value(u"c"_qs), category);
    EXPECT_FALSE(s.store->state().overrides.contains(u"b"_qs));
}
