/*
 * Builds the text labels of a year's periods and turns such a label back into its first and last
 * day. Both directions use the same separator and month names, so the reader recognises what the
 * builders write. Reading goes from text to a year and a first month, then to dates, and gives
 * nothing as soon as a step fails.
 */
#include "PeriodLabel.h"

#include "Fmt.h"

namespace bw::PeriodLabel {

namespace {

// An optional sign and decimal digits, nothing else. Values far beyond any calendar year are
// refused rather than wrapped.
std::optional<qint64> wholeNumber(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'-' || text[0] == u'+')) {
        negative = text[0] == u'-';
        ++i;
    }
    // Refuses empty text as well as a lone sign.
    if (i == text.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        // Tested after each digit, so the value cannot overflow however long the text is.
        if (value > 1'000'000'000)
            return std::nullopt;
    }
    return negative ? -value : value;
}

// First day of a month counted from January of year 0, so that month numbers outside 1 to 12
// roll into the neighbouring years as a calendar does.
QDate firstDayOfMonth(qint64 year, qint64 month)
{
    const qint64 index = year * 12 + (month - 1);
    qint64 y = index / 12;
    qint64 m = index % 12;
    // Division rounds toward zero, so an index before year 0 can leave a negative remainder: month
    // 0 of year 0 has index -1, which becomes December of year -1.
    if (m < 0) {
        m += 12;
        --y;
    }
    if (y < -1'000'000 || y > 1'000'000)
        return {};
    return QDate(int(y), int(m) + 1, 1);
}

} // namespace

QString monthName(int month)
{
    return Fmt::monthSymbol(month);
}

namespace {

QString yearAnd(int year, QStringView part)
{
    QString label = QString::number(year);
    label += separator;
    label += part;
    return label;
}

} // namespace

QString fullYear(int year)
{
    return yearAnd(year, u"Full Year");
}

QString quarter(int year, int quarter)
{
    return yearAnd(year, QString(u'Q' + QString::number(quarter)));
}

QString month(int year, int month)
{
    return yearAnd(year, monthName(month));
}

QStringList yearLabels(int year)
{
    QStringList labels;
    labels.reserve(17);
    labels.append(fullYear(year));
    for (int q = 1; q <= 4; ++q)
        labels.append(quarter(year, q));
    for (int m = 1; m <= 12; ++m)
        labels.append(month(year, m));
    return labels;
}

std::optional<DateRange> range(QStringView label)
{
    const qsizetype at = label.indexOf(separator);
    if (at < 0 || label.indexOf(separator, at + separator.size()) >= 0)
        return std::nullopt;
    const auto year = wholeNumber(label.first(at));
    if (!year)
        return std::nullopt;
    const QStringView part = label.sliced(at + separator.size());

    qint64 firstMonth = 1;
    int months = 12;
    if (part.startsWith(u'Q') && wholeNumber(part.sliced(1))) {
        // Q2 gives month 4. The number is not held to 1 to 4: Q5 of 2024 gives month 13, which
        // firstDayOfMonth() turns into January 2025.
        firstMonth = (*wholeNumber(part.sliced(1)) - 1) * 3 + 1;
        months = 3;
    } else {
        for (int m = 1; m <= 12; ++m) {
            if (part == monthName(m)) {
                firstMonth = m;
                months = 1;
                break;
            }
        }
    }

    const QDate first = firstDayOfMonth(*year, firstMonth);
    if (!first.isValid())
        return std::nullopt;
    // Going to the next period's first day and one day back gets month lengths and leap years
    // right: February 2024 ends on the 29th.
    const QDate last = first.addMonths(months).addDays(-1);
    if (!last.isValid())
        return std::nullopt;
    return DateRange{first, last};
}

} // namespace bw::PeriodLabel
