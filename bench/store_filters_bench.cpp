// The transaction table refilters on every keystroke in the search field and on every filter
// change, so filtering a large workspace has to fit in one frame (16 ms). An edit records a
// whole-state undo step, rebuilds every row and writes the workspace file; it should stay
// well under a tenth of a second. All of it over 100,000 generated transactions.

#include "support/StoreScenario.h"
#include "support/StoreAccess.h"
#include "support/SyntheticWorkspace.h"

#include "store/Store.h"

#include <QCoreApplication>
#include <QThread>

#include <benchmark/benchmark.h>

using namespace bw;

namespace {

constexpr int transactionCount = 100000;

struct Fixture
{
    testing::StoreHarness harness;
    std::unique_ptr<Store> store;

    Fixture()
    {
        store = testing::storeWith(harness, testing::syntheticWorkspace(transactionCount));
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void resetFilters(Store &store)
{
    store.setSearch(QString());
    store.setDirection(Direction::Out);
    store.setInstitution(Store::allInstitutions);
    store.setAccount(Store::allAccounts);
    store.setPeriod(u"All Dates"_qs);
    store.setViewCategories({});
}

void filteredDefault(benchmark::State &state)
{
    Store &store = *fixture().store;
    resetFilters(store);
    qsizetype shown = 0;
    for (auto _ : state) {
        const QList<Row> rows = testing::shownRows(store);
        shown = rows.size();
        benchmark::DoNotOptimize(rows.constData());
    }
    state.counters["rows_shown"] = double(shown);
}

// The same as positions in the rows, without copying the rows.
void filteredPositionsDefault(benchmark::State &state)
{
    Store &store = *fixture().store;
    resetFilters(store);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.filteredPositions().size());
}

const QString searchText = u"coffee, shell -oil"_qs;

// Typing in the search field: the rows' search texts are already at hand.
void filteredSearch(benchmark::State &state)
{
    Store &store = *fixture().store;
    resetFilters(store);
    store.setSearch(searchText);
    benchmark::DoNotOptimize(testing::shownRows(store).size());   // the first search indexes the rows
    qsizetype shown = 0;
    for (auto _ : state) {
        const QList<Row> rows = testing::shownRows(store);
        shown = rows.size();
        benchmark::DoNotOptimize(rows.constData());
    }
    state.counters["rows_shown"] = double(shown);
    resetFilters(store);
}

// The first search after the rows were rebuilt also builds every row's search text.
void filteredSearchAfterRebuild(benchmark::State &state)
{
    Store &store = *fixture().store;
    resetFilters(store);
    store.setSearch(searchText);
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        store.setCategory(n++ % 2 ? u"Bench A"_qs : u"Bench B"_qs, {store.rows().first().id()});   // new rows
        state.ResumeTiming();
        benchmark::DoNotOptimize(testing::shownRows(store).size());
    }
    resetFilters(store);
}

// The first search after another workspace was loaded: every search text is made afresh.
void filteredSearchAfterLoading(benchmark::State &state)
{
    Store &store = *fixture().store;
    const SavedState original = store.state();
    SavedState other = original;
    for (Transaction &t : other.transactions)
        t.merchant += u" X"_qs;
    resetFilters(store);
    store.setSearch(searchText);
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bw::testing::StoreAccess::setState(store, n++ % 2 ? original : other);
        bw::testing::StoreAccess::rebuild(store);
        state.ResumeTiming();
        benchmark::DoNotOptimize(testing::shownRows(store).size());
    }
    bw::testing::StoreAccess::setState(store, original);
    bw::testing::StoreAccess::rebuild(store);
    resetFilters(store);
}

// The first search after a workspace was loaded, as the user makes it: the load has handed
// its rows to the search index's worker and the window is back in its event loop when the
// first letter is typed. `immediately` searches at once after the load, waiting for what is
// left of the indexing.
void firstSearchAfterLoad(benchmark::State &state, bool immediately)
{
    Store &store = *fixture().store;
    const SavedState original = store.state();
    const SavedState loaded = testing::syntheticWorkspace(transactionCount);
    SavedState other = loaded;
    for (Transaction &t : other.transactions)
        t.merchant += u" Y"_qs;
    resetFilters(store);
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        store.setSearch(QString());
        bw::testing::StoreAccess::setState(store, n++ % 2 ? loaded : other);
        bw::testing::StoreAccess::rebuild(store);   // every search text is new
        if (!immediately) {
            for (int k = 0; k < 400; ++k) {   // the user's first keystroke, 0.4 s later at most
                QCoreApplication::processEvents();
                QThread::msleep(1);
            }
        }
        state.ResumeTiming();
        store.setSearch(searchText);
        benchmark::DoNotOptimize(testing::shownRows(store).size());
    }
    store.setSearch(QString());
    bw::testing::StoreAccess::setState(store, original);
    bw::testing::StoreAccess::rebuild(store);
    resetFilters(store);
}

void firstSearchAfterLoad(benchmark::State &state)
{
    firstSearchAfterLoad(state, false);
}

void firstSearchImmediatelyAfterLoad(benchmark::State &state)
{
    firstSearchAfterLoad(state, true);
}

