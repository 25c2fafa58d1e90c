#include "StatsSum.h"

#include <QString>

#include <array>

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

// Exact: the coefficient's digits with the point put back.
Decimal toDecimal(i128 coeff, int scale)
{
    if (coeff == 0)
        return Decimal();
    const bool negative = coeff < 0;
    i128 m = magnitude(coeff);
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
    if (!inFastRange(m_coeff))
        spillFast();
    return true;
}

void MoneySum::addSlow(const Decimal &value)
{
    if (value.isNaN() || !addScaled(value.coefficient(), value.scale()))
        m_spilled += value;
}

void MoneySum::spillFast()
{
    m_spilled += toDecimal(m_coeff, m_scale);
    m_coeff = 0;
}

MoneySum &MoneySum::operator+=(const MoneySum &other)
{
    if (!addScaled(other.m_coeff, other.m_scale))
        m_spilled += toDecimal(other.m_coeff, other.m_scale);
    if (!other.m_spilled.isZero())
        m_spilled += other.m_spilled;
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
