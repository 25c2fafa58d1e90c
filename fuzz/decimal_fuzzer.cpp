// Decimal reading and arithmetic. The input is two numbers, as text, on two lines. Checked:
// - a number read prints as text that reads back as the same number, and its currency text
//   is its value in cents, grouped;
// - the JSON reading agrees with the plain one on plain decimal text;
// - sums and products keep their signs and orders (a wrapped result breaks them), and are
//   exact, a + b - b == a, while the operands are small enough for the sum to need no rounding;
// - ordering, equality and the hash agree.

#include "FuzzCheck.h"

#include "kit/Decimal.h"

namespace {

using bw::Decimal;

QString show(const Decimal &d)
{
    return d.toString();
}

QString pair(const char *what, const Decimal &a, const Decimal &b, const Decimal &result)
{
    return QString::fromLatin1(what) + u": "_qs + show(a) + u", "_qs + show(b) + u" -> "_qs + show(result);
}

// Equal values, or both not a number (which compares unequal even to itself).
bool same(const Decimal &x, const Decimal &y)
{
    return x.isNaN() ? y.isNaN() : x == y;
}

// Both coefficients below 10^18 and both scales at most 18: the sum has at most 37 digits.
bool small(const Decimal &d)
{
    constexpr __int128 limit = 1000000000000000000;   // 10^18
    return d.scale() <= 18 && d.coefficient() < limit && d.coefficient() > -limit;
}

void checkOne(const Decimal &d)
{
    if (d.isNaN())
        return;
    const QString text = d.toString();
    const std::optional<Decimal> again = Decimal::fromString(text);
    FUZZ_CHECK(again && *again == d, u"plain text does not read back: "_qs + text);

    const Decimal cents = d.roundedToCents();
    if (cents.isNaN())
        return;
    // The currency text is the value in cents, grouped: compared as text, since a wide value
    // with its two places can hold more digits than a reading accepts.
    QString plain = cents.toString();
    const bool negative = plain.startsWith(u'-');
    if (negative)
        plain.remove(0, 1);
    const qsizetype point = plain.indexOf(u'.');
    QString whole = point < 0 ? plain : plain.left(point);
    QString fraction = point < 0 ? QString() : plain.mid(point + 1);
    fraction = fraction.leftJustified(2, u'0');
    QString grouped;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += u',';
        grouped += whole.at(i);
    }
    const QString expected = (negative ? u"-$"_qs : u"$"_qs) + grouped + u'.' + fraction;
    QString currency = d.toCurrencyString();
    if (cents.isZero() && currency.startsWith(u'-'))
        currency.remove(0, 1);   // "-$0.00" for a value that rounds to zero from below is fine
    FUZZ_CHECK(currency == expected, u"currency text "_qs + currency + u" for "_qs + text);
}

void checkPair(const Decimal &a, const Decimal &b)
{
    FUZZ_CHECK((a == b) == (b == a), pair("equality", a, b, a));
    if (a == b)
        FUZZ_CHECK(qHash(a) == qHash(b), pair("hash", a, b, a));
    if (!a.isNaN() && !b.isNaN())
        FUZZ_CHECK((a < b) == (b > a) && ((a < b) + (a == b) + (a > b)) == 1, pair("order", a, b, a));

    const Decimal sum = a + b;
    FUZZ_CHECK(same(sum, b + a), pair("sum commutes", a, b, sum));
    if (!sum.isNaN() && !a.isNaN() && !b.isNaN()) {
        // Rounding to the digits a sum can hold never crosses an operand that fits them.
        if (!a.isNegative() && !b.isNegative())
            FUZZ_CHECK(sum >= a && sum >= b, pair("sum of two not negative", a, b, sum));
        if (!a.isPositive() && !b.isPositive())
            FUZZ_CHECK(sum <= a && sum <= b, pair("sum of two not positive", a, b, sum));
        if (small(a) && small(b)) {
            FUZZ_CHECK(sum - b == a && sum - a == b, pair("a + b - b", a, b, sum));
        }
    }

    const Decimal product = a * b;
    FUZZ_CHECK(same(product, b * a), pair("product commutes", a, b, product));
    if (!product.isNaN() && !a.isNaN() && !b.isNaN() && !product.isZero())
        FUZZ_CHECK(product.signum() == a.signum() * b.signum(), pair("sign of product", a, b, product));
    if (!product.isNaN() && a.abs() >= Decimal(1) && b.abs() >= Decimal(1))
        FUZZ_CHECK(product.abs() >= a.abs() && product.abs() >= b.abs(), pair("product of two at least 1", a, b, product));

    if (!b.isZero())
        (void)(a / b);   // never throws; a wrong quotient has no cheap check
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype cut = input.indexOf(u'\n');
    const QString first = cut < 0 ? input : input.left(cut);
    const QString second = cut < 0 ? QString() : input.mid(cut + 1);

    const std::optional<Decimal> a = Decimal::fromString(first);
    const std::optional<Decimal> b = Decimal::fromString(second);
    for (const QString &text : {first, second}) {
        const std::optional<Decimal> plain = Decimal::fromString(text);
        // fromJsonNumber takes the whole text as a number; fromString stops where the number
        // does, so they are compared only on text that is nothing but a plain number.
        if (plain && plain->toString() == text)
            FUZZ_CHECK(Decimal::fromJsonNumber(text) == plain, u"JSON reading differs: "_qs + text);
        else
            (void)Decimal::fromJsonNumber(text);
    }
    if (a)
        checkOne(*a);
    if (b)
        checkOne(*b);
    if (a && b) {
        checkPair(*a, *b);
        checkOne(*a + *b);
        checkOne(*a * *b);
        checkOne(*a - *b);
    }
    return 0;
}
