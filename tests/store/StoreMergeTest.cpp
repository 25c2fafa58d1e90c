/*
 * Checks what the store ends up with after statement files are imported, read again, relabelled or
 * undone: transactions, ids, per-file records, user choices, rows and messages. The tests lay out
 * files in an ImportScenario, drive the store through importURLs, reloadAll or relabel, and then
 * compare its state, and in places the copy on disk, with expected values. Much depends on content
 * ids: category choices and check marks are keyed by transaction id, so they survive a merge only
 * if the id stays or the store moves them to the new one. A new import and a re-read follow
 * different rules: reloadAll may refuse a file whose contents have changed, while importURLs
 * merges it.
 */
#include "support/ImportTesting.h"
#include "support/StoreAccess.h"
#include "support/StoreScenario.h"
#include "support/SyntheticWorkspace.h"
#include "store/DataFolder.h"
#include "store/ContentIds.h"

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::testing;

namespace {

const QDate march1(2024, 3, 1);

// Collapses repeats and ignores order, so comparing its size with the list's length shows whether
// an id occurs twice.
QSet<QString> idsOf(const QList<Transaction> &list)
{
    QSet<QString> ids;
    for (const Transaction &t : list)
        ids.insert(t.id);
    return ids;
}

// Keeps the store's own order, which callers rely on when they pick a transaction by position,
// such as [40] or now[1].
QList<Transaction> heldUnder(const Store &store, const QString &source)
{
    QList<Transaction> list;
    for (const Transaction &t : store.state().transactions) {
        if (t.sourceFile == source)
            list.append(t);
    }
    return list;
}

} // namespace

