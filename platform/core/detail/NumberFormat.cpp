/*
 * Formats numbers by editing strings of decimal digits, so rounding and percent scaling add no
 * binary error. The ExactOf overloads and ExactFromText build a sign with integer and fraction
 * digits, and FormatNumber prints them by a letter spec or a custom pattern, appending to the
 * caller's string. FormatShortest is a separate path that takes its digits from std::to_chars.
 * ExactOf yields no digits for NaN and infinities, so those have to go through FormatNonFinite
 * beforehand.
 */
#include "platform/core/detail/NumberFormat.h"

#include "platform/core/Errors.h"

#include <charconv>
#include <cmath>
#include <system_error>
#include <vector>

namespace Engine::Core::detail
{
namespace
{
// Strips leading integer zeros and trailing fraction zeros: "007" and "50" become "7" and "5".
// Zero ends as two empty strings, so code that prints the integer part must supply its own "0".
void Normalise(ExactDigits& d)
{
    size_t firstNonZero = d.integer.find_first_not_of('0');
    d.integer.erase(0, firstNonZero == std::string::npos ? d.integer.size() : firstNonZero);
    size_t lastNonZero = d.fraction.find_last_not_of('0');
    d.fraction.erase(lastNonZero == std::string::npos ? 0 : lastNonZero + 1);
}

// Also accepts strings of zeros, which rounding can leave behind. Callers use it to drop the minus
// sign from a value that rounded to zero.
bool IsZero(const ExactDigits& d)
{
    return d.integer.find_first_not_of('0') == std::string::npos &&
           d.fraction.find_first_not_of('0') == std::string::npos;
}

// Rounds to `digits` fraction digits, half away from zero. The digits are exact, so "next digit >= 5" is the rule.
void RoundHalfAway(ExactDigits& d, size_t digits)
{
    if (d.fraction.size() <= digits)
        return;
    bool up = d.fraction[digits] >= '5';
    d.fraction.resize(digits);
    if (!up)
        return;
    // The carry runs left through the nines: 9.996 at two digits becomes fraction "00" and integer
    // "0", and the insert at the end makes that "10".
    for (size_t i = d.fraction.size(); i-- > 0;)
    {
        if (d.fraction[i] != '9')
        {
            ++d.fraction[i];
            return;
        }
        d.fraction[i] = '0';
    }
    for (size_t i = d.integer.size(); i-- > 0;)
    {
        if (d.integer[i] != '9')
        {
            ++d.integer[i];
            return;
        }
        d.integer[i] = '0';
    }
    // Reached when the integer digits were all nines or there were none: 0.5 at zero digits has an
    // empty integer and becomes "1".
    d.integer.insert(d.integer.begin(), '1');
}

// Multiplies by 10^shift (percent formats), exactly, by moving the decimal point.
void ShiftLeft(ExactDigits& d, size_t shift)
{
    // With a shift of 2, 1.5 moves "5", pads it to "50" and gives integer "150".
    std::string moved = d.fraction.substr(0, std::min(shift, d.fraction.size()));
    moved.resize(shift, '0');
    d.integer += moved;
    d.fraction.erase(0, std::min(shift, d.fraction.size()));
    // Moving digits can put zeros in front: 0.005 becomes "00" and "5", which is trimmed back to
    // an empty integer and "5".
    Normalise(d);
}

[[noreturn]] void ThrowBadSpec()
{
    throw FormatError("Format specifier was invalid.");
}

// Accepts one ASCII letter with up to two digits, so "f2" gives 'F' and 2, and "F" alone leaves
// precision at -1 for "not given". Unknown letters still return true and are rejected by
// FormatNumber. On false the outputs are not meaningful.
bool IsStandardSpec(std::string_view spec, char& letter, int& precision)
{
    if (spec.empty() || spec.size() > 3)
        return false;
    char c = spec[0];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
        return false;
    precision = -1;
    if (spec.size() > 1)
    {
        precision = 0;
        for (char digit : spec.substr(1))
        {
            if (digit < '0' || digit > '9')
                return false;
            precision = precision * 10 + (digit - '0');
        }
    }
    letter = static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
    return true;
}

void AppendFixed(std::string& out, ExactDigits d, size_t digits)
{
    // Rounding precedes the sign test, so -0.004 at two digits prints "0.00" without a minus. The
    // value is a copy, so the caller's digits stay as they were.
    RoundHalfAway(d, digits);
    if (d.negative && !IsZero(d))
        out += '-';
    out += d.integer.empty() ? "0" : d.integer;
    if (digits == 0)
        return;
    out += '.';
    out += d.fraction;
    // The fraction may be shorter than asked, as trailing zeros were trimmed: 1.5 at two digits
    // gets one zero back. After rounding it is never longer, so the subtraction cannot wrap.
    out.append(digits - d.fraction.size(), '0');
}

// One element of a custom pattern: a digit placeholder ('0' or '#'), the decimal point, or literal text.
struct Token
{
    enum Kind
    {
        Zero,
        Hash,
        Point,
        Literal
    } kind;
    // Filled for Literal only; the other kinds leave it empty.
    std::string text;
};

// Splits the pattern into tokens. It only ever sets percent to true, so the caller has to start it
// at false.
std::vector<Token> Tokenise(std::string_view pattern, bool& percent)
{
    std::vector<Token> tokens;
    bool seenPoint = false;
    for (size_t i = 0; i < pattern.size(); ++i)
    {
        char c = pattern[i];
        switch (c)
        {
        case '0':
            tokens.push_back({Token::Zero, {}});
            break;
        case '#':
            tokens.push_back({Token::Hash, {}});
            break;
        case '.':
            if (seenPoint)
                break; // only the first point counts
            seenPoint = true;
            tokens.push_back({Token::Point, {}});
            break;
        case ',':
            break; // the invariant culture prints no group separators
        case '%':
            percent = true;
            tokens.push_back({Token::Literal, "%"});
            break;
        case '\\':
            // The escaped character becomes literal whatever it is, so "\#" prints "#". A
            // backslash at the very end prints nothing.
            if (i + 1 < pattern.size())
                tokens.push_back({Token::Literal, std::string(1, pattern[++i])});
            break;
        case '\'':
        case '"':
        {
            size_t end = pattern.find(c, i + 1);
            if (end == std::string_view::npos)
                throw FormatError("Cannot find a matching quote character in the format specifier.");
            // Quoted text becomes one literal, so a '0', '#' or '%' inside it has no special
            // meaning.
            tokens.push_back({Token::Literal, std::string(pattern.substr(i + 1, end - i - 1))});
            // Leaves i on the closing quote, which the loop's increment then steps over.
            i = end;
            break;
        }
        default:
            tokens.push_back({Token::Literal, std::string(1, c)});
            break;
        }
    }
    return tokens;
}

// Works in three stages: count the placeholders on each side of the point, round and pad the
// digits to fit, then walk the tokens again to print them.
void AppendCustom(std::string& out, ExactDigits d, std::string_view pattern)
{
    bool percent = false;
    std::vector<Token> tokens = Tokenise(pattern, percent);
    // Scaling comes before rounding, so the placeholders apply to the percentage. An unquoted,
    // unescaped '%' anywhere in the pattern triggers it.
    if (percent)
        ShiftLeft(d, 2);

    // Without a point this stays at the token count, so every placeholder is an integer one and
    // the value rounds to a whole number.
    size_t pointIndex = tokens.size();
    for (size_t i = 0; i < tokens.size(); ++i)
    {
        if (tokens[i].kind == Token::Point)
        {
            pointIndex = i;
            break;
        }
    }
    // Integer placeholders before the point; the minimum digit count runs from the first '0' to the point.
    size_t intPlaceholders = 0;
    size_t minInt = 0;
    bool seenZero = false;
    for (size_t i = 0; i < pointIndex; ++i)
    {
        if (tokens[i].kind == Token::Zero || tokens[i].kind == Token::Hash)
        {
            ++intPlaceholders;
            seenZero = seenZero || tokens[i].kind == Token::Zero;
            // "#0#" has three placeholders but a minimum of two digits, since counting starts at
            // the '0'.
            if (seenZero)
                ++minInt;
        }
    }
    size_t maxFrac = 0;
    size_t minFrac = 0;
    for (size_t i = pointIndex; i < tokens.size(); ++i)
    {
        if (tokens[i].kind == Token::Zero || tokens[i].kind == Token::Hash)
        {
            ++maxFrac;
            // The last '0' sets the minimum, including any '#' before it: "0.0##" needs one digit
            // and allows three, while "0.#0" needs two.
            if (tokens[i].kind == Token::Zero)
                minFrac = maxFrac;
        }
    }

    RoundHalfAway(d, maxFrac);
    std::string fraction = d.fraction;
    size_t lastNonZero = fraction.find_last_not_of('0');
    // Zeros go first and are then restored up to the minimum, so 1.5 under "0.00#" prints "1.50".
    fraction.erase(lastNonZero == std::string::npos ? 0 : lastNonZero + 1);
    if (fraction.size() < minFrac)
        fraction.append(minFrac - fraction.size(), '0');

    // Zero has no integer digits, so unless a '0' demands one, 0.5 under "#.##" prints ".5".
    std::string integer = d.integer;
    if (integer.size() < minInt)
        integer.insert(0, minInt - integer.size(), '0');

    std::string text;
    // Tested after rounding and written ahead of leading literals: -5 under "$0" prints "-$5".
    if (d.negative && !IsZero(d))
        text += '-';

    // Integer digits fill placeholders from the right; the leftmost placeholder also takes any extra digits.
    size_t length = integer.size();
    size_t placeholder = 0;
    for (size_t i = 0; i < pointIndex; ++i)
    {
        const Token& token = tokens[i];
        if (token.kind == Token::Literal)
        {
            text += token.text;
            continue;
        }
        // 1234 under "#-##" has one digit too many: the first placeholder prints "1" and then its
        // own "2", giving "12-34".
        if (placeholder == 0 && length > intPlaceholders)
            text += integer.substr(0, length - intPlaceholders);
        // Adding before subtracting keeps the unsigned index from wrapping. Placeholders left of
        // the first digit print nothing.
        if (length + placeholder >= intPlaceholders)
            text += integer[length + placeholder - intPlaceholders];
        ++placeholder;
    }
    // With no integer placeholder the digits still appear, just before the point: 12.5 under ".00"
    // prints "12.50".
    if (intPlaceholders == 0)
        text += integer;

    size_t fracEmitted = 0;
    for (size_t i = pointIndex; i < tokens.size(); ++i)
    {
        const Token& token = tokens[i];
        switch (token.kind)
        {
        case Token::Point:
            // The point disappears with the fraction, so 3 under "0.##" prints "3".
            if (!fraction.empty())
                text += '.';
            break;
        case Token::Zero:
        case Token::Hash:
            if (fracEmitted < fraction.size())
                text += fraction[fracEmitted];
            ++fracEmitted;
            break;
        case Token::Literal:
            text += token.text;
            break;
        }
    }
    out += text;
}

bool HasDigitPlaceholder(std::string_view spec)
{
    return spec.find_first_of("0#") != std::string_view::npos;
}

// Splits to_chars scientific output: "1.25e+02" gives digits "125" and exponent 2.
void ParseScientific(const char* begin, const char* end, std::string& digits, int& exponent)
{
    digits.clear();
    const char* p = begin;
    while (p != end && *p != 'e')
    {
        if (*p != '.')
            digits += *p;
        ++p;
    }
    exponent = 0;
    // std::from_chars accepts a minus but not a plus, so the plus is skipped.
    if (p != end)
        std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);
}

// The exponent belongs to the first digit. From -4 to 14 the number is written out, so "12" with
// -4 gives 0.00012 and with 3 gives 1200. Outside that range it takes an exponent of at least two
// digits, such as 1E+15 or 1E-05.
void AppendShortestDigits(std::string& out, bool negative, const std::string& digits, int exponent)
{
    if (negative)
        out += '-';
    if (exponent >= -4 && exponent < 15)
    {
        if (exponent >= 0)
        {
            size_t intCount = static_cast<size_t>(exponent) + 1;
            if (digits.size() <= intCount)
            {
                out += digits;
                out.append(intCount - digits.size(), '0');
            }
            else
            {
                out += digits.substr(0, intCount);
                out += '.';
                out += digits.substr(intCount);
            }
        }
        else
        {
            out += "0.";
            out.append(static_cast<size_t>(-exponent - 1), '0');
            out += digits;
        }
        return;
    }
    out += digits[0];
    if (digits.size() > 1)
    {
        out += '.';
        out += digits.substr(1);
    }
    out += 'E';
    out += exponent < 0 ? '-' : '+';
    int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10)
        out += '0';
    out += std::to_string(magnitude);
}

