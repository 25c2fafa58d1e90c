// A large workspace file's transaction list is parsed in pieces on several threads. That is
// only ever a faster way to the one-pass result: every file here must read exactly as the
// one-pass parse reads it (the same state, or the same reason with the same byte position),
// whether the pieces' result was used or the reader fell back.

#include "support/StoreTesting.h"
#include "support/SyntheticWorkspace.h"

#include "store/SavedState.h"
#include "store/StateReader.h"

#include "kit/Json.h"

#include <QFile>

#include <limits>

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::testing;

namespace {

struct Reading
{
    std::optional<SavedState> state;
    QString error;
    bool split = false;
};

Reading readWith(const QByteArray &bytes, qsizetype minimumSize, int pieces)
{
    Reading r;
    r.state = readWorkspaceFile(bytes, &r.error, {.minimumSize = minimumSize, .pieces = pieces, .used = &r.split});
    return r;
}

QByteArray goldenFile(const char *name)
{
    QFile file(QStringLiteral(BW_STORE_TEST_DATA "/") + QLatin1String(name));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// 1,200 transactions as the writer lays them out, with a detail line that holds what a
// record's first line looks like, escaped.
const QByteArray &generatedFile()
{
    static const QByteArray bytes = [] {
        SavedState s = importedWorkspace(1200, {.perStatement = 250, .overrides = 100, .checked = 50});
        s.transactions[500].details.append(u"looks like\n    {\n  ]\n  \"transactions\": [ a record"_qs);
        return *s.toJson();
    }();
    return bytes;
}

// The text with `from` replaced by `to` at its `n`th occurrence (counted from 0).
QByteArray replacedAt(QByteArray bytes, QByteArrayView from, QByteArrayView to, int n)
{
    qsizetype at = -1;
    for (int i = 0; i <= n; ++i) {
        at = bytes.indexOf(from, at + 1);
        if (at < 0)
            return {};
    }
    return bytes.replace(at, from.size(), to.toByteArray());
}

// More pieces than records: every line that looks like a record's first is a cut.
constexpr int everyRecord = 1 << 20;

void expectSameAsOnePass(const char *name, const QByteArray &bytes, int pieces, bool split)
{
    SCOPED_TRACE(name);
    ASSERT_FALSE(bytes.isEmpty());
    const Reading whole = readWith(bytes, std::numeric_limits<qsizetype>::max(), 0);
    const Reading pieced = readWith(bytes, 0, pieces);
    EXPECT_FALSE(whole.split);
    EXPECT_EQ(pieced.split, split);
    EXPECT_EQ(pieced.state.has_value(), whole.state.has_value()) << whole.error.toStdString();
    EXPECT_EQ(pieced.state, whole.state);
    EXPECT_EQ(pieced.error, whole.error);
}

} // namespace

TEST(StateReader, ListsInTheWritersLayoutReadInPiecesAsInOnePass)
{
    const QByteArray &big = generatedFile();
    const QByteArray varied = goldenFile("varied-workspace.json");
    QByteArray crlf = big;
    crlf.replace("\n", "\r\n");
    QByteArray oneLinePerRecord = big;
    oneLinePerRecord.replace("\n      ", " ").replace("\n        ", " ").replace("\n    }", " }");

    const struct {
        const char *name;
        QByteArray bytes;
        int pieces;
    } cases[] = {
        {"golden file", varied, 3},
        {"golden file, trailing newline", varied + "\n", 3},
        {"golden file, one piece", varied, 1},
        {"generated file", big, 7},
        {"generated file, a piece for every record", big, everyRecord},
        {"generated file, no trailing newline", big.trimmed(), 7},
        {"generated file with a byte order mark", "\xEF\xBB\xBF" + big, 7},
        {"CRLF line ends", crlf, 7},
        {"each record on one line", oneLinePerRecord, 7},
    };
    for (const auto &c : cases)
        expectSameAsOnePass(c.name, c.bytes, c.pieces, true);

    // And the records themselves, in the file's order.
    const Reading pieced = readWith(big, 0, 7);
    ASSERT_TRUE(pieced.state);
    ASSERT_EQ(pieced.state->transactions.size(), 1200);
    EXPECT_EQ(*pieced.state, *SavedState::fromJson(*JsonValue::parse(big)));
}

TEST(StateReader, AnythingUnlikeTheWritersLayoutOrAnyFailureFallsBackToTheOnePassParse)
{
    const QByteArray &big = generatedFile();
    const QByteArray noAmount = replacedAt(big, "\"amount\": ", "\"amountless\": ", 700);
    const QByteArray record = R"({"account": "A", "amount": 1, "balance": 2, "date": 0, "details": [],
      "id": "x", "merchant": "M", "page": 1, "sourceFile": "s.pdf", "type": "T"})";
    const QByteArray body = big.trimmed().chopped(1);   // without the root's closing brace

    const struct {
        const char *name;
        QByteArray bytes;
        bool readInFewPieces = false;   // when no cut falls where the layout misleads
    } cases[] = {
        {"invalid JSON inside the list", replacedAt(big, "\"amount\": ", "\"amount\" ", 800)},
        {"invalid JSON after the list", big.trimmed().chopped(1) + ", x}"},
        {"invalid JSON before the list", replacedAt(big, "\"rulesVersion\": ", "\"rulesVersion\" ", 0)},
        {"cut off inside the list", big.left(big.size() / 2)},
        {"a record that does not decode", noAmount},
        {"a record that is not an object", replacedAt(big, "\n    {", "\n    [],\n    {", 1000)},
        {"an empty item", replacedAt(big, "\n    {", "\n    ,\n    {", 1000)},
        {"a trailing comma", replacedAt(big, "\n  ]", ",\n  ]", 0)},
        {"a leading comma", replacedAt(big, "\"transactions\": [\n", "\"transactions\": [\n    ,\n", 0)},
        {"a brace for a comma", replacedAt(big, "\n    },\n    {", "\n    }}\n    {", 600)},
        // A second list: the later one counts.
        {"a later root list", body + ",\n  \"transactions\": [\n    " + record + "\n  ]\n}"},
        {"a later root key that is no list", body + ",\n  \"transactions\": null\n}"},
        {"a later failing list", body + ",\n  \"transactions\": [\n    {}\n  ]\n}"},
        // The writer's layout one level down: the root's own list is empty, or absent.
        {"the list nested, the root's empty", "{\"wrapper\": " + big.trimmed() + ", \"transactions\": []}"},
        {"the list nested, no root list", "{\"wrapper\": " + big.trimmed() + "}"},
        {"a nested list first", "{\"a\": {\n  \"transactions\": [\n    " + record + "\n  ]\n}," + big.mid(1)},
        // A record's inner object on a line that looks like a record's first: a cut there
        // leaves a piece that does not parse; cuts elsewhere read the same records.
        {"a record's object at a record's indentation",
         replacedAt(big, "\"details\": [", "\"extra\":\n    {\"a\": [1,\n    {\"b\": 2}]},\n      \"details\": [", 300),
         true},
        {"an empty list", goldenFile("empty-workspace.json")},
        {"no line breaks", goldenFile("varied-workspace.compact.json")},
    };
    // Cut in a few places, and at every line that looks like a record's first.
    for (const auto &c : cases) {
        expectSameAsOnePass(c.name, c.bytes, 7, c.readInFewPieces);
        expectSameAsOnePass(c.name, c.bytes, everyRecord, false);
    }

    // The reasons given are the one-pass parse's own.
    EXPECT_EQ(readWith(noAmount, 0, 7).error, u"transaction 701: the key \"amount\" is missing"_qs);
    const QString invalid = readWith(replacedAt(big, "\"amount\": ", "\"amount\" ", 800), 0, 7).error;
    EXPECT_TRUE(invalid.startsWith(u"it is not valid JSON: ") && invalid.endsWith(u")")) << invalid.toStdString();
}

