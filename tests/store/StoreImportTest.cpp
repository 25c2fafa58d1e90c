/*
 * Drives the store's import path from a list of file paths to merged workspace state. Paths are
 * searched for statement files, bank CSV files without a known label park the batch until
 * finishLabeling answers, and the reader's results are then merged as one undo step. Most tests
 * put a recording fake in place of the reader, so they can check which files were read and hold
 * back or delay a read. With ImportScenario s(false) importURLs returns while reading goes on, and
 * those tests must wait for isImporting to turn false before they look at the result.
 */
#include "support/ExpandingPdf.h"
#include "support/StoreAccess.h"
#include "support/ImportTesting.h"
#include "support/StatementPdf.h"

#include "store/DataFolder.h"

#include <QCryptographicHash>
#include <QDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace bw;
using namespace bw::testing;

namespace {

const QDate march1(2024, 3, 1);
const QString noneFound = u"No PDF or CSV statements found."_qs;
// The label most tests answer with. The store keeps labels under the full path of the CSV file,
// not under its file name.
const BankCSVLabel macuChecking{u"MACU"_qs, u"Checking"_qs};

// Holds two data rows, which the transaction counts below rely on: together with a two-day PDF a
// test expects 2 + 2 = 4. Appending a line gives the same path other bytes, which is how a changed
// export is imitated.
const QByteArray twoRows = bankExport({{u"3/1/2024"_qs, u"Coffee"_qs, u"-4.50"_qs},
                                       {u"3/2/2024"_qs, u"Payroll"_qs, u"900.00"_qs}});

} // namespace

// The tree mixes files that must be picked up with near misses, and the fake's record of calls
// shows which ones reached the reader.
TEST(StoreImport, FindsStatementFilesInFoldersAtAnyDepth)
{
    ImportScenario s;
    const ParsedStatement one = statement(u"x.pdf"_qs, days(march1, 1));
    // The extension is matched without regard to case, and hidden folders are searched as well.
    const QString upper = s.file(u"in/STATEMENT.PDF"_qs, one);
    const QString hidden = s.file(u"in/.hidden/deep/export.CSV"_qs, one);
    const QString single = s.file(u"single.pdf"_qs, one);
    // The last suffix decides, so a name that merely contains .pdf is passed over. A file called
    // just .pdf has nothing before its dot and is not taken for a statement either.
    s.file(u"in/notes.pdf.txt"_qs, one);
    s.file(u"in/scan.png"_qs, one);
    s.file(u"in/.pdf"_qs, one);
    // A link back up the tree is not followed, and a pipe is never opened.
    ASSERT_TRUE(QFile::link(s.path(u"in"_qs), s.path(u"in/loop"_qs)));
    // Nobody opens this pipe for writing, so a blocking open for reading would hang the test
    // instead of failing it.
    ASSERT_EQ(mkfifo(QFile::encodeName(s.path(u"in/pipe.pdf"_qs)).constData(), 0600), 0);

    // Naming a file directly does not get it past the filter: the .txt file is dropped here too,
    // and the missing path is skipped without stopping the others.
    s.store->importURLs({s.path(u"in"_qs), s.path(u"missing.pdf"_qs), single, s.path(u"in/notes.pdf.txt"_qs)});
    // The expected list is in path order: the dot of .hidden sorts before the S of STATEMENT.PDF,
    // and in/ before single.pdf.
    EXPECT_EQ(s.fake->calledPaths(), (QStringList{hidden, upper, single}));
    // The three files come from the same one-day statement, yet they count as 1 + 1 + 1 = 3
    // transactions: equal rows in different files are not folded together.
    EXPECT_EQ(s.store->importMessages().constFirst(),
              u"Imported 3 transactions into “Main” from 3 file(s). Every balance checked out."_qs);
}

