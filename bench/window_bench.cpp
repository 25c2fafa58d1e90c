// What a person waits for: the application's own Application and MainWindow, offscreen, on a
// generated workspace, and each action timed on the main thread from the call until the window
// is quiet again (no event of a millisecond or more for a second). The time reported is the
// main thread's busy time (the call and every event handled after it); "longest_ms" is the
// longest single stretch of it, which is what makes a window feel stuck.
//
// 100,000 transactions by default; "--million" adds the same actions at 1,000,000 (several
// gigabytes of generated data and a minute of set-up).

#include "support/LargeBankExport.h"
#include "support/SyntheticWorkspace.h"
#include "support/StoreAccess.h"

#include "app/application/Application.h"
#include "app/table/TransactionSelection.h"
#include "app/table/TransactionTableModel.h"
#include "app/table/TransactionTableView.h"
#include "app/window/MainWindow.h"

#include "kit/StatementParser.h"
#include "store/Store.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

using namespace bw;
using namespace Qt::StringLiterals;

namespace {

// Every event the main thread handles, outermost only, timed.
class TimedApplication final : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_depth > 0) {
            if (!explain || event->type() != QEvent::Paint)
                return QApplication::notify(receiver, event);
            QElapsedTimer paint;
            paint.start();
            const bool handled = QApplication::notify(receiver, event);
            if (paint.nsecsElapsed() >= 300'000) {
                const QRect r = static_cast<QPaintEvent *>(event)->rect();
                std::fprintf(stderr, "           paint %5.1f ms  %s  %dx%d+%d+%d\n", double(paint.nsecsElapsed()) / 1e6,
                             receiver->metaObject()->className(), r.width(), r.height(), r.x(), r.y());
            }
            return handled;
        }
        ++m_depth;
        QElapsedTimer timer;
        timer.start();
        const bool handled = QApplication::notify(receiver, event);
        const qint64 ns = timer.nsecsElapsed();
        --m_depth;
        busyNs += ns;
        longestNs = std::max(longestNs, ns);
        if (explain && ns >= 2'000'000) {
            // What took the time: the receiver, and the object a timer or call belongs to.
            const QObject *owner = receiver->parent() ? receiver->parent() : receiver;
            std::fprintf(stderr, "  %6.1f ms  event %d  %s / %s\n", double(ns) / 1e6, int(event->type()),
                         receiver->metaObject()->className(), owner->metaObject()->className());
        }
        if (ns >= 1'000'000)
            lastLongEvent.restart();
        return handled;
    }

    qint64 busyNs = 0;
    qint64 longestNs = 0;
    QElapsedTimer lastLongEvent;
    // "--explain": every event of 2 ms or more is named on the standard error.
    bool explain = false;

private:
    int m_depth = 0;
};

TimedApplication *timedApp()
{
    return static_cast<TimedApplication *>(QCoreApplication::instance());
}

struct Waited
{
    qint64 busyNs = 0;
    qint64 longestNs = 0;
};

constexpr qint64 quietNs = 1'000'000'000;

