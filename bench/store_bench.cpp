// The workspace file is read at every start and switch and written after every edit, and the
// rows are rebuilt after every change of a category, so all three must cost little more than
// the work they cannot avoid. Each is measured here beside that floor: loading and saving
// beside a bare rapidjson parse and write of the same bytes, rebuilding beside categorizing
// the same transactions alone. The workspace: 100,000 transactions, 40 rules, 2,000 choices.

#include "support/SyntheticWorkspace.h"
#include "support/StoreAccess.h"

#include "store/StateReader.h"
#include "store/Store.h"

#include "kit/Categorizer.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QThreadPool>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <benchmark/benchmark.h>

#include <limits>

using namespace bw;

namespace {

constexpr int transactionCount = 100000;
constexpr int ruleCount = 40;
constexpr int overrideCount = 2000;

// The generated workspace of many imports, with the default rules and custom ones before them
// up to `ruleCount`.
SavedState workspaceWithRules()
{
    SavedState s = testing::importedWorkspace(transactionCount,
                                              {.perStatement = 500, .overrides = overrideCount, .checked = 300});
    const QList<CategoryRule> defaults = Categorizer::defaultRules();
    s.rules = defaults;
    for (int r = int(defaults.size()); r < ruleCount; ++r)
        s.rules.prepend(CategoryRule(u"Custom %1"_qs.arg(r), {u"BOOKSHOP %1"_qs.arg(r), u"YARN %1"_qs.arg(r)}));
    return s;
}

struct Fixture
{
    QTemporaryDir dir;
    QSettings settings{dir.filePath(u"settings.ini"_qs), QSettings::IniFormat};
    const QString id = u"6F9619FF-8B86-D011-B42D-00C04FC96401"_qs;
    SavedState workspace = workspaceWithRules();
    QString path;
    QByteArray bytes;

    Fixture()
    {
        Store store(environment());
        store.setWorkspaceID(id);
        bw::testing::StoreAccess::setState(store, workspace);
        store.save();
        store.waitForSaves();
        path = *bw::testing::StoreAccess::workspaceFilePath(store, id);
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        bytes = f.readAll();
    }

    StoreEnvironment environment()
    {
        StoreEnvironment env;
        env.dataFolder = dir.filePath(u"Brindlewick"_qs);
        env.settings = &settings;
        return env;
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Times reading the workspace with `read`, which gives the state; freeing the state is left
// out: at start-up there is none to free, and the bare parse's tree is freed in one go by its
// pool allocator.
template<typename Read>
void timeReading(benchmark::State &state, Read read)
{
    for (auto _ : state) {
        auto s = read();
        if (!s || s->transactions.size() != transactionCount)
            state.SkipWithError("the workspace did not read back");
        benchmark::DoNotOptimize(s);
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
}

// From the file to the state, as the store loads it.
void loadWorkspace(benchmark::State &state)
{
    Fixture &f = fixture();
    // The list must be read in pieces wherever the pool is large enough for the reader to mean
    // to: a layout it no longer recognizes would fall back to the one-pass parse without a word.
    bool split = false;
    readWorkspaceFile(f.bytes, nullptr, {.used = &split});
    if (!split && QThreadPool::globalInstance()->maxThreadCount() >= ListSplitting().minimumThreads)
        state.SkipWithError("the transaction list was not read in pieces");
    timeReading(state, [&] { return readWorkspaceFileAt(f.path, nullptr); });
    state.counters["MB"] = double(f.bytes.size()) / 1e6;
}

// The same text with its list read in pieces whatever the pool's size, as the reader does on a
// large enough pool: beside the one-pass parse below, this shows where pieces pay.
void loadWorkspaceInPieces(benchmark::State &state)
{
    Fixture &f = fixture();
    bool split = false;
    const ListSplitting pieces{.used = &split, .minimumThreads = 1};
    readWorkspaceFile(f.bytes, nullptr, pieces);
    if (!split)
        state.SkipWithError("the transaction list was not read in pieces");
    timeReading(state, [&] { return readWorkspaceFile(readAll(f.path), nullptr, pieces); });
}

// The same text parsed in one pass, as a smaller file is.
void loadWorkspaceInOnePass(benchmark::State &state)
{
    Fixture &f = fixture();
    timeReading(state, [&] {
        return readWorkspaceFile(readAll(f.path), nullptr, {.minimumSize = std::numeric_limits<qsizetype>::max()});
    });
}

void bareRapidjsonParse(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        const QByteArray bytes = readAll(f.path);
        rapidjson::Document doc;
        doc.Parse(bytes.constData(), size_t(bytes.size()));
        if (doc.HasParseError())
            state.SkipWithError("parse error");
        benchmark::DoNotOptimize(doc);
    }
}

void saveWorkspace(benchmark::State &state)
{
    Fixture &f = fixture();
    Store store(f.environment());
    store.setWorkspaceID(f.id);
    bw::testing::StoreAccess::setState(store, f.workspace);
    // The whole write, as the writer thread does it: JSON, file, sync, rename.
    for (auto _ : state) {
        store.save();
        store.waitForSaves();
    }
    if (store.storageProblem())
        state.SkipWithError("the workspace was not written");
}

void bareRapidjsonWrite(benchmark::State &state)
{
    Fixture &f = fixture();
    rapidjson::Document doc;
    doc.Parse(f.bytes.constData(), size_t(f.bytes.size()));
    const QString path = f.dir.filePath(u"bare.json"_qs);
    for (auto _ : state) {
        rapidjson::StringBuffer buffer;
        rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
        doc.Accept(writer);
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(buffer.GetString(), qint64(buffer.GetSize()));
    }
}

// Rows from scratch, as after a workspace loads: every merchant key is new.
void rebuildCold(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<Store>(f.environment());
        bw::testing::StoreAccess::setState(*store, f.workspace);
        state.ResumeTiming();
        bw::testing::StoreAccess::rebuild(*store);
        benchmark::DoNotOptimize(store->rows().size());
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
}

// Rows again after an edit, the common case.
void rebuildAfterEdit(benchmark::State &state)
{
    Fixture &f = fixture();
    Store store(f.environment());
    bw::testing::StoreAccess::setState(store, f.workspace);
    bw::testing::StoreAccess::rebuild(store);
    for (auto _ : state) {
        bw::testing::StoreAccess::rebuild(store);
        benchmark::DoNotOptimize(store.rows().size());
    }
}

void categorizeAlone(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        const Categorizer categorizer(f.workspace.rules);
        for (const Transaction &t : f.workspace.transactions)
            benchmark::DoNotOptimize(categorizer.category(t));
    }
}

} // namespace

BENCHMARK(loadWorkspace)->Unit(benchmark::kMillisecond);
BENCHMARK(loadWorkspaceInPieces)->Unit(benchmark::kMillisecond);
BENCHMARK(loadWorkspaceInOnePass)->Unit(benchmark::kMillisecond);
BENCHMARK(bareRapidjsonParse)->Unit(benchmark::kMillisecond);
BENCHMARK(saveWorkspace)->Unit(benchmark::kMillisecond);
BENCHMARK(bareRapidjsonWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(rebuildCold)->Unit(benchmark::kMillisecond);
BENCHMARK(rebuildAfterEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(categorizeAlone)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