// A template so that to_chars sees the original type: 0.1f prints "0.1", not the longer digits of
// its double value.
template <class F> void FormatShortestImpl(std::string& out, F value)
{
    if (FormatNonFinite(out, static_cast<double>(value)))
        return;
    // Negative zero also compares equal to 0, so it prints without a sign.
    if (value == 0)
    {
        out += '0';
        return;
    }
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
    std::string digits;
    int exponent = 0;
    ParseScientific(buffer, result.ptr, digits, exponent);
    AppendShortestDigits(out, std::signbit(value), digits, exponent);
}
} // namespace

ExactDigits ExactOf(double value)
{
    ExactDigits d;
    d.negative = std::signbit(value);
    double magnitude = std::fabs(value);
    if (magnitude == 0 || !std::isfinite(magnitude))
        return d;
    int exponent = 0;
    double mantissa = std::frexp(magnitude, &exponent);
    // The mantissa lies in [0.5, 1), so scaling by 2^53 gives a whole number and the cast loses
    // nothing.
    auto bits = static_cast<uint64_t>(std::ldexp(mantissa, 53));
    int lowest = exponent - 53;
    // Dropping trailing zero bits finds the lowest set one: 0.375 ends with bits 3 and lowest -3,
    // so three decimals suffice. The loop ends because the magnitude is not zero.
    while ((bits & 1u) == 0)
    {
        bits >>= 1;
        ++lowest;
    }
    // The binary fraction has -lowest bits, so -lowest decimal digits print it exactly.
    int fractionDigits = lowest < 0 ? -lowest : 0;
    // The extra 400 covers the point and the integer part, which has at most 309 digits for a
    // double.
    std::vector<char> buffer(static_cast<size_t>(fractionDigits) + 400);
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, std::chars_format::fixed,
                                fractionDigits);
    std::string_view text(buffer.data(), static_cast<size_t>(result.ptr - buffer.data()));
    size_t point = text.find('.');
    d.integer = std::string(text.substr(0, point));
    if (point != std::string_view::npos)
        d.fraction = std::string(text.substr(point + 1));
    Normalise(d);
    return d;
}

