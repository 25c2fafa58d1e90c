// The category sidebar over 100,000 transactions: made and laid out as at start-up, its sums by
// category, and brought up to date as a search is typed letter by letter (the list narrows and
// widens again). The store's own share of a keystroke (the search itself) is measured apart
// for comparison.

#include "support/StoreScenario.h"
#include "support/SyntheticWorkspace.h"

#include "app/sidebar/CategorySidebar.h"

#include "store/Store.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

using namespace bw;

namespace {

constexpr int transactionCount = 100000;

// A search typed and taken back letter by letter.
const QStringList keystrokes{u"S"_qs, u"ST"_qs, u"STA"_qs, u"STAR"_qs, u"STA"_qs, u"ST"_qs, u"S"_qs, QString()};

struct Fixture
{
    testing::StoreHarness harness;
    std::unique_ptr<Store> store;
    QWidget window;

    Fixture()
    {
        // The workspace start-up is timed on (the accounts' transactions interleaved by date),
        // with 25 categories chosen by hand beside the rules' own.
        SavedState state = testing::syntheticWorkspace(transactionCount);
        for (qsizetype i = 0; i < state.transactions.size(); i += 20)
            state.overrides.insert(state.transactions.at(i).id, QStringLiteral("Chosen %1").arg(i / 20 % 25));
        store = testing::storeWith(harness, std::move(state));
        store->setDirection(Direction::Both);
        window.resize(280, 800);
        window.show();
        settle();
    }

    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

std::unique_ptr<Fixture> theFixture;

Fixture &fixture()
{
    if (!theFixture)
        theFixture = std::make_unique<Fixture>();
    return *theFixture;
}

void makeSidebar(benchmark::State &state)
{
    Fixture &f = fixture();
    qsizetype categories = 0;
    for (auto _ : state) {
        auto *sidebar = new CategorySidebar(f.store.get(), &f.window);
        sidebar->setGeometry(0, 0, 280, 800);
        sidebar->show();
        Fixture::settle();
        categories = sidebar->listedCategories().size();
        state.PauseTiming();
        delete sidebar;
        Fixture::settle();
        state.ResumeTiming();
    }
    state.counters["categories"] = double(categories);
}

// The sums alone, over every row, as the list and the combined total read them when the rows
// or the filters changed (an edit of categories brings them up to date instead).
void addUpByCategory(benchmark::State &state)
{
    Fixture &f = fixture();
    const QList<qsizetype> positions = f.store->positionsFiltered(f.store->direction(), false);
    CategoryFigures figures;
    for (auto _ : state) {
        figures.reset(f.store->rows(), positions);
        benchmark::DoNotOptimize(figures.totals());
    }
    state.counters["rows"] = double(positions.size());
}

void typeSearch(benchmark::State &state, bool withSidebar)
{
    Fixture &f = fixture();
    std::unique_ptr<CategorySidebar> sidebar;
    if (withSidebar) {
        sidebar = std::make_unique<CategorySidebar>(f.store.get(), &f.window);
        sidebar->setGeometry(0, 0, 280, 800);
        sidebar->show();
    }
    Fixture::settle();
    qsizetype i = 0;
    for (auto _ : state) {
        f.store->setSearch(keystrokes.at(i++ % keystrokes.size()));
        // What a view reads on the next turn; the sidebar reads it itself.
        if (!withSidebar)
            benchmark::DoNotOptimize(f.store->positionsFiltered(f.store->direction(), false));
        Fixture::settle();
    }
    f.store->setSearch(QString());
    Fixture::settle();
}

void searchKeystroke(benchmark::State &state)
{
    typeSearch(state, true);
}

void searchKeystrokeStoreOnly(benchmark::State &state)
{
    typeSearch(state, false);
}

} // namespace

BENCHMARK(makeSidebar)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(addUpByCategory)->Unit(benchmark::kMillisecond);
BENCHMARK(searchKeystroke)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(searchKeystrokeStoreOnly)->Unit(benchmark::kMillisecond)->Iterations(40);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    theFixture.reset();
    benchmark::Shutdown();
    return 0;
}
