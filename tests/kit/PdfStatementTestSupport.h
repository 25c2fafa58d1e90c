#pragma once

// A fixture for the PDF statement reader tests: statements drawn with StatementPdfBuilder are
// saved in a temporary folder and read back through poppler; and the check of a table of the
// transactions expected.

#include "StatementTestSupport.h"

#include "kit/PdfText.h"
#include "kit/Transaction.h"
#include "support/StatementPdf.h"

#include <poppler-qt6.h>

#include <QDate>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>

namespace testsupport {

class PdfStatementTest : public ::testing::Test
{
protected:
    using StatementPdfBuilder = bw::test::StatementPdfBuilder;
    using Reader = bw::ParsedStatement (*)(Poppler::Document &, const QString &);

    // One page with the rows one under another at the left margin.
    static StatementPdfBuilder page(const QStringList &rows)
    {
        StatementPdfBuilder pdf;
        pdf.lines(40, 60, rows);
        return pdf;
    }

    // Saves the PDF in the test's folder under the name, or under a new numbered name when none
    // is given, and gives its path.
    QString save(const StatementPdfBuilder &pdf, const QString &name = {})
    {
        const QString path = dir.filePath(name.isEmpty() ? QString::number(++files) + u".pdf"_qs : name);
        EXPECT_TRUE(pdf.save(path));
        return path;
    }

    std::unique_ptr<Poppler::Document> open(const StatementPdfBuilder &pdf) { return bw::openPdf(save(pdf)); }

    // What the reader makes of the PDF under the file name; nothing read, and a failure, when
    // the PDF does not open.
    bw::ParsedStatement readWith(Reader reader, const StatementPdfBuilder &pdf, const QString &fileName)
    {
        const auto document = open(pdf);
        EXPECT_TRUE(document);
        if (!document)
            return {};
        return reader(*document, fileName);
    }

    QTemporaryDir dir;
    int files = 0;
};

// One row of a table of the transactions a statement should give.
struct ExpectedTransaction
{
    QDate date;
    const char *amount;
    const char *balance;
    const char *account;
    const char *type;
    const char *merchant;
    int page;
};

// Checks each transaction against its row of the table, and that they are numbered
// "fileName#1", "fileName#2", ... and name the file as their source. The caller checks that
// there are as many transactions as rows.
inline void expectTransactions(const QList<bw::Transaction> &transactions,
                               std::span<const ExpectedTransaction> expected, const QString &fileName)
{
    const qsizetype count = std::min(transactions.size(), qsizetype(expected.size()));
    for (qsizetype i = 0; i < count; ++i) {
        const bw::Transaction &t = transactions[i];
        const ExpectedTransaction &e = expected[i];
        EXPECT_EQ(t.id, fileName + u'#' + QString::number(i + 1));
        EXPECT_EQ(t.date, e.date) << i;
        EXPECT_EQ(t.amount, dec(e.amount)) << i;
        EXPECT_EQ(t.balance, dec(e.balance)) << i;
        EXPECT_EQ(t.account, QString::fromUtf8(e.account)) << i;
        EXPECT_EQ(t.type, QString::fromUtf8(e.type)) << i;
        EXPECT_EQ(t.merchant, QString::fromUtf8(e.merchant)) << i;
        EXPECT_EQ(t.page, e.page) << i;
        EXPECT_EQ(t.sourceFile, fileName);
    }
}

} // namespace testsupport