// Runs the action, then the event loop until no event of a millisecond or more has come for
// a second (and, given `busy`, until it gives false: work on a worker may take longer).
Waited timeUntilQuiet(const std::function<void()> &action, const std::function<bool()> &busy = {})
{
    TimedApplication *app = timedApp();
    QElapsedTimer call;
    call.start();
    action();
    const qint64 callNs = call.nsecsElapsed();
    // Events the call sent itself (a key press) are part of the call.
    app->busyNs = 0;
    app->longestNs = 0;
    if (app->explain)
        std::fprintf(stderr, "  %6.1f ms  the call\n", double(callNs) / 1e6);
    app->lastLongEvent.start();
    while (app->lastLongEvent.nsecsElapsed() < quietNs || (busy && busy()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return {callNs + app->busyNs, std::max(callNs, app->longestNs)};
}

// Lets everything started so far finish, untimed.
void settle()
{
    timeUntilQuiet([] {});
}

// A statement of one account per file, a few rows each, for the import at the end of a batch.
ParsedStatement statementFor(const QString &path)
{
    ParsedStatement s;
    s.fileName = QFileInfo(path).fileName();
    const int n = QFileInfo(path).completeBaseName().mid(5).toInt();
    for (int i = 0; i < 20; ++i) {
        Transaction t;
        t.date = QDate(2023, 1 + n % 12, 1 + i);
        t.amount = *Decimal::fromString(QString::number(-(i + 1) * 3 - n) + u".25"_s);
        t.account = u"Imported (%1)"_s.arg(n % 9);
        t.institution = u"MACU"_s;
        t.type = u"Point of Sale Withdrawal"_s;
        t.merchant = u"IMPORTED SHOP %1"_s.arg(i % 7);
        t.sourceFile = s.fileName;
        t.id = s.fileName + u'#' + QString::number(i);
        s.transactions.append(t);
    }
    return s;
}

bool isLargeExport(const QString &path)
{
    return QFileInfo(path).fileName().startsWith(u"export-"_s);
}

struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<Application> app;
    MainWindow *window = nullptr;
    int count = 0;

    explicit Fixture(int transactions) : count(transactions)
    {
        settings = std::make_unique<QSettings>(dir.filePath(u"settings.ini"_s), QSettings::IniFormat);
        settings->setValue(u"acceptedTerms"_s, true);
        {
            // The workspace as the application stores it, written before the application starts.
            StoreEnvironment env = environment();
            Store store(std::move(env));
            store.start();
            bw::testing::StoreAccess::setState(store, testing::storedSyntheticWorkspace(transactions));
            store.save();
            store.waitForSaves();
        }
    }

    StoreEnvironment environment()
    {
        StoreEnvironment env;
        env.dataFolder = dir.filePath(u"Brindlewick"_s);
        env.settings = settings.get();
        // The large bank export is read as the application reads it; every other file is made up.
        env.reader.needsLabel = [](const QString &path) { return isLargeExport(path) && StatementParser::needsLabel(path); };
        env.reader.parse = [](const QString &path, const std::optional<BankCSVLabel> &label,
                              const std::optional<QString> &name) {
            return isLargeExport(path) ? StatementParser::parse(path, label, name) : statementFor(path);
        };
        return env;
    }

    // Starts the application and its first window and waits for it to be quiet.
    void open()
    {
        app.reset();
        app = std::make_unique<Application>(environment(), Panels{});
        window = app->newMainWindow();
        window->resize(1280, 800);
        window->show();
        settle();
    }

    Store &store() { return app->store(); }

    // Ids of the rows the table shows, from its top row down: an edit of one row is of a row
    // the person sees.
    QStringList shownIds(qsizetype limit) const
    {
        QStringList ids;
        const TransactionTableModel *model = window->table()->tableModel();
        for (int row = 0; row < model->rowCount() && ids.size() < limit; ++row)
            ids << model->idAt(row);
        return ids;
    }
};

Fixture *theFixture100k = nullptr;
Fixture *theFixture1m = nullptr;

Fixture &fixture(int count)
{
    Fixture *&f = count >= 1'000'000 ? theFixture1m : theFixture100k;
    if (!f) {
        f = new Fixture(count);
        f->open();
    }
    return *f;
}

void report(benchmark::State &state, const Waited &waited, qint64 &longest)
{
    state.SetIterationTime(double(waited.busyNs) / 1e9);
    longest = std::max(longest, waited.longestNs);
}

void finish(benchmark::State &state, qint64 longest)
{
    state.counters["longest_ms"] = double(longest) / 1e6;
}

void sendKey(QWidget *to, int key, const QString &text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(to, &release);
}

// Set Category on the first `rows` shown rows, a different category each time.
void setCategory(benchmark::State &state, int count, qsizetype rows)
{
    Fixture &f = fixture(count);
    const QStringList ids = f.shownIds(rows);
    const QSet<QString> idSet(ids.begin(), ids.end());
    qint64 longest = 0;
    int round = 0;
    for (auto _ : state) {
        const QString category = u"Bench %1"_s.arg(++round % 3);
        report(state, timeUntilQuiet([&] { f.store().setCategory(category, idSet); }), longest);
    }
    finish(state, longest);
}

// Space on the selected rows of the table: checks them, and unchecks them the next time.
void spaceOn(benchmark::State &state, int count, bool allShown)
{
    Fixture &f = fixture(count);
    TransactionTableView *table = f.window->table();
    if (allShown) {
        table->setFocus();
        table->selectAll();
    } else {
        const QStringList ids = f.shownIds(1);
        f.window->setSelection({ids.first()});
    }
    settle();
    qint64 longest = 0;
    for (auto _ : state)
        report(state, timeUntilQuiet([&] { sendKey(table, Qt::Key_Space, u" "_s); }), longest);
    finish(state, longest);
    f.window->setSelection({});
    settle();
}

void selectAll(benchmark::State &state, int count)
{
    Fixture &f = fixture(count);
    qint64 longest = 0;
    for (auto _ : state) {
        report(state, timeUntilQuiet([&] { f.window->table()->selectAll(); }), longest);
        state.PauseTiming();
        f.window->setSelection({});
        settle();
        state.ResumeTiming();
    }
    finish(state, longest);
}

// Set Category on every shown row, then its undo.
void setCategoryAllShown(benchmark::State &state, int count, bool undo)
{
    Fixture &f = fixture(count);
    const QStringList ids = f.shownIds(std::numeric_limits<qsizetype>::max());
    const QSet<QString> idSet(ids.begin(), ids.end());
    qint64 longest = 0;
    for (auto _ : state) {
        if (undo) {
            state.PauseTiming();
            f.store().setCategory(u"Everything"_s, idSet);
            settle();
            state.ResumeTiming();
            report(state, timeUntilQuiet([&] { f.app->undoStack().undo(); }), longest);
        } else {
            report(state, timeUntilQuiet([&] { f.store().setCategory(u"Everything"_s, idSet); }), longest);
            state.PauseTiming();
            f.app->undoStack().undo();
            settle();
            state.ResumeTiming();
        }
    }
    finish(state, longest);
}

// Undo, or redo, of a Set Category on one row.
void undoRedo(benchmark::State &state, int count, bool redo)
{
    Fixture &f = fixture(count);
    const QStringList ids = f.shownIds(1);
    qint64 longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.store().setCategory(u"Undone"_s, {ids.first()});
        settle();
        if (redo) {
            f.app->undoStack().undo();
            settle();
        }
        state.ResumeTiming();
        report(state, timeUntilQuiet([&] {
                   if (redo)
                       f.app->undoStack().redo();
                   else
                       f.app->undoStack().undo();
               }),
               longest);
    }
    finish(state, longest);
}

