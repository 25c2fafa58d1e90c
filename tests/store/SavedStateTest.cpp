/*
 * Checks that a workspace's saved state survives the trip to JSON and back, and that input which
 * does not fit is refused with a reason. There are two ways in, one from raw bytes and one from an
 * already parsed JsonValue tree, and several tests feed both the same input and require the same
 * state or the same error. Files on disk go through readWorkspaceFileAt, which is held to the
 * result of decoding the same bytes in memory. A failed read gives nullopt and fills the error
 * text, whose wording some tests compare exactly. The workspace index has its own small format and
 * tests.
 */
#include "support/StoreTesting.h"

#include "store/SavedState.h"
#include "store/StateReader.h"
#include "store/Workspace.h"

#include "kit/Json.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <map>

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::testing;

namespace {

// Fills the state with values that are easy to lose in a round trip: text that needs escaping, an
// override for an id no transaction here has, a rules version other than the default of 5, and one
// source with its optional fields beside one without. The rule gets a random UUID on each call, so
// two calls never compare equal; a test that compares must keep the one it wrote.
SavedState fullState()
{
    SavedState s;
    Transaction a = transaction(QDate(2024, 3, 5), "-12.50", u"Blue Moose Cafe"_qs);
    a.details = {u"Card 1234"_qs, u"Quote \" and \\ back"_qs};
    a.page = 2;
    Transaction b = transaction(QDate(2024, 3, 6), "1234567890123.45", u"Payroll"_qs);
    b.institution = u"Harbor CU"_qs;
    b.amount = money("0.0000001");   // never written with an exponent
    s.transactions = {a, b};
    s.sources = {{u"March.pdf"_qs, u"/home/u/March.pdf"_qs}};
    s.overrides = {{a.id, u"Dining"_qs}, {u"gone|1"_qs, u"Travel"_qs}};
    s.rules = {CategoryRule(QUuid::createUuid(), u"Dining"_qs, {u"MOOSE"_qs})};
    s.rulesVersion = 6;
    s.groups = {{u"Food"_qs, {u"Dining"_qs, u"Groceries"_qs}}};
    s.checked = {a.id, b.id};
    s.bankCSVLabels = {{u"/home/u/export.csv"_qs, BankCSVLabel{u"Harbor CU"_qs, u"Checking"_qs}}};
    s.accountRenames = {{u"MACU|0773"_qs, u"Joint Checking (0773)"_qs}};
    s.idScheme = 2;
    s.sourceInfo = {
        {u"March.pdf"_qs, fullSourceInfo({u"Checking (0773): the balance is off by $1.00."_qs})},
        {u"April.pdf"_qs, bareSourceInfo(QDateTime(QDate(2024, 3, 7), QTime(0, 0), QTimeZone::utc()))}};
    s.taxLines = {{u"Dining"_qs, u"meals"_qs}};
    return s;
}

// The text is taken up to its first zero byte, so input that holds one has to be built as a
// QByteArray with an explicit length instead.
std::optional<SavedState> read(const char *json, QString *error = nullptr)
{
    return SavedState::fromJson(QByteArray(json), error);
}

} // namespace

