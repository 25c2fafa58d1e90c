#pragma once

#include "Decimal.h"

#include <QList>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "TextTrim.h"

#include <memory>
#include <optional>

namespace Poppler {
class Document;
class Page;
}

namespace bw {

// The picture of a PDF page that every statement reader works on: text rows from the top of
// the page to the bottom, each with its left edge. Coordinates are PDF points, x to the right,
// y upwards from the bottom of the page (a larger y is higher up).
//
// These live with the older MACU reader, which introduced them; every PDF reader uses them.
namespace MACUParser {

struct Fragment
{
    double x = 0;      // left edge
    double maxX = 0;   // right edge
    double y = 0;      // vertical middle
    QString text;      // trimmed, never empty
};

// One word of a text line as poppler gives it: its box in points with y down from the top of
// the page, its text, and whether poppler marks a space after it.
struct Word
{
    QRectF box;
    QString text;
    bool spaceAfter = false;
};

struct Row
{
    double x = 0;      // left edge of the leftmost fragment
    QString text;

    bool operator==(const Row &) const = default;
};

// Groups fragments into rows: sorted top to bottom (more than 3 points apart vertically) and
// left to right, grouped against each row's first fragment (within 3 points), and joined with
// a blank unless the gap from the fragment just before is under 1.5 points. Pure.
QList<Row> rows(QList<Fragment> fragments);

// One text line of a page as a fragment: its words in line order, joined with a blank where the
// word before marks a space and the gap is at least a tenth of that word's height, glued
// otherwise; its box the union of the words' boxes, turned to y upwards on a page of the height.
// Blank words add nothing; a line without text gives nothing. Pure.
std::optional<Fragment> lineFragment(const QList<Word> &words, double pageHeight);

// Every text line poppler finds on the page (words linked by TextBox::nextWord()) as one
// fragment by lineFragment(), in poppler's order, ligatures folded back to letters.
QList<Fragment> fragments(Poppler::Page &page);
QList<Row> rows(Poppler::Page &page);

// The rows of every page of the document; pages[i] is page i + 1, and a page poppler cannot
// give stays an empty list so that the numbering holds.
QList<QList<Row>> pageRows(Poppler::Document &document);

// The whole match and each capture group of the first match (a group that did not take part
// is empty); nothing when the expression does not match.
std::optional<QStringList> groups(const QRegularExpression &re, QStringView text);

// "SHARE SAVINGS" -> "Share Savings"; words of at most two characters stay as printed.
QString prettyAccount(const QString &name);

} // namespace MACUParser

// Opens a PDF for reading; nothing when it is not a PDF or cannot be read (locked, damaged).
std::unique_ptr<Poppler::Document> openPdf(const QString &path);

// The plain text of the first page as poppler lays it out (ligatures folded back to letters),
// for telling statement layouts apart; empty when there is no page or no text on it.
QString firstPageText(Poppler::Document &document);

// U+FB00..U+FB06 ("ﬁ", "ﬄ", ...) replaced by their letters; other text unchanged.
QString foldLigatures(QString text);

// An amount printed with comma thousands separators: "1,234.56" -> 1234.56, "-1,234.56" ->
// -1234.56. The commas are dropped and the number is read from the start of what is left
// (whatever follows it is ignored); text that starts with no number gives 0.
Decimal groupedAmount(QString text);

} // namespace bw