// Narrowed by a month and one account as well.
void filteredPeriodAndAccount(benchmark::State &state)
{
    Store &store = *fixture().store;
    resetFilters(store);
    store.setPeriod(u"2023 – March"_qs);
    store.setAccount(u"Checking (0773)"_qs);
    for (auto _ : state)
        benchmark::DoNotOptimize(testing::shownRows(store).size());
    resetFilters(store);
}

QSet<QString> thousandIds(const Store &store)
{
    QSet<QString> ids;
    for (qsizetype i = 0; i < 1000; ++i)
        ids.insert(store.rows()[i * 97].id());
    return ids;
}

// Setting the category of 1,000 rows as the user does it: undo step, change, rebuild, write.
void setCategoryOfThousand(benchmark::State &state)
{
    Store &store = *fixture().store;
    const QSet<QString> ids = thousandIds(store);
    int n = 0;
    for (auto _ : state)
        store.setCategory(n++ % 2 ? u"Travel"_qs : u"Dining"_qs, ids);
    fixture().harness.undoStack.clear();
}

// The first such edit after a workspace was loaded: nothing of the rows is at hand yet, and the
// window has been back in its event loop for a moment, as for the first search.
void setCategoryOfThousandAfterLoad(benchmark::State &state)
{
    Store &store = *fixture().store;
    const SavedState original = store.state();
    SavedState other = original;
    for (Transaction &t : other.transactions)
        t.merchant += u" Z"_qs;
    const QSet<QString> ids = thousandIds(store);
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bw::testing::StoreAccess::setState(store, n % 2 ? original : other);
        bw::testing::StoreAccess::rebuild(store);
        for (int k = 0; k < 400; ++k) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        state.ResumeTiming();
        store.setCategory(n++ % 2 ? u"Travel"_qs : u"Dining"_qs, ids);
    }
    bw::testing::StoreAccess::setState(store, original);
    bw::testing::StoreAccess::rebuild(store);
    fixture().harness.undoStack.clear();
}

// The same without the workspace file: what the edit costs before the write.
void setCategoryOfThousandWithoutWriting(benchmark::State &state)
{
    Store &store = *fixture().store;
    const QSet<QString> ids = thousandIds(store);
    store.setWorkspaceID(u"not-a-uuid"_qs);   // save() refuses at once
    int n = 0;
    for (auto _ : state)
        store.setCategory(n++ % 2 ? u"Travel"_qs : u"Dining"_qs, ids);
    store.setWorkspaceID(testing::workspaceId(1));
    store.setStorageProblem(std::nullopt);
    fixture().harness.undoStack.clear();
}

// Undo and redo of such an edit, without the write.
void undoRedoWithoutWriting(benchmark::State &state)
{
    Store &store = *fixture().store;
    QUndoStack &stack = fixture().harness.undoStack;
    store.setWorkspaceID(u"not-a-uuid"_qs);
    static int run = 0;   // a category the rows do not have yet, or the step would change nothing
    store.setCategory(u"Undone %1"_qs.arg(++run), thousandIds(store));
    bool undo = true;
    for (auto _ : state) {
        if (undo)
            stack.undo();
        else
            stack.redo();
        undo = !undo;
    }
    stack.clear();
    store.setWorkspaceID(testing::workspaceId(1));
    store.setStorageProblem(std::nullopt);
}

// Undo and redo of such an edit, each with its write.
void undoRedo(benchmark::State &state)
{
    Store &store = *fixture().store;
    QUndoStack &stack = fixture().harness.undoStack;
    static int run = 0;
    store.setCategory(u"Undone and written %1"_qs.arg(++run), thousandIds(store));
    bool undo = true;
    for (auto _ : state) {
        if (undo)
            stack.undo();
        else
            stack.redo();
        undo = !undo;
    }
    stack.clear();
}

// What an edit costs around its change: the undo step, the signal, no rows, no write.
void editStepOnly(benchmark::State &state)
{
    Store &store = *fixture().store;
    store.setWorkspaceID(u"not-a-uuid"_qs);   // save() refuses at once
    for (auto _ : state)
        testing::StoreAccess::edit(store, u"Check"_qs, [](SavedState &) { return Store::EditScope::unchanged(); });
    store.setWorkspaceID(testing::workspaceId(1));
    store.setStorageProblem(std::nullopt);
    fixture().harness.undoStack.clear();
}

} // namespace

BENCHMARK(filteredDefault)->Unit(benchmark::kMillisecond);
BENCHMARK(filteredPositionsDefault)->Unit(benchmark::kMillisecond);
BENCHMARK(filteredSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(filteredSearchAfterRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(filteredSearchAfterLoading)->Unit(benchmark::kMillisecond);
BENCHMARK(firstSearchAfterLoad)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(firstSearchImmediatelyAfterLoad)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(filteredPeriodAndAccount)->Unit(benchmark::kMillisecond);
BENCHMARK(setCategoryOfThousand)->Unit(benchmark::kMillisecond);
BENCHMARK(setCategoryOfThousandAfterLoad)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(setCategoryOfThousandWithoutWriting)->Unit(benchmark::kMillisecond);
BENCHMARK(undoRedoWithoutWriting)->Unit(benchmark::kMillisecond);
BENCHMARK(undoRedo)->Unit(benchmark::kMillisecond);
BENCHMARK(editStepOnly)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