// Equality of the states alone could hide a field that operator== passes over, so the bytes are
// written a second time and compared as well.
TEST(SavedState, RoundTripsEveryKeyExactly)
{
    const SavedState s = fullState();
    const auto bytes = s.toJson();
    ASSERT_TRUE(bytes);
    QString error;
    const auto back = SavedState::fromJson(*bytes, &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(*back, s);
    // An optional that was not set must come back unset, not as empty text.
    EXPECT_FALSE(back->transactions[0].institution.has_value());
    EXPECT_FALSE(back->sourceInfo[u"April.pdf"_qs].fileHash.has_value());
    EXPECT_FALSE(back->sourceInfo[u"April.pdf"_qs].periodStart.has_value());
    // Writing what was read gives the same bytes: nothing drifts from save to save.
    EXPECT_EQ(back->toJson(), bytes);
}

TEST(SavedState, WritesEveryKeySortedWithExactNumbersAndReferenceDates)
{
    SavedState s;
    s.transactions = {transaction(QDate(2024, 3, 5), "-12.50", u"Cafe"_qs)};
    const QByteArray bytes = *s.toJson();

    // Parsed into a tree rather than read as a state, because only the tree still shows which keys
    // were written and in what order.
    const auto root = JsonValue::parse(bytes);
    ASSERT_TRUE(root && root->isObject());
    QStringList keys;
    for (const auto &m : root->members())
        keys.append(m.first);
    // All twelve keys are written even when their value is empty, and in sorted order, so the same
    // state gives the same text each time.
    EXPECT_EQ(keys, (QStringList{u"accountRenames"_qs, u"bankCSVLabels"_qs, u"checked"_qs, u"groups"_qs,
                                 u"idScheme"_qs, u"overrides"_qs, u"rules"_qs, u"rulesVersion"_qs,
                                 u"sourceInfo"_qs, u"sources"_qs, u"taxLines"_qs, u"transactions"_qs}));

    // The trailing zero goes: -12.50 is written as -12.5, and the two compare equal when read back
    // below.
    EXPECT_TRUE(bytes.contains("\"amount\": -12.5,")) << bytes.constData();
    // Dates are seconds since 1 January 2001 UTC. 5 March 2024 is 8,464 days later, and 8,464 ×
    // 86,400 = 731,289,600.
    EXPECT_TRUE(bytes.contains("\"date\": 731289600,"));
    EXPECT_TRUE(bytes.contains("\"rulesVersion\": 5,"));
    EXPECT_TRUE(bytes.contains("\"idScheme\": 2,"));
    EXPECT_TRUE(bytes.contains("\"checked\": [],"));
    // Pins the layout too: two spaces for each level, and "account" first because a transaction's
    // keys are sorted as well.
    EXPECT_TRUE(bytes.contains("\n  \"transactions\": [\n    {\n      \"account\": \"Checking (0773)\","));
    EXPECT_EQ(SavedState::fromJson(bytes)->transactions[0].amount, money("-12.50"));

    const QByteArray full = *fullState().toJson();
    EXPECT_TRUE(full.contains("\"amount\": 0.0000001,")) << full.constData();
    EXPECT_FALSE(full.contains("e-")) << full.constData();
}

// A file without version numbers counts as version 1, while a state made in memory starts at the
// current numbers. Mixing the two defaults up would make an old file pass for a current one.
TEST(SavedState, MissingOrNullKeysReadAsAnOlderFile)
{
    const auto empty = read("{}");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->rulesVersion, 1);
    EXPECT_EQ(empty->idScheme, 1);
    EXPECT_EQ(empty->rules, Categorizer::defaultRules());
    EXPECT_TRUE(empty->transactions.isEmpty());
    EXPECT_TRUE(empty->sources.isEmpty() && empty->overrides.isEmpty() && empty->groups.isEmpty()
                && empty->checked.isEmpty() && empty->bankCSVLabels.isEmpty() && empty->accountRenames.isEmpty()
                && empty->sourceInfo.isEmpty() && empty->taxLines.isEmpty());

    // Null counts as absent for a known key, and an unknown key is passed over. The idScheme
    // beside them is still read as 2, so one null does not push the rest of the file back to
    // defaults.
    const auto nulls = read(R"({"checked": null, "groups": null, "rules": null, "rulesVersion": null,
                                "idScheme": 2, "whatever": [1, 2]})");
    ASSERT_TRUE(nulls);
    EXPECT_TRUE(nulls->checked.isEmpty());
    EXPECT_TRUE(nulls->groups.isEmpty());
    EXPECT_EQ(nulls->rules, Categorizer::defaultRules());
    EXPECT_EQ(nulls->rulesVersion, 1);
    EXPECT_EQ(nulls->idScheme, 2);

    // An explicitly empty rule list is the user's choice, not a missing key.
    EXPECT_TRUE(read(R"({"rules": []})")->rules.isEmpty());

    // A new state, by contrast, is current.
    const SavedState fresh;
    EXPECT_EQ(fresh.rulesVersion, 5);
    EXPECT_EQ(fresh.idScheme, 2);
    EXPECT_EQ(fresh.rules, Categorizer::defaultRules());
}

