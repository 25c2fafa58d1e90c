#include "StatementText.h"

#include <QFile>
#include <QStringDecoder>

namespace bw {

std::optional<QString> readUtf8File(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;

    // Strict: text that is not UTF-8 is refused rather than read with replacement characters,
    // which would turn a Latin-1 export into garbled descriptions without a word. Stateless,
    // so a sequence cut off at the end of the file counts as an error too.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> unclosedQuoteWarning(QStringView text, const QList<QStringList> &rows)
{
    // Every quote either switches quoting or is half of a doubled quote inside a quoted
    // field, so quoting is still on at the end exactly when the count of quotes is odd.
    if (text.count(u'"') % 2 == 0 || rows.isEmpty())
        return std::nullopt;
    return QStringLiteral("Row %1: a quoted field is never closed, so the rest of the file was read as part of it.")
        .arg(rows.size());
}

} // namespace bw
