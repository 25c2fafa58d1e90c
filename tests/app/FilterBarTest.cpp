#include "TableScenario.h"
#include "support/StoreAccess.h"

#include "app/widgets/SegmentedPicker.h"
#include "app/window/FilterBar.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLayout>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::testing;

namespace {

struct FilterScenario
{
    StoreHarness harness;
    std::unique_ptr<Store> store;
    QWidget window;
    FilterBar *bar = nullptr;

    explicit FilterScenario(QList<Transaction> transactions)
    {
        store = storeWith(harness, std::move(transactions));
        bar = new FilterBar(store.get(), &window);
        window.resize(1200, 60);
        bar->setGeometry(0, 0, 1200, bar->sizeHint().height());
        window.show();
        settle();
    }

    bool shows(QWidget *item) const { return item->isVisibleTo(bar); }
    bool showsCustomRange() const
    {
        const bool to = shows(bar->findChild<QWidget *>(u"toWord"_qs));
        EXPECT_EQ(shows(bar->fromPicker()), to);
        EXPECT_EQ(shows(bar->toPicker()), to);
        return to;
    }
    // What the user does: the pop-up's item chosen, not set from the program.
    void pickPeriod(const QString &label)
    {
        QComboBox *picker = bar->periodPicker();
        const int index = picker->findText(label);
        ASSERT_GE(index, 0) << label.toStdString();
        picker->setCurrentIndex(index);
        Q_EMIT picker->activated(index);
        settle();
    }
};

QDateTime utcMidnight(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0), QTimeZone::utc());
}

QList<Transaction> twoYears()
{
    return {
        txn("a", QDate(2023, 11, 20), "-12.50", QStringLiteral("MAVERIK")),
        txn("b", QDate(2024, 3, 2), "-50.00", QStringLiteral("SINCLAIR")),
    };
}

} // namespace

TEST(FilterBar, ControlsWriteTheStoreFilters)
{
    FilterScenario s(twoYears());
    EXPECT_EQ(s.bar->directionPicker()->currentIndex(), 0);
    EXPECT_TRUE(s.bar->transferSwitch()->isChecked());
    EXPECT_EQ(s.bar->periodPicker()->currentText(), u"All Dates"_qs);

    s.bar->directionPicker()->segment(2)->click();
    EXPECT_EQ(s.store->direction(), Direction::Both);
    s.bar->directionPicker()->segment(1)->click();
    EXPECT_EQ(s.store->direction(), Direction::Inflow);

    s.pickPeriod(u"2024 – Q1"_qs);
    EXPECT_EQ(s.store->period(), u"2024 – Q1"_qs);

    s.bar->transferSwitch()->click();
    EXPECT_FALSE(s.store->hideOwnTransfers());
    s.bar->transferSwitch()->click();
    EXPECT_TRUE(s.store->hideOwnTransfers());

    // A picked day is that day in the store's UTC calendar.
    s.pickPeriod(u"Custom Range"_qs);
    s.bar->fromPicker()->setDate(QDate(2024, 1, 15));
    s.bar->toPicker()->setDate(QDate(2024, 2, 29));
    EXPECT_EQ(s.store->customFrom(), utcMidnight(2024, 1, 15));
    EXPECT_EQ(s.store->customTo(), utcMidnight(2024, 2, 29));
    // The direction stays put through a period change, and the range through a direction change.
    s.bar->directionPicker()->segment(2)->click();
    EXPECT_EQ(s.store->period(), u"Custom Range"_qs);
    EXPECT_EQ(s.store->customFrom(), utcMidnight(2024, 1, 15));
    EXPECT_EQ(s.store->direction(), Direction::Both);
}