// One wrong value refuses the whole file; it is not dropped or replaced by a default. Records in a
// list are counted from 1 in the reason, so the first transaction is "transaction 1".
TEST(SavedState, AValueOfTheWrongKindMakesTheFileUnreadable)
{
    const struct {
        const char *json;
        const char *reasonMentions;
    } cases[] = {
        {R"({"rulesVersion": "5"})", "rulesVersion"},
        {R"({"idScheme": 1.5})", "idScheme"},
        {R"({"checked": {}})", "checked"},
        {R"({"checked": ["a", null]})", "checked"},
        {R"({"sources": []})", "sources"},
        {R"({"sources": {"a.pdf": 3}})", "a.pdf"},
        {R"({"overrides": {"id": false}})", "overrides"},
        {R"({"groups": {"Food": "Dining"}})", "Food"},
        {R"({"transactions": {}})", "transactions"},
        {R"({"transactions": [{"id": "x"}]})", "transaction 1"},
        // Amounts past what a decimal holds are unreadable, never wrapped or rounded to fit.
        {R"({"transactions": [{"id": "x", "date": 0, "amount": 1e38, "balance": 0, "account": "a", "type": "t",
             "details": [], "merchant": "m", "sourceFile": "s", "page": 1}]})", "transaction 1"},
        {R"({"transactions": [{"id": "x", "date": 0, "amount": 1, "balance": -123456789012345678901234567890123456789,
             "account": "a", "type": "t", "details": [], "merchant": "m", "sourceFile": "s", "page": 1}]})",
         "transaction 1"},
        {R"({"rules": [{"category": "A", "keywords": []}]})", "rule 1"},
        {R"({"bankCSVLabels": {"/p.csv": {"institution": "X"}}})", "/p.csv"},
        {R"({"sourceInfo": {"a.pdf": {"warnings": [], "accounts": [], "checkedAt": 0}}})", "count"},
        {R"({"sourceInfo": {"a.pdf": {"warnings": [], "count": 1, "accounts": [], "checkedAt": "today"}}})",
         "checkedAt"},
        {R"({"taxLines": {"Dining": 24}})", "Dining"},
        {R"([])", "object"},
        {R"({"sources": {})", "JSON"},
        {"", "JSON"},
    };
    // The reason only has to contain the given word, which leaves the rest of the wording free to
    // change. Tests further down compare whole messages.
    for (const auto &c : cases) {
        QString error;
        EXPECT_FALSE(read(c.json, &error)) << c.json;
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.reasonMentions))) << c.json << " -> " << error.toStdString();
    }
}

// Covers both ways of leaving an optional out: periodStart, note and institution are null,
// periodEnd and fileHash are not there at all. Both must read as unset.
TEST(SavedState, OptionalKeysOfRecordsMayBeAbsentOrNull)
{
    const auto s = read(R"({"sourceInfo": {"a.pdf": {"warnings": [], "count": 1, "accounts": ["X"],
        "checkedAt": 731289600.5, "periodStart": null, "note": null}},
        "transactions": [{"id": "i", "date": 731289600, "amount": -12.50, "balance": 0, "account": "A",
        "type": "T", "details": [], "merchant": "M", "sourceFile": "a.pdf", "page": 1, "institution": null}]})");
    ASSERT_TRUE(s);
    const SourceInfo &info = s->sourceInfo[u"a.pdf"_qs];
    EXPECT_FALSE(info.periodStart || info.periodEnd || info.note || info.fileHash);
    // The half second is kept: 731289600.5 is midnight UTC on 5 March 2024 plus 500 milliseconds.
    EXPECT_EQ(info.checkedAt, QDateTime(QDate(2024, 3, 5), QTime(0, 0, 0, 500), QTimeZone::utc()));
    EXPECT_EQ(s->transactions[0].date, QDate(2024, 3, 5));
    EXPECT_EQ(s->transactions[0].amount, money("-12.5"));
    EXPECT_FALSE(s->transactions[0].institution);
}

