/*
 * Checks how a batch of read statements is merged into a saved state, and the messages made from
 * the record of that merge. mergeReadings takes the state, the readings, a flag and the time, and
 * returns a new state, a record with one entry per file, and the origin of each transaction.
 * importMessages then works from the record alone, so its test builds one by hand. Transactions
 * are matched by their content ids, which hold no file name: that is why a category choice
 * survives when the same transactions arrive in another file.
 */
#include "support/ImportTesting.h"

#include "store/ContentIds.h"
#include "store/ImportMerge.h"

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::testing;

namespace {

// A fixed time, so nothing depends on when the tests run.
const QDateTime now(QDate(2024, 6, 1), QTime(12, 0), QTimeZone::utc());

// The last field is the hash of the path, padded to 64 hex digits. It depends on the path alone,
// so a reread of the same path with other transactions carries the same value.
ReadResult reading(const QString &path, const ParsedStatement &statement)
{
    return ReadResult{path, statement, QStringLiteral("%1").arg(qHash(path), 64, 16, QLatin1Char('0'))};
}

// The entry expected for a merged file. The name it is stored under differs from its own only when
// storedAs is given.
MergedFile merged(const QString &name, const QString &path, qsizetype transactions, qsizetype added,
                  qsizetype replaced, qsizetype takenOver, const QString &storedAs = {})
{
    MergedFile f;
    f.outcome = MergedFile::Outcome::Merged;
    f.fileName = name;
    f.sourceName = storedAs.isEmpty() ? name : storedAs;
    f.path = path;
    f.transactions = transactions;
    f.added = added;
    f.replaced = replaced;
    f.takenOver = takenOver;
    return f;
}

} // namespace

TEST(ImportMerge, RecordsWhatEveryFileOfTheBatchDid)
{
    const QDate jan1(2024, 1, 1);
    const QDate feb1(2024, 2, 1);
    // The starting state is built by a merge too, so its ids and sources have the form the second
    // merge will meet: 3 + 2 + 2 = 7 transactions.
    const MergeResult first = mergeReadings(
        SavedState(),
        {reading(u"/a/Jan.pdf"_qs, statement(u"Jan.pdf"_qs, days(jan1, 3))),
         reading(u"/apple/Statement.pdf"_qs,
                 statement(u"Statement.pdf"_qs, days(jan1, 2, 10, u"Apple Card"_qs, u"Apple Card"_qs))),
         reading(u"/a/Old.pdf"_qs, statement(u"Old.pdf"_qs, days(feb1, 2, 20)))},
        false, now);
    SavedState before = first.state;
    ASSERT_EQ(before.transactions.size(), 7);
    // The ids are computed the same way the merge does it, so the choices below attach to Jan 3
    // and Feb 1.
    const QString jan3 = withContentIDs(days(jan1, 3))[2].id;
    const QString feb1ID = withContentIDs(days(feb1, 1, 20))[0].id;
    before.overrides.insert(jan3, u"Coffee"_qs);
    before.overrides.insert(feb1ID, u"Travel"_qs);

    // Jan 1 and Jan 2 again, then Jan 10 with another amount.
    QList<Transaction> jan = days(jan1, 2);
    jan += days(jan1.addDays(9), 1, 50);
    const QList<ReadResult> batch = {
        reading(u"/a/Empty.pdf"_qs, statement(u"Empty.pdf"_qs, {}, {u"No rows"_qs})),
        // Jan 3 gone, Jan 10 new: its choice no longer matches anything.
        reading(u"/a/Jan.pdf"_qs, statement(u"Jan.pdf"_qs, jan, {u"off by $1.00"_qs})),
        // Another bank's statement of the same name is kept beside the first.
        reading(u"/self/Statement.pdf"_qs,
                statement(u"Statement.pdf"_qs, days(jan1, 2, 30, u"Self Visa (4411)"_qs, u"Self"_qs))),
        // Old.pdf's transactions again, under another name: Old.pdf is left with none.
        reading(u"/a/FebCopy.pdf"_qs, statement(u"FebCopy.pdf"_qs, days(feb1, 2, 20))),
    };
    const MergeResult result = mergeReadings(before, batch, false, now);

    MergedFile empty;
    empty.outcome = MergedFile::Outcome::Empty;
    empty.fileName = empty.sourceName = u"Empty.pdf"_qs;
    empty.path = u"/a/Empty.pdf"_qs;
    empty.warnings = {u"No rows"_qs};
    // Three transactions in the new reading, one of them new (Jan 10), and one held before that is
    // gone (Jan 3).
    MergedFile janFile = merged(u"Jan.pdf"_qs, u"/a/Jan.pdf"_qs, 3, 1, 1, 0);
    janFile.warnings = {u"off by $1.00"_qs};
    MergeRecord expected;
    // FebCopy.pdf counts its two transactions both as added and as taken over, since Old.pdf held
    // them. The new Statement.pdf takes over none and is stored as "Statement (2).pdf".
    expected.files = {empty, janFile,
                      merged(u"Statement.pdf"_qs, u"/self/Statement.pdf"_qs, 2, 2, 0, 0, u"Statement (2).pdf"_qs),
                      merged(u"FebCopy.pdf"_qs, u"/a/FebCopy.pdf"_qs, 2, 2, 0, 2)};
    expected.forgottenSources = {u"Old.pdf"_qs};
    // The choice on Jan 3 is the one that lost its transaction. Travel on Feb 1 still matches, now
    // through FebCopy.pdf.
    expected.newOrphans = 1;
    EXPECT_EQ(result.record, expected);
    EXPECT_EQ(result.record.filesMerged(), 3);
    // 3 + 2 + 2 from the merged files; the empty one adds nothing.
    EXPECT_EQ(result.record.transactionsMerged(), 7);
    // Empty.pdf has a warning as well, but only merged files count here, which leaves Jan.pdf.
    EXPECT_EQ(result.record.filesWithWarnings(), 1);

    EXPECT_EQ(result.state.sources.keys(),
              (QStringList{u"FebCopy.pdf"_qs, u"Jan.pdf"_qs, u"Statement (2).pdf"_qs, u"Statement.pdf"_qs}));
    // Jan 3, the two statements 2 each, FebCopy 2.
    EXPECT_EQ(result.state.transactions.size(), 9);
    EXPECT_EQ(result.state.overrides.value(feb1ID), u"Travel"_qs);
    // The state merged into is left as it was: an undo step holds it.
    EXPECT_EQ(before.transactions.size(), 7);
    EXPECT_TRUE(before.sources.contains(u"Old.pdf"_qs));
    // Each transaction's place before, or -1 for one the batch brought.
    ASSERT_EQ(result.origins.size(), result.state.transactions.size());
    for (qsizetype i = 0; i < result.origins.size(); ++i) {
        const qsizetype from = result.origins[i];
        // Where an origin is given, the transaction must be equal to the one at that place before,
        // id and all fields compared by ==.
        if (from >= 0) {
            EXPECT_EQ(before.transactions[from], result.state.transactions[i]);
        }
    }
    // All 7 transactions from the merged files count as brought by the batch, even Jan 1 and Jan
    // 2, which were there before. Only the two of the first Statement.pdf keep a place.
    EXPECT_EQ(std::count(result.origins.cbegin(), result.origins.cend(), -1), 7);
}

