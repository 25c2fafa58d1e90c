/*
 * Turns amounts, days and months into text. Functions that take an instant reduce it to its UTC
 * day and hand on to the QDate form, and an invalid day gives an empty string. ISO parts are built
 * digit by digit, while month names come from the default QLocale.
 */
#include "Fmt.h"

#include <QLocale>
#include <QTimeZone>

namespace bw::Fmt {

namespace {

// The UTC day can differ from the local one: 23:30 on March 5 at UTC-5 is already March 6 here.
QDate utcDay(const QDateTime &instant)
{
    return instant.toTimeZone(QTimeZone::utc()).date();
}

// Pads with zeros to at least width digits and never cuts: 5 at width 2 gives "05". A minus sign
// is not counted, so -44 at width 4 gives "-0044".
void appendDigits(QString &out, int value, int width)
{
    if (value < 0) {
        out += u'-';
        value = -value;
    }
    const QString digits = QString::number(value);
    for (qsizetype i = digits.size(); i < width; ++i)
        out += u'0';
    out += digits;
}

} // namespace

QString currency(const Decimal &amount)
{
    if (amount.isNaN())
        return noFigure();
    return amount.toCurrencyString();
}

QString noFigure()
{
    return QStringLiteral("\u2013");
}

QString date(QDate day)
{
    if (!day.isValid())
        return {};
    return QLocale().toString(day, u"MMM d, yyyy");
}

QString date(const QDateTime &instant)
{
    return date(utcDay(instant));
}

QString isoDate(QDate day)
{
    if (!day.isValid())
        return {};
    // Written by hand: QDate::toString follows no locale, but being explicit keeps the
    // digits ASCII and the year at four places however the platform changes.
    QString out;
    out.reserve(10);
    appendDigits(out, day.year(), 4);
    out += u'-';
    appendDigits(out, day.month(), 2);
    out += u'-';
    appendDigits(out, day.day(), 2);
    return out;
}

QString isoDate(const QDateTime &instant)
{
    return isoDate(utcDay(instant));
}

QString month(QDate day)
{
    if (!day.isValid())
        return {};
    QString out;
    appendDigits(out, day.year(), 4);
    out += u'-';
    appendDigits(out, day.month(), 2);
    out += u"  ";
    out += monthSymbol(day.month());
    return out;
}

QString monthSymbol(int month)
{
    return QLocale().monthName(month, QLocale::LongFormat);
}

QString shortMonthSymbol(int month)
{
    return QLocale().monthName(month, QLocale::ShortFormat);
}

} // namespace bw::Fmt