TEST(StoreImport, NothingFoundSaysSoAndChangesNothing)
{
    ImportScenario s;
    writeFile(s.path(u"docs/readme.txt"_qs), "hello");
    writeFile(s.path(u"docs/photo.jpg"_qs), "jpg");
    s.store->importURLs({s.path(u"docs"_qs), s.path(u"nowhere"_qs)});
    EXPECT_EQ(s.store->importMessages(), QStringList{noneFound});
    EXPECT_EQ(s.h.undoStack.count(), 0);
    // No saved state on disk means that an import without a find does not even write the workspace
    // file.
    EXPECT_FALSE(savedOnDisk(*s.store).has_value());

    // A re-read of a workspace without statements, or whose files have gone.
    s.store->setImportMessages({});
    // A reload starts from the files the workspace has recorded. The messages were cleared first,
    // so the one checked next must come from this call.
    s.store->reloadAll();
    EXPECT_EQ(s.store->importMessages(), QStringList{noneFound});

    const QString path = s.file(u"March.pdf"_qs, statement(u"March.pdf"_qs, days(march1, 2)));
    s.store->importURLs({path});
    // The workspace still records the path as a source, so the reload has something to look for
    // and finds it gone.
    ASSERT_TRUE(QFile::remove(path));
    s.store->reloadAll();
    EXPECT_EQ(s.store->importMessages(), QStringList{noneFound});
    // The one step is the successful import; a reload that finds no files adds none.
    EXPECT_EQ(s.h.undoStack.count(), 1);
}

// One CSV file without a label holds back the whole batch, including the PDF that needs no answer.
// Later steps change the CSV file's bytes to show when the store asks again.
TEST(StoreImport, BankExportsWaitForALabelUnlessTheFileIsTheOneLabelled)
{
    ImportScenario s;
    const QString pdf = s.file(u"March.pdf"_qs, statement(u"March.pdf"_qs, days(march1, 2)));
    const QString csv = writeFile(s.path(u"export.csv"_qs), twoRows);

    s.store->importURLs({pdf, csv});
    // The parked batch lists both files, while pendingLabels names just the one the user must
    // answer for. The empty call list below shows that no reading starts before the answer.
    EXPECT_EQ(bw::testing::StoreAccess::pendingImport(*s.store), (QStringList{pdf, csv}));
    EXPECT_EQ(s.store->pendingLabels(), QStringList{csv});
    EXPECT_TRUE(s.fake->calledPaths().isEmpty());

    // Answers are keyed by full path. Passing no target leaves the import in the current
    // workspace.
    s.store->finishLabeling({{csv, macuChecking}}, std::nullopt);
    EXPECT_TRUE(s.store->pendingLabels().isEmpty());
    EXPECT_TRUE(bw::testing::StoreAccess::pendingImport(*s.store).isEmpty());
    EXPECT_EQ(s.store->state().bankCSVLabels.value(csv), macuChecking);
    // The same label is reached by the name of the source, which is what the user sees, as well as
    // by the path used above.
    EXPECT_EQ(s.store->label(u"export.csv"_qs), macuChecking);
    // Two days from the PDF and two rows from the CSV file make 4.
    EXPECT_EQ(s.store->state().transactions.size(), 4);

    // The same bytes again: not asked about.
    s.store->importURLs({csv});
    EXPECT_TRUE(s.store->pendingLabels().isEmpty());

    // Changed: asked about on import, never on a re-read.
    writeFile(csv, twoRows + "3/3/2024,Rent,-700.00\n");
    // The extra row changes the file's content, so the stored label no longer settles the matter
    // and the question comes back.
    s.store->importURLs({csv});
    EXPECT_EQ(s.store->pendingLabels(), QStringList{csv});
    // An empty answer gives up this import. The stored label stays, and the reload that follows
    // uses it to read the changed file without asking.
    s.store->finishLabeling({}, std::nullopt);
    s.store->reloadAll();
    EXPECT_TRUE(s.store->pendingLabels().isEmpty());
    // The reload picked up the added row: 2 from the PDF and now 3 from the CSV file.
    EXPECT_EQ(s.store->state().transactions.size(), 5);

    // A default label replaces the stored one of a changed file.
    writeFile(csv, twoRows);
    const BankCSVLabel harbor{u"Harbor CU"_qs, u"Bills (0773)"_qs};
    // A label passed along with the import answers for the CSV files in it, so nothing is parked
    // although the bytes changed again.
    s.store->importURLs({csv}, harbor);
    EXPECT_EQ(s.store->state().bankCSVLabels.value(csv), harbor);
    EXPECT_EQ(s.store->knownInstitutions(), (QStringList{u"Harbor CU"_qs, u"MACU"_qs}));
}

