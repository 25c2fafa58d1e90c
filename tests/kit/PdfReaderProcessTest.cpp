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

// The warnings are compared whole, so rewording one in the reader fails these tests until it is
// changed here too.
const QString needsTooMuchMemory = u"This PDF couldn't be read: it needs more memory than a statement should."_qs;
const QString tookTooLong = u"This PDF took too long to read."_qs;
const QString stoppedUnexpectedly = u"This PDF couldn't be read: reading it stopped unexpectedly."_qs;
const QString couldNotStart = u"This PDF couldn't be read: the PDF reader couldn't be started."_qs;

class PdfReaderProcessTest : public testsupport::PdfStatementTest
{
protected:
    // Writes the bytes as they are, so a file named .pdf need not hold a PDF.
    QString writeBytes(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(StatementPdfBuilder::writeFile(path, bytes));
        return path;
    }

    // The warning list must match exactly: a second warning, or one transaction kept from a broken
    // reading, fails the check.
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
    // Accents, curly quotes and a second page make the result cross the process boundary with more
    // than plain ASCII from page one. The balances agree with the two rows: $0.00 + $5.00 + $0.10
    // = $5.10.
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
    // One session reads all five paths in turn, including the ones that are not a PDF or do not
    // exist.
    const PdfReaderSession helper(bw::testing::builtPdfReader());
    for (const QString &path : paths) {
        SCOPED_TRACE(path.toStdString());
        const ParsedStatement inProcess = readPdfStatement(path);
        expectSameStatement(helper.read(path), inProcess);
    }
    // Guards the comparison above, which two equally empty results would also pass. The rows of
    // 01/05 and 01/07 count; "NOT A ROW" has no amounts and does not.
    EXPECT_EQ(readPdfStatement(paths[0]).transactions.size(), 2);
}

