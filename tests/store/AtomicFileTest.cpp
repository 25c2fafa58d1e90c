/*
 * Checks that writeFileAtomically swaps in the new content as a whole, leaves no helper file
 * behind, and reports a reason when it fails. The tests work in temporary folders and read the
 * results back from disk.
 */
#include "store/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace bw;

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    // The marker differs from the content the tests write, so an unreadable file cannot pass as an
    // empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

TEST(AtomicFile, ReplacesTheWholeFileAndLeavesNothingBeside)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    // The first content is longer than the second, so a write over it without truncation would
    // leave a tail.
    ASSERT_TRUE(writeFileAtomically(path, QByteArray("a much longer old content"), nullptr));
    QString reason;
    ASSERT_TRUE(writeFileAtomically(path, QByteArray("new"), &reason)) << reason.toStdString();
    EXPECT_EQ(contents(path), QByteArray("new"));
    // Hidden files are listed too, since a leftover temporary file may have a dot name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.csv")});
}

// A write that cannot happen says why (the folder is missing, the path is a folder).
TEST(AtomicFile, AFailureGivesTheReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    for (const QString &path : {dir.filePath(QStringLiteral("missing/out.json")), dir.filePath(QStringLiteral("folder"))}) {
        SCOPED_TRACE(path.toStdString());
        QString reason;
        EXPECT_FALSE(writeFileAtomically(path, QByteArray("new"), &reason));
        EXPECT_FALSE(reason.isEmpty());
    }
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("folder"))).isDir());
}
