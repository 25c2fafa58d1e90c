#include "support/ImportTesting.h"
#include "support/StoreAccess.h"
#include "support/WorkspaceFileFixtures.h"

#include "store/ContentIds.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::testing;

namespace {

// The three ways a workspace file is read: loading it, a batch merging into it after the
// store moved to another workspace, and a statement file moved into it.
enum class Entry { Load, ImportElsewhere, Move };
enum class Kind { Current, Older, Unreadable };

const QByteArray damaged = "{\"sources\": {";

// A current workspace file: one February statement.
QByteArray currentFile()
{
    SavedState s;
    s.transactions = withContentIDs(statement(u"Feb.pdf"_qs, days(QDate(2024, 2, 1), 2, 70)).transactions);
    s.sources = {{u"Feb.pdf"_qs, u"/statements/Feb.pdf"_qs}};
    return *s.toJson();
}

// March again, as the older file holds it (the same café transaction), and one more.
ParsedStatement march()
{
    QList<Transaction> list = {transaction(QDate(2024, 3, 5), "-12.5", u"BLUE MOOSE CAFE"_qs)};
    list += days(QDate(2024, 3, 9), 1, 30);
    return statement(u"March.pdf"_qs, list);
}

SavedState withApril()
{
    SavedState s;
    s.transactions = withContentIDs(statement(u"April.pdf"_qs, days(QDate(2024, 4, 1), 2, 50)).transactions);
    s.sources = {{u"April.pdf"_qs, u"/statements/April.pdf"_qs}};
    return s;
}

QSet<QString> idsOf(const SavedState &s)
{
    QSet<QString> ids;
    for (const Transaction &t : s.transactions)
        ids.insert(t.id);
    return ids;
}

} // namespace

TEST(WorkspaceFiles, EveryReaderSetsAsideAnUnreadableFileAndMigratesAnOlderOne)
{
    const qint64 seconds = QDateTime(QDate(2024, 6, 1), QTime(12, 0), QTimeZone::utc()).toSecsSinceEpoch();
    struct Case {
        Entry entry;
        Kind kind;
        qsizetype transactionsAfter;   // in the file afterwards, when it could be read
    };
    const QList<Case> cases = {
        {Entry::Load, Kind::Current, 2},          {Entry::Load, Kind::Older, 1},
        {Entry::Load, Kind::Unreadable, 0},       {Entry::ImportElsewhere, Kind::Current, 4},
        {Entry::ImportElsewhere, Kind::Older, 2}, {Entry::ImportElsewhere, Kind::Unreadable, 0},
        {Entry::Move, Kind::Current, 4},          {Entry::Move, Kind::Older, 3},
        {Entry::Move, Kind::Unreadable, 0},
    };
    for (const Case &c : cases) {
        const char *entryName = c.entry == Entry::Load ? "load" : c.entry == Entry::Move ? "move" : "import elsewhere";
        const char *kindName = c.kind == Kind::Current ? "current" : c.kind == Kind::Older ? "older" : "unreadable";
        SCOPED_TRACE(::testing::Message() << entryName << ", " << kindName);

        // The scenario's own store is current in workspace 1 without having read it: a batch it
        // starts merges into workspace 1's file once the store has moved on.
        ImportScenario s(false);
        StoreHarness &h = s.h;
        const QString target = c.entry == Entry::ImportElsewhere ? workspaceId(1) : workspaceId(2);
        const QByteArray bytes = c.kind == Kind::Current ? currentFile() : c.kind == Kind::Older ? olderFile : damaged;
        ASSERT_TRUE(writeBytes(workspacePath(h, target), bytes));

        QString told;
        std::unique_ptr<Store> store;
        switch (c.entry) {
        case Entry::Load:
            ASSERT_TRUE(writeIndex(h, {Workspace{target, u"Target"_qs}}));
            h.settings->setValue(u"workspace"_qs, target);
            store = h.makeStore();
            store->start();
            told = store->storageProblem().value_or(QString());
            break;
        case Entry::ImportElsewhere: {
            const QString pdf = s.file(u"March.pdf"_qs, march());
            s.fake->gated = {pdf};
            s.store->importURLs({pdf});
            s.store->setWorkspaceID(workspaceId(2));
            bw::testing::StoreAccess::setState(*s.store, SavedState());
            s.fake->gate.release();
            ASSERT_TRUE(waitUntil([&] { return !s.store->isImporting(); }));
            told = s.store->importMessages().join(u' ');
            EXPECT_TRUE(s.store->state().transactions.isEmpty());
            break;
        }
        case Entry::Move:
            ASSERT_TRUE(writeIndex(h, {Workspace{workspaceId(1), u"Main"_qs}, Workspace{target, u"Target"_qs}}));
            h.settings->setValue(u"workspace"_qs, workspaceId(1));
            store = h.makeStore();
            store->start();
            bw::testing::StoreAccess::setState(*store, withApril());
            store->moveSource(u"April.pdf"_qs, target);
            told = store->storageProblem().value_or(QString()) + store->importMessages().join(u' ');
            // Nothing moved: the statement stays where it is.
            EXPECT_EQ(store->state().sources.contains(u"April.pdf"_qs), c.kind == Kind::Unreadable);
            break;
        }
        h.settle();

        const QString path = workspacePath(h, target);
        const QString aside = target + u".unreadable-"_qs + QString::number(seconds) + u".json"_qs;
        if (c.kind == Kind::Unreadable) {
            EXPECT_EQ(readBytes(path), bytes);
            EXPECT_EQ(readBytes(QFileInfo(path).absolutePath() + u'/' + aside), bytes);
            EXPECT_TRUE(told.contains(u"set aside as "_qs + aside)) << told.toStdString();
            continue;
        }

        const auto onDisk = workspaceOnDisk(h, target);
        ASSERT_TRUE(onDisk);
        EXPECT_EQ(onDisk->transactions.size(), c.transactionsAfter);
        if (c.kind == Kind::Current) {
            if (c.entry == Entry::Load) {
                EXPECT_EQ(readBytes(path), bytes);   // nothing to write
            }
            EXPECT_TRUE(idsOf(*onDisk).contains(withContentIDs(days(QDate(2024, 2, 1), 1, 70))[0].id));
            EXPECT_FALSE(QFileInfo::exists(backupsPath(h) + u'/' + target + u".before-ids-v2.json"_qs));
        } else {
            // Written in the current format only after a copy of the file as it was; the
            // choice made under the older id stays with its transaction.
            EXPECT_EQ(onDisk->idScheme, SavedState::currentIdScheme);
            EXPECT_EQ(onDisk->rulesVersion, Categorizer::rulesVersion);
            EXPECT_TRUE(idsOf(*onDisk).contains(olderId));
            EXPECT_EQ(onDisk->overrides.value(olderId), u"Coffee"_qs);
            EXPECT_EQ(onDisk->checked, QSet<QString>{olderId});
            EXPECT_EQ(readBytes(backupsPath(h) + u'/' + target + u".before-ids-v2.json"_qs), olderFile);
            EXPECT_EQ(readBytes(backupsPath(h) + u'/' + target + u".before-rules-v5.json"_qs), olderFile);
        }
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(path).absolutePath() + u'/' + aside));
    }
}