TEST(StateReader, ASmallPoolReadsInOnePassUnlessPiecesAreAskedFor)
{
    const QByteArray &big = generatedFile();
    constexpr int anyPool = std::numeric_limits<int>::max();
    bool split = true;
    const auto onePass = readWorkspaceFile(big, nullptr, {.minimumSize = 0, .used = &split, .minimumThreads = anyPool});
    EXPECT_FALSE(split);
    const auto pieced = readWorkspaceFile(big, nullptr, {.minimumSize = 0, .used = &split, .minimumThreads = 1});
    EXPECT_TRUE(split);
    ASSERT_TRUE(onePass);
    EXPECT_EQ(pieced, onePass);
    readWorkspaceFile(big, nullptr, {.minimumSize = 0, .pieces = 3, .used = &split, .minimumThreads = anyPool});
    EXPECT_TRUE(split);
}

TEST(StateReader, CategoryNamesAreReadAsTheLoadReadsTheTextWithTheTransactionsPassedOver)
{
    QTemporaryDir dir;
    SavedState s = importedWorkspace(300, {.perStatement = 100, .overrides = 0});
    s.rules = {CategoryRule(u"Pets"_qs, {u"VET"_qs})};
    s.overrides = {{u"a"_qs, u"Gifts"_qs}};
    const QByteArray file = *s.toJson();
    const QSet<QString> names = {u"Pets"_qs, u"Gifts"_qs};
    const auto at = [&](const char *name, const QByteArray &bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        return path;
    };

    const struct {
        const char *name;
        QByteArray bytes;
        std::optional<QSet<QString>> names;
    } cases[] = {
        {"as written", file, names},
        {"with a byte order mark", "\xEF\xBB\xBF" + file, names},
        // Only the two keys must hold what they should.
        {"a transaction that does not decode", replacedAt(file, "\"amount\": ", "\"amountless\": ", 200), names},
        {"a rule that does not decode", replacedAt(file, "\"category\": ", "\"categoryless\": ", 0), std::nullopt},
        {"not JSON", file.chopped(2), std::nullopt},
        {"not UTF-8", replacedAt(file, "VET", "V\xff", 0), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.isEmpty());
        EXPECT_EQ(readCategoryNamesAt(at(c.name, c.bytes)), c.names);
    }
    EXPECT_EQ(readCategoryNamesAt(dir.filePath(u"none.json"_qs)), std::nullopt);
}

// The place of a fault is given in the file as it is on disk, a byte order mark included: it
// is what a person looking at the set-aside file will count.
TEST(StateReader, AFaultsPlaceCountsTheByteOrderMark)
{
    const QByteArray text = R"({"transactions": [}])";
    const qsizetype fault = text.indexOf('}');
    for (const QByteArray &mark : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
        QString error;
        EXPECT_FALSE(readWorkspaceFile(mark + text, &error));
        EXPECT_TRUE(error.endsWith(u"(at byte %1)"_qs.arg(mark.size() + fault))) << error.toStdString();
    }
}