TEST(WorkspaceIndex, KeepsIndexOrderWithIdBeforeName)
{
    // The names and the ids are both in reverse alphabetical order, so sorting by either one would
    // show up as a changed order.
    const QList<Workspace> list{{u"B-id"_qs, u"Zeta"_qs}, {u"A-id"_qs, u"Alpha"_qs}};
    const QByteArray bytes = Workspace::indexToJson(list);
    EXPECT_LT(bytes.indexOf("\"id\""), bytes.indexOf("\"name\""));
    EXPECT_LT(bytes.indexOf("Zeta"), bytes.indexOf("Alpha"));
    EXPECT_EQ(Workspace::indexFromJson(bytes), list);

    QString error;
    EXPECT_FALSE(Workspace::indexFromJson(R"([{"id": "x"}])", &error));
    EXPECT_TRUE(error.contains(u"name"));
    EXPECT_FALSE(Workspace::indexFromJson(R"({"id": "x", "name": "y"})", &error));
    // An empty list is a valid index with no workspaces, which is not the same as the nullopt of a
    // failed read.
    EXPECT_TRUE(Workspace::indexFromJson("[]")->isEmpty());
}

TEST(WorkspaceIndex, OnlyBareUuidTextsAreWorkspaceIds)
{
    // Upper and lower case hex digits are both accepted, but not the braces that QUuid::toString()
    // puts round its text by default. A caller that makes an id with it has to ask for the form
    // without braces.
    EXPECT_TRUE(isWorkspaceID(u"6F9619FF-8B86-D011-B42D-00C04FC96401"));
    EXPECT_TRUE(isWorkspaceID(u"6f9619ff-8b86-d011-b42d-00c04fc96401"));
    EXPECT_FALSE(isWorkspaceID(u"{6F9619FF-8B86-D011-B42D-00C04FC96401}"));
    EXPECT_FALSE(isWorkspaceID(u"../../../../etc/passwd-0000-0000-00000000"));
    EXPECT_FALSE(isWorkspaceID(u""));
}

