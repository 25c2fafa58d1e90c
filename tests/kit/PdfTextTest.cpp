#include "kit/PdfText.h"
#include "kit/Regex.h"
#include "StatementTestSupport.h"
#include "support/StatementPdf.h"

#include <poppler-qt6.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace bw;
using bw::test::StatementPdfBuilder;
using MACUParser::Fragment;
using MACUParser::Row;

namespace {

Fragment frag(double x, double maxX, double y, const QString &text)
{
    return Fragment{x, maxX, y, text};
}

QStringList texts(const QList<Row> &rows)
{
    QStringList out;
    for (const Row &row : rows)
        out.append(row.text);
    return out;
}

} // namespace

TEST(PdfTextRows, VerticalDifferenceOfThreePointsJoinsAndMoreSeparates)
{
    struct Case
    {
        double lowerY;
        QStringList expected;
    };
    const QList<Case> cases = {
        {497.0, {"A B"}},          // exactly 3 points apart: one row
        {498.5, {"A B"}},
        {496.99, {"A", "B"}},      // 3.01 apart: two rows, the higher first
    };
    for (const Case &c : cases) {
        // B is listed first and lower on the page, to the right of A.
        const QList<Row> rows = MACUParser::rows({frag(100, 110, c.lowerY, "B"), frag(10, 20, 500, "A")});
        EXPECT_EQ(texts(rows), c.expected) << "lower y " << c.lowerY;
    }
}

TEST(PdfTextRows, RowsRunTopToBottomAndLeftToRightWhateverTheListedOrder)
{
    const QList<Row> rows = MACUParser::rows({
            frag(300, 320, 401, "right"),
            frag(50, 60, 100, "bottom"),
            frag(120, 140, 400, "middle"),
            frag(40, 80, 700, "top"),
            frag(30, 100, 399, "left"),
    });
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0), (Row{40, "top"}));
    EXPECT_EQ(rows.at(1), (Row{30, "left middle right"}));
    EXPECT_EQ(rows.at(2), (Row{50, "bottom"}));
}

TEST(PdfTextRows, GapUnderOneAndAHalfPointsGluesFragments)
{
    const QList<std::pair<double, QString>> cases = {
        {101.0, "12/03AMAZON"},
        {101.49, "12/03AMAZON"},
        {101.5, "12/03 AMAZON"},
        {99.0, "12/03AMAZON"},   // overlapping
    };
    for (const auto &[start, expected] : cases) {
        const QList<Row> rows = MACUParser::rows({frag(start, start + 40, 300, "AMAZON"), frag(60, 100, 300, "12/03")});
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.first().text, expected) << "start " << start;
        EXPECT_EQ(rows.first().x, 60);
    }
}

TEST(PdfTextRows, GapIsMeasuredFromTheFragmentJustBefore)
{
    const QList<Row> rows = MACUParser::rows({
            frag(170, 180, 300, "third"),
            frag(150, 160, 300, "narrow"),
            frag(100, 200, 300, "wide"),
    });
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().text, "widenarrow third");
}

TEST(PdfTextRows, MembershipIsJudgedAgainstTheRowsFirstFragment)
{
    // Each fragment is within 3 points of the one before, but the chain drifts away from the
    // first; the sort keeps the list order here because every neighbour pair is 2 points apart
    // and x grows along with the drift.
    const QList<Row> rows = MACUParser::rows({
            frag(10, 20, 500, "a"),
            frag(30, 40, 498, "b"),
            frag(50, 60, 496, "c"),
            frag(70, 80, 494, "d"),
    });
    EXPECT_EQ(texts(rows), (QStringList{"a b", "c d"}));
}

TEST(PdfTextRows, NoFragmentsNoRows)
{
    EXPECT_TRUE(MACUParser::rows({}).isEmpty());
}

TEST(PdfTextGroups, GivesWholeMatchAndEveryGroupWithEmptyForMissingOnes)
{
    static const QRegularExpression re = makeRegex(R"((\d{2})/(\d{2})(?:/(\d{4}))?)");
    const auto g = MACUParser::groups(re, u"on 12/03 at noon");
    ASSERT_TRUE(g);
    EXPECT_EQ(*g, (QStringList{"12/03", "12", "03", ""}));
    EXPECT_FALSE(MACUParser::groups(re, u"no date here"));
}