TEST(FilterBar, ShowsTheStoreValuesAsTheyChange)
{
    FilterScenario s(twoYears());
    s.store->setDirection(Direction::Both);
    s.store->setHideOwnTransfers(false);
    s.store->setPeriod(u"2023 – November"_qs);
    EXPECT_EQ(s.bar->directionPicker()->currentIndex(), 2);
    EXPECT_FALSE(s.bar->transferSwitch()->isChecked());
    EXPECT_EQ(s.bar->periodPicker()->currentText(), u"2023 – November"_qs);

    // The range the store takes from the transactions after a load; a late evening elsewhere
    // is still that UTC day, and the picker shows the store's day, not a shifted one.
    bw::testing::StoreAccess::resetCustomRange(*s.store);
    EXPECT_EQ(s.bar->fromPicker()->date(), QDate(2023, 11, 20));
    EXPECT_EQ(s.bar->toPicker()->date(), QDate(2024, 3, 2));
    s.store->setCustomTo(QDateTime(QDate(2024, 4, 1), QTime(23, 30), QTimeZone::utc()));
    EXPECT_EQ(s.bar->toPicker()->date(), QDate(2024, 4, 1));
    // Showing a value writes nothing back: the store keeps its exact moment.
    EXPECT_EQ(s.store->customTo().time(), QTime(23, 30));
}

TEST(FilterBar, CustomRangeDaysShowOnlyForTheCustomRange)
{
    FilterScenario s(twoYears());
    EXPECT_FALSE(s.showsCustomRange());
    s.pickPeriod(u"Custom Range"_qs);
    EXPECT_TRUE(s.showsCustomRange());

    // Between the period picker and the transfer switch.
    const int pickerRight = s.bar->periodPicker()->mapTo(s.bar, QPoint(s.bar->periodPicker()->width(), 0)).x();
    s.bar->layout()->activate();
    const auto left = [&](QWidget *w) { return w->mapTo(s.bar, QPoint(0, 0)).x(); };
    EXPECT_GT(left(s.bar->fromPicker()), pickerRight);
    EXPECT_LT(left(s.bar->toPicker()), left(s.bar->transferSwitch()));

    s.pickPeriod(u"2023 – Full Year"_qs);
    EXPECT_FALSE(s.showsCustomRange());
}

TEST(FilterBar, PeriodsFollowTheWorkspaceYears)
{
    FilterScenario s(twoYears());
    QComboBox *picker = s.bar->periodPicker();
    ASSERT_EQ(picker->count(), 36);
    EXPECT_EQ(picker->itemText(0), u"All Dates"_qs);
    EXPECT_EQ(picker->itemText(1), u"2023 – Full Year"_qs);
    EXPECT_EQ(picker->itemText(2), u"2023 – Q1"_qs);
    EXPECT_EQ(picker->itemText(6), u"2023 – January"_qs);
    EXPECT_EQ(picker->itemText(17), u"2023 – December"_qs);
    EXPECT_EQ(picker->itemText(18), u"2024 – Full Year"_qs);
    EXPECT_EQ(picker->itemText(35), u"Custom Range"_qs);

    // A workspace without transactions offers only the two fixed labels; the chosen period
    // that is no longer offered is not shown as another one.
    s.store->setPeriod(u"2024 – March"_qs);
    bw::testing::StoreAccess::setState(*s.store, SavedState());
    settle();
    ASSERT_EQ(picker->count(), 2);
    EXPECT_EQ(picker->currentIndex(), -1);
    EXPECT_EQ(s.store->period(), u"2024 – March"_qs);
}

// The minimum window leaves the bar about 760 points: the switch's text is never cut and no two
// controls touch; what does not fit moves to a second line, and the bar grows to hold it.
TEST(FilterBar, NarrowBarKeepsEveryControlWhole)
{
    FilterScenario s(twoYears());
    s.pickPeriod(u"Custom Range"_qs);
    QList<QWidget *> items{s.bar->directionPicker(), s.bar->periodPicker()->parentWidget(), s.bar->fromPicker(),
                           s.bar->toPicker(), s.bar->transferSwitch()};
    for (int width : {1200, 760, 520}) {
        const int height = s.bar->heightForWidth(width);
        s.bar->setGeometry(0, 0, width, height);
        s.bar->layout()->activate();
        QList<QRect> boxes;
        for (QWidget *item : items) {
            const QRect box(item->mapTo(s.bar, QPoint(0, 0)), item->size());
            EXPECT_TRUE(s.bar->rect().contains(box)) << width << " " << item->objectName().toStdString();
            EXPECT_GE(item->width(), item->sizeHint().width()) << width << " " << item->objectName().toStdString();
            for (const QRect &other : boxes)
                EXPECT_FALSE(box.adjusted(-4, 0, 4, 0).intersects(other)) << width;
            boxes << box;
        }
    }
    EXPECT_GT(s.bar->heightForWidth(520), s.bar->heightForWidth(1200));
}
