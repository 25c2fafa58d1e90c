/*
 * Checks that setting or clearing a category's Schedule C line is one undoable step that reaches
 * the disk and leaves the rows alone, and that undoing every step restores the starting state.
 */
#include "support/StoreScenario.h"

#include <QUndoStack>

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::testing;

TEST(StoreScheduleC, SetsAndClearsALineAsOneWrittenStep)
{
    StoreHarness h;
    SavedState start;
    start.transactions = {txn("a", QDate(2024, 3, 4), "-12.50", QStringLiteral("BLUE BOTTLE COFFEE"))};
    start.taxLines.insert(QStringLiteral("Dining"), QStringLiteral("24b"));
    const auto store = storeWith(h, start);
    // Connected after the store is loaded, so the counters see only what the edits below emit.
    int rowsChanged = 0, stateChanged = 0;
    QObject::connect(store.get(), &Store::rowsChanged, [&rowsChanged] { ++rowsChanged; });
    QObject::connect(store.get(), &Store::stateChanged, [&stateChanged] { ++stateChanged; });

    store->setScheduleCLine(QStringLiteral("18"), QStringLiteral("Software"));
    EXPECT_EQ(store->state().taxLines.value(QStringLiteral("Software")), QStringLiteral("18"));
    EXPECT_EQ(savedOnDisk(*store), store->state());
    EXPECT_EQ(h.undoStack.count(), 1);
    EXPECT_EQ(h.undoStack.undoText(), QStringLiteral("Set Schedule C Line"));
    EXPECT_EQ(stateChanged, 1);
    // The mapping changes the state but no row, so only the state signal fires.
    EXPECT_EQ(rowsChanged, 0);

    store->setScheduleCLine(std::nullopt, QStringLiteral("Dining"));
    EXPECT_FALSE(store->state().taxLines.contains(QStringLiteral("Dining")));

    // Clearing a category that has no entry still records a step and writes the file.
    QFile::remove(*bw::testing::StoreAccess::workspaceFilePath(*store, store->workspaceID()));
    // The file was removed just before, so finding the state on disk again proves this step wrote
    // it.
    store->setScheduleCLine(std::nullopt, QStringLiteral("Nothing Here"));
    EXPECT_EQ(h.undoStack.count(), 3);
    EXPECT_EQ(savedOnDisk(*store), store->state());
    EXPECT_EQ(rowsChanged, 0);

    // Undo puts the whole mapping back, one step at a time.
    h.undoStack.undo();
    // The first undo takes back the empty clearing, this one the clearing of Dining, and the third
    // the line for Software.
    h.undoStack.undo();
    EXPECT_EQ(store->state().taxLines.value(QStringLiteral("Dining")), QStringLiteral("24b"));
    h.undoStack.undo();
    EXPECT_EQ(store->state(), start);
    EXPECT_EQ(savedOnDisk(*store), start);
}