TEST(PdfTextPrettyAccount, CapitalizesLongerWords)
{
    const QList<std::pair<QString, QString>> cases = {
        {"SHARE SAVINGS", "Share Savings"},
        {"MY HSA  ACCOUNT ", "MY Hsa Account"},
        {"", ""},
        {"SHARE/SAVINGS", "Share/savings"},
        {u"ÉTÉ Cafe\u0301S"_qs, u"Été Cafe\u0301s"_qs},
        {u"E\u0301E"_qs, u"E\u0301E"_qs},   // two characters, three code units: unchanged
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(MACUParser::prettyAccount(in), out) << qPrintable(in);
}

TEST(PdfTextFragments, ReadsWordsWithPositionsAndFoldsLigatures)
{
    StatementPdfBuilder pdf;
    pdf.text(40, 100, u"O\uFB03ce Supplies $5.00"_qs, 10)
       .text(300, 100, "$", 10)
       .text(306.5, 100, "7.25", 10)
       .text(72, 300, u"\uFB01nal"_qs, 10);
    QTemporaryDir dir;
    const QString path = dir.filePath("words.pdf");
    ASSERT_TRUE(pdf.save(path));

    const auto document = openPdf(path);
    ASSERT_TRUE(document);
    const auto page = document->page(0);
    ASSERT_TRUE(page);
    const QList<Fragment> fragments = MACUParser::fragments(*page);
    ASSERT_GE(fragments.size(), 5);
    EXPECT_EQ(fragments.first().text, "Office");
    EXPECT_NEAR(fragments.first().x, 40, 0.01);
    // The middle of a 10-point word drawn on baseline 100 from the top, in y-up coordinates.
    EXPECT_GT(fragments.first().y, 792 - 100);
    EXPECT_LT(fragments.first().y, 792 - 100 + 5);

    const QList<Row> rows = MACUParser::rows(*page);
    ASSERT_EQ(rows.size(), 2);
    // However poppler splits "$" and "7.25", a gap of under a point leaves no blank between them.
    EXPECT_EQ(rows.at(0).text, "Office Supplies $5.00 $7.25");
    EXPECT_NEAR(rows.at(0).x, 40, 0.01);
    EXPECT_EQ(rows.at(1).text, "final");
    EXPECT_NEAR(rows.at(1).x, 72, 0.01);
}

TEST(PdfTextFragments, PagesWithoutTextGiveNoRows)
{
    StatementPdfBuilder pdf;
    pdf.page();
    pdf.pageWithoutText();
    pdf.text(40, 40, "   ");
    QTemporaryDir dir;
    const QString path = dir.filePath("blank.pdf");
    ASSERT_TRUE(pdf.save(path));
    const auto document = openPdf(path);
    ASSERT_TRUE(document);
    ASSERT_EQ(document->numPages(), 2);
    for (int i = 0; i < document->numPages(); ++i) {
        const auto page = document->page(i);
        ASSERT_TRUE(page);
        EXPECT_TRUE(MACUParser::rows(*page).isEmpty()) << "page " << i + 1;
    }
    EXPECT_TRUE(firstPageText(*document).trimmed().isEmpty());
}

TEST(PdfTextOpen, RefusesWhatIsNotAReadablePdf)
{
    QTemporaryDir dir;
    const QString text = dir.filePath("notes.pdf");
    const QString locked = dir.filePath("locked.pdf");
    const QString empty = dir.filePath("empty.pdf");
    const QString truncated = dir.filePath("truncated.pdf");
    ASSERT_TRUE(StatementPdfBuilder::writeFile(text, "Date,Amount\n01/02/2024,5.00\n"));
    ASSERT_TRUE(StatementPdfBuilder::writeFile(locked, StatementPdfBuilder::passwordProtectedDocument()));
    ASSERT_TRUE(StatementPdfBuilder::writeFile(empty, QByteArray()));
    StatementPdfBuilder pdf;
    pdf.text(40, 40, "Apple Card Customer");
    ASSERT_TRUE(StatementPdfBuilder::writeFile(truncated, pdf.data().left(40)));

    EXPECT_FALSE(openPdf(text));
    EXPECT_FALSE(openPdf(locked));
    EXPECT_FALSE(openPdf(empty));
    EXPECT_FALSE(openPdf(truncated));
    EXPECT_FALSE(openPdf(dir.filePath("missing.pdf")));

    // A locked file is a PDF poppler knows, refused only because it is locked.
    const auto raw = Poppler::Document::load(locked);
    ASSERT_TRUE(raw);
    EXPECT_TRUE(raw->isLocked());
}

TEST(PdfTextOpen, DocumentWithoutPagesOpensAndHasNoFirstPageText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("nopages.pdf");
    ASSERT_TRUE(StatementPdfBuilder::writeFile(path, StatementPdfBuilder::documentWithoutPages()));
    const auto document = openPdf(path);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->numPages(), 0);
    EXPECT_TRUE(firstPageText(*document).isEmpty());
}
