#include "PdfText.h"

#include <poppler-qt6.h>

#include <QTextBoundaryFinder>

#include <mutex>
#include <unordered_set>

namespace bw {
namespace MACUParser {

namespace {

constexpr double rowTolerance = 3;   // points between vertical middles that still share a row
constexpr double glueGap = 1.5;      // a smaller horizontal gap joins two fragments without a blank

// Stable merge sort that needs nothing of the comparator but an answer: the row order is not a
// strict weak ordering (fragments can form a chain whose neighbours share a row while its ends
// do not), which the standard sorts are entitled to misbehave on.
template<typename T, typename Less>
void mergeSort(QList<T> &items, Less less)
{
    const qsizetype n = items.size();
    if (n < 2)
        return;
    QList<T> buffer(n);
    QList<T> *from = &items;
    QList<T> *to = &buffer;
    for (qsizetype width = 1; width < n; width *= 2) {
        for (qsizetype lo = 0; lo < n; lo += 2 * width) {
            const qsizetype mid = std::min(lo + width, n);
            const qsizetype hi = std::min(lo + 2 * width, n);
            qsizetype i = lo, j = mid, k = lo;
            while (i < mid && j < hi) {
                // Take from the right run only when it strictly goes first: equal keys keep order.
                if (less((*from)[j], (*from)[i]))
                    (*to)[k++] = std::move((*from)[j++]);
                else
                    (*to)[k++] = std::move((*from)[i++]);
            }
            while (i < mid)
                (*to)[k++] = std::move((*from)[i++]);
            while (j < hi)
                (*to)[k++] = std::move((*from)[j++]);
        }
        std::swap(from, to);
    }
    if (from != &items)
        items = std::move(*from);
}

} // namespace

QList<Row> rows(QList<Fragment> fragments)
{
    mergeSort(fragments, [](const Fragment &a, const Fragment &b) {
        if (std::abs(a.y - b.y) > rowTolerance)
            return a.y > b.y;
        return a.x < b.x;
    });

    QList<QList<Fragment>> grouped;
    for (Fragment &fragment : fragments) {
        // Membership is judged against the row's first fragment, so a slow drift down the page
        // cannot pull a whole column of lines into one row.
        if (!grouped.isEmpty() && std::abs(grouped.last().first().y - fragment.y) <= rowTolerance)
            grouped.last().append(std::move(fragment));
        else
            grouped.append(QList<Fragment>{std::move(fragment)});
    }

    QList<Row> result;
    result.reserve(grouped.size());
    for (QList<Fragment> &line : grouped) {
        mergeSort(line, [](const Fragment &a, const Fragment &b) { return a.x < b.x; });
        Row row;
        row.x = line.first().x;
        row.text = line.first().text;
        for (qsizetype i = 1; i < line.size(); ++i) {
            const double gap = line.at(i).x - line.at(i - 1).maxX;
            if (!(gap < glueGap))
                row.text += QLatin1Char(' ');
            row.text += line.at(i).text;
        }
        result.append(std::move(row));
    }
    return result;
}

std::optional<Fragment> lineFragment(const QList<Word> &words, double pageHeight)
{
    QString text;
    double left = 0, right = 0, top = 0, bottom = 0;   // the union of the words' boxes
    const Word *previous = nullptr;
    for (const Word &word : words) {
        const QString wordText = word.text.trimmed();
        if (wordText.isEmpty())
            continue;
        const QRectF &box = word.box;
        if (previous) {
            // Poppler marks a space after gaps far smaller than a blank (a "$" drawn a fraction
            // of a point before its number); a tenth of the word's height is a real word gap
            // even in 4-point type.
            const double gap = box.left() - previous->box.right();
            if (previous->spaceAfter && gap >= previous->box.height() / 10)
                text += QLatin1Char(' ');
            left = std::min(left, box.left());
            right = std::max(right, box.right());
            top = std::min(top, box.top());
            bottom = std::max(bottom, box.bottom());
        } else {
            // Not QRectF::united(), which drops a box of no width and with it the line's edge.
            left = box.left();
            right = box.right();
            top = box.top();
            bottom = box.bottom();
        }
        text += wordText;
        previous = &word;
    }
    if (text.isEmpty())
        return std::nullopt;
    Fragment fragment;
    fragment.x = left;
    fragment.maxX = right;
    fragment.y = pageHeight - (top + bottom) / 2;
    fragment.text = std::move(text);
    return fragment;
}

QList<Fragment> fragments(Poppler::Page &page)
{
    QList<Fragment> result;
    const double height = page.pageSizeF().height();
    const std::vector<std::unique_ptr<Poppler::TextBox>> boxes = page.textList();

    // A fragment is one of poppler's text lines, not one word: statements set small type with
    // word gaps of 1.1 to 1.4 points, which the row rules would glue ("AppleCardCustomer") if
    // every word were a fragment of its own. A line is a chain of words linked by nextWord();
    // it starts at a word that no other word names as its next one.
    std::unordered_set<const Poppler::TextBox *> followers;
    followers.reserve(boxes.size());
    for (const std::unique_ptr<Poppler::TextBox> &box : boxes) {
        if (box && box->nextWord())
            followers.insert(box->nextWord());
    }

    QList<Word> line;
    for (const std::unique_ptr<Poppler::TextBox> &start : boxes) {
        if (!start || followers.contains(start.get()))
            continue;
        line.clear();
        // A chain is never longer than the page's word list; the bound only guards the walk.
        for (const Poppler::TextBox *word = start.get(); word && size_t(line.size()) < boxes.size();
             word = word->nextWord())
            line.append(Word{word->boundingBox(), foldLigatures(word->text()), word->hasSpaceAfter()});
        if (std::optional<Fragment> fragment = lineFragment(line, height))
            result.append(std::move(*fragment));
    }
    return result;
}

QList<Row> rows(Poppler::Page &page)
{
    return rows(fragments(page));
}

QList<QList<Row>> pageRows(Poppler::Document &document)
{
    QList<QList<Row>> pages;
    const int count = document.numPages();
    pages.reserve(count);
    for (int i = 0; i < count; ++i) {
        const std::unique_ptr<Poppler::Page> page = document.page(i);
        pages.append(page ? rows(*page) : QList<Row>());
    }
    return pages;
}

std::optional<QStringList> groups(const QRegularExpression &re, QStringView text)
{
    const QRegularExpressionMatch match = re.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    QStringList result;
    const int count = re.captureCount() + 1;
    result.reserve(count);
    for (int i = 0; i < count; ++i)
        result.append(match.captured(i));   // a group that took no part is a null, empty text
    return result;
}

QString prettyAccount(const QString &name)
{
    const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList out;
    out.reserve(words.size());
    for (const QString &word : words) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word);
        int characters = 0;
        qsizetype firstEnd = -1;
        while (characters < 3 && finder.toNextBoundary() != -1) {
            ++characters;
            if (characters == 1)
                firstEnd = finder.position();
        }
        if (characters <= 2) {
            out.append(word);
            continue;
        }
        out.append(word.left(firstEnd).toUpper() + word.mid(firstEnd).toLower());
    }
    return out.join(QLatin1Char(' '));
}

} // namespace MACUParser