// A label can outlive an import that found no transactions. The path then has a label but no
// recorded source, and new content there is read under that label without a question.
TEST(StoreImport, LabelOfAPathWithoutStatementIsTrusted)
{
    ImportScenario s;
    // A header without data rows can be read but yields no transactions.
    const QString csv = writeFile(s.path(u"export.csv"_qs), "Date,Description,Amount\n");
    s.store->importURLs({csv}, macuChecking);
    ASSERT_TRUE(s.store->state().sources.isEmpty());   // nothing was found in it

    writeFile(csv, twoRows);
    // Empties the fake's record, so the calls taken below belong to the second import alone.
    s.fake->takeCalls();
    s.store->importURLs({csv});
    EXPECT_TRUE(s.store->pendingLabels().isEmpty());
    const QList<ReadCall> calls = s.fake->takeCalls();
    ASSERT_EQ(calls.size(), 1);
    // The label reached the reader although this import was started without one.
    EXPECT_EQ(calls[0].label, macuChecking);
    EXPECT_EQ(s.store->state().transactions.size(), 2);
}

// Leaving a CSV file out of the answer drops that file and not the batch around it.
TEST(StoreImport, DismissingTheSheetImportsWhatNeededNoLabel)
{
    ImportScenario s;
    const QString pdf = s.file(u"March.pdf"_qs, statement(u"March.pdf"_qs, days(march1, 2)));
    const QString a = writeFile(s.path(u"a.csv"_qs), twoRows);
    const QString b = writeFile(s.path(u"b.csv"_qs), twoRows);
    s.store->importURLs({pdf, a, b});
    // Just b gets a label. The PDF never needed one, so both are read and a is left out.
    s.store->finishLabeling({{b, macuChecking}}, std::nullopt);
    EXPECT_EQ(s.fake->calledPaths(), (QStringList{pdf, b}));

    s.fake->takeCalls();
    // Here the unlabelled file is the whole batch, so dismissing the question leaves nothing to
    // read and clears what was parked.
    s.store->importURLs({a});
    s.store->finishLabeling({}, std::nullopt);
    EXPECT_TRUE(s.fake->calledPaths().isEmpty());
    EXPECT_TRUE(bw::testing::StoreAccess::pendingImport(*s.store).isEmpty());
    // Still the one step from the first import; the dismissed one adds none.
    EXPECT_EQ(s.h.undoStack.count(), 1);
}

// Sources are keyed by name, so files that share one need distinct names or they would replace
// each other. The label is added first, and a number follows if that name is taken too.
TEST(StoreImport, LabelledExportsOfOneFileNameGetNamesOfTheirOwn)
{
    ImportScenario s;
    QStringList paths;
    int day = 1;
    // The folders are given as c, a, b, which is not their sorted order, so the names handed out
    // show which order was used.
    for (const char *folder : {"c", "a", "b"}) {
        // The day goes up with each file, giving 3/1, 3/2 and 3/3, so the three files differ in
        // content and not just in path.
        paths.append(writeFile(s.path(QString::fromLatin1(folder) + u"/export.csv"_qs),
                               bankExport({{QStringLiteral("3/%1/2024").arg(day++), u"Coffee"_qs, u"-4.50"_qs}})));
    }
    // paths[0] lies in folder c and keeps the plain name because it was found first; a and b
    // follow with the longer names.
    s.store->importURLs(paths, BankCSVLabel{u"MACU"_qs, u"Checking"_qs});

    // In the order found, not the order read.
    EXPECT_EQ(s.store->state().sources,
              (QMap<QString, QString>{{u"export.csv"_qs, paths[0]},
                                      {u"export – MACU Checking.csv"_qs, paths[1]},
                                      {u"export – MACU Checking 2.csv"_qs, paths[2]}}));
    // Each keeps its name when read again, and the sheet offers its label under it.
    s.store->reloadAll();
    // Had the reload worked the names out afresh and let two of them meet, fewer than three
    // sources would be left.
    EXPECT_EQ(s.store->state().sources.size(), 3);
    EXPECT_EQ(s.store->label(u"export – MACU Checking 2.csv"_qs), (BankCSVLabel{u"MACU"_qs, u"Checking"_qs}));
    EXPECT_FALSE(s.store->label(u"unknown.csv"_qs).has_value());
}