// A search typed letter by letter and taken back, each keystroke one measurement.
void searchKeystrokes(benchmark::State &state, int count)
{
    Fixture &f = fixture(count);
    QLineEdit *field = f.window->searchField();
    field->setFocus();
    qint64 longest = 0;
    const QString word = u"STAR"_s;
    int at = 0;
    for (auto _ : state) {
        // S, ST, STA, STAR, then back one letter at a time.
        const int step = at++ % 8;
        if (step < 4)
            report(state, timeUntilQuiet([&] { sendKey(field, Qt::Key_A + (word.at(step).unicode() - 'A'), word.mid(step, 1)); }),
                   longest);
        else
            report(state, timeUntilQuiet([&] { sendKey(field, Qt::Key_Backspace); }), longest);
    }
    finish(state, longest);
    field->clear();
    settle();
}

void clearSearch(benchmark::State &state, int count)
{
    Fixture &f = fixture(count);
    QLineEdit *field = f.window->searchField();
    qint64 longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        field->setText(u"COFFEE"_s);
        settle();
        state.ResumeTiming();
        report(state, timeUntilQuiet([&] { field->clear(); }), longest);
    }
    finish(state, longest);
}

void switchMode(benchmark::State &state, int count, ViewMode mode)
{
    Fixture &f = fixture(count);
    qint64 longest = 0;
    for (auto _ : state) {
        report(state, timeUntilQuiet([&] { f.window->setMode(mode); }), longest);
        state.PauseTiming();
        f.window->setMode(ViewMode::Transactions);
        settle();
        state.ResumeTiming();
    }
    finish(state, longest);
}

// The first keystroke of a search typed as soon as a new window has painted (the index of the
// rows is then still being made).
void firstKeystrokeAfterStart(benchmark::State &state, int count)
{
    Fixture &f = fixture(count);
    qint64 longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.app.reset();
        f.app = std::make_unique<Application>(f.environment(), Panels{});
        f.window = f.app->newMainWindow();
        f.window->resize(1280, 800);
        f.window->show();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QLineEdit *field = f.window->searchField();
        field->setFocus();
        state.ResumeTiming();
        report(state, timeUntilQuiet([&] { sendKey(field, Qt::Key_S, u"S"_s); }), longest);
        state.PauseTiming();
        field->clear();
        settle();
        state.ResumeTiming();
    }
    finish(state, longest);
}

// The end of importing 120 files: the batch is read on a worker; what counts is the longest
// stretch the window is held while it comes in.
void importBatch(benchmark::State &state, int count)
{
    Fixture &f = fixture(count);
    QStringList paths;
    QDir().mkpath(f.dir.filePath(u"files"_s));
    for (int i = 0; i < 120; ++i) {
        const QString path = f.dir.filePath(u"files/file-%1.csv"_s.arg(i, 3, 10, QLatin1Char('0')));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("Date,Description,Amount\n");
        paths << path;
    }
    qint64 longest = 0;
    for (auto _ : state) {
        report(state, timeUntilQuiet([&] {
                   f.store().importURLs(paths);
               }),
               longest);
        state.PauseTiming();
        f.app->undoStack().undo();
        settle();
        state.ResumeTiming();
    }
    finish(state, longest);
}

