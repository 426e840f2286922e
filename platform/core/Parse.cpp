/*
 * Turns text into numbers without exceptions or locale: the public functions return false on bad
 * input and leave the caller's value untouched. Both templates trim white space, take off one
 * optional sign and require the rest to match completely. Integers out of range are rejected,
 * whereas floating-point text out of range still succeeds as infinity or zero. CheckFloatSyntax
 * runs before std::from_chars to fix the accepted grammar and to supply the exponent that decides
 * between those two.
 */
#include "platform/core/Parse.h"

#include "platform/core/Strings.h"
#include "platform/core/detail/AsciiTrim.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace Engine::Core
{
namespace
{
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

template <class I> bool ParseInteger(std::string_view text, I& value)
{
    text = detail::TrimAsciiSpace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
    {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return false;
    // Accumulate negatively so the most negative value fits.
    I result = 0;
    for (char c : text)
    {
        if (!IsDigit(c))
            return false;
        I digit = static_cast<I>(c - '0');
        // Tests before multiplying, since signed overflow is undefined. For int32_t at -214748364,
        // digit 8 gives the limit -214748364 and passes, reaching -2147483648; digit 9 gives
        // -214748363 and fails.
        if (result < (std::numeric_limits<I>::min() + digit) / 10)
            return false;
        result = static_cast<I>(result * 10 - digit);
    }
    if (!negative)
    {
        // The minimum has no positive counterpart, so "2147483648" is refused for int32_t while
        // "-2147483648" is accepted.
        if (result == std::numeric_limits<I>::min())
            return false;
        result = static_cast<I>(-result);
    }
    value = result;
    return true;
}

// Checks the grammar [sign] digits [. digits] [e [sign] digits] (at least one mantissa digit) and estimates the
// decimal exponent of the leading digit, so an out-of-range result can be told apart as overflow or underflow.
bool CheckFloatSyntax(std::string_view text, long& leadingExponent)
{
    size_t i = 0;
    size_t digits = 0;
    // Position of the first nonzero digit, counted across the decimal point; the minimum value
    // marks that none has been seen.
    long firstNonZero = std::numeric_limits<long>::min();
    long integerDigits = 0;
    while (i < text.size() && IsDigit(text[i]))
    {
        if (text[i] != '0' && firstNonZero == std::numeric_limits<long>::min())
            firstNonZero = integerDigits;
        ++integerDigits;
        ++digits;
        ++i;
    }
    long fractionIndex = 0;
    if (i < text.size() && text[i] == '.')
    {
        ++i;
        while (i < text.size() && IsDigit(text[i]))
        {
            ++fractionIndex;
            if (text[i] != '0' && firstNonZero == std::numeric_limits<long>::min())
                firstNonZero = integerDigits + fractionIndex - 1;
            ++digits;
            ++i;
        }
    }
    if (digits == 0)
        return false;
    long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        {
            negative = text[i] == '-';
            ++i;
        }
        if (i >= text.size())
            return false;
        while (i < text.size() && IsDigit(text[i]))
        {
            // Stops growing once it reaches 100000, so a long exponent cannot overflow; the
            // remaining digits are still consumed and checked.
            if (exponent < 100000)
                exponent = exponent * 10 + (text[i] - '0');
            ++i;
        }
        if (negative)
            exponent = -exponent;
    }
    if (i != text.size())
        return false;
    // "123e4" gives 3 - 1 - 0 + 4 = 6, and "0.005" gives 1 - 1 - 3 + 0 = -3. A mantissa of zeros
    // gives 0.
    leadingExponent =
        firstNonZero == std::numeric_limits<long>::min() ? 0 : integerDigits - 1 - firstNonZero + exponent;
    return true;
}

template <class F> bool ParseFloating(std::string_view text, F& value)
{
    text = detail::TrimAsciiSpace(text);
    bool negative = false;
    std::string_view body = text;
    if (!body.empty() && (body.front() == '+' || body.front() == '-'))
    {
        negative = body.front() == '-';
        // std::from_chars does not accept a leading plus, so the sign is removed here and applied
        // at the end.
        body.remove_prefix(1);
    }
    if (Strings::Equals(body, "Infinity", StringComparison::OrdinalIgnoreCase))
    {
        value = negative ? -std::numeric_limits<F>::infinity() : std::numeric_limits<F>::infinity();
        return true;
    }
    if (Strings::Equals(body, "NaN", StringComparison::OrdinalIgnoreCase))
    {
        value = std::numeric_limits<F>::quiet_NaN();
        return true;
    }
    long leadingExponent = 0;
    // Also keeps out spellings std::from_chars would take by itself, such as "inf".
    if (!CheckFloatSyntax(body, leadingExponent))
        return false;
    F result{};
    auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), result, std::chars_format::general);
    // "1e999" has leading exponent 999 and becomes infinity; "1e-999" becomes zero. The sign is
    // applied afterwards, so "-1e999" gives negative infinity.
    if (error == std::errc::result_out_of_range)
        result = leadingExponent > 0 ? std::numeric_limits<F>::infinity() : F(0);
    else if (error != std::errc() || end != body.data() + body.size())
        return false;
    value = negative ? -result : result;
    return true;
}
} // namespace

bool TryParseInt32(std::string_view text, int32_t& value)
{
    return ParseInteger(text, value);
}

bool TryParseInt64(std::string_view text, int64_t& value)
{
    return ParseInteger(text, value);
}

bool TryParseFloat(std::string_view text, float& value)
{
    return ParseFloating(text, value);
}

bool TryParseDouble(std::string_view text, double& value)
{
    return ParseFloating(text, value);
}

} // namespace Engine::Core