// A relabel reads the one file again and replaces its rows, as a single undo step.
TEST(StoreImport, RelabelReadsOneFileAgainUnderItsName)
{
    ImportScenario s;
    const QString csv = writeFile(s.path(u"export.csv"_qs), twoRows);
    s.store->importURLs({csv}, macuChecking);
    const SavedState before = s.store->state();
    const int steps = s.h.undoStack.count();

    // A name that belongs to no source changes nothing: the state stays equal and no undo step
    // appears.
    s.store->relabel(u"nothing.csv"_qs, BankCSVLabel{u"Harbor CU"_qs, u"Checking"_qs});
    EXPECT_EQ(s.store->state(), before);
    EXPECT_EQ(s.h.undoStack.count(), steps);

    s.fake->takeCalls();
    s.store->relabel(u"export.csv"_qs, BankCSVLabel{u"Harbor CU"_qs, u"Savings"_qs});
    const QList<ReadCall> calls = s.fake->takeCalls();
    ASSERT_EQ(calls.size(), 1);
    // The file is read under the source name it already had, so its rows replace the earlier ones
    // instead of standing beside them.
    EXPECT_EQ(calls[0].sourceName, u"export.csv"_qs);
    EXPECT_EQ(s.store->knownAccounts(u"Harbor CU"_qs), QStringList{u"Savings"_qs});
    // The rows moved over with the new label. If the earlier ones had stayed, the old institution
    // would still list an account.
    EXPECT_TRUE(s.store->knownAccounts(u"MACU"_qs).isEmpty());
    EXPECT_EQ(s.h.undoStack.count(), steps + 1);
}

// The lists offered for labelling come from the transactions themselves: sorted, without repeats,
// and with names that differ in case kept apart.
TEST(StoreImport, KnownInstitutionsAndAccounts)
{
    StoreHarness h;
    auto store = storeWith(h, QList<Transaction>{
        txn("1", march1, "-1", u"X"_qs, u"Savings (0001)"_qs),
        txn("2", march1, "-1", u"X"_qs, u"Checking (0773)"_qs),
        txn("3", march1, "-1", u"X"_qs, u"Checking (0773)"_qs),
        txn("4", march1, "-1", u"X"_qs, u"Visa"_qs, u"Harbor CU"_qs),
        txn("5", march1, "-1", u"X"_qs, u"Apple Card"_qs, std::nullopt),
        txn("6", march1, "-1", u"X"_qs, u"Other"_qs, u"macu"_qs),
    });
    // Transaction 5 has no institution, so its account name stands in for one. The two spellings
    // in capitals and small letters stay separate entries.
    EXPECT_EQ(store->knownInstitutions(), (QStringList{u"Apple Card"_qs, u"Harbor CU"_qs, u"MACU"_qs, u"macu"_qs}));
    // Transactions 2 and 3 share an account, which is listed once. The account of transaction 6 is
    // missing because its institution is spelled in small letters.
    EXPECT_EQ(store->knownAccounts(u"MACU"_qs), (QStringList{u"Checking (0773)"_qs, u"Savings (0001)"_qs}));
    EXPECT_TRUE(store->knownAccounts(u"Nowhere"_qs).isEmpty());
}

