#pragma once

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace bw::test {

// Draws statement-like PDF pages for tests and benchmarks, with every piece of text at a chosen
// position, so that the readers are exercised on real PDF files read back through poppler.
//
// Units are PDF points (the writer runs at 72 dpi with zero margins). x is the left edge of the
// text; y is its baseline, given either from the top of the page (text(), lines()) or as a PDF
// coordinate, upwards from the bottom (textAtPdfY()): baseline yTop lands at pageHeight - yTop.
// Poppler reports a word's vertical middle a little above its baseline (about a third of the
// font size for the default font), and every word drawn on one baseline at one size gets the same
// middle, so words sharing a baseline always make one row.
//
// Each text() call draws one string; poppler splits it into words at its blanks. Ligatures are
// never formed (PreferNoShaping), so "fi" stays two letters unless the string holds U+FB01.
//
//     StatementPdfBuilder pdf;                     // US Letter, 612 x 792 points
//     pdf.text(40, 60, "Apple Card Customer")      // the first text opens page 1
//        .text(40, 74, "JANE DOE, 1 MAIN ST")
//        .lines(40, 120, {"Transactions by Jane Doe", "01/05/2024 COFFEE 2% $0.10 $5.00"});
//     pdf.page();                                  // page 2; a page may stay empty
//     ASSERT_TRUE(pdf.save(dir.filePath("statement.pdf")));
//
// pageWithoutText() and the two raw documents cover files the writer cannot make.
class StatementPdfBuilder
{
public:
    static constexpr double letterWidth = 612;
    static constexpr double letterHeight = 792;

    explicit StatementPdfBuilder(QSizeF pageSize = QSizeF(letterWidth, letterHeight));

    QSizeF pageSize() const { return m_pageSize; }
    int pageCount() const { return int(m_pages.size()); }

    // Starts a new, empty page.
    StatementPdfBuilder &page();
    // Draws text with its left edge at x and its baseline yTop points below the top of the page.
    StatementPdfBuilder &text(double x, double yTop, const QString &text, double fontSize = defaultFontSize);
    // Same, with the baseline as a PDF coordinate (points up from the bottom of the page).
    StatementPdfBuilder &textAtPdfY(double x, double yPdf, const QString &text,
                                    double fontSize = defaultFontSize);
    // Draws each blank-separated word of the text on its own, the next one starting exactly gap
    // points after the previous one's advance ends (a negative gap overlaps), the way statements
    // set small type with word gaps far narrower than a blank.
    StatementPdfBuilder &words(double x, double yTop, const QString &text, double gap,
                               double fontSize = defaultFontSize);
    // The advance width in points of the text in the builder's font at the size.
    static double advance(const QString &text, double fontSize = defaultFontSize);
    // One text per line, the first baseline at yTop, each next one lineHeight further down.
    StatementPdfBuilder &lines(double x, double yTop, const QStringList &texts,
                               double lineHeight = defaultLineHeight, double fontSize = defaultFontSize);
    // A page with a filled shape and no text at all.
    StatementPdfBuilder &pageWithoutText();

    // The PDF file; a builder with no page gives one empty page.
    QByteArray data() const;
    bool save(const QString &path) const;

    // A well-formed PDF whose page tree holds no page.
    static QByteArray documentWithoutPages();
    // A PDF encrypted with a user password that is not empty: it cannot be opened without it.
    static QByteArray passwordProtectedDocument();
    // Writes bytes to a file; false when it cannot.
    static bool writeFile(const QString &path, const QByteArray &bytes);

    static constexpr double defaultFontSize = 9;
    static constexpr double defaultLineHeight = 12;

private:
    struct Item
    {
        double x = 0;
        double baselineTop = 0;
        QString text;
        double fontSize = defaultFontSize;
        bool shape = false;
        bool separateWords = false;
        double wordGap = 0;
    };

    QList<Item> &currentPage();

    QSizeF m_pageSize;
    QList<QList<Item>> m_pages;
};

} // namespace bw::test