TEST_F(PdfReaderProcessTest, AnExpandingStreamCostsItsFileAWarningOnly)
{
    if (!bw::testing::pdfReadingHasMemoryLimit)
        GTEST_SKIP() << "no memory limit in this build";
    // About 14 MB of glyph commands, which would take poppler gigabytes; the reading stops at
    // its limit, and the next file reads as if nothing had happened.
    const QString bomb = writeBytes(u"bomb.pdf"_qs, test::expandingStreamPdf(20'000));
    PdfReaderProcess settings = bw::testing::builtPdfReader();
    settings.memoryLimit = qint64(256) << 20;
    const PdfReaderSession helper(settings);
    expectOnlyWarning(helper.read(bomb), u"bomb.pdf"_qs, needsTooMuchMemory);

    const QString self = save(page({"Self Visa Credit Card", "CREDIT CARD NUMBER *4321", "Previous balance $0.00",
                                    "New balance $7.00", "Transactions", "01/06/2024 DINER $7.00"}));
    EXPECT_EQ(helper.read(self).transactions.size(), 1);
}

TEST_F(PdfReaderProcessTest, AReadingThatFailsGivesItsFileAWarningAndTheOthersGoOn)
{
    // The limits are low enough for the cases to reach them quickly: 256 MiB of memory and one and
    // a half seconds.
    PdfReaderProcess settings;
    settings.program = QStringLiteral(BW_PDF_READER_STAND_IN);
    settings.memoryLimit = qint64(256) << 20;
    settings.timeLimit = 1500ms;
    const PdfReaderSession session(settings);
    const QString self = save(page({"Self Visa Credit Card", "CREDIT CARD NUMBER *4321", "Previous balance $0.00",
                                    "New balance $7.00", "Transactions", "01/06/2024 DINER $7.00"}),
                              u"self.pdf"_qs);
    struct Case
    {
        const char *what;
        QString warning;
    };
    const Case cases[] = {
        {"crash", stoppedUnexpectedly},  {"abort", stoppedUnexpectedly},
        {"exit", stoppedUnexpectedly},   {"memory", needsTooMuchMemory},
        {"malloc", needsTooMuchMemory},  {"hang", tookTooLong},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Skips only the memory cases; GTEST_SKIP would end the test and lose the crash, exit and
        // hang cases too.
        if (c.warning == needsTooMuchMemory && !bw::testing::pdfReadingHasMemoryLimit)
            continue;
        const QString name = QString::fromLatin1(c.what) + u".pdf"_qs;
        QElapsedTimer clock;
        clock.start();
        // The case name is both the file name and its text, so "hang" becomes hang.pdf holding
        // "hang" and a line feed.
        expectOnlyWarning(session.read(writeBytes(name, QByteArray(c.what) + '\n')), name, c.warning);
        // The hanging case should end at its 1.5 second limit; the rest of the 10 seconds is slack
        // for a slow machine.
        EXPECT_LT(clock.elapsed(), 10'000);
        // The same helper reads the next file as if nothing had happened.
        EXPECT_EQ(session.read(self).transactions.size(), 1);
    }

    // Read without a session, from a program path in the temporary folder where nothing was
    // written.
    PdfReaderProcess missing;
    missing.program = dir.filePath(u"no such reader"_qs);
    expectOnlyWarning(missing.read(self), u"self.pdf"_qs, couldNotStart);
}

TEST_F(PdfReaderProcessTest, ReadingsRunUnderTheMemoryLimitWithoutCoreFiles)
{
    if (!bw::testing::pdfReadingHasMemoryLimit)
        GTEST_SKIP() << "no memory limit in this build";
    PdfReaderProcess settings;
    settings.program = QStringLiteral(BW_PDF_READER_STAND_IN);
    const QString limits = writeBytes(u"limits.pdf"_qs, "limits\n");
    settings.memoryLimit = qint64(300) << 20;
    EXPECT_EQ(settings.read(limits).warnings, QStringList{u"314572800 0"_qs});
    // Zero selects the standard limit rather than no limit; it must be above zero and at most 1
    // GiB.
    settings.memoryLimit = 0;
    const qint64 standard = PdfReaderProcess::standardMemoryLimit();
    EXPECT_EQ(settings.read(limits).warnings, QStringList{QString::number(standard) + u" 0"_qs});
    EXPECT_LE(standard, qint64(1) << 30);
    EXPECT_GT(standard, 0);
}

TEST_F(PdfReaderProcessTest, ReadingsRunSideBySide)
{
    // Four readings that each wait out the time limit take about one time limit together.
    PdfReaderProcess settings;
    settings.program = QStringLiteral(BW_PDF_READER_STAND_IN);
    settings.timeLimit = 1s;
    const PdfReaderSession session(settings);
    QList<QThread *> threads;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 4; ++i) {
        const QString path = writeBytes(QStringLiteral("hang%1.pdf").arg(i), "hang\n");
        // The path is captured by value because it ends with the loop pass. The session is shared
        // by reference and must outlive the threads, which the waits below ensure.
        threads.append(QThread::create([&session, path] { session.read(path); }));
        threads.last()->start();
    }
    for (QThread *thread : std::as_const(threads)) {
        // A QThread must have finished before it is deleted.
        thread->wait();
        delete thread;
    }
    // One after another, the four readings would take at least 4 seconds, so staying under 3.5
    // shows that they overlap.
    EXPECT_LT(clock.elapsed(), 3'500);
}

#ifdef Q_OS_LINUX
TEST_F(PdfReaderProcessTest, ReadingsDoNotOutliveTheProcessThatStartedThem)
{
    // A process waiting for a reading that hangs is killed; the helper and the reading go with it.
    const QString pdf = writeBytes(u"hang.pdf"_qs, "hang\n");
    QProcess reading;
    reading.start(QStringLiteral(BW_PDF_READING_HOST), {QStringLiteral(BW_PDF_READER_STAND_IN), pdf});
    ASSERT_TRUE(reading.waitForStarted());
    QFile file(pdf + u".pid"_qs);
    // Waits up to 10 seconds for content, not just for the file, which can exist before the
    // process id is written. If it never appears, the open below ends the test.
    for (int i = 0; i < 1000 && !(file.exists() && file.size() > 0); ++i)
        QThread::msleep(10);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const qint64 pid = file.readAll().trimmed().toLongLong();
    ASSERT_GT(pid, 0);
    // Signal 0 only asks whether the process exists. Without this check, a reading that had
    // already ended would pass the test.
    ASSERT_EQ(::kill(pid_t(pid), 0), 0);

    ::kill(pid_t(reading.processId()), SIGKILL);
    reading.waitForFinished();
    // Gone, or dead and waiting for whoever inherited it to collect it.
    const auto alive = [pid] {
        QFile stat(u"/proc/%1/stat"_qs.arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = stat.readAll();
        // The state letter follows the command name, which stands in parentheses and may contain
        // some itself, hence the last ")". In "123 (a) b) Z 1" that finds "Z", a dead process not
        // yet collected.
        return !text.mid(text.lastIndexOf(')') + 2, 1).startsWith('Z');
    };
    // The reading may end a little after its host, so it gets up to 5 seconds.
    for (int i = 0; i < 500 && alive(); ++i)
        QThread::msleep(10);
    EXPECT_FALSE(alive());
}
#endif