// A bank export of 100,000 rows imported into the workspace, labelled as the import's
// labelling sheet labels it: the file is read and merged on workers, and what counts is the
// longest stretch the window is held meanwhile and until the new rows are shown.
void importLargeExport(benchmark::State &state, int count)
{
    Fixture &f = fixture(count);
    const QString path = f.dir.filePath(u"export-100k.csv"_s);
    if (!QFileInfo::exists(path))
        testing::writeLargeBankExport(path, {100'000, QDate(2025, 6, 30), 100});
    const BankCSVLabel label{u"Harbor CU"_s, u"Checking (0042)"_s};
    qint64 longest = 0;
    for (auto _ : state) {
        const qsizetype before = f.store().state().transactions.size();
        report(state, timeUntilQuiet([&] { f.store().importURLs({path}, label); }, [&] { return f.store().isImporting(); }),
               longest);
        if (f.store().state().transactions.size() != before + 100'000)
            state.SkipWithError("the export was not imported");
        state.PauseTiming();
        f.app->undoStack().undo();
        settle();
        state.ResumeTiming();
    }
    finish(state, longest);
}

// One paint of every visible row of the table, as after any new filter.
void paintTable(benchmark::State &state, int count)
{
    Fixture &f = fixture(count);
    qint64 longest = 0;
    for (auto _ : state)
        report(state, timeUntilQuiet([&] { f.window->table()->viewport()->repaint(); }), longest);
    finish(state, longest);
}

void registerAll(int count)
{
    const std::string n = "/" + std::to_string(count);
    const auto add = [&](const std::string &name, auto &&fn) {
        benchmark::RegisterBenchmark((name + n).c_str(), fn)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
    };
    add("paintTable", [count](benchmark::State &s) { paintTable(s, count); });
    add("setCategory/1row", [count](benchmark::State &s) { setCategory(s, count, 1); });
    add("setCategory/1000rows", [count](benchmark::State &s) { setCategory(s, count, 1000); });
    add("space/1row", [count](benchmark::State &s) { spaceOn(s, count, false); });
    add("undo/1row", [count](benchmark::State &s) { undoRedo(s, count, false); });
    add("redo/1row", [count](benchmark::State &s) { undoRedo(s, count, true); });
    benchmark::RegisterBenchmark(("searchKeystroke" + n).c_str(), [count](benchmark::State &s) { searchKeystrokes(s, count); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(8);
    add("clearSearch", [count](benchmark::State &s) { clearSearch(s, count); });
    add("switchTo/ByMerchant", [count](benchmark::State &s) { switchMode(s, count, ViewMode::Merchants); });
    add("switchTo/ByMonth", [count](benchmark::State &s) { switchMode(s, count, ViewMode::Months); });
    add("switchTo/Reports", [count](benchmark::State &s) { switchMode(s, count, ViewMode::Reports); });
    add("selectAll", [count](benchmark::State &s) { selectAll(s, count); });
    add("space/allShown", [count](benchmark::State &s) { spaceOn(s, count, true); });
    add("setCategory/allShown", [count](benchmark::State &s) { setCategoryAllShown(s, count, false); });
    add("setCategory/allShown/undo", [count](benchmark::State &s) { setCategoryAllShown(s, count, true); });
    add("import/120files", [count](benchmark::State &s) { importBatch(s, count); });
    add("import/100kRowExport", [count](benchmark::State &s) { importLargeExport(s, count); });
    add("firstKeystrokeAfterStart", [count](benchmark::State &s) { firstKeystrokeAfterStart(s, count); });
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    bool million = false;
    bool explain = false;
    for (int i = 1; i < argc; ++i) {
        million = million || std::strcmp(argv[i], "--million") == 0;
        explain = explain || std::strcmp(argv[i], "--explain") == 0;
    }
    TimedApplication qapp(argc, argv);
    qapp.explain = explain;
    // A blinking cursor paints the search field twice a second, which on a busy machine can
    // take a millisecond and keep the window from ever counting as quiet.
    QApplication::setCursorFlashTime(0);
    QApplication::setOrganizationName(u"Brindlewick"_s);
    QApplication::setApplicationName(u"Brindlewick"_s);

    // "--shot FILE": a picture of the window as the timings see it, and nothing timed.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--shot") == 0) {
            Fixture &f = fixture(100000);
            f.window->table()->selectRow(2);
            settle();
            const bool saved = f.window->grab().save(QString::fromLocal8Bit(argv[i + 1]));
            delete theFixture100k;
            return saved ? 0 : 1;
        }
    }
    registerAll(100000);
    if (million)
        registerAll(1000000);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete theFixture100k;
    delete theFixture1m;
    return 0;
}
