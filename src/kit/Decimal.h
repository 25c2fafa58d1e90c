#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <compare>
#include <optional>

namespace bw {

// An exact base-10 number: a signed 128-bit coefficient and a count of decimal places.
// Money is never held in binary floating point; only charts and a few ratios convert
// to double at the very end.
//
// Equality and ordering are by value (1.5 == 1.50) and the hash agrees with equality.
// Arithmetic is exact while the result fits 38 significant digits; past that the lowest
// places are rounded away (as a fixed-precision decimal does). A result whose whole part
// does not fit 38 digits becomes "not a number" in every operation (sums, differences,
// products, quotients, rounding, negation, scale changes), never a wrapped value; it compares
// unequal to everything, stays not a number through further arithmetic and prints "NaN".
class Decimal
{
public:
    constexpr Decimal() = default;
    Decimal(int value) : m_coeff(value) {}              // NOLINT: implicit on purpose
    Decimal(long long value) : m_coeff(value) {}        // NOLINT

    static constexpr int maxScale = 38;
    static constexpr int divisionDigits = 34;  // significant digits a quotient carries

    // Reads an optional sign, digits and a fraction with "." as the decimal point, from the
    // start of the text; whatever follows the number is ignored. Leading blanks are skipped.
    // Gives nothing when there are no digits or the number has more than 38 significant
    // digits (it is refused, never wrapped).
    static std::optional<Decimal> fromString(QStringView text);
    // Same, for text known to be a plain number (JSON); also accepts an exponent.
    static std::optional<Decimal> fromJsonNumber(QStringView text);
    static Decimal fromDouble(double value);   // for tests and chart round trips only
    // The value "not a number", for carrying one unchanged from where it was computed.
    static Decimal nan();

    bool isNaN() const { return m_nan; }
    bool isZero() const { return !m_nan && m_coeff == 0; }
    bool isNegative() const { return !m_nan && m_coeff < 0; }
    bool isPositive() const { return !m_nan && m_coeff > 0; }
    int signum() const { return m_coeff < 0 ? -1 : (m_coeff > 0 ? 1 : 0); }

    Decimal operator-() const;
    Decimal abs() const { return isNegative() ? -*this : *this; }
    Decimal operator+(const Decimal &other) const;
    Decimal operator-(const Decimal &other) const { return *this + (-other); }
    Decimal operator*(const Decimal &other) const;
    // Quotient at divisionDigits significant digits. A zero divisor gives zero: the caller
    // guards against it, this never throws.
    Decimal operator/(const Decimal &other) const;
    Decimal &operator+=(const Decimal &o) { return *this = *this + o; }
    Decimal &operator-=(const Decimal &o) { return *this = *this - o; }
    Decimal &operator*=(const Decimal &o) { return *this = *this * o; }
    Decimal &operator/=(const Decimal &o) { return *this = *this / o; }

    bool operator==(const Decimal &other) const;
    std::partial_ordering operator<=>(const Decimal &other) const;

    // Rounds to the given number of decimal places, halves away from zero (-0.005 -> -0.01).
    Decimal rounded(int places) const;
    Decimal roundedToCents() const { return rounded(2); }

    // Plain decimal text: "-" when negative, "." as the point, no grouping, no trailing
    // zeros after the point and no point when nothing follows it ("1234.5", "100", "-12.25").
    QString toString() const;
    // Currency text in the en_US form: "-$1,234.50", always two decimal places (rounded
    // halves away from zero when the value has more).
    QString toCurrencyString() const;
    double toDouble() const;

    // Representation, for hashing and tests: the value with trailing zeros stripped.
    __int128 coefficient() const { return m_coeff; }
    int scale() const { return m_scale; }

private:
    static Decimal make(__int128 coeff, int scale);
    static Decimal fromParts(bool negative, unsigned __int128 magnitude, int scale);
    static std::optional<Decimal> smallSum(const Decimal &x, const Decimal &y);
    void normalize();

    __int128 m_coeff = 0;
    int m_scale = 0;
    bool m_nan = false;
};

size_t qHash(const Decimal &value, size_t seed = 0) noexcept;

} // namespace bw

template<>
struct std::hash<bw::Decimal>
{
    size_t operator()(const bw::Decimal &d) const noexcept { return bw::qHash(d); }
};