TEST(StoreImport, FileHashIsTheSha256OfTheBytes)
{
    QTemporaryDir dir;
    // The expected text is the well-known SHA-256 digest of the three bytes abc, in lower-case
    // hex.
    EXPECT_EQ(DataFolder::fileHash(writeFile(dir.filePath(u"abc.pdf"_qs), "abc")),
              u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_qs);
    // A missing file and a folder both give no hash rather than the hash of empty content, so
    // neither can be mistaken for an empty file.
    EXPECT_FALSE(DataFolder::fileHash(dir.filePath(u"missing.pdf"_qs)).has_value());
    EXPECT_FALSE(DataFolder::fileHash(dir.path()).has_value());
}

// Completion order is turned round on purpose, so the messages come out in path order only if the
// results are put back in order before merging.
TEST(StoreImport, FilesOfABatchAreReadInParallelAndMergedInPathOrder)
{
    ImportScenario s(false);
    QStringList paths;
    for (int i = 0; i < 6; ++i) {
        const QString name = QStringLiteral("%1.pdf").arg(i);
        // The warning w gives every file a line of its own in the messages, and the order of those
        // lines is what the test reads. The delays run from 60 for 0.pdf down to 10 for 5.pdf.
        paths.append(s.file(name, statement(name, days(march1, 1, i + 1), {u"w"_qs})));
        // The first paths take longest, so they finish last.
        s.fake->delays.insert(paths.last(), 60 - 10 * i);
    }
    s.store->importURLs(paths);
    EXPECT_TRUE(s.store->isImporting());
    ASSERT_TRUE(waitUntil([&] { return !s.store->isImporting(); }));

    // A warning is enough to keep a file from counting as checked out, hence 6 of 6 in the
    // summary.
    QStringList expected{u"Imported 6 transactions into “Main” from 6 file(s). 6 file(s) didn't fully check out — see Statements."_qs};
    for (int i = 0; i < 6; ++i)
        expected.append(QStringLiteral("%1.pdf: w").arg(i));
    EXPECT_EQ(s.store->importMessages(), expected);
}

// isImporting covers all batches under way, so it must stay true when the first of two has merged,
// and undo must stay blocked for as long.
TEST(StoreImport, ImportingHoldsWhileAnyBatchIsRead)
{
    ImportScenario s(false);
    const QString a = s.file(u"a.pdf"_qs, statement(u"a.pdf"_qs, days(march1, 1)));
    const QString b = s.file(u"b.pdf"_qs, statement(u"b.pdf"_qs, days(march1, 2, 10)));
    // A gated read waits for one release of the gate, so the test decides when a batch may finish.
    s.fake->gated = {a, b};

    s.store->importURLs({a});
    s.store->importURLs({b});
    EXPECT_EQ(bw::testing::StoreAccess::batchesReading(*s.store), 2);

    s.fake->gate.release();   // one of the two finishes
    ASSERT_TRUE(waitUntil([&] { return bw::testing::StoreAccess::batchesReading(*s.store) == 1; }));
    EXPECT_TRUE(s.store->isImporting());
    // Index and state are both recorded, since a refused undo must move neither the stack nor the
    // data.
    const int index = s.h.undoStack.index();
    const SavedState merged = s.store->state();
    s.h.undoStack.undo();   // refused while the other batch is read
    EXPECT_EQ(s.h.undoStack.index(), index);
    EXPECT_EQ(s.store->state(), merged);

    s.fake->gate.release();
    ASSERT_TRUE(waitUntil([&] { return !s.store->isImporting(); }));
    // One transaction from a.pdf and two from b.pdf, merged as two separate steps, one per batch.
    EXPECT_EQ(s.store->state().transactions.size(), 3);
    EXPECT_EQ(s.h.undoStack.count(), 2);
}

