#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace Engine::Core
{

enum class MidpointRounding
{
    HalfToEven,
    HalfAwayFromZero
};

// An exact base-10 number: an integer mantissa of up to 38 digits and a scale of 0..28 decimal places, so prices
// such as 1.995 x 100 come out as exactly 199.5. The scale is kept ("1.50" stays "1.50"); equality is by value.
// Results that do not fit throw InvalidOperationError.
class Decimal
{
  public:
    static constexpr int MaxScale = 28;

    constexpr Decimal() = default;
    Decimal(int64_t value);
    // mantissa x 10^-scale; a scale outside 0..28 throws ArgumentOutOfRangeError("scale").
    static Decimal FromParts(int64_t mantissa, int scale);
    // Optional surrounding white space and sign, digits with an optional '.', no exponent or group separators.
    static bool TryParse(std::string_view text, Decimal& result);
    // Throws FormatError when TryParse fails.
    static Decimal Parse(std::string_view text);

    int Scale() const { return _scale; }
    bool IsNegative() const { return _negative && !IsZero(); }
    bool IsZero() const { return _low == 0 && _high == 0; }

    Decimal operator+(const Decimal& other) const;
    Decimal operator-(const Decimal& other) const;
    Decimal operator*(const Decimal& other) const;
    Decimal operator-() const;
    Decimal& operator+=(const Decimal& other) { return *this = *this + other; }
    Decimal& operator-=(const Decimal& other) { return *this = *this - other; }
    Decimal& operator*=(const Decimal& other) { return *this = *this * other; }
    // x 10^power, exactly.
    Decimal ScaleByPowerOfTen(int power) const;
    Decimal Round(int digits, MidpointRounding mode = MidpointRounding::HalfToEven) const;
    // Toward zero; throws InvalidOperationError outside the int64 range.
    int64_t TruncateToInt64() const;
    double ToDouble() const;
    // Invariant text with the scale's digits: "-12.50".
    std::string ToString() const;

    bool operator==(const Decimal& other) const { return Compare(*this, other) == 0; }
    std::strong_ordering operator<=>(const Decimal& other) const
    {
        int c = Compare(*this, other);
        return c < 0 ? std::strong_ordering::less
                     : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
    }
    static int Compare(const Decimal& a, const Decimal& b);

  private:
    // Sign and magnitude; the 128-bit magnitude is split so no compiler extension reaches this header.
    uint64_t _low = 0;
    uint64_t _high = 0;
    uint8_t _scale = 0;
    bool _negative = false;

    friend struct DecimalAccess;
};

// Default: ToString(); "F2", "0.00", "P0" and the like as for other numbers (half away from zero).
void FormatValue(std::string& out, const Decimal& value, std::string_view spec);

} // namespace Engine::Core