TEST(SavedState, ReadingStraightFromTheBytesAgreesWithDecodingTheParsedTree)
{
    // The file reader decodes transactions from the parser's events; it must accept and refuse
    // exactly what decoding a parsed value tree does.
    const QByteArray good = R"json({"id": "i", "date": 731289600, "amount": -12.50, "balance": 3, "account": "A (1)",
        "type": "T", "details": ["d1", "d2"], "merchant": "M", "sourceFile": "a.pdf", "page": 2)json";
    // The good record is left without its closing brace so that each entry can add members to it.
    // Since the last of duplicate keys wins, an added "page": 1.5 replaces the sound page 2 and is
    // the one thing wrong with that record.
    QList<QByteArray> records = {
        good + "}",
        good + R"(, "institution": "Harbor CU"})",
        good + R"(, "institution": null})",
        good + R"(, "institution": "X", "institution": null})",
        good + R"(, "extra": {"nested": [1, {"x": null}]}, "more": [[]]})",
        good + R"(, "merchant": "Later wins", "details": []})",
        good + R"(, "page": 3.0})",
        good + R"(, "page": 1.5})",
        good + R"(, "page": "1"})",
        good + R"(, "page": 99999999999})",
        good + R"(, "id": 7})",
        good + R"(, "account": null})",
        good + R"(, "amount": "12"})",
        good + R"(, "amount": 1e400})",
        good + R"(, "amount": 1e300})",
        good + R"(, "amount": 123456789012345678901234567890123456789})",
        good + R"(, "balance": true})",
        good + R"(, "date": "2024-03-05"})",
        good + R"(, "date": null})",
        good + R"(, "date": 1e300})",
        good + R"(, "date": -0.5})",
        good + R"(, "details": "d"})",
        good + R"(, "details": [1]})",
        good + R"(, "details": [null]})",
        good + R"(, "details": [["x"]]})",
        good + R"(, "details": {}})",
        good + R"(, "institution": 5})",
        good + R"(, "institution": ["x"]})",
        // The last of duplicate keys wins even when an earlier one was of the wrong kind.
        good + R"(, "merchant": 0, "merchant": "Later"})",
        good + R"(, "amount": "12", "amount": 12})",
        good + R"(, "details": [1], "details": ["ok"]})",
        good + R"(, "details": {"a": [1]}, "details": []})",
        good + R"(, "institution": ["x"], "institution": "Harbor"})",
        good + R"(, "merchant": "Earlier", "merchant": 0})",
        good + R"(, "details": ["ok"], "details": [["x"]]})",
        "{}",
        "5",
        "\"x\"",
        "[]",
        "null",
    };
    // Each required key missing in turn.
    const QByteArray members[] = {R"("id": "i")", R"("date": 0)", R"("amount": 1)", R"("balance": 1)",
                                  R"("account": "A")", R"("type": "T")", R"("details": [])", R"("merchant": "M")",
                                  R"("sourceFile": "s")", R"("page": 1)"};
    // Leaves out one of the ten members at a time, giving ten records of nine keys. The rest are
    // sound, so the absent key is the only reason to refuse the record.
    for (const QByteArray &left : members) {
        QByteArrayList kept;
        for (const QByteArray &m : members) {
            if (m != left)
                kept.append(m);
        }
        records.append("{" + kept.join(", ") + "}");
    }
    for (const QByteArray &record : std::as_const(records)) {
        // The record second in its list; alone in a list that replaces an earlier value; in a
        // list that a later value replaces.
        for (const QByteArray &file : {"{\"transactions\": [" + good + "}, " + record + ", " + good + "}]}",
                                       "{\"transactions\": 5, \"transactions\": [" + record + "]}",
                                       "{\"transactions\": [" + record + "], \"transactions\": null}"}) {
            QString streamedError, treeError;
            const auto streamed = SavedState::fromJson(file, &streamedError);
            const auto parsed = JsonValue::parse(file);
            if (!parsed) {
                // Beyond what JSON numbers may hold ("1e400"): not JSON for either reader.
                EXPECT_FALSE(streamed) << file.constData();
                EXPECT_TRUE(streamedError.contains(u"JSON")) << streamedError.toStdString();
                continue;
            }
            // The tree reader is the yardstick here: no outcome is written down for each record,
            // only that both readers accept or both refuse, and that accepted states are equal.
            const auto tree = SavedState::fromJson(*parsed, &treeError);
            ASSERT_EQ(streamed.has_value(), tree.has_value())
                << file.constData() << "\n" << streamedError.toStdString() << " / " << treeError.toStdString();
            if (streamed) {
                EXPECT_EQ(*streamed, *tree) << file.constData();
            } else {
                // The record stands alone in the file that begins with 5, so a failure there names
                // transaction 1; in the first file it follows a good record and is transaction 2.
                // The third file must not get here at all, because its final null replaces the
                // list and counts as an absent key.
                EXPECT_TRUE(streamedError.startsWith(file.startsWith("{\"transactions\": 5") ? u"transaction 1: "
                                                                                        : u"transaction 2: "))
                    << streamedError.toStdString();
                // Something must follow the number, so a failure without a reason of its own would
                // be caught.
                EXPECT_FALSE(streamedError.endsWith(u": ")) << streamedError.toStdString();
            }
        }
    }
}

