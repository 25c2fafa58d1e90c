// The CSV splitter on any text: it never fails, it splits as the splitter it replaced (kept as
// the oracle in tests/reference) does, UTF-16 and UTF-8 alike, and on text without quotes it
// keeps every character but the separators, so joining its fields back gives the text again.

#include "FuzzCheck.h"

#include "kit/CSV.h"
#include "reference/ReferenceCsvReading.h"

#include <limits>

namespace {

QString joined(const QList<QStringList> &rows)
{
    QStringList lines;
    for (const QStringList &row : rows)
        lines.append(row.join(u','));
    return lines.join(u'\n');
}

void checkUnquoted(QStringView text)
{
    if (text.contains(u'"'))
        return;
    QString expected = text.toString();
    if (expected.startsWith(QChar(0xFEFF)))
        expected.remove(0, 1);
    expected.replace(u"\r\n"_qs, u"\n"_qs);
    expected.replace(u'\r', u'\n');
    if (expected.endsWith(u'\n'))
        expected.chop(1);
    const QString rebuilt = joined(bw::CSV::parse(text));
    FUZZ_CHECK(rebuilt == expected, u"rebuilt: "_qs + rebuilt);
}

void checkAsBefore(QStringView text)
{
    const QList<QStringList> rows = bw::CSV::parse(text);
    FUZZ_CHECK(rows == bw::reference::csvParse(text), u"split unlike before: "_qs + joined(rows));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // As the files come (UTF-8), and as raw UTF-16 units, lone surrogates included.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    checkUnquoted(text);
    checkAsBefore(text);
    const QStringView units(reinterpret_cast<const char16_t *>(data), qsizetype(size / 2));
    checkUnquoted(units);
    checkAsBefore(units);
    // The UTF-8 splitting of the same text, where the bytes are UTF-8 (invalid bytes decode to
    // replacement characters above, so the two texts would differ).
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    if (text.toUtf8() == QByteArrayView(bytes.data(), qsizetype(bytes.size()))) {
        const auto rows = bw::CSV::parseFirstRows(bytes, std::numeric_limits<qsizetype>::max());
        FUZZ_CHECK(rows == bw::reference::csvParse(text), u"UTF-8 split unlike before: "_qs + joined(rows));
    }
    return 0;
}
