// The CSV splitter on any text: it never fails, and on text without quotes it keeps every
// character but the separators, so joining its fields back gives the text again.

#include "FuzzCheck.h"

#include "kit/CSV.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // As the files come (UTF-8), and as raw UTF-16 units, lone surrogates included.
    checkUnquoted(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QStringView units(reinterpret_cast<const char16_t *>(data), qsizetype(size / 2));
    checkUnquoted(units);
    return 0;
}