// Two batches with different targets overlap here. The store must not change workspaces under the
// first, so the second is put off until the first has merged.
TEST(StoreImport, AnswerForAnotherWorkspaceWaitsForTheBatchBeingRead)
{
    ImportScenario s(false);
    const QString pdf = s.file(u"March.pdf"_qs, statement(u"March.pdf"_qs, days(march1, 3)));
    const QString csv = writeFile(s.path(u"export.csv"_qs), twoRows);
    // Just the PDF is held. The CSV file can be read as soon as its turn comes.
    s.fake->gated = {pdf};

    s.store->importURLs({pdf});   // being read into the first workspace
    s.store->importURLs({csv});   // parked for its label
    ASSERT_EQ(s.store->pendingLabels(), QStringList{csv});
    s.store->finishLabeling({{csv, macuChecking}}, ImportTarget::newWorkspace(u"Business"_qs));

    // Nothing may change workspaces now: the answer waits, the sheet closes.
    EXPECT_TRUE(s.store->pendingLabels().isEmpty());
    EXPECT_EQ(s.store->workspaceID(), workspaceId(1));
    // The one batch is the PDF's. The answered batch is waiting and does not count as being read.
    EXPECT_EQ(bw::testing::StoreAccess::batchesReading(*s.store), 1);

    s.fake->gate.release();
    // Importing can be false for a moment between the two batches, so the change of workspace is
    // part of the condition. The second wait then covers the reading of the CSV file.
    ASSERT_TRUE(waitUntil([&] { return !s.store->isImporting() && s.store->workspaceID() != workspaceId(1); }));
    ASSERT_TRUE(waitUntil([&] { return !s.store->isImporting(); }));

    // The first batch went where it was started, the labelled file into the new workspace.
    EXPECT_EQ(s.store->workspaces().constLast().name, u"Business"_qs);
    EXPECT_EQ(s.store->state().sources.keys(), QStringList{u"export.csv"_qs});
    EXPECT_EQ(s.store->state().bankCSVLabels.value(csv), macuChecking);
    // The store now holds the new workspace, so the result of the first batch can be checked only
    // in the first workspace's file.
    QFile first(*bw::testing::StoreAccess::workspaceFilePath(*s.store, workspaceId(1)));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    const auto firstState = SavedState::fromJson(first.readAll());
    ASSERT_TRUE(firstState.has_value());
    EXPECT_EQ(firstState->sources.keys(), QStringList{u"March.pdf"_qs});
}

// A batch remembers the workspace it was started for, and its result is written to that
// workspace's file if the store has moved on.
TEST(StoreImport, BatchMergesIntoTheWorkspaceItWasStartedFor)
{
    ImportScenario s(false);
    const QString pdf = s.file(u"March.pdf"_qs, statement(u"March.pdf"_qs, days(march1, 3)));
    s.fake->gated = {pdf};
    s.store->importURLs({pdf});

    // Whatever moved the store to another workspace meanwhile, the batch stays out of it.
    s.store->setWorkspaceID(workspaceId(2));
    // An empty state makes a stray merge visible: a single transaction in it would give the
    // mistake away.
    bw::testing::StoreAccess::setState(*s.store, SavedState());
    s.fake->gate.release();
    ASSERT_TRUE(waitUntil([&] { return !s.store->isImporting(); }));

    EXPECT_TRUE(s.store->state().transactions.isEmpty());
    // The merge went to a workspace that is not open, so the open one gets no undo step for it.
    EXPECT_EQ(s.h.undoStack.count(), 0);
    QFile first(*bw::testing::StoreAccess::workspaceFilePath(*s.store, workspaceId(1)));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(SavedState::fromJson(first.readAll())->transactions.size(), 3);
    EXPECT_EQ(s.store->importMessages().constFirst(),
              u"Imported 3 transactions into “Main” from 1 file(s). Every balance checked out."_qs);
}

