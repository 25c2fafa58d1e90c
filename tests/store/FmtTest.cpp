/*
 * Checks the text forms of amounts and dates. Currency and ISO dates look the same in every locale
 * tried here, while month names follow the default locale. That default is shared by the whole
 * process, so a test that changes it holds a LocaleGuard.
 */
#include "store/Fmt.h"

#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

using bw::Decimal;
namespace Fmt = bw::Fmt;

namespace {

// Switches the default locale for one test and puts en_US back afterwards.
class LocaleGuard
{
public:
    explicit LocaleGuard(const QLocale &locale) { QLocale::setDefault(locale); }
    // Runs on an early return from a failed ASSERT as well, so the English names other tests
    // expect are back.
    ~LocaleGuard() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

} // namespace

TEST(Fmt, CurrencyIsFormattedFromTheExactDecimal)
{
    // Halves round away from zero, and the carry can add a group: 999.995 becomes $1,000.00. The
    // minus sign goes before the dollar sign.
    const struct {
        const char *amount;
        const char *text;
    } cases[] = {
        {"-1234.5", "-$1,234.50"},
        {"0", "$0.00"},
        {"0.05", "$0.05"},
        {"-0.005", "-$0.01"},
        {"1234567.891", "$1,234,567.89"},
        {"999.995", "$1,000.00"},
        // Past double precision: a formatter working from a double would lose the cents.
        {"12345678901234567.89", "$12,345,678,901,234,567.89"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Fmt::currency(*Decimal::fromString(QString::fromLatin1(c.amount))), QString::fromUtf8(c.text))
            << c.amount;
}

TEST(Fmt, DatesAreTheUtcDayInTheirFixedPatterns)
{
    const QDate day(2024, 3, 5);
    EXPECT_EQ(Fmt::date(day), u"Mar 5, 2024");
    EXPECT_EQ(Fmt::isoDate(day), u"2024-03-05");
    EXPECT_EQ(Fmt::month(day), u"2024-03  March");
    // Years below 1000 are padded to four digits.
    EXPECT_EQ(Fmt::isoDate(QDate(987, 1, 2)), u"0987-01-02");

    // Late in the evening west of Greenwich is already the next day in UTC.
    const QDateTime evening(QDate(2024, 3, 4), QTime(22, 30), QTimeZone(-5 * 3600));
    EXPECT_EQ(Fmt::isoDate(evening), u"2024-03-05");
    EXPECT_EQ(Fmt::date(evening), u"Mar 5, 2024");
}

TEST(Fmt, MonthNamesFollowTheLocaleButIsoFormsDoNot)
{
    const LocaleGuard guard(QLocale(QLocale::German, QLocale::Germany));
    const QDate day(2024, 3, 5);
    EXPECT_EQ(Fmt::month(day), u"2024-03  März");
    EXPECT_TRUE(Fmt::date(day).startsWith(u"März")) << Fmt::date(day).toStdString();
    EXPECT_EQ(Fmt::isoDate(day), u"2024-03-05");
    EXPECT_EQ(Fmt::currency(*Decimal::fromString(u"-1234.5")), u"-$1,234.50");
}

TEST(Fmt, ArabicDigitsStayOutOfIsoForms)
{
    const LocaleGuard guard(QLocale(QLocale::Arabic, QLocale::Egypt));
    const QDate day(2024, 3, 5);
    EXPECT_EQ(Fmt::isoDate(day), u"2024-03-05");
    // Only the start is compared, since the month name after it is in Arabic.
    EXPECT_TRUE(Fmt::month(day).startsWith(u"2024-03  "));
}

TEST(Fmt, AnAmountThatIsNotANumberIsNeverShownAsAFigure)
{
    const Decimal max = *Decimal::fromString(u"99999999999999999999999999999999999999");
    const Decimal sum = max + max;
    // Checked first: if the sum were still a number, the dash below would be the wrong thing to
    // expect.
    ASSERT_TRUE(sum.isNaN());
    EXPECT_EQ(Fmt::currency(sum), u"\u2013");
    EXPECT_EQ(Fmt::currency(max), u"$99,999,999,999,999,999,999,999,999,999,999,999,999.00");
}
