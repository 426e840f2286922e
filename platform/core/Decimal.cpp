/*
 * Does exact decimal arithmetic on an unsigned 128-bit magnitude with a separate sign and a count
 * of decimal places. Operations unpack their operands through DecimalAccess, work on plain
 * integers and repack with Make, which also clears the sign of a zero. When a result has too many
 * places, digits are dropped through DivideRounded; when the whole part does not fit, the
 * operation throws, or TryParse returns false. Text output starts from ToString, which the double
 * conversion and the formatter both build on.
 */
#include "platform/core/Decimal.h"

#include "platform/core/Errors.h"
#include "platform/core/detail/AsciiTrim.h"
#include "platform/core/detail/NumberFormat.h"

#include <charconv>
#include <cstdlib>

namespace Engine::Core
{
__extension__ typedef unsigned __int128 Magnitude;

namespace
{
[[noreturn]] void ThrowOverflow()
{
    throw InvalidOperationError("Value was either too large or too small for a Decimal.");
}

// The power must not exceed 38: 10^38 fits in 128 bits, but 10^39 would wrap silently.
Magnitude Pow10(int power)
{
    Magnitude value = 1;
    for (int i = 0; i < power; ++i)
        value *= 10;
    return value;
}

bool MultiplyChecked(Magnitude a, Magnitude b, Magnitude& result)
{
    return !__builtin_mul_overflow(a, b, &result);
}

// Divides by 10^digits with the chosen rounding of the dropped part.
Magnitude DivideRounded(Magnitude value, int digits, MidpointRounding mode)
{
    if (digits <= 0)
        return value;
    // 10^39 does not fit the type, and the largest magnitude, about 3.4 x 10^38, is less than half
    // of it, so the rounded quotient is 0 in either mode.
    if (digits > 38)
        return 0;
    Magnitude divisor = Pow10(digits);
    Magnitude quotient = value / divisor;
    Magnitude remainder = value % divisor;
    Magnitude twice = remainder * 2; // remainder < divisor <= 10^38, so this cannot overflow
    // Comparing twice the remainder with the divisor finds the midpoint without fractions.
    // Dropping one digit of 25 leaves quotient 2 and remainder 5, an exact tie: half to even keeps
    // 2, half away from zero gives 3. For 35, both give 4.
    if (twice > divisor || (twice == divisor && (mode == MidpointRounding::HalfAwayFromZero || (quotient & 1) != 0)))
        ++quotient;
    return quotient;
}

std::string Digits(Magnitude value)
{
    if (value == 0)
        return "0";
    std::string digits;
    while (value != 0)
    {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
        value /= 10;
    }
    return digits;
}
} // namespace

// The friend through which this file reaches the two stored halves as one 128-bit integer.
struct DecimalAccess
{
    static Magnitude Get(const Decimal& d) { return (static_cast<Magnitude>(d._high) << 64) | d._low; }

    static Decimal Make(Magnitude magnitude, int scale, bool negative)
    {
        Decimal d;
        d._low = static_cast<uint64_t>(magnitude);
        d._high = static_cast<uint64_t>(magnitude >> 64);
        d._scale = static_cast<uint8_t>(scale);
        // Zero is stored without a sign, so a result such as -0.4 rounded to no places prints as
        // "0".
        d._negative = negative && magnitude != 0;
        return d;
    }

    // Brings both operands to one scale, rounding the finer one when scaling the coarser up would overflow.
    static void Align(Magnitude& a, int& scaleA, Magnitude& b, int& scaleB)
    {
        // For 1.5 and 0.25 the first pass turns 15 at scale 1 into 150 at scale 2 and returns. If
        // that product overflows, the finer value loses one place and the smaller gap is tried
        // again, so the loop ends at the latest when the scales meet.
        while (scaleA != scaleB)
        {
            Magnitude& coarse = scaleA < scaleB ? a : b;
            int& coarseScale = scaleA < scaleB ? scaleA : scaleB;
            Magnitude& fine = scaleA < scaleB ? b : a;
            int& fineScale = scaleA < scaleB ? scaleB : scaleA;
            Magnitude scaled = 0;
            if (MultiplyChecked(coarse, Pow10(fineScale - coarseScale), scaled))
            {
                coarse = scaled;
                coarseScale = fineScale;
                return;
            }
            fine = DivideRounded(fine, 1, MidpointRounding::HalfToEven);
            --fineScale;
        }
    }

