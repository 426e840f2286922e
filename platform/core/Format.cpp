/*
 * Turns values into text and expands patterns such as "{0,-8:F2}". FormatArgs walks the pattern
 * once, copying literal text and handing each placeholder's spec to the write function stored with
 * that argument. The FormatValue overloads funnel integers into FormatSigned or FormatUnsigned and
 * floating-point values into FormatFloating, which take a short path for default specs and
 * otherwise pass an exact number to detail::FormatNumber. Malformed patterns and out-of-range
 * indexes throw FormatError, and since the result is built in a local string, the caller gets no
 * partial text.
 */
#include "platform/core/Format.h"

#include "platform/core/Errors.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/detail/NumberFormat.h"

namespace Engine::Core
{
namespace
{
using detail::ExactOf;
using detail::NumberKind;

void FormatSigned(std::string& out, long long value, std::string_view spec)
{
    if (spec.empty() || spec == "G" || spec == "g")
    {
        out += std::to_string(value);
        return;
    }
    detail::FormatNumber(out, ExactOf(static_cast<int64_t>(value)), spec, NumberKind::Integer);
}

void FormatUnsigned(std::string& out, unsigned long long value, std::string_view spec)
{
    if (spec.empty() || spec == "G" || spec == "g")
    {
        out += std::to_string(value);
        return;
    }
    detail::FormatNumber(out, ExactOf(static_cast<uint64_t>(value)), spec, NumberKind::Integer);
}

bool IsDefaultFloatSpec(std::string_view spec)
{
    return spec.empty() || spec == "G" || spec == "g" || spec == "R" || spec == "r";
}

// The shortest form receives the value in its own type, before widening to double: 0.1f widened is
// about 0.100000001, whose extra digits would otherwise show. For other specs the value is
// widened, and kind still tells FormatNumber which type it came from.
template <class F> void FormatFloating(std::string& out, F value, std::string_view spec, NumberKind kind)
{
    if (IsDefaultFloatSpec(spec))
    {
        detail::FormatShortest(out, value);
        return;
    }
    // Infinities and NaN have no exact decimal expansion, so they must be dealt with before
    // ExactOf.
    if (detail::FormatNonFinite(out, static_cast<double>(value)))
        return;
    detail::FormatNumber(out, ExactOf(static_cast<double>(value)), spec, kind);
}

[[noreturn]] void ThrowBadPattern()
{
    throw FormatError("Input string was not in a correct format.");
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

void SkipSpaces(std::string_view pattern, size_t& i)
{
    while (i < pattern.size() && pattern[i] == ' ')
        ++i;
}

// Reads at least one digit and leaves i on the first character after the number. Used for both
// argument indexes and widths.
size_t ParseNumber(std::string_view pattern, size_t& i)
{
    if (i >= pattern.size() || !IsDigit(pattern[i]))
        ThrowBadPattern();
    size_t value = 0;
    while (i < pattern.size() && IsDigit(pattern[i]))
    {
        value = value * 10 + static_cast<size_t>(pattern[i] - '0');
        // Checked after every digit, so value cannot overflow however long the digit run is.
        // 1000000 itself is accepted.
        if (value > 1000000)
            ThrowBadPattern();
        ++i;
    }
    return value;
}

// A positive width pads on the left and a negative one on the right: "abc" with width 5 gives two
// spaces then "abc", with -5 "abc" then two spaces. Longer text is never cut. Width counts bytes,
// so multi-byte UTF-8 characters get less padding than their visible length suggests.
void AppendAligned(std::string& out, const std::string& text, long width)
{
    size_t magnitude = static_cast<size_t>(width < 0 ? -width : width);
    if (text.size() >= magnitude)
    {
        out += text;
        return;
    }
    size_t padding = magnitude - text.size();
    if (width > 0)
        out.append(padding, ' ');
    out += text;
    if (width < 0)
        out.append(padding, ' ');
}
} // namespace

void FormatValue(std::string& out, bool value, std::string_view)
{
    out += value ? "True" : "False";
}

// A plain char is written as a character, whereas signed char and unsigned char go through the
// integer path and print as numbers.
void FormatValue(std::string& out, char value, std::string_view)
{
    out += value;
}

void FormatValue(std::string& out, signed char value, std::string_view spec)
{
    FormatSigned(out, value, spec);
}

void FormatValue(std::string& out, unsigned char value, std::string_view spec)
{
    FormatUnsigned(out, value, spec);
}

void FormatValue(std::string& out, short value, std::string_view spec)
{
    FormatSigned(out, value, spec);
}

void FormatValue(std::string& out, unsigned short value, std::string_view spec)
{
    FormatUnsigned(out, value, spec);
}

void FormatValue(std::string& out, int value, std::string_view spec)
{
    FormatSigned(out, value, spec);
}

void FormatValue(std::string& out, unsigned value, std::string_view spec)
{
    FormatUnsigned(out, value, spec);
}

void FormatValue(std::string& out, long value, std::string_view spec)
{
    FormatSigned(out, value, spec);
}

void FormatValue(std::string& out, unsigned long value, std::string_view spec)
{
    FormatUnsigned(out, value, spec);
}

void FormatValue(std::string& out, long long value, std::string_view spec)
{
    FormatSigned(out, value, spec);
}

void FormatValue(std::string& out, unsigned long long value, std::string_view spec)
{
    FormatUnsigned(out, value, spec);
}

void FormatValue(std::string& out, float value, std::string_view spec)
{
    FormatFloating(out, value, spec, NumberKind::Float);
}

void FormatValue(std::string& out, double value, std::string_view spec)
{
    FormatFloating(out, value, spec, NumberKind::Double);
}

void FormatValue(std::string& out, const char* value, std::string_view)
{
    // A null pointer adds nothing; appending it to a std::string would be undefined behaviour.
    if (value != nullptr)
        out += value;
}

void FormatValue(std::string& out, std::string_view value, std::string_view)
{
    out += value;
}

void FormatValue(std::string& out, const std::string& value, std::string_view)
{
    out += value;
}

namespace detail
{
void FormatEnum(std::string& out, const std::type_info& type, int64_t value, std::string_view spec)
{
    if (spec.empty() || spec == "G" || spec == "g")
    {
        // A value with no registered name falls through and prints as a decimal number. Specs
        // other than the empty one and G skip the name lookup entirely.
        if (auto name = TypeRegistry::EnumName(type, value))
        {
            out += *name;
            return;
        }
        spec = {};
    }
    FormatSigned(out, value, spec);
}

std::string FormatArgs(std::string_view pattern, const FormatArg* args, size_t count)
{
    std::string out;
    // Only a size guess to limit reallocations; longer output still grows the string.
    out.reserve(pattern.size() + 16 * count);
    size_t i = 0;
    while (i < pattern.size())
    {
        char c = pattern[i];
        // Outside a placeholder a closing brace must be doubled: "}}" writes one brace, a lone one
        // throws.
        if (c == '}')
        {
            if (i + 1 < pattern.size() && pattern[i + 1] == '}')
            {
                out += '}';
                i += 2;
                continue;
            }
            ThrowBadPattern();
        }
        if (c != '{')
        {
            // Copies the whole run up to the next brace of either kind. The current character is
            // not a brace, so next is greater than i and the loop advances.
            size_t next = pattern.find_first_of("{}", i);
            if (next == std::string_view::npos)
                next = pattern.size();
            out.append(pattern.substr(i, next - i));
            i = next;
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '{')
        {
            out += '{';
            i += 2;
            continue;
        }
        ++i;
        // The index must follow the brace directly, so "{ 0}" throws, while spaces after the index
        // are skipped.
        size_t index = ParseNumber(pattern, i);
        SkipSpaces(pattern, i);
        long width = 0;
        if (i < pattern.size() && pattern[i] == ',')
        {
            ++i;
            SkipSpaces(pattern, i);
            bool left = i < pattern.size() && pattern[i] == '-';
            if (left)
                ++i;
            // The digits must come right after the minus sign. For "{0,-8}" this reads 8 and the
            // next step makes it -8.
            width = static_cast<long>(ParseNumber(pattern, i));
            if (left)
                width = -width;
            SkipSpaces(pattern, i);
        }
        std::string_view spec;
        if (i < pattern.size() && pattern[i] == ':')
        {
            // The spec runs to the first brace, so it cannot contain one, even doubled. In
            // "{0:F2}" it is "F2", and i ends on the closing brace for the check below.
            size_t end = pattern.find_first_of("{}", i + 1);
            if (end == std::string_view::npos || pattern[end] == '{')
                ThrowBadPattern();
            spec = pattern.substr(i + 1, end - i - 1);
            i = end;
        }
        if (i >= pattern.size() || pattern[i] != '}')
            ThrowBadPattern();
        ++i;
        // Tested after the whole placeholder is parsed, so a syntax error is reported ahead of a
        // bad index.
        if (index >= count)
            throw FormatError("Index (zero based) must be greater than or equal to zero and less than the size of the "
                              "argument list.");
        if (width == 0)
        {
            args[index].write(out, args[index].value, spec);
            continue;
        }
        // Alignment needs the finished length before any left padding is written, so the value
        // goes through a temporary string; without a width it is appended straight to out.
        std::string text;
        args[index].write(text, args[index].value, spec);
        AppendAligned(out, text, width);
    }
    return out;
}
} // namespace detail

std::string FormatStrings(std::string_view pattern, const std::vector<std::string>& args)
{
    std::vector<detail::FormatArg> list;
    list.reserve(args.size());
    // The list holds pointers into args, which stay valid because args is not changed before
    // FormatArgs returns.
    for (const std::string& arg : args)
        list.push_back({&arg, &detail::WriteFormatArg<std::string>});
    return detail::FormatArgs(pattern, list.data(), list.size());
}

} // namespace Engine::Core
