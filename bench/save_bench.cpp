// Saving at 100,000 transactions: what an edit costs the main thread (it only hands a snapshot
// to the writer thread), how soon the file is on disk (wall time), and the writer's JSON — on one
// thread and in pieces on several — beside a bare rapidjson pretty write of the same document.

#include "support/SyntheticWorkspace.h"
#include "support/StoreAccess.h"

#include "store/Store.h"
#include "store/WorkspaceWriter.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QUndoStack>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

using namespace bw;

namespace {

constexpr int transactionCount = 100000;

struct Fixture
{
    QTemporaryDir dir;
    QSettings settings{dir.filePath(u"settings.ini"_qs), QSettings::IniFormat};
    QUndoStack undoStack;
    SavedState workspace = testing::syntheticWorkspace(transactionCount);
    std::unique_ptr<Store> store;
    QList<QString> ids;

    Fixture()
    {
        StoreEnvironment env;
        env.dataFolder = dir.filePath(u"Brindlewick"_qs);
        env.settings = &settings;
        env.undoStack = &undoStack;
        store = std::make_unique<Store>(env);
        store->setWorkspaceID(u"6F9619FF-8B86-D011-B42D-00C04FC96401"_qs);
        bw::testing::StoreAccess::setState(*store, workspace);
        bw::testing::StoreAccess::rebuild(*store);
        store->save();
        store->waitForSaves();
        for (const Transaction &t : std::as_const(workspace.transactions))
            ids.append(t.id);
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// Set Category on `rows` rows, alternating between two categories so that every edit changes
// something. Timed: the main thread's part only; the write it queued is waited for untimed.
void setCategoryMainThread(benchmark::State &state)
{
    Fixture &f = fixture();
    const int rows = int(state.range(0));
    int round = 0;
    for (auto _ : state) {
        QSet<QString> chosen;
        for (int i = 0; i < rows; ++i)
            chosen.insert(f.ids[(round * 7919 + i * 97) % transactionCount]);
        const QString category = round % 2 ? u"Travel"_qs : u"Dining"_qs;
        ++round;
        f.store->setCategory(category, chosen);
        state.PauseTiming();
        f.store->waitForSaves();
        f.undoStack.clear();
        state.ResumeTiming();
    }
    if (f.store->storageProblem())
        state.SkipWithError("the workspace was not written");
}

// From the edit to its file renamed into place, synced.
void setCategoryUntilOnDisk(benchmark::State &state)
{
    Fixture &f = fixture();
    // Writes an earlier benchmark left queued are not this edit's.
    f.store->waitForSaves();
    int round = 0;
    for (auto _ : state) {
        const QString category = round % 2 ? u"Travel"_qs : u"Dining"_qs;
        f.store->setCategory(category, {f.ids[(round * 7919) % transactionCount]});
        ++round;
        f.store->waitForSaves();
        state.PauseTiming();
        f.undoStack.clear();
        state.ResumeTiming();
    }
    if (f.store->storageProblem())
        state.SkipWithError("the workspace was not written");
}

void writerJson(benchmark::State &state)
{
    Fixture &f = fixture();
    qsizetype size = 0;
    for (auto _ : state) {
        const auto bytes = f.workspace.toJson();
        size = bytes->size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["MB"] = double(size) / 1e6;
}

// The writer thread's JSON: the transactions in pieces on several threads, the pieces kept (the
// file writer sends each to the file instead). Wall time; writerJson is the same on one thread.
void writerJsonPieces(benchmark::State &state)
{
    Fixture &f = fixture();
    qsizetype size = 0;
    for (auto _ : state) {
        QList<QByteArray> pieces;
        size = 0;
        const bool ok = f.workspace.toJsonPieces([&](const QByteArray &piece) {
            size += piece.size();
            pieces.append(piece);
            return true;
        });
        benchmark::DoNotOptimize(ok);
    }
    state.counters["MB"] = double(size) / 1e6;
}

// The same document held by rapidjson (parsed from the file the writer made), written with its
// pretty writer: the floor the writer is held against.
void bareRapidjsonPrettyWrite(benchmark::State &state)
{
    Fixture &f = fixture();
    const QByteArray bytes = *f.workspace.toJson();
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseFullPrecisionFlag>(bytes.constData(), size_t(bytes.size()));
    if (doc.HasParseError()) {
        state.SkipWithError("parse error");
        return;
    }
    for (auto _ : state) {
        rapidjson::StringBuffer buffer;
        rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
        writer.SetIndent(' ', 2);
        doc.Accept(writer);
        benchmark::DoNotOptimize(buffer.GetString());
    }
}

// The ratios the writer is held to, measured in the same iterations so that a busy machine
// weighs on both sides alike: the writer's JSON on one thread, and in pieces on several (wall
// time), each over the bare rapidjson pretty write of the same document.
void jsonRatioToRapidjson(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    Fixture &f = fixture();
    const QByteArray bytes = *f.workspace.toJson();
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseFullPrecisionFlag>(bytes.constData(), size_t(bytes.size()));
    if (doc.HasParseError()) {
        state.SkipWithError("parse error");
        return;
    }
    double bare = 0, single = 0, pieces = 0;
    const auto seconds = [](Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); };
    for (auto _ : state) {
        auto start = Clock::now();
        {
            rapidjson::StringBuffer buffer;
            rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
            writer.SetIndent(' ', 2);
            doc.Accept(writer);
            benchmark::DoNotOptimize(buffer.GetString());
        }
        bare += seconds(start);
        start = Clock::now();
        benchmark::DoNotOptimize(f.workspace.toJson());
        single += seconds(start);
        start = Clock::now();
        {
            QList<QByteArray> kept;
            benchmark::DoNotOptimize(f.workspace.toJsonPieces([&](const QByteArray &piece) {
                kept.append(piece);
                return true;
            }));
        }
        pieces += seconds(start);
    }
    const double n = double(state.iterations());
    state.counters["bare_ms"] = bare / n * 1e3;
    state.counters["single_ms"] = single / n * 1e3;
    state.counters["pieces_ms"] = pieces / n * 1e3;
    state.counters["single_ratio"] = single / bare;
    state.counters["pieces_ratio"] = pieces / bare;
}

// The writer's whole job for one snapshot: JSON, write, sync, rename.
void writeWorkspaceFileWhole(benchmark::State &state)
{
    Fixture &f = fixture();
    const QString path = f.dir.filePath(u"whole.json"_qs);
    for (auto _ : state) {
        QString reason;
        if (!writeWorkspaceFile(f.workspace, path, &reason))
            state.SkipWithError("the file was not written");
    }
}

} // namespace

BENCHMARK(setCategoryMainThread)->Arg(1)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(setCategoryUntilOnDisk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(writerJson)->Unit(benchmark::kMillisecond);
BENCHMARK(writerJsonPieces)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(bareRapidjsonPrettyWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(jsonRatioToRapidjson)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(writeWorkspaceFileWhole)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
