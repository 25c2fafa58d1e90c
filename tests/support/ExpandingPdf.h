#pragma once

#include <QByteArray>

namespace bw::test {

// A one-page PDF whose page content is one FlateDecode stream that expands to a run of tiny
// text-show commands, each a single glyph: a decompression bomb for a text extractor, which
// keeps a box per glyph. The stream is written by hand as deflate blocks that repeat one short
// run of commands hundreds of times per byte (no compression library involved), so a file of a
// few megabytes expands to gigabytes without ever being held expanded here.
//
// `streamBytes` is about the size of the compressed stream; the file is a few hundred bytes
// larger. The expanded content is about 690 times as large.
QByteArray expandingStreamPdf(qsizetype streamBytes);

// How many bytes the content stream of expandingStreamPdf(streamBytes) expands to.
qint64 expandedContentSize(qsizetype streamBytes);

} // namespace bw::test
