#pragma once

#include "ReportModel.h"

namespace bw {

// An exact running sum of decimals for the reports' inner loops. Adding Decimals one by one
// renormalizes every intermediate sum; this keeps one integer at the largest scale seen and
// becomes a Decimal once, at the end. The result is exactly the Decimal sum: whatever would
// leave the fast range is handed to a Decimal on the side.
class MoneySum
{
public:
    // Sums stay below 10^36 in magnitude, so a scaled addend below that keeps them under
    // 2^127 and the result within the 38 digits a Decimal holds.
    static constexpr int fastDigits = 36;

    void add(const Decimal &value)
    {
        // Most amounts have the running sum's scale: one integer addition.
        if (value.scale() == m_scale && !value.isNaN() && inFastRange(value.coefficient())) {
            m_coeff += value.coefficient();
            if (!inFastRange(m_coeff))
                spillFast();
            return;
        }
        addSlow(value);
    }
    void subtract(const Decimal &value)
    {
        if (value.scale() == m_scale && !value.isNaN() && inFastRange(value.coefficient())) {
            m_coeff -= value.coefficient();
            if (!inFastRange(m_coeff))
                spillFast();
            return;
        }
        addSlow(-value);
    }
    MoneySum &operator+=(const MoneySum &other);
    Decimal value() const;

private:
    static bool inFastRange(__int128 v)
    {
        constexpr __int128 limit = [] {
            __int128 p = 1;
            for (int i = 0; i < fastDigits; ++i)
                p *= 10;
            return p;
        }();
        return v < limit && v > -limit;
    }
    void addSlow(const Decimal &value);
    bool addScaled(__int128 coeff, int scale);
    void spillFast();

    __int128 m_coeff = 0;
    int m_scale = 0;
    Decimal m_spilled;   // what did not fit the fast range
};

// The double nearest to an amount, as Decimal::toDouble gives it, without going through text
// for the usual amounts: a coefficient below 2^53 and a power of ten up to 10^22 are both exact
// doubles, so one division rounds correctly.
inline double nearestDouble(const Decimal &value)
{
    static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr __int128 exactLimit = __int128(1) << 53;
    const __int128 coeff = value.coefficient();
    if (!value.isNaN() && coeff < exactLimit && coeff > -exactLimit && value.scale() >= 0
        && value.scale() <= 22) {
        return double(coeff) / powers[value.scale()];
    }
    return value.toDouble();
}

// The totals of a set of rows while they are being added up; stats() gives the ReportStats.
// add() is the one sign rule of every report:
// - every row counts, and its amount goes into the net;
// - a row below zero, or one the refund test calls spending returned, is money out: its amount
//   is taken off what was spent (so a purchase raises it and a refund lowers it);
// - else a row above zero is money in;
// - a zero amount only counts.
struct StatsSum
{
    int count = 0;
    int outCount = 0;
    int inCount = 0;
    MoneySum spent;
    MoneySum moneyIn;
    MoneySum net;

    void add(const Decimal &amount, bool isRefund)
    {
        ++count;
        net.add(amount);
        if (isRefund || amount.isNegative()) {
            spent.subtract(amount);
            ++outCount;
        } else if (amount.isPositive()) {
            moneyIn.add(amount);
            ++inCount;
        }
    }

    StatsSum &operator+=(const StatsSum &other);
    ReportStats stats() const;
};

} // namespace bw