// Runs once for an existing target and once for a new one. In both the store must stay where it is
// and read nothing, rather than import into the wrong workspace.
TEST(StoreImport, AnswerForAWorkspaceThatCannotBeOpenedImportsNothing)
{
    for (const bool existing : {true, false}) {
        SCOPED_TRACE(existing ? "existing" : "new");
        ImportScenario s;
        // A created workspace becomes the current one, which is why workspaceID gives the id of
        // the one just made.
        s.store->createWorkspace(u"Business"_qs);
        const QString business = s.store->workspaceID();
        s.store->createWorkspace(u"Home"_qs);
        // Home's changes cannot be saved, so the store cannot leave it.
        const QString homeFile = *bw::testing::StoreAccess::workspaceFilePath(*s.store, s.store->workspaceID());
        // A folder in place of the file makes writing fail, whatever rights the user running the
        // test has.
        ASSERT_TRUE(QFile::remove(homeFile) && QDir().mkpath(homeFile));
        const QString home = s.store->workspaceID();

        const QString pdf = s.file(u"March.pdf"_qs, statement(u"March.pdf"_qs, days(march1, 2)));
        const QString csv = writeFile(s.path(u"export.csv"_qs), twoRows);
        s.store->importURLs({pdf, csv});
        // The PDF needs no label but belongs to the same batch, so it is held back along with the
        // CSV file.
        s.store->finishLabeling({{csv, macuChecking}}, existing ? ImportTarget::existing(business)
                                                                : ImportTarget::newWorkspace(u"Taxes"_qs));

        EXPECT_EQ(s.store->workspaceID(), home);
        EXPECT_TRUE(s.store->state().transactions.isEmpty());
        EXPECT_TRUE(s.store->state().bankCSVLabels.isEmpty());
        // The target is settled before any file is read, so a refusal costs no reading.
        EXPECT_TRUE(s.fake->calledPaths().isEmpty());
        EXPECT_EQ(s.store->importMessages(),
                  QStringList{QStringLiteral("Nothing was imported into “%1”: that workspace couldn't be opened.")
                                  .arg(existing ? u"Business"_qs : u"Taxes"_qs)});
    }
}

// The merge runs on a worker from a copy of the state. An edit made meanwhile must survive the
// swap-in: the merge is made again on the edited state, and the import is still one step,
// after the edit's own.
TEST(StoreImport, EditMadeWhileABatchMergesIsKeptAndTheImportIsOneStep)
{
    ImportScenario s(false);
    int merges = 0;
    // The hook runs as a merge starts, which lets the test count merges and, further down, slip an
    // edit in between start and swap-in.
    s.onMergeStarted = [&] { ++merges; };
    const QString feb = s.file(u"Feb.pdf"_qs, statement(u"Feb.pdf"_qs, days(QDate(2024, 2, 1), 3)));
    s.store->importURLs({feb});
    ASSERT_TRUE(waitUntil([&] { return !s.store->isImporting(); }));
    EXPECT_EQ(merges, 1);   // nothing changed meanwhile: merged once
    ASSERT_EQ(s.store->rows().size(), 3);

    // The edits touch two different rows, the first and the last, so that losing either one shows.
    const QString edited = s.store->rows().constFirst().id();
    const QString checked = s.store->rows().constLast().id();
    const SavedState beforeEdit = s.store->state();
    merges = 0;
    // Edits are made during the first merge alone. Editing on every call would make each result
    // out of date again and the merge would be repeated without end.
    s.onMergeStarted = [&] {
        if (++merges > 1)
            return;
        // Undo would put back a state the merge did not start from: it waits for the merge.
        s.h.undoStack.undo();
        EXPECT_EQ(s.store->state(), beforeEdit);
        s.store->setCategory(u"Travel"_qs, {edited});
        s.store->setChecked({checked}, true);
    };
    const int stepsBefore = s.h.undoStack.count();
    const QString march = s.file(u"March.pdf"_qs, statement(u"March.pdf"_qs, days(march1, 2, 10)));
    s.store->importURLs({march});
    ASSERT_TRUE(waitUntil([&] { return !s.store->isImporting(); }));

    // The first merge started from the state before the edit and was dropped; the second started
    // from the edited one.
    EXPECT_EQ(merges, 2);
    // Old and new data together: 3 + 2 = 5 transactions, the category, the check mark and both
    // sources. The same test is applied to memory, to the file and to the state after redo.
    const auto holdsEverything = [&](const SavedState &state) {
        return state.transactions.size() == 5 && state.overrides.value(edited) == u"Travel"_qs
            && state.checked.contains(checked) && state.sources.size() == 2;
    };
    EXPECT_TRUE(holdsEverything(s.store->state()));
    ASSERT_EQ(s.store->rows().size(), 5);
    EXPECT_EQ(s.store->rows().constFirst().category, u"Travel"_qs);
    EXPECT_EQ(s.store->importMessages().constFirst(),
              u"Imported 2 transactions into “Main” from 1 file(s). Every balance checked out."_qs);
    // The file is polled because the import can be over before its save has reached the disk.
    ASSERT_TRUE(waitUntil([&] {
        const auto disk = savedOnDisk(*s.store);
        return disk && holdsEverything(*disk);
    }));

    // The edit's two steps, then the import as one.
    ASSERT_EQ(s.h.undoStack.count(), stepsBefore + 3);
    EXPECT_EQ(s.h.undoStack.undoText(), u"Import"_qs);
    // Undoing the import must take away its 2 transactions and leave both edits, which were made
    // while it ran.
    s.h.undoStack.undo();
    EXPECT_EQ(s.store->state().transactions.size(), 3);
    EXPECT_EQ(s.store->state().overrides.value(edited), u"Travel"_qs);
    EXPECT_TRUE(s.store->state().checked.contains(checked));
    EXPECT_EQ(s.store->rows().size(), 3);
    EXPECT_EQ(s.h.undoStack.undoText(), u"Check"_qs);
    // Two more undos take back the check and the category, ending at exactly the state recorded
    // before the edit.
    s.h.undoStack.undo();
    s.h.undoStack.undo();
    EXPECT_EQ(s.store->state(), beforeEdit);
    s.h.undoStack.redo();
    s.h.undoStack.redo();
    s.h.undoStack.redo();
    EXPECT_TRUE(holdsEverything(s.store->state()));
}

