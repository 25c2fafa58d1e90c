#include "Decimal.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <optional>

namespace bw {

namespace {

using i128 = __int128;
using u128 = unsigned __int128;

// 10^38 fits an unsigned 128-bit integer (max ~3.4e38); a signed one holds up to ~1.7e38.
constexpr int maxDigits = 38;

constexpr u128 pow10u(int n)
{
    u128 r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

constexpr u128 maxMagnitude = pow10u(maxDigits) - 1;   // 38 nines

int digitCount(u128 v)
{
    int n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}

u128 magnitude(i128 v) { return v < 0 ? u128(0) - u128(v) : u128(v); }

// Divides by 10^n, rounding halves away from zero.
u128 divRound(u128 v, int n)
{
    if (n <= 0)
        return v;
    if (n > maxDigits)
        return 0;
    const u128 p = pow10u(n);
    u128 q = v / p;
    const u128 r = v % p;
    if (r * 2 >= p)   // r < p <= 1e38, so 2r fits
        ++q;
    return q;
}

// Multiplies two magnitudes into a 256-bit product (hi, lo).
void mul256(u128 a, u128 b, u128 &hi, u128 &lo)
{
    const u128 mask = (u128(1) << 64) - 1;
    const u128 a0 = a & mask, a1 = a >> 64, b0 = b & mask, b1 = b >> 64;
    const u128 p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const u128 mid = (p00 >> 64) + (p01 & mask) + (p10 & mask);
    lo = (p00 & mask) | (mid << 64);
    hi = p11 + (p01 >> 64) + (p10 >> 64) + (mid >> 64);
}

// Divides the 256-bit value (hi, lo) by a small divisor d (d < 2^64); returns the remainder.
unsigned long long div256small(u128 &hi, u128 &lo, unsigned long long d)
{
    // Work in 32-bit limbs from the top.
    unsigned int limbs[8];
    for (int i = 0; i < 4; ++i) {
        limbs[7 - i] = unsigned(hi >> (32 * (3 - i)));
        limbs[3 - i] = unsigned(lo >> (32 * (3 - i)));
    }
    // limbs[7] is the most significant.
    unsigned long long rem = 0;
    for (int i = 7; i >= 0; --i) {
        const u128 cur = (u128(rem) << 32) | limbs[i];
        limbs[i] = unsigned(cur / d);
        rem = (unsigned long long)(cur % d);
    }
    hi = 0;
    lo = 0;
    for (int i = 7; i >= 4; --i)
        hi = (hi << 32) | limbs[i];
    for (int i = 3; i >= 0; --i)
        lo = (lo << 32) | limbs[i];
    return rem;
}

} // namespace

Decimal Decimal::nan()
{
    Decimal d;
    d.m_nan = true;
    return d;
}

// Builds a value from a sign, a magnitude and a scale. Low places are given up (rounded, halves
// away from zero) while the magnitude has more than 38 digits or the scale is out of range;
// a value whose whole part does not fit 38 digits is not a number. Trailing zeros are stripped
// so that equal values have equal representations.
Decimal Decimal::fromParts(bool negative, unsigned __int128 m, int scale)
{
    if (scale < 0) {
        // Whole multiples of a power of ten: scale the magnitude up.
        while (scale < 0) {
            if (m > maxMagnitude / 10)
                return nan();
            m *= 10;
            ++scale;
        }
    }
    int drop = scale > maxScale ? scale - maxScale : 0;
    if (m > maxMagnitude)
        drop = std::max(drop, digitCount(m) - maxDigits);
    if (drop > 0) {
        // One rounding for all dropped places: rounding twice could round a half up twice.
        if (drop > scale)
            return nan();
        m = divRound(m, drop);
        scale -= drop;
        if (m > maxMagnitude) {   // rounded up to 10^38
            if (scale == 0)
                return nan();
            m = divRound(m, 1);
            --scale;
        }
    }
    Decimal d;
    d.m_coeff = negative ? -i128(m) : i128(m);
    d.m_scale = scale;
    d.normalize();
    return d;
}

Decimal Decimal::make(__int128 coeff, int scale)
{
    return fromParts(coeff < 0, magnitude(coeff), scale);
}

void Decimal::normalize()
{
    if (m_coeff == 0) {
        m_scale = 0;
        return;
    }
    while (m_scale > 0 && m_coeff % 10 == 0) {
        m_coeff /= 10;
        --m_scale;
    }
}

std::optional<Decimal> Decimal::fromString(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    u128 coeff = 0;
    int significant = 0;
    int scale = 0;
    bool anyDigit = false;
    bool inFraction = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'.' && !inFraction) {
            inFraction = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            break;
        anyDigit = true;
        const int digit = c.unicode() - u'0';
        if (coeff != 0 || digit != 0)
            ++significant;
        if (significant > maxDigits)
            return std::nullopt;   // too large to hold exactly: refused, never wrapped
        coeff = coeff * 10 + digit;
        if (inFraction)
            ++scale;
    }
    if (!anyDigit)
        return std::nullopt;
    if (scale > maxScale)
        return std::nullopt;
    return fromParts(negative, coeff, scale);
}

std::optional<Decimal> Decimal::fromJsonNumber(QStringView text)
{
    qsizetype e = text.indexOf(u'e', 0, Qt::CaseInsensitive);
    if (e < 0) {
        auto d = fromString(text);
        // A JSON number is all number: trailing text means it was not one.
        return d;
    }
    auto mantissa = fromString(text.left(e));
    bool ok = false;
    const int exponent = text.mid(e + 1).toInt(&ok);
    if (!mantissa || !ok || exponent > 76 || exponent < -76)
        return std::nullopt;
    Decimal d = make(mantissa->m_coeff, mantissa->m_scale - exponent);
    if (d.isNaN())
        return std::nullopt;
    return d;
}

Decimal Decimal::fromDouble(double value)
{
    if (!std::isfinite(value))
        return nan();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return fromJsonNumber(QString::fromLatin1(buf)).value_or(nan());
}

Decimal Decimal::operator-() const
{
    if (m_nan)
        return *this;
    Decimal d = *this;
    d.m_coeff = -m_coeff;
    return d;
}

// Amounts and their totals are small: almost every sum fits 64 bits at the finer of the two
// scales, where adding and stripping trailing zeros take a few instructions instead of 128-bit
// divisions. Gives nothing where the general way is needed; where it gives a sum, the general
// way would give the same one, since nothing can overflow or need rounding.
std::optional<Decimal> Decimal::smallSum(const Decimal &x, const Decimal &y)
{
    constexpr long long limit = 1LL << 61;
    constexpr auto powers = [] {
        std::array<long long, 18> p{};   // 10^17 is the last below the limit
        for (size_t n = 0; n < p.size(); ++n)
            p[n] = static_cast<long long>(pow10u(int(n)));
        return p;
    }();
    if (x.m_coeff <= -limit || x.m_coeff >= limit || y.m_coeff <= -limit || y.m_coeff >= limit)
        return std::nullopt;
    long long a = static_cast<long long>(x.m_coeff);
    long long b = static_cast<long long>(y.m_coeff);
    int scale = x.m_scale;
    const int gap = x.m_scale - y.m_scale;
    if (gap != 0) {
        if (gap >= int(powers.size()) || -gap >= int(powers.size()))
            return std::nullopt;
        long long &coarser = gap > 0 ? b : a;
        const long long power = powers[gap > 0 ? gap : -gap];
        if (coarser <= -limit / power || coarser >= limit / power)
            return std::nullopt;
        coarser *= power;
        scale = std::max(x.m_scale, y.m_scale);
    }
    long long sum = a + b;   // each below 2^61 in size: no overflow
    if (sum == 0)
        return Decimal();
    while (scale > 0 && sum % 10 == 0) {
        sum /= 10;
        --scale;
    }
    Decimal d;
    d.m_coeff = sum;
    d.m_scale = scale;
    return d;
}

Decimal Decimal::operator+(const Decimal &other) const
{
    if (m_nan || other.m_nan)
        return nan();
    if (const auto sum = smallSum(*this, other))
        return *sum;
    i128 a = m_coeff, b = other.m_coeff;
    int sa = m_scale, sb = other.m_scale;
    // Bring both to the larger scale; when that would overflow, round the finer one instead.
    while (sa < sb) {
        if (magnitude(a) > maxMagnitude / 10) {
            b = b < 0 ? -i128(divRound(magnitude(b), 1)) : i128(divRound(magnitude(b), 1));
            --sb;
        } else {
            a *= 10;
            ++sa;
        }
    }
    while (sb < sa) {
        if (magnitude(b) > maxMagnitude / 10) {
            a = a < 0 ? -i128(divRound(magnitude(a), 1)) : i128(divRound(magnitude(a), 1));
            --sa;
        } else {
            b *= 10;
            ++sb;
        }
    }
    // Two magnitudes below 10^38 add up to less than 2·10^38, which a signed 128-bit integer
    // (up to ~1.7·10^38) cannot hold but an unsigned one (up to ~3.4·10^38) can.
    const u128 ma = magnitude(a), mb = magnitude(b);
    const bool na = a < 0, nb = b < 0;
    if (na == nb)
        return fromParts(na, ma + mb, sa);
    return ma >= mb ? fromParts(na, ma - mb, sa) : fromParts(nb, mb - ma, sa);
}

Decimal Decimal::operator*(const Decimal &other) const
{
    if (m_nan || other.m_nan)
        return nan();
    const bool negative = (m_coeff < 0) != (other.m_coeff < 0);
    u128 hi, lo;
    mul256(magnitude(m_coeff), magnitude(other.m_coeff), hi, lo);
    int scale = m_scale + other.m_scale;
    // Give up low places until the product fits 38 digits. The remainder of the last
    // division is the highest dropped digit, which decides the rounding (halves away from zero).
    unsigned long long lastDropped = 0;
    while (hi != 0 || lo > maxMagnitude) {
        if (scale == 0)
            return nan();
        lastDropped = div256small(hi, lo, 10);
        --scale;
    }
    if (lastDropped >= 5)
        ++lo;   // lo <= 10^38 - 1 before, so this cannot wrap; fromParts handles 10^38
    return fromParts(negative, lo, scale);
}

Decimal Decimal::operator/(const Decimal &other) const
{
    if (m_nan || other.m_nan)
        return nan();
    if (other.m_coeff == 0)
        return Decimal();
    const bool negative = (m_coeff < 0) != (other.m_coeff < 0);
    u128 a = magnitude(m_coeff);
    u128 b = magnitude(other.m_coeff);
    // value = (a / b) * 10^(other.scale - this.scale); produce digits by long division.
    int scale = m_scale - other.m_scale;
    u128 q = a / b;
    u128 r = a % b;
    // Digits of q so far; a leading zero quotient has none, so its fraction digits all count.
    int digits = q == 0 ? 0 : digitCount(q);
    if (b <= u128(std::numeric_limits<quint64>::max() / 10)) {
        // A small divisor (a count, a number of months): ten times a remainder below it fits
        // 64 bits, so each digit takes one machine division instead of a 128-bit one.
        const quint64 small = quint64(b);
        quint64 rest = quint64(r);
        while (rest != 0 && digits < divisionDigits + 1) {
            rest *= 10;
            q = q * 10 + rest / small;
            rest %= small;
            ++scale;
            if (q != 0)
                ++digits;
            if (q > maxMagnitude / 10)
                break;
        }
        r = rest;
    } else {
        while (r != 0 && digits < divisionDigits + 1) {
            // r < b <= 1e38 - 1, so 10r may exceed 2^128 only when b is huge: give up a place of b.
            if (r > (~u128(0)) / 10) {
                b = divRound(b, 1);
                r /= 10;
                if (b == 0)
                    break;
                --scale;
                continue;
            }
            r *= 10;
            q = q * 10 + r / b;
            r %= b;
            ++scale;
            if (q != 0)
                ++digits;
            if (q > maxMagnitude / 10)
                break;
        }
    }
    // An exact quotient keeps every digit: rounding 10^38 - 1 to fewer places would carry it
    // out of range.
    const bool exact = r == 0;
    // Round the last digit produced: one more digit decides, halves away from zero.
    if (r != 0 && r <= (~u128(0)) / 2 && r * 2 >= b)
        ++q;
    if (!exact && digitCount(q) > divisionDigits) {
        const int extra = digitCount(q) - divisionDigits;
        q = divRound(q, extra);
        scale -= extra;
    }
    return fromParts(negative, q, scale);
}

bool Decimal::operator==(const Decimal &other) const
{
    if (m_nan || other.m_nan)
        return false;
    return m_coeff == other.m_coeff && m_scale == other.m_scale;   // both normalized
}

std::partial_ordering Decimal::operator<=>(const Decimal &other) const
{
    if (m_nan || other.m_nan)
        return std::partial_ordering::unordered;
    if (signum() != other.signum())
        return signum() <=> other.signum();
    // Exactly, by whole part and then by fraction at the larger scale: a difference would be
    // rounded to the digits a result can hold, and two values a last digit apart would then
    // compare equal although == tells them apart. Scales are at most 38, so a fraction brought
    // to the larger scale stays below 10^38 and fits.
    const u128 ma = magnitude(m_coeff);
    const u128 mb = magnitude(other.m_coeff);
    const u128 unitA = pow10u(m_scale);
    const u128 unitB = pow10u(other.m_scale);
    const int scale = std::max(m_scale, other.m_scale);
    const u128 wholeA = ma / unitA;
    const u128 wholeB = mb / unitB;
    std::strong_ordering magnitudes = wholeA <=> wholeB;
    if (magnitudes == 0)
        magnitudes = (ma % unitA) * pow10u(scale - m_scale) <=> (mb % unitB) * pow10u(scale - other.m_scale);
    return signum() >= 0 ? magnitudes : 0 <=> magnitudes;
}

Decimal Decimal::rounded(int places) const
{
    if (m_nan || m_scale <= places)
        return *this;
    return fromParts(m_coeff < 0, divRound(magnitude(m_coeff), m_scale - places), places);
}

QString Decimal::toString() const
{
    if (m_nan)
        return QStringLiteral("NaN");
    u128 m = magnitude(m_coeff);
    char buf[48];
    int len = 0;
    do {
        buf[len++] = char('0' + int(m % 10));
        m /= 10;
    } while (m != 0);
    while (len <= m_scale)
        buf[len++] = '0';
    QString out;
    out.reserve(len + 2);
    if (m_coeff < 0)
        out += u'-';
    for (int i = len - 1; i >= 0; --i) {
        out += QLatin1Char(buf[i]);
        if (i == m_scale && m_scale > 0)
            out += u'.';
    }
    return out;
}

QString Decimal::toCurrencyString() const
{
    if (m_nan)
        return QStringLiteral("NaN");
    const Decimal cents = rounded(2);
    // Split at the point instead of scaling to whole cents: 100 times a 38-digit coefficient
    // does not fit 128 bits.
    const u128 m = magnitude(cents.m_coeff);
    const u128 unit = pow10u(cents.m_scale);
    const u128 whole = m / unit;
    const int frac = int(m % unit) * int(pow10u(2 - cents.m_scale));
    // Written backwards into one buffer: tables and reports format every amount they list, and
    // building the text piece by piece cost more than all the rest of a long report. At most
    // 38 digits, 12 separators, sign, "$" and ".00".
    char16_t buffer[64];
    qsizetype at = std::size(buffer);
    buffer[--at] = char16_t(u'0' + frac % 10);
    buffer[--at] = char16_t(u'0' + frac / 10);
    buffer[--at] = u'.';
    int written = 0;
    const auto putDigit = [&](int digit) {
        if (written > 0 && written % 3 == 0)
            buffer[--at] = u',';
        buffer[--at] = char16_t(u'0' + digit);
        ++written;
    };
    u128 wide = whole;
    while (wide > std::numeric_limits<quint64>::max()) {
        putDigit(int(wide % 10));
        wide /= 10;
    }
    // The usual amount fits 64 bits, whose division is much cheaper.
    quint64 narrow = quint64(wide);
    do {
        putDigit(int(narrow % 10));
        narrow /= 10;
    } while (narrow != 0);
    buffer[--at] = u'$';
    if (cents.m_coeff < 0)
        buffer[--at] = u'-';
    return QString(reinterpret_cast<const QChar *>(buffer + at), std::size(buffer) - at);
}

double Decimal::toDouble() const
{
    if (m_nan)
        return std::numeric_limits<double>::quiet_NaN();
    // Exact coefficient and an exact power of ten: one correctly rounded division. Charts and
    // ratios convert many values, so the usual case avoids going through text.
    static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr i128 exactLimit = i128(1) << 53;
    if (m_coeff < exactLimit && m_coeff > -exactLimit && m_scale <= 22)
        return double(m_coeff) / powers[m_scale];
    return toString().toDouble();
}

size_t qHash(const Decimal &value, size_t seed) noexcept
{
    if (value.isNaN())
        return qHash(-1, seed);
    const auto m = value.coefficient();
    const quint64 lo = quint64(static_cast<unsigned __int128>(m));
    const quint64 hi = quint64(static_cast<unsigned __int128>(m) >> 64);
    return qHashMulti(seed, lo, hi, value.scale());
}

} // namespace bw