TEST(SavedState, ALongListReadsInOrderAndTheFirstFailureInTheFileIsReported)
{
    // Long lists are decoded in runs of records apart from the parse: what comes back must
    // still be the list in the file's order, and of several bad records the first.
    const auto record = [](int i) {
        // Each arg() fills every place of the lowest marker left, so id, amount and second detail
        // all take i: record 12 is "r12" with -12.25. Neighbouring records differ, which makes a
        // swapped or repeated run visible. The date starts again after 400 records.
        return uR"j({"id": "r%1", "date": %2, "amount": -%1.25, "balance": 3, "account": "A (%3)", "type": "T",
            "details": ["d", "%1"], "merchant": "M%4", "sourceFile": "a.pdf", "page": 2})j"_qs
            .arg(i)
            .arg(731289600 + 86400 * (i % 400))
            .arg(i % 7)
            .arg(i % 50)
            .toUtf8();
    };
    const int count = 5000;
    // Builds the list with some records swapped out. The map's keys count from 0 and the messages
    // from 1, so a bad record at 2500 is reported as transaction 2501.
    const auto file = [&](const std::map<int, QByteArray> &replaced) {
        QByteArrayList items;
        for (int i = 0; i < count; ++i)
            items.append(replaced.contains(i) ? replaced.at(i) : record(i));
        return "{\"rulesVersion\": 6, \"transactions\": [" + items.join(",\n") + "]}";
    };
    const QByteArray noAmount = R"({"id": "x", "date": 0, "balance": 1, "account": "A", "type": "T", "details": [],
        "merchant": "M", "sourceFile": "s", "page": 1})";

    QString error;
    const QByteArray whole = file({});
    const auto read = SavedState::fromJson(whole, &error);
    ASSERT_TRUE(read) << error.toStdString();
    ASSERT_EQ(read->transactions.size(), count);
    // Compares the 5,000 records with the tree reader's list, which catches a wrong order that the
    // size alone would not.
    EXPECT_EQ(*read, *SavedState::fromJson(*JsonValue::parse(whole)));

    // Apart from the first, each case holds several bad records far apart, so a later one may well
    // be decoded before an earlier one. The lowest position must win whatever order the map lists
    // them in: with 4200 and 100 bad, transaction 101 is named.
    const struct {
        std::map<int, QByteArray> replaced;
        QString error;
    } cases[] = {
        {{{4999, noAmount}}, u"transaction 5000: the key \"amount\" is missing"_qs},
        {{{2500, noAmount}, {2600, "{}"}, {4500, noAmount}}, u"transaction 2501: the key \"amount\" is missing"_qs},
        {{{4200, noAmount}, {100, R"({"id": 1})"}}, u"transaction 101: \"id\" is not text"_qs},
        {{{2100, noAmount}, {4000, "7"}}, u"transaction 2101: the key \"amount\" is missing"_qs},
        {{{3000, "[]"}, {4500, noAmount}}, u"transaction 3001: a transaction is not an object"_qs},
    };
    for (const auto &c : cases) {
        const QByteArray bytes = file(c.replaced);
        EXPECT_FALSE(SavedState::fromJson(bytes, &error));
        EXPECT_EQ(error, c.error);
        QString treeError;
        EXPECT_FALSE(SavedState::fromJson(*JsonValue::parse(bytes), &treeError));
        EXPECT_EQ(treeError, c.error);
    }

    // Cut off inside the list, with runs of records already being decoded.
    const QByteArray cut = whole.left(whole.size() * 2 / 3);
    // The records before the cut are sound, so the only thing to report is that the text itself is
    // not complete JSON.
    EXPECT_FALSE(SavedState::fromJson(cut, &error));
    EXPECT_TRUE(error.contains(u"JSON")) << error.toStdString();
    // A later list replaces a long one that failed.
    const QByteArray replaced = file({{3000, noAmount}}).chopped(1) + R"(, "transactions": [)" + record(1) + "]}";
    // chopped(1) took off the closing brace so that a second "transactions" key could follow. The
    // bad record at 3000 belongs to the replaced list, so its error must not outlive it, and only
    // the one record of the second list is left.
    const auto later = SavedState::fromJson(replaced, &error);
    ASSERT_TRUE(later) << error.toStdString();
    EXPECT_EQ(later->transactions.size(), 1);
}

