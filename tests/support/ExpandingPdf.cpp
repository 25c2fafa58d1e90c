#include "ExpandingPdf.h"

#include <QList>

namespace bw::test {

namespace {

// Every glyph is drawn where the one before it was ("'" moves to the next line, 0 points
// down): poppler keeps a text word for each and sorts out the overlaps only once the page is
// complete, so everything the stream holds is in memory at once.
const QByteArray contentStart = "BT /F1 12 Tf 0 TL 100 400 Td ";
const QByteArray glyph = "(a)' ";
const QByteArray contentEnd = "ET\n";

// Each repetition is one deflate match of the longest length, 258 bytes, at the distance of one
// glyph command: 3 bits for 258 bytes of content.
constexpr int matchLength = 258;
constexpr int bitsPerMatch = 3;

class BitWriter
{
public:
    // A value of `count` bits, lowest bit first (header fields and extra bits).
    void bits(quint32 value, int count)
    {
        for (int i = 0; i < count; ++i)
            bit((value >> i) & 1);
    }

    // A Huffman code of `length` bits, highest bit first.
    void code(quint32 value, int length)
    {
        for (int i = length - 1; i >= 0; --i)
            bit((value >> i) & 1);
    }

    void alignToByte()
    {
        if (m_used > 0) {
            m_bytes.append(char(m_current));
            m_current = 0;
            m_used = 0;
        }
    }

    void bytes(const QByteArray &data) { m_bytes.append(data); }

    QByteArray take()
    {
        alignToByte();
        return std::move(m_bytes);
    }

    void reserve(qsizetype size) { m_bytes.reserve(size); }

private:
    void bit(quint32 b)
    {
        m_current |= quint8(b << m_used);
        if (++m_used == 8) {
            m_bytes.append(char(m_current));
            m_current = 0;
            m_used = 0;
        }
    }

    QByteArray m_bytes;
    quint8 m_current = 0;
    int m_used = 0;
};

void storedBlock(BitWriter &out, const QByteArray &data, bool last)
{
    out.bits(last ? 1 : 0, 1);
    out.bits(0, 2);
    out.alignToByte();
    const auto length = quint16(data.size());
    out.bits(length, 16);
    out.bits(quint16(~length), 16);
    out.bytes(data);
}

// A block with a dynamic Huffman code of two literal/length symbols (end of block and length
// 258) and two distance symbols (4: distances 5 and 6, and an unused 5), each one bit long.
void repeatingBlock(BitWriter &out, qint64 matches)
{
    out.bits(0, 1);
    out.bits(2, 2);
    out.bits(286 - 257, 5);   // literal/length code lengths given: 0..285
    out.bits(6 - 1, 5);       // distance code lengths given: 0..5
    out.bits(18 - 4, 4);      // code length code lengths given, in the fixed order below
    // Order 16 17 18 0 8 7 9 6 10 5 11 4 12 3 13 2 14 1: symbols 0, 1, 17 and 18 get two bits
    // (codes 00, 01, 10, 11), the others none.
    const int lengthsInOrder[18] = {0, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
    for (const int length : lengthsInOrder)
        out.bits(length, 3);
    const auto zeros = [&out](int n) {
        while (n > 0) {
            if (n >= 11) {
                const int run = std::min(n, 138);
                out.code(3, 2);   // 18: 11 to 138 zeros
                out.bits(run - 11, 7);
                n -= run;
            } else if (n >= 3) {
                out.code(2, 2);   // 17: 3 to 10 zeros
                out.bits(n - 3, 3);
                n = 0;
            } else {
                out.code(0, 2);
                --n;
            }
        }
    };
    const auto one = [&out] { out.code(1, 2); };
    zeros(256);   // no literals
    one();        // 256: end of block
    zeros(28);    // 257..284
    one();        // 285: length 258
    zeros(4);     // distances 1..4
    one();        // 4: distances 5 and 6, one extra bit
    one();        // 5: unused
    for (qint64 i = 0; i < matches; ++i) {
        out.code(1, 1);   // length 258
        out.code(0, 1);   // distance code 4
        out.bits(0, 1);   // + 0: distance 5
    }
    out.code(0, 1);   // end of block
}

constexpr quint32 adlerBase = 65521;

quint32 adler32(const QByteArray &data, quint32 adler = 1)
{
    quint64 a = adler & 0xFFFF;
    quint64 b = adler >> 16;
    for (const char c : data) {
        a = (a + quint8(c)) % adlerBase;
        b = (b + a) % adlerBase;
    }
    return quint32(b << 16 | a);
}

// The checksum of two pieces one after the other, from theirs and the second one's length.
quint32 adler32Combine(quint32 first, quint32 second, quint64 secondLength)
{
    const quint64 rem = secondLength % adlerBase;
    quint64 a = first & 0xFFFF;
    quint64 b = (rem * a) % adlerBase;
    a += (second & 0xFFFF) + adlerBase - 1;
    b += (first >> 16) + (second >> 16) + adlerBase - rem;
    a %= adlerBase;
    b %= adlerBase;
    return quint32(b << 16 | a);
}

// The checksum of `count` copies of a piece, by doubling.
quint32 adler32Repeated(const QByteArray &piece, quint64 count)
{
    quint32 result = 1;
    quint32 power = adler32(piece);
    quint64 powerLength = quint64(piece.size());
    while (count > 0) {
        if (count & 1)
            result = adler32Combine(result, power, powerLength);
        power = adler32Combine(power, power, powerLength);
        powerLength *= 2;
        count >>= 1;
    }
    return result;
}

// Matches in the stream: as many as its size allows, a multiple of 5 so that the content ends
// after a whole glyph command.
qint64 matchCount(qsizetype streamBytes)
{
    const qint64 bits = std::max<qint64>(0, streamBytes - 64) * 8;
    const qint64 n = bits / bitsPerMatch;
    return n - n % glyph.size();
}

} // namespace

qint64 expandedContentSize(qsizetype streamBytes)
{
    return contentStart.size() + glyph.size() + matchCount(streamBytes) * matchLength + contentEnd.size();
}

QByteArray expandingStreamPdf(qsizetype streamBytes)
{
    const qint64 matches = matchCount(streamBytes);
    BitWriter deflate;
    deflate.reserve(streamBytes);
    deflate.bits(0x78, 8);   // zlib header: deflate, 32K window
    deflate.bits(0x01, 8);
    storedBlock(deflate, contentStart + glyph, false);
    repeatingBlock(deflate, matches);
    storedBlock(deflate, contentEnd, true);
    QByteArray stream = deflate.take();
    const quint64 glyphs = 1 + quint64(matches) * matchLength / quint64(glyph.size());
    quint32 adler = adler32(contentStart);
    adler = adler32Combine(adler, adler32Repeated(glyph, glyphs), glyphs * quint64(glyph.size()));
    adler = adler32Combine(adler, adler32(contentEnd), quint64(contentEnd.size()));
    for (int shift = 24; shift >= 0; shift -= 8)
        stream.append(char(adler >> shift));

    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> "
        "/Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Length " + QByteArray::number(stream.size()) + " /Filter /FlateDecode >>\nstream\n" + stream
            + "\nendstream",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace bw::test