// Runs each case in a new scenario and compares the whole message list, so an extra, missing or
// reordered line fails too.
TEST(StoreMerge, SummaryLineAndFileMessages)
{
    struct Case {
        const char *name;
        QList<ParsedStatement> files;
        // Warnings are reported in two ways. A file without transactions gets one line with its
        // warnings joined by spaces, which leaves a trailing space when there are none. A file
        // that did yield transactions gets one line per warning, each starting with the file name.
        QStringList expected;
    };
    // The files with rows share dates from March 1, but their numbering starts at 1 and at 100, so
    // 70 days and 50 days give 120 different transactions with no overlap to merge away.
    const QList<Case> cases = {
        {"nothing read",
         {statement(u"empty.pdf"_qs, {}, {u"Page 1: unreadable"_qs, u"No rows"_qs})},
         {u"Nothing was imported into “Main”."_qs, u"empty.pdf: no transactions found. Page 1: unreadable No rows"_qs}},
        {"nothing read, no warnings",
         {statement(u"empty.pdf"_qs, {})},
         {u"Nothing was imported into “Main”."_qs, u"empty.pdf: no transactions found. "_qs}},
        {"two clean files",
         {statement(u"a.pdf"_qs, days(march1, 70)), statement(u"b.pdf"_qs, days(march1, 50, 100))},
         {u"Imported 120 transactions into “Main” from 2 file(s). Every balance checked out."_qs}},
        {"one file with warnings",
         {statement(u"a.pdf"_qs, days(march1, 70), {u"Checking (0773): off by $1.00"_qs, u"Row 4: no date"_qs}),
          statement(u"b.pdf"_qs, days(march1, 50, 100))},
         {u"Imported 120 transactions into “Main” from 2 file(s). 1 file(s) didn't fully check out — see Statements."_qs,
          u"a.pdf: Checking (0773): off by $1.00"_qs, u"a.pdf: Row 4: no date"_qs}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ImportScenario s;
        QStringList paths;
        // The index puts each file in a folder of its own while the file name, which the messages
        // quote, stays as the case gives it.
        for (qsizetype i = 0; i < c.files.size(); ++i)
            paths.append(s.file(QString::number(i) + u'/' + c.files[i].fileName, c.files[i]));
        s.store->importURLs(paths);

        EXPECT_EQ(s.store->importMessages(), c.expected);
        // One undo step per import, even when several files were read or nothing was merged.
        EXPECT_EQ(s.h.undoStack.count(), 1);
        EXPECT_EQ(s.h.undoStack.text(0), u"Import"_qs);
        EXPECT_FALSE(s.store->isImporting());
        // Written, also when nothing was merged.
        ASSERT_TRUE(savedOnDisk(*s.store).has_value());
        EXPECT_EQ(savedOnDisk(*s.store)->transactions, s.store->state().transactions);
        EXPECT_EQ(s.store->rows().size(), s.store->state().transactions.size());
    }
}

// Imports one path twice: first without a period in the statement, so the record has to take it
// from the transactions, then with one.
TEST(StoreMerge, SourceInfoRecordsWhatTheReadingFound)
{
    ImportScenario s;
    ParsedStatement st = statement(u"March.pdf"_qs, days(march1, 3), {u"Checking (0773): off"_qs});
    // A second account in the same file. The record lists both by name, Bills before Checking,
    // although the first transaction belongs to Checking.
    st.transactions[1].account = u"Bills (0001)"_qs;
    const QString path = s.file(u"March.pdf"_qs, st);
    s.store->importURLs({path});

    SourceInfo info = s.store->state().sourceInfo.value(u"March.pdf"_qs);
    EXPECT_EQ(info.periodStart, march1);
    // Three transactions on successive days from March 1 end on March 3, which is two days after
    // the start.
    EXPECT_EQ(info.periodEnd, march1.addDays(2));
    EXPECT_EQ(info.count, 3);
    EXPECT_EQ(info.accounts, (QStringList{u"Bills (0001)"_qs, u"Checking (0773)"_qs}));
    EXPECT_EQ(info.warnings, st.warnings);
    EXPECT_EQ(info.checkedAt, s.h.clock);
    EXPECT_EQ(info.fileHash, DataFolder::fileHash(path));
    EXPECT_FALSE(info.note.has_value());
    EXPECT_EQ(s.store->state().sources.value(u"March.pdf"_qs), path);

    // A statement's own period wins over its transactions' dates.
    st.periodStart = QDate(2024, 2, 15);
    st.periodEnd = QDate(2024, 3, 14);
    // Same path and same transactions, now with a stated period of February 15 to March 14. It
    // reaches past the dates March 1 to 3 on both sides, so neither end can come from the
    // transactions by chance.
    s.setContent(path, st);
    s.store->importURLs({path});
    info = s.store->state().sourceInfo.value(u"March.pdf"_qs);
    EXPECT_EQ(info.periodStart, QDate(2024, 2, 15));
    EXPECT_EQ(info.periodEnd, QDate(2024, 3, 14));
}

// Covers the guard on re-reading: what the path now holds is compared with what the store holds
// under that source, and too few matches leave the held transactions untouched.
TEST(StoreMerge, RereadRefusesAFileThatNowHoldsMostlyOtherTransactions)
{
    struct Case {
        int held;
        int matching;
        bool merged;
    };
    // The first two cases sit on either side of the limit: 5 of 10 is still merged, 4 of 10 is
    // skipped. A single held transaction that is gone gives 0 of 1 and is skipped as well.
    for (const Case c : {Case{10, 5, true}, Case{10, 4, false}, Case{1, 0, false}, Case{10, 10, true}}) {
        SCOPED_TRACE(::testing::Message() << c.matching << " of " << c.held);
        ImportScenario s;
        const QString path = s.file(u"March.pdf"_qs, statement(u"March.pdf"_qs, days(march1, c.held)));
        s.store->importURLs({path});
        const QList<Transaction> before = s.store->state().transactions;
        const SourceInfo infoBefore = s.store->state().sourceInfo.value(u"March.pdf"_qs);

        // The first `matching` transactions stay, the rest are new ones on later days.
        QList<Transaction> now = days(march1, c.matching);
        // Numbering from 500 and starting 40 days later keeps these clear of the held ones. The
        // total stays at c.held, so only the share of matches differs between cases, not the size
        // of the file.
        now += days(march1.addDays(40), c.held - c.matching, 500);
        // The warning is there to tell the outcomes apart: a merged file must count as not
        // checking out, while a skipped one must not mention it.
        s.setContent(path, statement(u"March.pdf"_qs, now, {u"Checking (0773): off"_qs}));
        s.store->reloadAll();

        const QStringList messages = s.store->importMessages();
        const SourceInfo info = s.store->state().sourceInfo.value(u"March.pdf"_qs);
        if (c.merged) {
            EXPECT_EQ(messages.value(0), QStringLiteral("Imported %1 transactions into “Main” from 1 file(s). "
                                                        "1 file(s) didn't fully check out — see Statements.")
                                             .arg(c.held));
            // The expected ids are computed from the new content alone, so old transactions that
            // the file no longer holds must be gone.
            EXPECT_EQ(idsOf(s.store->state().transactions), idsOf(withContentIDs(now)));
            EXPECT_FALSE(info.note.has_value());
        } else {
            const QString skipped = QStringLiteral(
                "March.pdf: skipped. The file at %1 now holds different transactions (%2 of %3 match), probably a "
                "newer download saved under the same name. To add it, use Add Statements; you'll be asked which "
                "account it's from.")
                                        .arg(path)
                                        .arg(c.matching)
                                        .arg(c.held);
            // The file's own warnings are not reported for a skipped file.
            EXPECT_EQ(messages, (QStringList{u"Nothing was imported into “Main”. 1 file(s) skipped."_qs, skipped}));
            EXPECT_EQ(s.store->state().transactions, before);
            EXPECT_EQ(info.note, u"The file at this path has been replaced by a different download, so it can't be "
                                 "read again. Its transactions here are unchanged."_qs);
            // With the note removed, the record must equal the earlier one. Taking over the new
            // file's warnings, period or hash would describe transactions that the store does not
            // hold.
            SourceInfo withoutNote = info;
            withoutNote.note.reset();
            EXPECT_EQ(withoutNote, infoBefore);
        }
    }
}

// Starts from a state that has transactions and a path but no SourceInfo, so the note about the
// skipped file needs a new record to sit in.
TEST(StoreMerge, SkippedRereadWithoutRecordMakesOneFromTheHeldTransactions)
{
    ImportScenario s;
    SavedState state;
    // This state is set directly and not imported, so the ids are made here.
    state.transactions = withContentIDs(statement(u"Old.pdf"_qs, days(march1, 4)).transactions);
    state.transactions[2].account = u"Bills (0001)"_qs;
    const QString path = s.file(u"Old.pdf"_qs, statement(u"Old.pdf"_qs, days(march1.addDays(90), 4)));
    // The file lies 90 days after the held transactions, so 0 of 4 match and the re-read is
    // skipped.
    state.sources.insert(u"Old.pdf"_qs, path);
    bw::testing::StoreAccess::setState(*s.store, state);
    s.store->reloadAll();

    const SourceInfo info = s.store->state().sourceInfo.value(u"Old.pdf"_qs);
    EXPECT_EQ(info.count, 4);
    // March 1 to 4 are the dates of the held transactions; the file's own would start 90 days
    // later.
    EXPECT_EQ(info.periodStart, march1);
    EXPECT_EQ(info.periodEnd, march1.addDays(3));
    EXPECT_EQ(info.accounts, (QStringList{u"Bills (0001)"_qs, u"Checking (0773)"_qs}));
    EXPECT_EQ(info.checkedAt, s.h.clock);
    // The file now at the path is not the one these transactions came from, so its hash must not
    // be recorded as theirs.
    EXPECT_FALSE(info.fileHash.has_value());
    EXPECT_TRUE(info.note.has_value());
}

// An unchanged file must give the same ids in the same order. Otherwise the choice and the check
// mark made between the two readings would point at nothing.
TEST(StoreMerge, ReadingAgainKeepsIdsChoicesAndCheckMarks)
{
    ImportScenario s;
    const QString path = s.file(u"March.pdf"_qs, statement(u"March.pdf"_qs, days(march1, 6)));
    s.store->importURLs({path});
    const QList<Transaction> first = s.store->state().transactions;
    s.store->setCategory(u"Travel"_qs, {first[0].id});
    s.store->setChecked({first[1].id}, true);

    s.store->reloadAll();
    EXPECT_EQ(s.store->state().transactions, first);
    EXPECT_EQ(s.store->state().overrides.value(first[0].id), u"Travel"_qs);
    EXPECT_TRUE(s.store->state().checked.contains(first[1].id));
    EXPECT_EQ(s.store->importMessages(),
              QStringList{u"Imported 6 transactions into “Main” from 1 file(s). Every balance checked out."_qs});
}

// Replaces all three transactions by two others, which leaves the two category choices without a
// match. The third transaction had no choice and is not counted.
TEST(StoreMerge, ChangedFileImportedAgainReplacesAndCountsLostChoices)
{
    for (const bool withUndo : {true, false}) {
        SCOPED_TRACE(withUndo ? "with undo" : "without undo");
        ImportScenario s;
        // Without an undo stack the message must not send the user to Undo Import.
        if (!withUndo)
            s.store->setUndoStack(nullptr);
        const QString path = s.file(u"March.pdf"_qs, statement(u"March.pdf"_qs, days(march1, 3)));
        s.store->importURLs({path});
        const QList<Transaction> first = s.store->state().transactions;
        s.store->setCategory(u"Travel"_qs, {first[0].id, first[1].id});

        // The same path now holds another statement: a new import always merges it.
        s.setContent(path, statement(u"March.pdf"_qs, days(march1.addDays(60), 2, 50)));
        // None of the three old transactions is in the file now, so reloadAll would skip it.
        // Importing the path again replaces them under the same source name.
        s.store->importURLs({path});
        EXPECT_EQ(s.store->state().transactions.size(), 2);
        EXPECT_EQ(s.store->state().overrides.size(), 2);   // the choices themselves stay
        const QString orphans = u"2 category choice(s) you made no longer match a transaction."_qs;
        EXPECT_EQ(s.store->importMessages().constLast(),
                  withUndo ? orphans + u" Use Edit ▸ Undo Import to put things back."_qs : orphans);
        if (withUndo) {
            // A single step back is enough, because the second import is the last thing done.
            s.h.undoStack.undo();
            EXPECT_EQ(s.store->state().transactions, first);
        }
    }
}

// Relabelling reads the file again under a new institution or account, which can change every id.
// Choices and check marks move to the new ids only if the file still holds the same transactions
// as before.
TEST(StoreMerge, CarriesChoicesOverWhenOnlyTheIdsChanged)
{
    const BankCSVLabel macu{u"MACU"_qs, u"Checking (0773)"_qs};
    struct Case {
        const char *name;
        BankCSVLabel relabel;
        QByteArray laterFile;   // empty: the file stays as it is
        // Whether the ids come out the same. They use the institution and the account's number, so
        // MACU with Bills (0773) keeps those of MACU with Checking (0773), while Harbor CU changes
        // them.
        bool idsKept;
        // Whether choices and check marks are found on the transactions afterwards, under kept or
        // new ids.
        bool carried;
    };
    const QByteArray threeRows = bankExport({{u"3/1/2024"_qs, u"Coffee"_qs, u"-4.50"_qs},
                                             {u"3/2/2024"_qs, u"Fuel"_qs, u"-40.00"_qs},
                                             {u"3/2/2024"_qs, u"Payroll"_qs, u"900.00"_qs}});
    // The last two cases change the file as well as the label. An added fourth row, or Fuel at
    // -41.00 where it was -40.00, stops the carrying for all rows, including those that did not
    // change.
    const QList<Case> cases = {
        {"another institution", {u"Harbor CU"_qs, u"Checking (0773)"_qs}, {}, false, true},
        {"another name, same account id", {u"MACU"_qs, u"Bills (0773)"_qs}, {}, true, true},
        {"one transaction more", {u"Harbor CU"_qs, u"Checking (0773)"_qs},
         threeRows + "3/5/2024,Rent,-700.00\n", false, false},
        {"one amount differs", {u"Harbor CU"_qs, u"Checking (0773)"_qs},
         bankExport({{u"3/1/2024"_qs, u"Coffee"_qs, u"-4.50"_qs},
                     {u"3/2/2024"_qs, u"Fuel"_qs, u"-41.00"_qs},
                     {u"3/2/2024"_qs, u"Payroll"_qs, u"900.00"_qs}}),
         false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ImportScenario s;
        const QString path = writeFile(s.path(u"export.csv"_qs), threeRows);
        // Giving the label with the import merges the file at once; without one a bank CSV waits
        // in pendingLabels.
        s.store->importURLs({path}, macu);
        const QList<Transaction> first = s.store->state().transactions;
        ASSERT_EQ(first.size(), 3);
        s.store->setCategory(u"Travel"_qs, {first[0].id, first[1].id, first[2].id});
        s.store->setChecked({first[1].id}, true);

        if (!c.laterFile.isEmpty())
            writeFile(path, c.laterFile);
        s.store->relabel(u"export.csv"_qs, c.relabel);

        EXPECT_EQ(s.store->label(u"export.csv"_qs), c.relabel);
        const QList<Transaction> now = heldUnder(*s.store, u"export.csv"_qs);
        EXPECT_EQ(idsOf(now) == idsOf(first), c.idsKept);
        if (c.carried) {
            for (const Transaction &t : now)
                EXPECT_EQ(s.store->state().overrides.value(t.id), u"Travel"_qs) << t.id.toStdString();
            // The whole set is compared, so when the ids change the old one must be gone and not
            // merely joined by the new one.
            EXPECT_EQ(s.store->state().checked, QSet<QString>{now[1].id});
            EXPECT_FALSE(s.store->importMessages().constLast().contains(u"no longer match"_qs));
        } else {
            for (const Transaction &t : now)
                EXPECT_FALSE(s.store->state().overrides.contains(t.id)) << t.id.toStdString();
            // All three choices count as lost, also those on rows whose date, name and amount are
            // unchanged.
            EXPECT_EQ(s.store->importMessages().constLast(),
                      u"3 category choice(s) you made no longer match a transaction. "
                      "Use Edit ▸ Undo Import to put things back."_qs);
        }
    }
}

// A transaction found in two files is held once and moves to the file imported later, keeping its
// id and so its category.
TEST(StoreMerge, OverlappingStatementsHoldEachTransactionOnceUnderTheLaterFile)
{
    ImportScenario s;
    // January–February, then February–March, then a file that holds only February.
    const QString early = s.file(u"JanFeb.pdf"_qs, statement(u"JanFeb.pdf"_qs, days(QDate(2024, 1, 1), 60)));
    // Numbering from 31 on January 31 continues the first file's count, where January 1 is 1. The
    // 30 days up to February 29 therefore have the same content, and the same ids, in both files.
    const QString late = s.file(u"FebMar.pdf"_qs, statement(u"FebMar.pdf"_qs, days(QDate(2024, 1, 31), 60, 31)));
    s.store->importURLs({early});
    // Position 40 is February 10, inside the overlap, so the next import moves this transaction to
    // FebMar.pdf.
    const QString febID = heldUnder(*s.store, u"JanFeb.pdf"_qs)[40].id;
    s.store->setCategory(u"Travel"_qs, {febID});
    s.store->importURLs({late});

    const QList<Transaction> &all = s.store->state().transactions;
    // The files hold 60 each and share 30, which makes 90. JanFeb.pdf keeps January 1 to 30 and
    // FebMar.pdf has all of its 60.
    EXPECT_EQ(all.size(), 90);
    EXPECT_EQ(idsOf(all).size(), 90);
    EXPECT_EQ(heldUnder(*s.store, u"JanFeb.pdf"_qs).size(), 30);
    EXPECT_EQ(heldUnder(*s.store, u"FebMar.pdf"_qs).size(), 60);
    EXPECT_EQ(s.store->state().overrides.value(febID), u"Travel"_qs);
    EXPECT_TRUE(idsOf(heldUnder(*s.store, u"FebMar.pdf"_qs)).contains(febID));

    // A statement all of whose transactions came again elsewhere is forgotten.
    const QString feb = s.file(u"Feb.pdf"_qs, statement(u"Feb.pdf"_qs, days(QDate(2024, 1, 1), 30)));
    // This file holds January 1 to 30, exactly what was left under JanFeb.pdf, which now has no
    // transactions and must lose both its path and its record.
    s.store->importURLs({feb});
    EXPECT_FALSE(s.store->state().sources.contains(u"JanFeb.pdf"_qs));
    EXPECT_FALSE(s.store->state().sourceInfo.contains(u"JanFeb.pdf"_qs));
    EXPECT_EQ(s.sourcesOf().size(), 2);
}

// The files are passed with b.pdf first, so the expected order cannot come from the order of
// import.
TEST(StoreMerge, OrdersByDateThenSourceNameKeepingEqualOnesInOrder)
{
    ImportScenario s;
    QList<Transaction> b = days(march1, 1);
    b += days(march1, 1, 7);   // two on March 1 in b.pdf: 1 then 7
    const QString pb = s.file(u"b.pdf"_qs, statement(u"b.pdf"_qs, b));
    const QString pa = s.file(u"a.pdf"_qs, statement(u"a.pdf"_qs, days(march1, 2, 20)));
    s.store->importURLs({pb, pa});

    QStringList order;
    for (const Transaction &t : s.store->state().transactions)
        order.append(t.sourceFile + u' ' + t.merchant);
    // Date goes first: SHOP 21 of a.pdf is on March 2 and comes last despite its file name. On
    // March 1 a.pdf precedes b.pdf, and within b.pdf SHOP 1 stays before SHOP 7.
    EXPECT_EQ(order, (QStringList{u"a.pdf SHOP 20"_qs, u"b.pdf SHOP 1"_qs, u"b.pdf SHOP 7"_qs, u"a.pdf SHOP 21"_qs}));
}

TEST(StoreMerge, AccountRenamesApplyBeforeTheIds)
{
    ImportScenario s;
    SavedState state;
    // The key is the institution and the account's number, the same pair that begins a transaction
    // id. The new name keeps 0773, so the ids still start with MACU|0773.
    state.accountRenames.insert(u"MACU|0773"_qs, u"Household Checking (0773)"_qs);
    bw::testing::StoreAccess::setState(*s.store, state);
    const QString path = s.file(u"March.pdf"_qs, statement(u"March.pdf"_qs, days(march1, 2)));
    s.store->importURLs({path});

    for (const Transaction &t : s.store->state().transactions) {
        EXPECT_EQ(t.account, u"Household Checking (0773)"_qs);
        EXPECT_TRUE(t.id.startsWith(u"MACU|0773|2024-03-0"_qs)) << t.id.toStdString();
    }
    EXPECT_EQ(s.store->state().sourceInfo.value(u"March.pdf"_qs).accounts,
              QStringList{u"Household Checking (0773)"_qs});
}

// Follows two unrelated statements with one file name through import and re-reading, then brings
// in a third that does belong to the first.
TEST(StoreMerge, DifferentStatementsOfTheSameFileNameAreBothKept)
{
    ImportScenario s;
    const QString apple = s.file(u"apple/Statement.pdf"_qs,
                                 statement(u"Statement.pdf"_qs, days(march1, 3, 1, u"Apple Card"_qs, u"Apple Card"_qs)));
    const QString self = s.file(u"self/Statement.pdf"_qs,
                                statement(u"Statement.pdf"_qs, days(march1, 4, 1, u"Self Visa (4411)"_qs, u"Self"_qs)));
    s.store->importURLs({apple});
    s.store->importURLs({self});

    EXPECT_EQ(s.store->state().transactions.size(), 7);
    // The first file keeps the plain name and the second is stored with a number added. Both the
    // paths and the transactions use these names, so neither file overwrites the other.
    EXPECT_EQ(s.store->state().sources,
              (QMap<QString, QString>{{u"Statement.pdf"_qs, apple}, {u"Statement (2).pdf"_qs, self}}));
    EXPECT_EQ(heldUnder(*s.store, u"Statement (2).pdf"_qs).size(), 4);
    EXPECT_EQ(s.store->state().sourceInfo.value(u"Statement (2).pdf"_qs).count, 4);

    // Re-reading reads each path under its own name again: nothing is skipped or moved.
    const QList<Transaction> before = s.store->state().transactions;
    s.store->reloadAll();
    EXPECT_EQ(s.store->state().transactions, before);
    EXPECT_EQ(s.store->importMessages().constFirst(),
              u"Imported 7 transactions into “Main” from 2 file(s). Every balance checked out."_qs);

    // The same statement again, or an overlapping one of the same account from another
    // folder, still replaces what is kept under the name.
    const QString copy = s.file(u"copy/Statement.pdf"_qs,
                                statement(u"Statement.pdf"_qs, days(march1.addDays(1), 3, 2, u"Apple Card"_qs, u"Apple Card"_qs)));
    // Holds March 2 to 4 of the Apple Card, numbered 2 to 4, and so shares two transactions with
    // the March 1 to 3 already held. That overlap makes it a newer version of the same statement
    // and not a third one.
    s.store->importURLs({copy});
    EXPECT_EQ(s.store->state().sources.value(u"Statement.pdf"_qs), copy);
    EXPECT_EQ(heldUnder(*s.store, u"Statement.pdf"_qs).size(), 3);
    // March 1 dropped out and March 4 came in, so Apple Card still has 3 and, with the 4 from
    // Self, the total stays at 7.
    EXPECT_EQ(s.store->state().transactions.size(), 7);
}

TEST(StoreMerge, TwoStatementsOfOneNameInOneBatch)
{
    ImportScenario s;
    // Different statements: both kept. The first in path order keeps the name.
    const QString a = s.file(u"a/statement.pdf"_qs, statement(u"statement.pdf"_qs, days(march1, 2)));
    const QString b = s.file(u"b/statement.pdf"_qs, statement(u"statement.pdf"_qs, days(march1.addDays(30), 2, 9)));
    // Passed in reverse on purpose: a/ must still get the plain name, so the outcome does not
    // depend on the order in which files were picked.
    s.store->importURLs({b, a});
    EXPECT_EQ(s.store->state().sources,
              (QMap<QString, QString>{{u"statement.pdf"_qs, a}, {u"statement (2).pdf"_qs, b}}));

    // Copies of one statement: the later path replaces the earlier.
    ImportScenario t;
    const QString c = t.file(u"a/statement.pdf"_qs, statement(u"statement.pdf"_qs, days(march1, 2)));
    const QString d = t.file(u"b/statement.pdf"_qs, statement(u"statement.pdf"_qs, days(march1, 2)));
    t.store->importURLs({c, d});
    EXPECT_EQ(t.store->state().sources, (QMap<QString, QString>{{u"statement.pdf"_qs, d}}));
    EXPECT_EQ(t.store->state().transactions.size(), 2);
}

// Undo takes back the transactions but not the answer to which account a file belongs to, so the
// user need not give it twice.
TEST(StoreMerge, UndoPutsTheWorkspaceBackButKeepsTheLabels)
{
    ImportScenario s;
    const QString csv = writeFile(s.path(u"export.csv"_qs),
                                  bankExport({{u"3/1/2024"_qs, u"Coffee"_qs, u"-4.50"_qs}}));
    s.store->importURLs({csv});
    // Imported without a label, the file is only queued here; finishLabeling is what merges it.
    ASSERT_EQ(s.store->pendingLabels(), QStringList{csv});
    const BankCSVLabel label{u"Harbor CU"_qs, u"Checking"_qs};
    s.store->finishLabeling({{csv, label}}, std::nullopt);
    ASSERT_EQ(s.store->state().transactions.size(), 1);

    s.h.undoStack.undo();
    EXPECT_TRUE(s.store->state().transactions.isEmpty());
    EXPECT_EQ(s.store->state().bankCSVLabels.value(csv), label);
    // The copy on disk must agree, or the label would be lost the next time the workspace is
    // loaded.
    EXPECT_EQ(savedOnDisk(*s.store)->bankCSVLabels.value(csv), label);
}

// A merge may update the rows without building them all anew. This compares its result with a full
// rebuild after a mix of changes that touch old rows, new rows and changed ids.
TEST(StoreMerge, RowsAfterAnImportAreThoseARebuildGives)
{
    ImportScenario s;
    const QString csv = writeFile(s.path(u"export.csv"_qs), bankExport({{u"3/1/2024"_qs, u"COFFEE"_qs, u"-4.50"_qs},
                                                                       {u"3/2/2024"_qs, u"PAYROLL"_qs, u"900.00"_qs}}));
    const QString early = s.file(u"Feb.pdf"_qs, statement(u"Feb.pdf"_qs, days(QDate(2024, 2, 1), 20)));
    s.store->importURLs({csv, early}, BankCSVLabel{u"MACU"_qs, u"Checking"_qs});
    const QList<Transaction> first = s.store->state().transactions;
    // One choice is on a PDF transaction and one on a CSV transaction, whose id changes with the
    // relabelling below.
    s.store->setCategory(u"Travel"_qs, {first[0].id, heldUnder(*s.store, u"export.csv"_qs)[0].id});
    s.store->updateRules({CategoryRule(u"Coffee"_qs, {u"COFFEE"_qs}), CategoryRule(u"Shops"_qs, {u"SHOP"_qs})});

    // New transactions among the old, a choice carried to new ids, an overlap taken over.
    const QString late = s.file(u"FebMar.pdf"_qs, statement(u"FebMar.pdf"_qs, days(QDate(2024, 2, 15), 30, 15)));
    // Runs from February 15 to March 15. It takes over the six days to February 20 from Feb.pdf
    // and puts new rows around the two CSV rows of March 1 and 2.
    s.store->importURLs({late});
    s.store->relabel(u"export.csv"_qs, BankCSVLabel{u"Harbor CU"_qs, u"Checking"_qs});

    // A copy taken before the rebuild, which replaces the store's rows; read afterwards, the
    // comparison would be of the rebuilt rows with themselves.
    const QList<Row> merged = s.store->rows();
    bw::testing::StoreAccess::rebuild(*s.store);
    EXPECT_EQ(merged, s.store->rows());
    ASSERT_EQ(merged.size(), s.store->state().transactions.size());
    // The last row is from March 15 and came with the later import, so its category shows that the
    // rules were applied to merged rows too.
    EXPECT_EQ(merged.constLast().category, u"Shops"_qs);
}

// Compares a search index carried through a merge with one made from nothing for the same state.
// The two must find the same positions for every search.
TEST(StoreMerge, ALargeImportAmongTheRowsIsSearchedAsAFreshIndexSearchesIt)
{
    // Merged on a worker, in ranges, its rows indexed by the merge from the index before.
    ImportScenario s(false);
    bw::testing::StoreAccess::setState(*s.store, importedWorkspace(15000));
    bw::testing::StoreAccess::rebuild(*s.store);
    s.store->setSearch(u"SHOP 1"_qs);
    // Has to run before the import: asking for the positions makes the index that the merge then
    // starts from.
    const QList<qsizetype> beforeImport = s.store->filteredPositions();   // the index of the rows before
    const QString big = s.file(u"Big.pdf"_qs, statement(u"Big.pdf"_qs, days(QDate(2022, 6, 1), 14000)));
    s.store->importURLs({big});
    // Here the import goes on after importURLs returns, unlike in the other tests, so the state
    // may be read only once it has finished.
    ASSERT_TRUE(waitUntil([&] { return !s.store->isImporting(); }));
    // 15000 and 14000 add up without loss, so no transaction of the new file coincides with one
    // already there.
    ASSERT_EQ(s.store->state().transactions.size(), 29000);

    StoreHarness fresh;
    auto again = storeWith(fresh, s.store->state());
    // SHOP 13999 looks for a row near the end of the imported file, while SHOP 1 also had matches
    // before the import, so both old and new rows are searched.
    for (const QString &search : {u"SHOP 1"_qs, u"SHOP 13999"_qs, u"DINING"_qs, u"X"_qs}) {
        s.store->setSearch(search);
        again->setSearch(search);
        EXPECT_EQ(s.store->filteredPositions(), again->filteredPositions()) << search.toStdString();
    }
    EXPECT_FALSE(beforeImport.isEmpty());
    EXPECT_EQ(s.store->rows(), again->rows());
}
