// The workspace file is read at every start and switch and written after every edit, and the
// rows are rebuilt after every change of a category, so all three must cost little more than
// the work they cannot avoid. Each is measured here beside that floor: loading and saving
// beside a bare rapidjson parse and write of the same bytes, rebuilding beside categorizing
// the same transactions alone. The workspace: 100,000 transactions, 40 rules, 2,000 choices.

#include "store/ContentIds.h"
#include "store/Store.h"

#include "kit/Categorizer.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimeZone>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <benchmark/benchmark.h>

using namespace bw;

namespace {

constexpr int transactionCount = 100000;
constexpr int ruleCount = 40;
constexpr int overrideCount = 2000;

const char16_t *const merchants[] = {
    u"SQ *BLUE MOOSE CAFE", u"STARBUCKS STORE %1", u"SHELL OIL 5744%1", u"MAVERIK #%1", u"WAL-MART #%1",
    u"WM SUPERCENTER #%1", u"AMZN Mktp US*2K4LM9X1", u"TARGET 000%1", u"COSTCO WHSE #%1", u"SMITHS FOOD #%1",
    u"TRADER JOE'S #%1", u"CHEVRON 020%1", u"MCDONALD'S F%1", u"TST* THE GREEN FORK BISTRO", u"DOORDASH*PANDA",
    u"UBER *TRIP", u"DELTA AIR 00623%1", u"HAMPTON INN SALT LAKE", u"APPLE.COM/BILL", u"NETFLIX.COM",
    u"VERIZON WRLS %1", u"ROCKY MOUNTAIN POWER", u"STATE FARM INSURANCE", u"PLANET FITNESS", u"HOME DEPOT #%1",
    u"PAYPAL *EBAY INC", u"ZELLE TO JANE DOE", u"NELNET LOAN PYMNT", u"WIDGETRY SUPPLY LTD", u"BLUEBIRD BOOKSHOP %1",
    u"PRAIRIE YARN STUDIO", u"MOUNTAIN VIEW VETERINARY", u"ACME CORP PAYROLL", u"POST OFFICE %1",
};

const char16_t *const types[] = {
    u"Point of Sale Withdrawal", u"Credit Card Purchase", u"Withdrawal Debit Card", u"ACH Debit", u"Deposit",
};

const char16_t *const accounts[] = {u"Checking (0773)", u"Savings (0101)", u"Apple Card", u"Self Visa (4411)"};

SavedState syntheticWorkspace()
{
    QRandomGenerator random(20240601);
    SavedState s;
    s.transactions.reserve(transactionCount);
    for (int i = 0; i < transactionCount; ++i) {
        Transaction t;
        const int file = i / 500;
        t.sourceFile = u"Statement %1.pdf"_qs.arg(file);
        t.date = QDate(2019, 1, 1).addDays(i / 60);
        t.account = QString::fromUtf16(accounts[file % int(std::size(accounts))]);
        t.type = QString::fromUtf16(types[random.bounded(int(std::size(types)))]);
        t.merchant = QString::fromUtf16(merchants[random.bounded(int(std::size(merchants)))]);
        if (t.merchant.contains(u"%1"))
            t.merchant = t.merchant.arg(random.bounded(10, 99));
        if (i % 3 == 0)
            t.details = {u"Card 1234"_qs, u"Ref %1"_qs.arg(random.bounded(100000, 999999))};
        t.amount = Decimal(random.bounded(-30000, 5000)) / Decimal(100);
        t.balance = Decimal(random.bounded(0, 10000000)) / Decimal(100);
        t.page = 1 + i % 4;
        if (file % 5 == 0)
            t.institution = u"Harbor CU"_qs;
        s.transactions.append(std::move(t));
    }
    s.transactions = withContentIDs(std::move(s.transactions));

    const QList<CategoryRule> defaults = Categorizer::defaultRules();
    s.rules = defaults;
    for (int r = int(defaults.size()); r < ruleCount; ++r)
        s.rules.prepend(CategoryRule(u"Custom %1"_qs.arg(r), {u"BOOKSHOP %1"_qs.arg(r), u"YARN %1"_qs.arg(r)}));

    for (int k = 0; k < overrideCount; ++k)
        s.overrides.insert(s.transactions[k * (transactionCount / overrideCount)].id, u"Chosen %1"_qs.arg(k % 25));
    for (int k = 0; k < 300; ++k)
        s.checked.insert(s.transactions[k * 7].id);
    for (int f = 0; f < transactionCount / 500; ++f) {
        const QString name = u"Statement %1.pdf"_qs.arg(f);
        s.sources.insert(name, u"/home/user/Statements/"_qs + name);
        SourceInfo info;
        info.count = 500;
        info.accounts = {QString::fromUtf16(accounts[f % int(std::size(accounts))])};
        info.checkedAt = QDateTime(QDate(2024, 6, 1), QTime(12, 0, 0, 125), QTimeZone::utc());
        info.periodStart = QDate(2019, 1, 1);
        info.periodEnd = QDate(2019, 1, 31);
        info.fileHash = QString(64, u'c');
        s.sourceInfo.insert(name, info);
    }
    return s;
}

struct Fixture
{
    QTemporaryDir dir;
    QSettings settings{dir.filePath(u"settings.ini"_qs), QSettings::IniFormat};
    const QString id = u"6F9619FF-8B86-D011-B42D-00C04FC96401"_qs;
    SavedState workspace = syntheticWorkspace();
    QString path;
    QByteArray bytes;

    Fixture()
    {
        Store store(environment());
        store.setWorkspaceID(id);
        store.setState(workspace);
        store.save();
        store.waitForSaves();
        path = *store.workspaceFilePath(id);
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

void loadWorkspace(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        auto s = SavedState::fromJson(readAll(f.path));
        if (!s || s->transactions.size() != transactionCount)
            state.SkipWithError("the workspace did not read back");
        benchmark::DoNotOptimize(s);
    }
    state.counters["MB"] = double(f.bytes.size()) / 1e6;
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
    store.setState(f.workspace);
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
        store->setState(f.workspace);
        state.ResumeTiming();
        store->rebuild();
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
    store.setState(f.workspace);
    store.rebuild();
    for (auto _ : state) {
        store.rebuild();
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
BENCHMARK(bareRapidjsonParse)->Unit(benchmark::kMillisecond);
BENCHMARK(saveWorkspace)->Unit(benchmark::kMillisecond);
BENCHMARK(bareRapidjsonWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(rebuildCold)->Unit(benchmark::kMillisecond);
BENCHMARK(rebuildAfterEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(categorizeAlone)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