// Statement fonts set words like "Office" or "Finance" with ligature glyphs, which poppler
// reports as the single characters U+FB00..U+FB06; the readers match plain letters.
QString foldLigatures(QString text)
{
    static const char16_t first = 0xFB00;
    static const char16_t last = 0xFB06;
    bool any = false;
    for (QChar c : std::as_const(text)) {
        if (c.unicode() >= first && c.unicode() <= last) {
            any = true;
            break;
        }
    }
    if (!any)
        return text;
    static const char *const letters[] = {"ff", "fi", "fl", "ffi", "ffl", "st", "st"};
    QString out;
    out.reserve(text.size() + 4);
    for (QChar c : std::as_const(text)) {
        if (c.unicode() >= first && c.unicode() <= last)
            out += QLatin1StringView(letters[c.unicode() - first]);
        else
            out += c;
    }
    return out;
}

std::unique_ptr<Poppler::Document> openPdf(const QString &path)
{
    // Poppler writes every complaint about a damaged file to stderr; the readers turn problems
    // into warnings of their own, so its messages are dropped.
    static std::once_flag quiet;
    std::call_once(quiet, [] { Poppler::setDebugErrorFunction([](const QString &, const QVariant &) {}, QVariant()); });

    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document || document->isLocked())
        return nullptr;
    return document;
}

QString firstPageText(Poppler::Document &document)
{
    if (document.numPages() < 1)
        return {};
    const std::unique_ptr<Poppler::Page> page = document.page(0);
    if (!page)
        return {};
    return foldLigatures(page->text(QRectF()));
}

Decimal groupedAmount(QString text)
{
    text.remove(u',');
    return Decimal::fromString(text).value_or(Decimal());
}

} // namespace bw
