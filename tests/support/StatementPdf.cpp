/*
 * Collects text and shapes as items per page, then draws them all in one pass when the PDF bytes
 * are asked for. The drawing calls only record, so the builder can be extended and rendered again
 * afterwards. Text widths are measured with the font settings used for drawing, which keeps
 * computed positions in line with the page. Two fixed documents bypass this and are put together
 * from raw PDF objects.
 */
#include "StatementPdf.h"

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace bw::test {

namespace {

// Assembles a classic PDF file from numbered objects (1, 2, ...) with a correct cross-reference
// table, for the documents that QPdfWriter cannot produce.
QByteArray rawPdf(const QList<QByteArray> &objects, const QByteArray &trailerExtra)
{
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, since the table must point at the start of "1 0
        // obj": 9 for the first object, just past the header line.
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n";
    // Entry for object 0, the head of the free list, which is why the counts are one more than the
    // number of objects. Each entry must be exactly 20 bytes, so the blank before the line break
    // matters.
    out += "0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // /Root names object 1, so callers must put the catalog first in the list.
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R "
            + trailerExtra + " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

QFont builderFont(double fontSize)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleStrategy(QFont::PreferNoShaping);
    // Kerning would move glyphs by fractions of a point and blur the positions a test chooses.
    font.setKerning(false);
    // Design metrics: advances at the exact point size, not rounded to a screen's pixels.
    font.setHintingPreference(QFont::PreferNoHinting);
    // Zero leaves the size unset, for a caller that sets it per item as data() does.
    if (fontSize > 0)
        font.setPointSizeF(fontSize);
    return font;
}

} // namespace

StatementPdfBuilder::StatementPdfBuilder(QSizeF pageSize)
    : m_pageSize(pageSize)
{
}

// Opens page 1 on first use, so drawing needs no page() call beforehand. The reference holds only
// until another page is added.
QList<StatementPdfBuilder::Item> &StatementPdfBuilder::currentPage()
{
    if (m_pages.isEmpty())
        m_pages.emplaceBack();
    return m_pages.last();
}

StatementPdfBuilder &StatementPdfBuilder::page()
{
    // On a builder with no pages this opens page 1 itself, so a leading page() call leaves no
    // blank page in front.
    m_pages.emplaceBack();
    return *this;
}

StatementPdfBuilder &StatementPdfBuilder::text(double x, double yTop, const QString &text, double fontSize)
{
    currentPage().append(Item{x, yTop, text, fontSize, false});
    return *this;
}

StatementPdfBuilder &StatementPdfBuilder::words(double x, double yTop, const QString &text, double gap,
                                                double fontSize)
{
    Item item{x, yTop, text, fontSize, false};
    // Splitting waits until data(), where the font metrics that place each word are at hand.
    item.separateWords = true;
    item.wordGap = gap;
    currentPage().append(std::move(item));
    return *this;
}

double StatementPdfBuilder::advance(const QString &text, double fontSize)
{
    // Measured on a PDF writer like the one that draws, so that the figure is in its points.
    QByteArray scratch;
    QBuffer buffer(&scratch);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dpi one device unit is one point, as in data().
    writer.setResolution(72);
    return QFontMetricsF(builderFont(fontSize), &writer).horizontalAdvance(text);
}

StatementPdfBuilder &StatementPdfBuilder::textAtPdfY(double x, double yPdf, const QString &text, double fontSize)
{
    // Flips the axis: on a 792-point page, yPdf 700 becomes yTop 92. `this->` is needed because
    // the parameter hides the method of the same name.
    return this->text(x, m_pageSize.height() - yPdf, text, fontSize);
}

StatementPdfBuilder &StatementPdfBuilder::lines(double x, double yTop, const QStringList &texts,
                                                double lineHeight, double fontSize)
{
    for (const QString &line : texts) {
        text(x, yTop, line, fontSize);
        // An empty string still takes up its line: from 120 with height 12, the third text sits at
        // 144 whatever the second holds.
        yTop += lineHeight;
    }
    return *this;
}

StatementPdfBuilder &StatementPdfBuilder::pageWithoutText()
{
    // Starts a fresh page even when the current one is empty. The item's font size of 0 is never
    // applied, because data() handles shapes before it sets the font.
    page();
    currentPage().append(Item{72, 72, QString(), 0, true});
    return *this;
}

QByteArray StatementPdfBuilder::data() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The inner block destroys the painter and then the writer before the bytes are returned.
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Brindlewick tests"));
        writer.setResolution(72);
        // ExactMatch keeps the requested size instead of snapping to a similar standard one, which
        // would shift positions counted from the bottom.
        writer.setPageSize(QPageSize(m_pageSize, QPageSize::Point, QString(), QPageSize::ExactMatch));
        // Without margins the painter's origin is the corner of the page, so item coordinates need
        // no offset.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);

        QPainter painter(&writer);
        QFont font = builderFont(0);

        for (qsizetype p = 0; p < m_pages.size(); ++p) {
            // The painter starts on the first page by itself; a new page here for p = 0 would put
            // a blank one in front. It also gives a builder without pages its single empty page.
            if (p > 0)
                writer.newPage();
            for (const Item &item : m_pages.at(p)) {
                if (item.shape) {
                    painter.fillRect(QRectF(item.x, item.baselineTop, 200, 100), Qt::gray);
                    continue;
                }
                font.setPointSizeF(item.fontSize);
                painter.setFont(font);
                if (!item.separateWords) {
                    // The QPointF overload takes y as the baseline, which is what items store.
                    painter.drawText(QPointF(item.x, item.baselineTop), item.text);
                    continue;
                }
                // Made per item because the size may differ, and against the writer so that
                // advances come out in points.
                const QFontMetricsF metrics(font, &writer);
                double x = item.x;
                for (const QString &word : item.text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                    painter.drawText(QPointF(x, item.baselineTop), word);
                    // The gap stands in for the blank: a word at 40 with advance 20 and gap 1.5
                    // puts the next at 61.5. Runs of blanks count as one.
                    x += metrics.horizontalAdvance(word) + item.wordGap;
                }
            }
        }
        painter.end();
    }
    return bytes;
}

bool StatementPdfBuilder::save(const QString &path) const
{
    return writeFile(path, data());
}

bool StatementPdfBuilder::writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Flushing here makes a failure to write buffered bytes show in the result instead of passing
    // unnoticed when the file closes.
    return file.write(bytes) == bytes.size() && file.flush();
}

QByteArray StatementPdfBuilder::documentWithoutPages()
{
    // An empty /Kids with a /Count of 0 keeps the page tree consistent, so the file lacks pages
    // without being malformed.
    return rawPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"}, {});
}

QByteArray StatementPdfBuilder::passwordProtectedDocument()
{
    // Standard security handler, revision 2. The /O and /U strings belong to no empty password,
    // so a reader that tries the empty user password finds the document locked.
    const QByteArray key32 = QByteArray(32, '\x5a').toHex();
    const QByteArray page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>";
    const QByteArray stream = "BT /F1 12 Tf 72 700 Td (secret) Tj ET";
    // The list order fixes the object numbers: the references to 3, 4 and 5 break if an entry
    // moves. Each 32-byte string is written as 64 hex digits between angle brackets.
    return rawPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                   "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                   page,
                   "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
                   "<< /Filter /Standard /V 1 /R 2 /Length 40 /P -4 /O <" + key32 + "> /U <"
                           + QByteArray(32, '\x33').toHex() + "> >>"},
                  "/Encrypt 5 0 R /ID [<0123456789abcdef0123456789abcdef> <0123456789abcdef0123456789abcdef>]");
}

} // namespace bw::test