TEST(ImportMerge, ASkippedRereadChangesNoTransactionAndRecordsTheMatch)
{
    const QDate jan1(2024, 1, 1);
    const SavedState before = mergeReadings(SavedState(), {reading(u"/a/Jan.pdf"_qs, statement(u"Jan.pdf"_qs, days(jan1, 3)))},
                                            false, now)
                                  .state;
    // Jan 1 matches what is held; the three from March 1 on do not.
    QList<Transaction> other = days(jan1, 1);
    other += days(jan1.addDays(60), 3, 40);
    // With the flag set to true, a reread that matches only 1 of the 3 transactions held is
    // skipped instead of replacing them.
    const MergeResult result = mergeReadings(
        before, {reading(u"/a/Jan.pdf"_qs, statement(u"Jan.pdf"_qs, other, {u"off"_qs}))}, true, now);

    ASSERT_EQ(result.record.files.size(), 1);
    const MergedFile &file = result.record.files[0];
    EXPECT_EQ(file.outcome, MergedFile::Outcome::Skipped);
    EXPECT_EQ(file.held, 3);
    EXPECT_EQ(file.matching, 1);
    EXPECT_EQ(result.record.filesSkipped(), 1);
    EXPECT_EQ(result.record.filesMerged(), 0);
    EXPECT_EQ(result.state.transactions, before.transactions);
    // The state does change in one way: the source gets a note about the skipped reading.
    EXPECT_TRUE(result.state.sourceInfo.value(u"Jan.pdf"_qs).note.has_value());
}

// The store's own tests check each message through an import; here the order of files of
// every outcome in one batch, and which name a message uses.
TEST(ImportMerge, MessagesFollowTheRecordInFileOrder)
{
    MergedFile skipped;
    skipped.outcome = MergedFile::Outcome::Skipped;
    skipped.fileName = skipped.sourceName = u"Jan.pdf"_qs;
    skipped.path = u"/a/Jan.pdf"_qs;
    // A skipped file's warning shows up neither in the count of the summary nor in a line of its
    // own.
    skipped.warnings = {u"not counted"_qs};
    skipped.held = 3;
    skipped.matching = 1;
    MergedFile empty;
    empty.outcome = MergedFile::Outcome::Empty;
    empty.fileName = empty.sourceName = u"e.pdf"_qs;
    empty.warnings = {u"Page 1: unreadable"_qs, u"No rows"_qs};
    // Only this file was merged, so the summary's 4 transactions, 1 file and 1 warning all come
    // from it.
    MergedFile beside = merged(u"Statement.pdf"_qs, u"/self/Statement.pdf"_qs, 4, 4, 0, 0, u"Statement (2).pdf"_qs);
    beside.warnings = {u"Visa (4411): off by $1.00"_qs};

    MergeRecord record;
    record.files = {skipped, beside, empty};
    record.newOrphans = 2;

    // The summary comes first, then the files in record order, then the choices that lost their
    // transaction. The merged file goes by its stored name, "Statement (2).pdf", and the two
    // warnings of the empty file are joined by a space into one line.
    EXPECT_EQ(importMessages(record, u"Home"_qs, false),
              (QStringList{
                  u"Imported 4 transactions into “Home” from 1 file(s). 1 file(s) skipped. "
                  "1 file(s) didn't fully check out — see Statements."_qs,
                  u"Jan.pdf: skipped. The file at /a/Jan.pdf now holds different transactions (1 of 3 match), probably "
                  "a newer download saved under the same name. To add it, use Add Statements; you'll be asked which "
                  "account it's from."_qs,
                  u"Statement (2).pdf: Visa (4411): off by $1.00"_qs,
                  u"e.pdf: no transactions found. Page 1: unreadable No rows"_qs,
                  u"2 category choice(s) you made no longer match a transaction."_qs,
              }));
}
