#include "app/widgets/DeferredRefresh.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

#include <memory>

using bw::DeferredRefresh;

// Several changes in one turn of the event loop give one refresh, after all of them; a change
// made by the refresh itself (or after it) asks for the next one.
TEST(DeferredRefresh, RunsOnceAfterTheChangesOfOneTurn)
{
    QObject context;
    int runs = 0;
    int seen = 0;
    int value = 0;
    std::unique_ptr<DeferredRefresh> refresh;
    refresh = std::make_unique<DeferredRefresh>(&context, [&] {
        ++runs;
        seen = value;
        if (runs == 1)
            refresh->schedule();   // the refresh's own change
    });

    for (value = 1; value <= 3; ++value)
        refresh->schedule();
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(refresh->isScheduled());

    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(seen, 4);
    EXPECT_TRUE(refresh->isScheduled());

    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(refresh->isScheduled());

    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 2);
}

// A view closed before control is back in the event loop takes its queued refresh with it.
TEST(DeferredRefresh, IsDroppedWithItsContext)
{
    int runs = 0;
    {
        QObject context;
        DeferredRefresh refresh(&context, [&] { ++runs; });
        refresh.schedule();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);
}

// A view that refreshed by other means drops the queued refresh; asking again after the cancel,
// while the first call is still queued, still gives exactly one refresh.
TEST(DeferredRefresh, CancelDropsTheQueuedRefresh)
{
    QObject context;
    int runs = 0;
    DeferredRefresh refresh(&context, [&] { ++runs; });

    refresh.schedule();
    refresh.cancel();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);

    refresh.schedule();
    refresh.cancel();
    refresh.schedule();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(refresh.isScheduled());
}
