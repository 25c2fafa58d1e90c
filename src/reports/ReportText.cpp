#include "ReportText.h"

#include "store/Fmt.h"

#include <QLocale>
#include <QTextBoundaryFinder>

#include <charconv>
#include <cmath>

namespace bw::ReportText {

QString money(const Decimal &amount)
{
    const QString text = Fmt::currency(amount);
    return text.isEmpty() ? amount.toString() : text;
}

QString groupedCount(qint64 count)
{
    return QLocale().toString(count);
}

QString plainCount(qint64 count)
{
    return QString::number(count);
}

QString oneDecimal(double value)
{
    if (!std::isfinite(value))
        return {};
    // std::to_chars rounds the exact binary value like printf in the C locale (0.25 gives
    // "0.2"), but unlike printf it never takes the decimal point from the process locale.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::fixed, 1);
    if (result.ec != std::errc())
        return {};
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString percent(double value)
{
    const QString digits = oneDecimal(value);
    return digits.isEmpty() ? digits : digits + u'%';
}

QString firstCharacters(const QString &text, int count)
{
    if (count <= 0)
        return {};
    // Shorter in code units is shorter in characters: nothing to cut.
    if (text.size() <= count)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (int i = 0; i < count; ++i) {
        if (finder.toNextBoundary() < 0)
            return text;
    }
    return text.left(finder.position());
}

ReportCell moneyCell(const Decimal &amount)
{
    return ReportCell(money(amount), amount);
}

ReportCell groupedCountCell(qint64 count)
{
    return ReportCell(groupedCount(count), Decimal(count));
}

} // namespace bw::ReportText