    static Decimal AddSigned(const Decimal& x, const Decimal& y, bool negateY)
    {
        Magnitude a = Get(x);
        Magnitude b = Get(y);
        int scaleA = x._scale;
        int scaleB = y._scale;
        bool negA = x._negative;
        // Subtraction is addition with y's sign flipped, so both operators share the code below.
        bool negB = y._negative != negateY;
        Align(a, scaleA, b, scaleB);
        int scale = scaleA;
        if (negA == negB)
        {
            Magnitude sum = a + b;
            // Unsigned addition wraps, and a sum below one of its operands shows that it did.
            // After one division by ten each operand is at most about 3.4 x 10^37, so the second
            // sum fits.
            while (sum < a)
            {
                // Carry out of 128 bits: give up a decimal place if there is one.
                if (scale == 0)
                    ThrowOverflow();
                a = DivideRounded(a, 1, MidpointRounding::HalfToEven);
                b = DivideRounded(b, 1, MidpointRounding::HalfToEven);
                --scale;
                sum = a + b;
            }
            return Make(sum, scale, negA);
        }
        // With opposite signs the smaller magnitude is taken from the larger, which cannot wrap,
        // and the larger one gives its sign. For 1 - 3 this is 3 - 1 with the sign of the negated
        // 3: -2.
        if (a >= b)
            return Make(a - b, scale, negA);
        return Make(b - a, scale, negB);
    }
};

Decimal::Decimal(int64_t value)
{
    // Negating in unsigned arithmetic keeps INT64_MIN valid: its magnitude 2^63 does not fit
    // int64_t.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    _low = magnitude;
    _negative = value < 0;
}

Decimal Decimal::FromParts(int64_t mantissa, int scale)
{
    if (scale < 0 || scale > MaxScale)
        throw ArgumentOutOfRangeError("scale", "Decimal's scale value must be between 0 and 28, inclusive.");
    Decimal d(mantissa);
    d._scale = static_cast<uint8_t>(scale);
    return d;
}

// Writes result only on success. ".5" and "5." are accepted, but at least one digit is required,
// so "", "-" and "." fail. A second point falls through to the digit check and fails there.
bool Decimal::TryParse(std::string_view text, Decimal& result)
{
    text = detail::TrimAsciiSpace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
    {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    Magnitude magnitude = 0;
    int scale = 0;
    bool seenPoint = false;
    bool seenDigit = false;
    // Fraction digits beyond what fits are rounded (half to even) using the first dropped digit and the rest.
    int droppedFirst = -1;
    bool droppedRest = false;
    for (char c : text)
    {
        if (c == '.' && !seenPoint)
        {
            seenPoint = true;
            continue;
        }
        if (c < '0' || c > '9')
            return false;
        seenDigit = true;
        int digit = c - '0';
        Magnitude next = 0;
        // A digit fits if there is a decimal place left for it, and neither the multiplication by
        // ten nor the addition wraps; the last comparison catches a wrapped addition.
        bool fits = (!seenPoint || scale < MaxScale) && MultiplyChecked(magnitude, 10, next) &&
                    next + static_cast<Magnitude>(digit) >= next;
        if (fits)
        {
            magnitude = next + static_cast<Magnitude>(digit);
            if (seenPoint)
                ++scale;
            continue;
        }
        if (!seenPoint)
            return false; // the integer part alone does not fit
        if (droppedFirst < 0)
            droppedFirst = digit;
        else if (digit != 0)
            droppedRest = true;
    }
    if (!seenDigit)
        return false;
    // A dropped part above one half rounds up; exactly one half rounds up only if the kept
    // magnitude is odd. A dropped "51" therefore always rounds up, while "50" depends on the last
    // kept digit.
    if (droppedFirst > 5 || (droppedFirst == 5 && (droppedRest || (magnitude & 1) != 0)))
    {
        // The increment itself would wrap at the largest magnitude, which counts as a value that
        // does not fit.
        if (magnitude + 1 < magnitude)
            return false;
        ++magnitude;
    }
    result = DecimalAccess::Make(magnitude, scale, negative);
    return true;
}

Decimal Decimal::Parse(std::string_view text)
{
    Decimal result;
    if (!TryParse(text, result))
        throw FormatError("The input string '" + std::string(text) + "' was not in a correct format.");
    return result;
}

Decimal Decimal::operator+(const Decimal& other) const
{
    return DecimalAccess::AddSigned(*this, other, false);
}

Decimal Decimal::operator-(const Decimal& other) const
{
    return DecimalAccess::AddSigned(*this, other, true);
}

Decimal Decimal::operator-() const
{
    Decimal d = *this;
    d._negative = !_negative && !IsZero();
    return d;
}

// Multiplies the magnitudes and adds the scales: 1.995 x 100 is 1995 x 100 = 199500 at scale 3,
// printed as "199.500". Trailing zeros are stripped only when the plain product overflows, so
// other products keep the summed scale up to its limit.
Decimal Decimal::operator*(const Decimal& other) const
{
    Magnitude a = DecimalAccess::Get(*this);
    Magnitude b = DecimalAccess::Get(other);
    int scaleA = _scale;
    int scaleB = other._scale;
    Magnitude product = 0;
    if (!MultiplyChecked(a, b, product))
    {
        // Trailing zeros carry no value; dropping them keeps more products inside 128 bits.
        while (scaleA > 0 && a % 10 == 0)
        {
            a /= 10;
            --scaleA;
        }
        while (scaleB > 0 && b % 10 == 0)
        {
            b /= 10;
            --scaleB;
        }
        if (!MultiplyChecked(a, b, product))
            ThrowOverflow();
    }
    int scale = scaleA + scaleB;
    // Two operands of scale 28 give at most 56 places, so at most 28 digits are dropped here.
    if (scale > MaxScale)
    {
        product = DivideRounded(product, scale - MaxScale, MidpointRounding::HalfToEven);
        scale = MaxScale;
    }
    return DecimalAccess::Make(product, scale, _negative != other._negative);
}

Decimal Decimal::ScaleByPowerOfTen(int power) const
{
    Magnitude magnitude = DecimalAccess::Get(*this);
    int scale = _scale;
    if (power >= 0)
    {
        // Lowering the scale comes first because it cannot overflow; only the rest multiplies the
        // magnitude. 1.25 by 10^3 uses up both places, then multiplies 125 by 10, giving 1250 at
        // scale 0.
        int fromScale = power < scale ? power : scale;
        scale -= fromScale;
        int rest = power - fromScale;
        // Pow10 cannot represent more than 10^38, so a larger rest must be refused before it is
        // called. Zero may pass, since its product is 0 whatever the power.
        if (rest > 38 && magnitude != 0)
            ThrowOverflow();
        Magnitude scaled = 0;
        if (rest > 0 && !MultiplyChecked(magnitude, Pow10(rest), scaled))
            ThrowOverflow();
        if (rest > 0)
            magnitude = scaled;
        return DecimalAccess::Make(magnitude, scale, _negative);
    }
    // A negative power just adds places: 5 with power -2 becomes 5 at scale 2, or 0.05. Places
    // beyond 28 are rounded half to even.
    long target = static_cast<long>(scale) - power;
    if (target > MaxScale)
    {
        magnitude = DivideRounded(magnitude, static_cast<int>(target - MaxScale), MidpointRounding::HalfToEven);
        target = MaxScale;
    }
    return DecimalAccess::Make(magnitude, static_cast<int>(target), _negative);
}

Decimal Decimal::Round(int digits, MidpointRounding mode) const
{
    if (digits < 0 || digits > MaxScale)
        throw ArgumentOutOfRangeError("decimals", "Decimal can only round to between 0 and 28 digits of precision.");
    // Rounding never pads: 1.5 rounded to 2 digits stays "1.5".
    if (_scale <= digits)
        return *this;
    // Rounding works on the magnitude, so signs behave symmetrically: -2.5 to 0 digits gives -2
    // half to even and -3 half away from zero.
    Magnitude rounded = DivideRounded(DecimalAccess::Get(*this), _scale - digits, mode);
    return DecimalAccess::Make(rounded, digits, _negative);
}

int64_t Decimal::TruncateToInt64() const
{
    Magnitude whole = DecimalAccess::Get(*this) / Pow10(_scale);
    // The negative side reaches one further, to 2^63, so INT64_MIN converts; the unsigned negation
    // below handles that value without signed overflow.
    Magnitude limit = _negative ? static_cast<Magnitude>(INT64_MAX) + 1 : static_cast<Magnitude>(INT64_MAX);
    if (whole > limit)
        throw InvalidOperationError("Value was either too large or too small for an Int64.");
    auto bits = static_cast<uint64_t>(whole);
    return _negative ? static_cast<int64_t>(0 - bits) : static_cast<int64_t>(bits);
}

double Decimal::ToDouble() const
{
    // Going through the decimal text lets from_chars pick the nearest double in one step; dividing
    // a converted magnitude by a power of ten could round more than once.
    std::string text = ToString();
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::string Decimal::ToString() const
{
    std::string digits = Digits(DecimalAccess::Get(*this));
    // Pads so that a digit stands before the point: 5 at scale 2 becomes "005" and then "0.05".
    if (digits.size() <= _scale)
        digits.insert(0, _scale - digits.size() + 1, '0');
    if (_scale > 0)
        digits.insert(digits.size() - _scale, 1, '.');
    if (IsNegative())
        digits.insert(0, 1, '-');
    return digits;
}

int Decimal::Compare(const Decimal& a, const Decimal& b)
{
    bool negA = a.IsNegative();
    bool negB = b.IsNegative();
    // Zeros are settled before signs and scales, so 0 equals 0.00.
    if (a.IsZero() && b.IsZero())
        return 0;
    if (negA != negB)
        return negA ? -1 : 1;
    Magnitude x = DecimalAccess::Get(a);
    Magnitude y = DecimalAccess::Get(b);
    int result = 0;
    if (a._scale == b._scale)
        result = x < y ? -1 : (x > y ? 1 : 0);
    else
    {
        // Scale the coarser value up; if that overflows it is the larger one.
        bool aCoarser = a._scale < b._scale;
        Magnitude coarse = aCoarser ? x : y;
        Magnitude fine = aCoarser ? y : x;
        Magnitude scaled = 0;
        int coarseVsFine = 1;
        // For 1.5 against 1.49, 15 is scaled to 150 and compared with 149, giving 1. An
        // overflowing product exceeds any stored magnitude, so the preset 1 stands.
        if (MultiplyChecked(coarse, Pow10(std::abs(a._scale - b._scale)), scaled))
            coarseVsFine = scaled < fine ? -1 : (scaled > fine ? 1 : 0);
        result = aCoarser ? coarseVsFine : -coarseVsFine;
    }
    // The result so far compares magnitudes; between two negatives the larger magnitude is the
    // smaller number.
    return negA ? -result : result;
}

void FormatValue(std::string& out, const Decimal& value, std::string_view spec)
{
    if (spec.empty() || spec == "G" || spec == "g")
    {
        out += value.ToString();
        return;
    }
    // The exact digits are passed on as text, with the sign as a separate flag, so no binary
    // floating point comes between the value and the formatter.
    std::string text = value.ToString();
    bool negative = !text.empty() && text.front() == '-';
    std::string_view body(text);
    if (negative)
        body.remove_prefix(1);
    size_t point = body.find('.');
    std::string_view integer = body.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view{} : body.substr(point + 1);
    detail::FormatNumber(out, detail::ExactFromText(negative, integer, fraction), spec, detail::NumberKind::Decimal);
}

} // namespace Engine::Core