// Uses the real readers instead of the fake: one PDF runs into the memory limit while the files
// beside it are imported as usual.
TEST(StoreImport, APdfThatCannotBeReadWithinItsLimitsCostsOnlyItsOwnStatement)
{
    if (!pdfReadingHasMemoryLimit)
        GTEST_SKIP() << "no memory limit in this build";
    // The real readers, PDFs in helpers: a decompression bomb among ordinary statements.
    StoreHarness h;
    StoreEnvironment env = h.environment();
    // 256 shifted by 20 bits is 268,435,456 bytes, or 256 MiB. The limit has to be set before the
    // environment is moved into the store.
    env.reader.pdfReader.memoryLimit = qint64(256) << 20;
    env.synchronousReading = false;
    Store store(std::move(env));
    store.setWorkspaceID(workspaceId(1));
    bw::testing::StoreAccess::rebuild(store);

    const QString folder = h.dir.filePath(u"files"_qs);
    writeFile(folder + u"/bomb.pdf"_qs, test::expandingStreamPdf(20'000));
    test::StatementPdfBuilder self;
    // The figures agree, 0.00 + 7.00 = 7.00, so this statement checks out and the summary can say
    // that every balance did.
    self.lines(40, 60, {"Self Visa Credit Card", "CREDIT CARD NUMBER *4321", "Previous balance $0.00",
                        "New balance $7.00", "Transactions", "01/06/2024 DINER $7.00"});
    ASSERT_TRUE(self.save(folder + u"/self.pdf"_qs));
    // The running balance fits as well: 95.50 + 900.00 = 995.50.
    writeFile(folder + u"/export.csv"_qs, "Date,Description,Amount,Balance\n3/1/2024,Coffee,-4.50,95.50\n"
                                           "3/2/2024,Payroll,900.00,995.50\n");

    // The label goes in with the folder, so the CSV file does not park the batch.
    store.importURLs({folder}, macuChecking);
    ASSERT_TRUE(waitUntil([&] { return !store.isImporting(); }));
    // One transaction from the card statement and two from the CSV file make 3. The failed PDF is
    // left out of the file count and gets a line of its own.
    EXPECT_EQ(store.importMessages(),
              (QStringList{u"Imported 3 transactions into “Main” from 2 file(s). Every balance checked out."_qs,
                           u"bomb.pdf: no transactions found. This PDF couldn't be read: it needs more memory than a statement should."_qs}));
    EXPECT_EQ(store.state().transactions.size(), 3);
}
