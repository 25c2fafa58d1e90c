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

QString trimmedCell(const QStringList &row, qsizetype column)
{
    if (column < 0 || column >= row.size())
        return {};
    return row.at(column).trimmed();
}

QString unreadableDateWarning(qsizetype rowIndex, const QString &dateText)
{
    return QStringLiteral("Row %1: unreadable date “%2”").arg(QString::number(rowIndex + 1), dateText);
}

std::optional<Decimal> csvAmount(QStringView text, Parentheses parentheses)
{
    QString cleaned;
    cleaned.reserve(text.size());
    for (QChar ch : text) {
        if (ch != u'$' && ch != u',' && ch != u' ')
            cleaned.append(ch);
    }
    bool negate = false;
    if (parentheses == Parentheses::Negative && cleaned.size() >= 2 && cleaned.startsWith(u'(')
        && cleaned.endsWith(u')')) {
        cleaned = cleaned.mid(1, cleaned.size() - 2);
        negate = true;
    }
    if (cleaned.startsWith(u'+'))
        cleaned.remove(0, 1);
    if (cleaned.isEmpty())
        return std::nullopt;
    const auto value = Decimal::fromString(cleaned);
    if (!value)
        return std::nullopt;
    return negate ? -*value : *value;
}

} // namespace bw