TEST(SavedState, BothReadersTakeOneWholeByteOrderMarkAndRefuseAStrayByte)
{
    const QByteArray file = R"({"transactions": []})";
    // One complete mark, EF BB BF, is skipped. Its last byte alone, its first two bytes, or a
    // second mark after the first must each make the text unreadable, in the tree parser and in
    // the state reader alike.
    for (const auto &[bytes, readable] : {std::pair{QByteArray("\xEF\xBB\xBF") + file, true},
                                          std::pair{QByteArray("\xBF") + file, false},
                                          std::pair{QByteArray("\xEF\xBB") + file, false},
                                          std::pair{QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF") + file, false}}) {
        const auto parsed = JsonValue::parse(bytes);
        EXPECT_EQ(parsed.has_value(), readable) << bytes.toHex().constData();
        EXPECT_EQ(SavedState::fromJson(bytes).has_value(), readable) << bytes.toHex().constData();
    }
}

TEST(SavedState, AFileReadInPiecesIsCheckedAsAWhole)
{
    // A large file is read and checked in pieces of a few megabytes: characters that straddle
    // where the pieces meet must count as whole, whether they are sound or broken.
    const qsizetype mb4 = qsizetype(4) << 20;
    // Pads the text so that the given bytes fall across the 4 MB and 8 MB marks. The four bytes of
    // the smile lie two on each side of the first, the three of the euro sign one before and two
    // after the second. These offsets have to agree with where the reader's pieces meet; if the
    // piece size changes, move them too, or the test passes without trying a split character.
    const auto file = [&](const QByteArray &at4, const QByteArray &at8, const QByteArray &tail) {
        QByteArray bytes = R"({"sources": {"a": ")";
        bytes += QByteArray(mb4 - 2 - bytes.size(), 'x') + at4;   // begins two bytes before 4 MB
        bytes += QByteArray(2 * mb4 - 1 - bytes.size(), 'y') + at8;   // one byte before 8 MB
        return bytes + QByteArray(1000, 'z') + tail + "\"}}";
    };
    const QByteArray smile = "\xF0\x9F\x98\x80";
    const QByteArray euro = "\xE2\x82\xAC";
    // A zero byte is valid UTF-8, so it gets a JSON error rather than the encoding one. It is
    // built with a length of 1 because a plain literal would end before it.
    const struct {
        QByteArray bytes;
        QString error;   // empty: readable
    } cases[] = {
        {file(smile, euro, ""), {}},
        {file(smile, "\xE2\x82" "y", ""), u"it is not UTF-8 text"_qs},
        {file("\x80\x80\x80\x80", euro, ""), u"it is not UTF-8 text"_qs},
        {file(smile, euro, QByteArray("\0", 1)), u"it is not valid JSON: it holds a zero byte"_qs},
        {file(smile, euro, "\xFF"), u"it is not UTF-8 text"_qs},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(u"w.json"_qs);
    for (const auto &c : cases) {
        QFile out(path);
        // The same path serves each case, so the earlier content is cut off first, and close()
        // below flushes the bytes before the reader opens the file.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.bytes);
        out.close();
        QString error, wholeError;
        const auto read = readWorkspaceFileAt(path, &error);
        const auto whole = SavedState::fromJson(c.bytes, &wholeError);
        EXPECT_EQ(read.has_value(), c.error.isEmpty()) << error.toStdString();
        EXPECT_EQ(error, c.error);
        // Whether a case is read or refused, the pieces and the whole must agree, in the state
        // here and in the message below.
        EXPECT_EQ(read, whole);
        EXPECT_EQ(error, wholeError);
    }
    QString error;
    // A file that is not there is also a failure with a reason, not an empty state.
    EXPECT_FALSE(readWorkspaceFileAt(dir.filePath(u"none.json"_qs), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(SavedState, AFileThatIsNotJsonTextIsUnreadable)
{
    QString error;
    // The bytes FF and FE never occur in UTF-8, so the text is refused even though its JSON
    // structure is complete.
    EXPECT_FALSE(SavedState::fromJson(QByteArray("{\"sources\": {\"a\": \"\xff\xfe\"}}"), &error));
    EXPECT_TRUE(error.contains(u"UTF-8")) << error.toStdString();
    // A complete document followed by a zero byte and more.
    EXPECT_FALSE(SavedState::fromJson(QByteArray("{}\0{\"x\": 1}", 11), &error));
    // The length of 11 given above takes in the zero byte and what follows. Without it the array
    // would end at "{}", which reads as a valid empty state.
    EXPECT_TRUE(error.contains(u"JSON")) << error.toStdString();
    EXPECT_FALSE(SavedState::fromJson(QByteArray("{} x"), &error));
    // C3 A9 is the UTF-8 form of é, so bytes past ASCII are fine as long as they form whole
    // characters, in keys as well as in values.
    const auto accented = SavedState::fromJson(QByteArray("{\"sources\": {\"Caf\xc3\xa9.pdf\": \"/x\"}}"));
    ASSERT_TRUE(accented);
    EXPECT_TRUE(accented->sources.contains(u"Café.pdf"_qs));
}
