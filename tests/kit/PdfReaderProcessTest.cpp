#include "kit/PdfReaderProcess.h"
#include "kit/PdfStatementReader.h"
#include "PdfStatementTestSupport.h"
#include "support/ExpandingPdf.h"
#include "support/PdfReading.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

using namespace bw;
using namespace std::chrono_literals;
using bw::test::StatementPdfBuilder;
using testsupport::expectSameStatement;

namespace {

const QString needsTooMuchMemory = u"This PDF couldn't be read: it needs more memory than a statement should."_qs;
const QString tookTooLong = u"This PDF took too long to read."_qs;
const QString stoppedUnexpectedly = u"This PDF couldn't be read: reading it stopped unexpectedly."_qs;
const QString couldNotStart = u"This PDF couldn't be read: the PDF reader couldn't be started."_qs;

class PdfReaderProcessTest : public testsupport::PdfStatementTest
{
protected:
    QString writeBytes(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(StatementPdfBuilder::writeFile(path, bytes));
        return path;
    }

    // A stand-in for the helper: a shell script, given the PDF's path as $1.
    QString script(const QString &name, const QByteArray &body)
    {
        const QString path = writeBytes(name, "#!/bin/sh\n" + body + '\n');
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    static void expectOnlyWarning(const ParsedStatement &s, const QString &fileName, const QString &warning)
    {
        EXPECT_EQ(s.fileName, fileName);
        EXPECT_EQ(s.warnings, QStringList{warning});
        EXPECT_TRUE(s.transactions.isEmpty());
    }
};

} // namespace

TEST_F(PdfReaderProcessTest, GivesWhatTheReaderGivesInTheApplication)
{
    StatementPdfBuilder apple;
    apple.lines(40, 60, {"Apple Card Customer", "JANE DOE, 1 MAIN ST", "Dec 15 - Jan 14, 2024",
                         "Previous Total Balance $0.00", "Total Balance $5.10", "Transactions by Jane",
                         "01/05/2024 CAFÉ “DÉJÀ VU” 2% $0.10 $5.00", "01/06/2024 NOT A ROW"});
    apple.page().lines(40, 60, {"Transactions by Jane", "01/07/2024 SHOP 1% $0.00 $0.10"});
    const QString paths[] = {
        save(apple, u"Relevé janvier.pdf"_qs),
        save(page({"Self Visa Credit Card", "CREDIT CARD NUMBER *4321", "Previous balance $0.00",
                   "New balance $7.00", "Transactions", "01/06/2024 DINER $7.00"}),
             u"self.pdf"_qs),
        save(page({"Nothing a reader knows"}), u"other.pdf"_qs),
        writeBytes(u"not a pdf.pdf"_qs, "plain text"),
        dir.filePath(u"missing.pdf"_qs),
    };
    const PdfReaderProcess helper = bw::testing::builtPdfReader();
    for (const QString &path : paths) {
        SCOPED_TRACE(path.toStdString());
        const ParsedStatement inProcess = readPdfStatement(path);
        expectSameStatement(helper.read(path), inProcess);
    }
    EXPECT_EQ(readPdfStatement(paths[0]).transactions.size(), 2);
}

TEST_F(PdfReaderProcessTest, AnExpandingStreamCostsItsFileAWarningOnly)
{
    // About 14 MB of glyph commands, which would take poppler gigabytes; the helper stops at
    // its limit, and this process reads the next file as if nothing had happened.
    const QString bomb = writeBytes(u"bomb.pdf"_qs, test::expandingStreamPdf(20'000));
    PdfReaderProcess helper = bw::testing::builtPdfReader();
    helper.memoryLimit = qint64(256) << 20;
    expectOnlyWarning(helper.read(bomb), u"bomb.pdf"_qs, needsTooMuchMemory);

    const QString self = save(page({"Self Visa Credit Card", "CREDIT CARD NUMBER *4321", "Previous balance $0.00",
                                    "New balance $7.00", "Transactions", "01/06/2024 DINER $7.00"}));
    EXPECT_EQ(helper.read(self).transactions.size(), 1);
}

TEST_F(PdfReaderProcessTest, AHelperThatFailsGivesItsFileAWarning)
{
    const QString pdf = save(page({"Self Visa Credit Card"}), u"Statement.pdf"_qs);
    struct Case
    {
        const char *name;
        QByteArray body;
        QString warning;
    };
    const Case cases[] = {
        {"crashes", "kill -SEGV $$", stoppedUnexpectedly},
        {"is killed", "kill -KILL $$", stoppedUnexpectedly},
        {"fails", "exit 1", stoppedUnexpectedly},
        {"writes something else", "echo 'Syntax Error: something'", stoppedUnexpectedly},
        {"runs out of memory", "exit 3", needsTooMuchMemory},
        {"hangs", "exec sleep 30", tookTooLong},
        {"hangs writing", "while :; do echo x; done", tookTooLong},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PdfReaderProcess helper;
        helper.program = script(QString::fromLatin1(c.name), c.body);
        helper.timeLimit = 300ms;
        QElapsedTimer clock;
        clock.start();
        expectOnlyWarning(helper.read(pdf), u"Statement.pdf"_qs, c.warning);
        EXPECT_LT(clock.elapsed(), 10'000);
    }

    PdfReaderProcess missing;
    missing.program = dir.filePath(u"no such reader"_qs);
    expectOnlyWarning(missing.read(pdf), u"Statement.pdf"_qs, couldNotStart);
}

TEST_F(PdfReaderProcessTest, TheHelperRunsUnderItsMemoryLimitWithoutCoreFiles)
{
    // The stand-in writes its limits (in KiB) beside the file it was given.
    PdfReaderProcess helper;
    helper.program = script(u"limits"_qs, "{ ulimit -v; ulimit -c; } > \"$1.limits\"; exit 1");
    const QString pdf = dir.filePath(u"a.pdf"_qs);
    const auto limitsFor = [&](qint64 memoryLimit) {
        helper.memoryLimit = memoryLimit;
        helper.read(pdf);
        QFile file(pdf + u".limits"_qs);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll().split('\n').mid(0, 2);
    };
    EXPECT_EQ(limitsFor(qint64(300) << 20), (QByteArrayList{"307200", "0"}));
    const qint64 standard = PdfReaderProcess::standardMemoryLimit();
    EXPECT_EQ(limitsFor(0), (QByteArrayList{QByteArray::number(standard / 1024), "0"}));
    EXPECT_LE(standard, qint64(1) << 30);
    EXPECT_GT(standard, 0);
}

#ifdef Q_OS_LINUX
TEST_F(PdfReaderProcessTest, TheHelperDoesNotOutliveTheProcessThatStartedIt)
{
    // A process reading through a helper that hangs is killed; its helper goes with it.
    PdfReaderProcess helper;
    const QString pidFile = dir.filePath(u"helper.pid"_qs);
    helper.program = script(u"hangs"_qs, "echo $$ > \"" + pidFile.toUtf8() + "\"; exec sleep 60");
    QProcess reading;
    reading.start(QStringLiteral(BW_PDF_READING_HOST), {helper.program, dir.filePath(u"a.pdf"_qs)});
    ASSERT_TRUE(reading.waitForStarted());
    QFile file(pidFile);
    for (int i = 0; i < 500 && !(file.exists() && file.size() > 0); ++i)
        QThread::msleep(10);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const qint64 pid = file.readAll().trimmed().toLongLong();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid_t(pid), 0), 0);

    ::kill(pid_t(reading.processId()), SIGKILL);
    reading.waitForFinished();
    // Gone, or dead and waiting for whoever inherited it to collect it.
    const auto alive = [pid] {
        QFile stat(u"/proc/%1/stat"_qs.arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = stat.readAll();
        return !text.mid(text.lastIndexOf(')') + 2, 1).startsWith('Z');
    };
    for (int i = 0; i < 500 && alive(); ++i)
        QThread::msleep(10);
    EXPECT_FALSE(alive());
}
#endif
