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
    // Whether every addition so far was integer arithmetic in the fast range. Such sums are
    // the same in any order and any grouping of the additions; past it, Decimal rounding and
    // the not-a-number rule make the order matter.
    bool stayedFast() const { return !m_spilledAny; }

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
    bool m_spilledAny = false;   // beside the scale: a sum takes one cache line
    Decimal m_spilled;           // what did not fit the fast range
};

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