ExactDigits ExactOf(int64_t value)
{
    ExactDigits d;
    d.negative = value < 0;
    // Negating as unsigned also handles the smallest int64_t, whose magnitude does not fit in
    // int64_t.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    d.integer = std::to_string(magnitude);
    Normalise(d);
    return d;
}

ExactDigits ExactOf(uint64_t value)
{
    ExactDigits d;
    d.integer = std::to_string(value);
    Normalise(d);
    return d;
}

// The characters are not checked, so both parts must hold decimal digits only.
ExactDigits ExactFromText(bool negative, std::string_view integer, std::string_view fraction)
{
    ExactDigits d{negative, std::string(integer), std::string(fraction)};
    Normalise(d);
    return d;
}

void FormatNumber(std::string& out, const ExactDigits& value, std::string_view spec, NumberKind kind)
{
    char letter = 0;
    int precision = -1;
    if (IsStandardSpec(spec, letter, precision))
    {
        switch (letter)
        {
        case 'D':
        {
            if (kind != NumberKind::Integer)
                ThrowBadSpec();
            if (value.negative && !IsZero(value))
                out += '-';
            std::string digits = value.integer.empty() ? "0" : value.integer;
            // The sign does not count towards the precision: -42 with D5 prints "-00042".
            if (precision > 0 && digits.size() < static_cast<size_t>(precision))
                out.append(static_cast<size_t>(precision) - digits.size(), '0');
            out += digits;
            return;
        }
        case 'F':
            AppendFixed(out, value, static_cast<size_t>(precision < 0 ? 2 : precision));
            return;
        case 'P':
        {
            // Scales a copy because value is const: 0.1234 becomes 12.34 and prints "12.34 %".
            ExactDigits scaled = value;
            ShiftLeft(scaled, 2);
            AppendFixed(out, scaled, static_cast<size_t>(precision < 0 ? 2 : precision));
            out += " %";
            return;
        }
        default:
            ThrowBadSpec();
        }
    }
    // An empty spec also ends here and appends nothing.
    if (!HasDigitPlaceholder(spec))
    {
        // A pattern with no digit placeholder prints only its literal text, as the invariant culture does.
        bool percent = false;
        for (const Token& token : Tokenise(spec, percent))
            out += token.text;
        return;
    }
    AppendCustom(out, value, spec);
}

void FormatShortest(std::string& out, double value)
{
    FormatShortestImpl(out, value);
}

void FormatShortest(std::string& out, float value)
{
    FormatShortestImpl(out, value);
}

// Returns true once it has written the text, which tells the caller to stop; for finite values out
// is untouched.
bool FormatNonFinite(std::string& out, double value)
{
    if (std::isnan(value))
    {
        out += "NaN";
        return true;
    }
    if (std::isinf(value))
    {
        out += value < 0 ? "-Infinity" : "Infinity";
        return true;
    }
    return false;
}

} // namespace Engine::Core::detail
