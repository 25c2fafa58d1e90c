// The transaction table over 100,000 transactions: building it anew (a filter change), sorting
// it by amount, and checking 1,000 selected rows with the space bar. Each should stay under a
// tenth of a second, the model and the view's reaction included; the view never asks a row for
// its size, so its cost does not grow with rows that are not on screen.

#include "support/StoreScenario.h"
#include "support/SyntheticWorkspace.h"

#include "app/table/TransactionSelection.h"
#include "app/table/TransactionTableModel.h"
#include "app/table/TransactionTableView.h"

#include "store/Store.h"

#include <QApplication>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

using namespace bw;

namespace {

constexpr int transactionCount = 100000;

struct Fixture
{
    testing::StoreHarness harness;
    std::unique_ptr<Store> store;
    std::unique_ptr<TransactionSelection> selection;
    std::unique_ptr<TransactionTableView> view;

    Fixture()
    {
        store = testing::storeWith(harness, testing::syntheticWorkspace(transactionCount));
        store->setDirection(Direction::Both);
        selection = std::make_unique<TransactionSelection>(store.get());
        view = std::make_unique<TransactionTableView>(store.get(), selection.get());
        view->resize(1200, 800);
        view->show();
        settle();
    }

    void settle() { QCoreApplication::processEvents(); }
    TransactionTableModel &model() { return *view->tableModel(); }
};

// Made on first use and gone before the application object.
std::unique_ptr<Fixture> theFixture;

Fixture &fixture()
{
    if (!theFixture)
        theFixture = std::make_unique<Fixture>();
    return *theFixture;
}

// A filter change: the filtered rows again, sorted newest first, and a reset of the view.
void resetModel(benchmark::State &state)
{
    Fixture &f = fixture();
    bool hide = false;
    for (auto _ : state) {
        f.store->setHideOwnTransfers(hide);
        hide = !hide;
        f.model().refreshNow();
        f.settle();
    }
    state.counters["rows"] = double(f.model().rowCount());
}

void sortByAmount(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.view->setSortOrder(defaultSortOrder());
        f.settle();
        state.ResumeTiming();
        f.view->setSortOrder({{SortColumn::Amount, Qt::AscendingOrder}, {SortColumn::Date, Qt::DescendingOrder}});
        f.settle();
    }
    f.view->setSortOrder(defaultSortOrder());
}

// For comparison: the text columns sort by the ranks of their distinct texts.
void sortByDescription(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.view->setSortOrder(defaultSortOrder());
        f.settle();
        state.ResumeTiming();
        f.view->setSortOrder({{SortColumn::Description, Qt::AscendingOrder}, {SortColumn::Date, Qt::DescendingOrder}});
        f.settle();
    }
    f.view->setSortOrder(defaultSortOrder());
}

QSet<QString> thousandIds(const Store &store)
{
    QSet<QString> ids;
    for (qsizetype i = 0; i < 1000; ++i)
        ids.insert(store.rows()[i * 97].id());
    return ids;
}

void pressSpace(Fixture &f)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(f.view.get(), &press);
    f.settle();
}

// Space with 1,000 selected rows, as the user does it: undo step, check marks, the workspace
// file written, the check box column repainted.
void spaceChecksThousand(benchmark::State &state)
{
    Fixture &f = fixture();
    f.selection->setIds(thousandIds(*f.store));
    f.settle();
    for (auto _ : state)
        pressSpace(f);
    f.selection->clear();
    f.harness.undoStack.clear();
    f.settle();
}

// The same without the workspace file: what the table and the edit cost before the write.
void spaceChecksThousandWithoutWriting(benchmark::State &state)
{
    Fixture &f = fixture();
    f.selection->setIds(thousandIds(*f.store));
    f.store->setWorkspaceID(u"not-a-uuid"_qs);   // save() refuses at once
    f.settle();
    for (auto _ : state)
        pressSpace(f);
    f.store->setWorkspaceID(testing::workspaceId(1));
    f.store->setStorageProblem(std::nullopt);
    f.selection->clear();
    f.harness.undoStack.clear();
    f.settle();
}

} // namespace

BENCHMARK(resetModel)->Unit(benchmark::kMillisecond);
BENCHMARK(sortByAmount)->Unit(benchmark::kMillisecond);
BENCHMARK(sortByDescription)->Unit(benchmark::kMillisecond);
BENCHMARK(spaceChecksThousand)->Unit(benchmark::kMillisecond);
BENCHMARK(spaceChecksThousandWithoutWriting)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theFixture.reset();
    return 0;
}
