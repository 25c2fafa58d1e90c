// The workspace file's bytes are pinned: files written by earlier versions must read back and
// compare equal, and a change of writer must not change a single byte. The golden files were
// written by the first writer from the fixtures below.

#include "support/StoreTesting.h"
#include "support/SyntheticWorkspace.h"

#include "store/PoolRanges.h"
#include "store/SavedState.h"

#include "kit/Json.h"

#include <QFile>
#include <QSemaphore>
#include <QUuid>

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::testing;

namespace {

QByteArray golden(const char *name)
{
    QFile file(QStringLiteral(BW_STORE_TEST_DATA "/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// Every key of the file, with the values that stress the writer: text that needs escaping or
// is not ASCII (a lone surrogate among it), amounts negative, zero, tiny and huge, dates before
// and after the reference day, with and without a fraction of a second, an institution absent,
// empty and present.
SavedState variedState()
{
    SavedState s;
    Transaction a = transaction(QDate(2024, 3, 5), "-12.50", u"Blue Moose Café 中文 😀"_qs);
    a.details = {u"Card 1234"_qs, u"Quote \" back \\ slash / tab\t nl\n cr\r bs\b ff\f"_qs,
                 QStringView(u"ctl \x01\x1f del \x7f nul ").toString() + QChar(0) + u" end"_qs, QString()};
    a.page = 2;
    a.balance = money("0");
    a.account = u"Checking (0773)"_qs;
    Transaction b = transaction(QDate(2024, 3, 6), "99999999999999999999999.99", u"Payroll"_qs);
    b.institution = u"Harbor CU"_qs;
    b.balance = money("-99999999999999999999999.99");
    b.type = u"Deposit"_qs;
    Transaction c = transaction(QDate(1999, 12, 31), "0.0000001", QStringLiteral("lone ") + QChar(0xD800) + u" surrogate"_qs);
    c.institution = QString();
    c.balance = money("-0.01");
    c.page = 0;
    Transaction d = transaction(QDate(2001, 1, 1), "100", u""_qs);
    d.balance = money("1234567.8");
    s.transactions = {a, b, c, d};
    s.sources = {{u"March.pdf"_qs, u"/home/ü/März \"2024\".pdf"_qs}, {u"April.pdf"_qs, u"/home/u/April.pdf"_qs}};
    s.overrides = {{a.id, u"Dining"_qs}, {u"gone|1"_qs, u"Travel"_qs}, {c.id, u"Ünïcode ☕"_qs}};
    s.rules = {CategoryRule(QUuid(u"0f8fad5b-d9cb-469f-a165-70867728950e"_qs), u"Dining"_qs, {u"MOOSE"_qs, u"CAFÉ*"_qs}),
               CategoryRule(QUuid(u"7c9e6679-7425-40de-944b-e07fc1f90ae7"_qs), u"Empty"_qs, {})};
    s.rulesVersion = 5;
    s.groups = {{u"Food"_qs, {u"Dining"_qs, u"Groceries"_qs}}, {u"None"_qs, {}}};
    s.checked = {a.id, b.id, u"zz|orphan"_qs, u"Aa|first"_qs};
    s.bankCSVLabels = {{u"/home/u/export.csv"_qs, BankCSVLabel{u"Harbor CU"_qs, u"Checking"_qs}},
                       {u"/home/u/ëxport.csv"_qs, BankCSVLabel{u""_qs, u"Tab\tbed"_qs}}};
    s.accountRenames = {{u"MACU|0773"_qs, u"Joint Checking (0773)"_qs}};
    s.idScheme = 2;
    s.sourceInfo = {
        {u"March.pdf"_qs, fullSourceInfo({u"Checking (0773): the balance is off by $1.00."_qs, u"Second “warning”"_qs})},
        {u"April.pdf"_qs, bareSourceInfo(QDateTime(QDate(1990, 3, 7), QTime(0, 0, 0, 1), QTimeZone::utc()))}};
    s.taxLines = {{u"Dining"_qs, u"24b"_qs}, {u"Ads"_qs, u"8"_qs}};
    return s;
}

SavedState emptyState()
{
    SavedState s;
    s.rules.clear();
    return s;
}

} // namespace

TEST(WorkspaceFileFormat, WriterKeepsTheFileByteForByte)
{
    const struct
    {
        const char *file;
        SavedState state;
    } cases[] = {{"varied-workspace.json", variedState()}, {"empty-workspace.json", emptyState()}};
    for (const auto &c : cases) {
        const auto written = c.state.toJson();
        ASSERT_TRUE(written) << c.file;
        EXPECT_EQ(*written, golden(c.file)) << c.file;
    }
}

TEST(WorkspaceFileFormat, CompactSerializationKeepsItsBytes)
{
    // The compact layout of a parsed value: keys sorted on the way out, numbers as read.
    const auto parsed = JsonValue::parse(golden("varied-workspace.json"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->serialize(), golden("varied-workspace.compact.json"));
}

// A large workspace is serialized in pieces on several threads: the pieces in order must be the
// single writer's bytes, whichever transactions fall at a piece's edge (the unusual ones of the
// varied state are spread among ordinary ones so that each lands first or last in some piece).
TEST(WorkspaceFileFormat, PiecesMadeOnSeveralThreadsGiveTheSameBytes)
{
    SavedState state = variedState();
    const QList<Transaction> unusual = state.transactions;
    state.transactions = bw::testing::syntheticWorkspace(37).transactions;
    for (qsizetype i = 0; i < unusual.size(); ++i)
        state.transactions.insert(i * 11, unusual[i]);
    state.transactions.append(unusual[0]);
    const qsizetype count = state.transactions.size();
    const QByteArray single = *state.toJson();

    const struct
    {
        qsizetype perPiece;
        int threads;
    } cases[] = {{1, 4}, {2, 2}, {5, 3}, {11, 8}, {count - 1, 2}, {count, 4}, {7, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.perPiece << " per piece, " << c.threads << " threads");
        QByteArray joined;
        int pieces = 0;
        QString error;
        ASSERT_TRUE(state.toJsonPieces(
            [&](const QByteArray &piece) {
                joined += piece;
                ++pieces;
                return true;
            },
            &error, {c.threads, c.perPiece}))
            << error.toStdString();
        EXPECT_EQ(joined, single);
        // What comes before the transactions, each run of them, what comes after: unless
        // there is one run or one thread, when the single writer makes one piece.
        const qsizetype runs = (count + c.perPiece - 1) / c.perPiece;
        EXPECT_EQ(pieces, runs > 1 && c.threads > 1 ? runs + 2 : 1);
    }
}

// A piece that cannot be written exactly fails the whole text, and a piece the receiver
// refuses ends it there.
TEST(WorkspaceFileFormat, PiecesStopAtAnAmountThatIsNotANumberOrARefusal)
{
    SavedState state;
    state.transactions = bw::testing::syntheticWorkspace(40).transactions;
    const Decimal huge = money("99999999999999999999999999999999999999");
    state.transactions[29].balance = huge * huge;   // past what a decimal holds
    ASSERT_TRUE(state.transactions[29].balance.isNaN());
    QString error;
    int pieces = 0;
    EXPECT_FALSE(state.toJsonPieces(
        [&](const QByteArray &) {
            ++pieces;
            return true;
        },
        &error, {4, 10}));
    EXPECT_EQ(error, u"an amount in the workspace is not a number");
    EXPECT_EQ(pieces, 3);   // what comes before the transactions and the two runs before it

    state.transactions[29].balance = money("1");
    pieces = 0;
    EXPECT_FALSE(state.toJsonPieces([&](const QByteArray &) { return ++pieces < 2; }, nullptr, {4, 10}));
    EXPECT_EQ(pieces, 2);
}

// The writer never waits for the pool: with every background thread busy it makes each piece
// itself, in order.
TEST(WorkspaceFileFormat, PiecesAreMadeByTheWriterWhenThePoolHasNoThreadToSpare)
{
    SavedState state;
    state.transactions = bw::testing::syntheticWorkspace(200).transactions;
    const QByteArray single = *state.toJson();

    QSemaphore release;
    QSemaphore started;
    const int busy = bw::backgroundPool().maxThreadCount();
    for (int i = 0; i < busy; ++i) {
        bw::backgroundPool().start([&] {
            started.release();
            release.acquire();
        });
    }
    started.acquire(busy);
    QByteArray joined;
    const bool written = state.toJsonPieces(
        [&](const QByteArray &piece) {
            joined += piece;
            return true;
        },
        nullptr, {4, 16});
    release.release(busy);
    bw::backgroundPool().waitForDone();
    EXPECT_TRUE(written);
    EXPECT_EQ(joined, single);
}
