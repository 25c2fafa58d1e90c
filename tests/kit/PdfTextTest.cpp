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

TEST(PdfTextLineFragment, JoinsWordsWithABlankOnlyWherePopplerMarksASpaceOfATenthOfTheHeight)
{
    // Words 10 points high: the blank needs a marked space and a gap of at least 1 point.
    const auto word = [](double x, double width, const char *text, bool spaceAfter) {
        return MACUParser::Word{QRectF(x, 100, width, 10), QString::fromUtf8(text), spaceAfter};
    };
    struct Case
    {
        double secondX;
        bool spaceAfter;
        const char *expected;
    };
    const Case cases[] = {
        {51.0, true, "Card Customer"},      // a gap of exactly a tenth
        {50.99, true, "CardCustomer"},
        {50.3, true, "CardCustomer"},      // a "$" a fraction of a point before its number
        {80.0, false, "CardCustomer"},     // poppler saw no space
        {49.0, true, "CardCustomer"},      // overlapping
    };
    for (const Case &c : cases) {
        const auto fragment = MACUParser::lineFragment(
                {word(30, 20, "Card", c.spaceAfter), word(c.secondX, 30, "Customer", false)}, 792);
        ASSERT_TRUE(fragment);
        EXPECT_EQ(fragment->text, c.expected) << "second word at " << c.secondX;
    }
}

TEST(PdfTextLineFragment, BoxIsTheUnionOfTheWordsTurnedToYUp)
{
    const auto fragment = MACUParser::lineFragment({
            MACUParser::Word{QRectF(40, 100, 0, 10), u" "_qs, true},       // blank: adds nothing
            MACUParser::Word{QRectF(50, 102, 0, 8), "$", false},           // no width: still the edge
            MACUParser::Word{QRectF(50, 98, 30, 10), u"12.50 "_qs, true},
            MACUParser::Word{QRectF(90, 100, 20, 10), u"\t"_qs, true},
    }, 792);
    ASSERT_TRUE(fragment);
    EXPECT_EQ(fragment->text, "$12.50");
    EXPECT_DOUBLE_EQ(fragment->x, 50);
    EXPECT_DOUBLE_EQ(fragment->maxX, 80);
    EXPECT_DOUBLE_EQ(fragment->y, 792 - 104);   // middle of 98..110

    EXPECT_FALSE(MACUParser::lineFragment({MACUParser::Word{QRectF(1, 1, 5, 5), u"  "_qs, true}}, 792));
    EXPECT_FALSE(MACUParser::lineFragment({}, 792));
}

namespace {

// The rows of the first page of the PDF, read back through poppler.
QList<Row> popplerRows(const StatementPdfBuilder &pdf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("rows.pdf");
    if (!pdf.save(path))
        return {};
    const auto document = openPdf(path);
    const auto page = document ? document->page(0) : nullptr;
    return page ? MACUParser::rows(*page) : QList<Row>();
}

} // namespace

TEST(PdfTextFragments, TightlySetWordsKeepTheirBlanks)
{
    StatementPdfBuilder pdf;
    pdf.words(40, 100, "Apple Card Customer", 1.40, 8.35)
       .words(40, 130, "Total payments for this month", 1.40, 8.35)
       .words(300, 130, "-$100.00", 1.40, 8.35)
       // A print-run marker in 4-point type in front of an account heading.
       .words(40, 160, "2/2 UNQ 02-06-26 CLT", 1.11, 4)
       .text(100, 160, "CLUB - HOLIDAY CLUB ID 0015 Beginning Balance $300.00", 8)
       // A "$" ending 0.3 points before its number, and one overlapping it.
       .words(40, 190, "$ 12.50", 0.3, 8)
       .words(200, 190, "$ 7.25", -0.3, 8)
       // Two columns of one printed line, far apart.
       .text(40, 220, "Total Balance")
       .text(450, 220, "$1,234.00");

    const QList<Row> rows = popplerRows(pdf);
    EXPECT_EQ(texts(rows), (QStringList{
            "Apple Card Customer",
            "Total payments for this month -$100.00",
            "2/2 UNQ 02-06-26 CLT CLUB - HOLIDAY CLUB ID 0015 Beginning Balance $300.00",
            "$12.50 $7.25",
            "Total Balance $1,234.00",
    }));
    if (rows.size() == 5) {
        EXPECT_NEAR(rows.at(2).x, 40, 0.01);
        EXPECT_NEAR(rows.at(4).x, 40, 0.01);
    }
}

TEST(PdfTextFragments, ReadsLinesWithPositionsAndFoldsLigatures)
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
    ASSERT_GE(fragments.size(), 2);
    // One poppler line is one fragment: its words keep their blanks.
    EXPECT_EQ(fragments.first().text, "Office Supplies $5.00");
    EXPECT_NEAR(fragments.first().x, 40, 0.01);
    EXPECT_NEAR(fragments.first().maxX, 40 + StatementPdfBuilder::advance(u"O\uFB03ce Supplies $5.00"_qs, 10), 0.05);
    // The middle of a 10-point line drawn on baseline 100 from the top, in y-up coordinates.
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
