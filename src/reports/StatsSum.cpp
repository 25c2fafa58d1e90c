/*
 * Adds money amounts exactly while avoiding Decimal arithmetic where it can. A running sum is a
 * 128-bit coefficient with a decimal scale; whatever does not fit its fast range goes into a
 * separate Decimal, and value() joins the two parts. StatsSum merges three such sums along with
 * their row counts, and stats() turns them into the figures a report reads.
 */
#include "StatsSum.h"

#include <QString>

#include <array>
#include <limits>

namespace bw {

namespace {

using i128 = __int128;

constexpr i128 pow10(int n)
{
    i128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// 10^n, and the largest magnitude that may be scaled by 10^n and stay in the fast range.
struct Scaling
{
    std::array<i128, MoneySum::fastDigits + 1> power;
    std::array<i128, MoneySum::fastDigits + 1> limit;
};

// A magnitude below limit[i] = 10^(fastDigits - i) times power[i] = 10^i stays below
// 10^fastDigits, so one comparison before multiplying rules out overflow.
constexpr Scaling scaling = [] {
    Scaling t{};
    for (int i = 0; i <= MoneySum::fastDigits; ++i) {
        t.power[i] = pow10(i);
        t.limit[i] = pow10(MoneySum::fastDigits - i);
    }
    return t;
}();

i128 magnitude(i128 v)
{
    return v < 0 ? -v : v;
}

// 10^-n as Decimals.
const std::array<Decimal, Decimal::maxScale + 1> &negativePowers()
{
    static const std::array<Decimal, Decimal::maxScale + 1> powers = [] {
        std::array<Decimal, Decimal::maxScale + 1> p;
        p[0] = Decimal(1);
        for (int n = 1; n <= Decimal::maxScale; ++n)
            p[n] = *Decimal::fromString(QStringLiteral("0.") + QString(n - 1, u'0') + u'1');
        return p;
    }();
    return powers;
}

// Exact: the coefficient's digits with the point put back.
Decimal toDecimal(i128 coeff, int scale)
{
    if (coeff == 0)
        return Decimal();
    // A product of a 64-bit integer and a power of ten is exact, and much quicker than text.
    if (coeff >= std::numeric_limits<qint64>::min() && coeff <= std::numeric_limits<qint64>::max()
        && scale >= 0 && scale <= Decimal::maxScale) {
        return Decimal(static_cast<long long>(coeff)) * negativePowers()[size_t(scale)];
    }
    const bool negative = coeff < 0;
    i128 m = magnitude(coeff);
    // A 128-bit magnitude has at most 39 digits. They are stored lowest first and read back from
    // the end.
    char digits[48];
    int n = 0;
    while (m > 0) {
        digits[n++] = char('0' + int(m % 10));
        m /= 10;
    }
    QString text;
    text.reserve(n + scale + 3);
    if (negative)
        text += u'-';
    // Digits 123 with scale 5 need two zeros after the point: 0.00123.
    if (n <= scale) {
        text += QStringLiteral("0.");
        for (int i = n; i < scale; ++i)
            text += u'0';
    }
    for (int i = n - 1; i >= 0; --i) {
        text += QLatin1Char(digits[i]);
        if (i == scale && i > 0)
            text += u'.';
    }
    return Decimal::fromString(text).value_or(Decimal());
}

} // namespace

// Brings both numbers to the larger scale, then adds: 5 at scale 0 plus 125 at scale 2 becomes 500
// + 125 = 625, or 6.25. On false the sum's value is unchanged, though its scale may have grown,
// and the caller must add the amount to the spilled part.
bool MoneySum::addScaled(i128 coeff, int scale)
{
    if (scale > m_scale) {
        const int up = scale - m_scale;
        if (up > fastDigits || magnitude(m_coeff) >= scaling.limit[up])
            return false;
        m_coeff *= scaling.power[up];
        m_scale = scale;
    } else if (scale < m_scale) {
        const int up = m_scale - scale;
        if (up > fastDigits || magnitude(coeff) >= scaling.limit[up])
            return false;
        coeff *= scaling.power[up];
    }
    if (!inFastRange(coeff))
        return false;
    m_coeff += coeff;
    // The amount is already included, so this still counts as success; emptying the fast part
    // leaves room for the next one.
    if (!inFastRange(m_coeff))
        spillFast();
    return true;
}

void MoneySum::addSlow(const Decimal &value)
{
    if (value.isNaN() || !addScaled(value.coefficient(), value.scale())) {
        m_spilled += value;
        m_spilledAny = true;
    }
}

// The scale can stay as it is, since a zero coefficient is zero at any scale.
void MoneySum::spillFast()
{
    m_spilled += toDecimal(m_coeff, m_scale);
    m_coeff = 0;
    m_spilledAny = true;
}

MoneySum &MoneySum::operator+=(const MoneySum &other)
{
    if (!addScaled(other.m_coeff, other.m_scale)) {
        m_spilled += toDecimal(other.m_coeff, other.m_scale);
        m_spilledAny = true;
    }
    if (!other.m_spilled.isZero())
        m_spilled += other.m_spilled;
    m_spilledAny = m_spilledAny || other.m_spilledAny;
    return *this;
}

Decimal MoneySum::value() const
{
    return m_spilled + toDecimal(m_coeff, m_scale);
}

StatsSum &StatsSum::operator+=(const StatsSum &other)
{
    count += other.count;
    outCount += other.outCount;
    inCount += other.inCount;
    spent += other.spent;
    moneyIn += other.moneyIn;
    net += other.net;
    return *this;
}

ReportStats StatsSum::stats() const
{
    ReportStats st;
    st.count = count;
    st.outCount = outCount;
    st.inCount = inCount;
    st.spent = spent.value();
    st.moneyIn = moneyIn.value();
    st.net = net.value();
    return st;
}

} // namespace bw
