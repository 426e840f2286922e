#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace Engine::Core
{

// Invariant-culture formatting: Format("{0} of {1:000}", a, b), "{0,5}" / "{0,-5}" alignment, "{{" and "}}".
// A malformed pattern or a missing argument index throws FormatError.
//
// Extension point: a type becomes formattable by declaring, in its own namespace (found by argument-dependent
// lookup), `void FormatValue(std::string& out, const T& value, std::string_view spec);` where spec is the text after
// ':' in the placeholder (empty when absent).

void FormatValue(std::string& out, bool value, std::string_view spec);
void FormatValue(std::string& out, char value, std::string_view spec);
void FormatValue(std::string& out, signed char value, std::string_view spec);
void FormatValue(std::string& out, unsigned char value, std::string_view spec);
void FormatValue(std::string& out, short value, std::string_view spec);
void FormatValue(std::string& out, unsigned short value, std::string_view spec);
void FormatValue(std::string& out, int value, std::string_view spec);
void FormatValue(std::string& out, unsigned value, std::string_view spec);
void FormatValue(std::string& out, long value, std::string_view spec);
void FormatValue(std::string& out, unsigned long value, std::string_view spec);
void FormatValue(std::string& out, long long value, std::string_view spec);
void FormatValue(std::string& out, unsigned long long value, std::string_view spec);
// Default: the shortest text that reads back as the same float/double; "F2", "P0", "0.##" and the like round the
// exact binary value half away from zero.
void FormatValue(std::string& out, float value, std::string_view spec);
void FormatValue(std::string& out, double value, std::string_view spec);
void FormatValue(std::string& out, const char* value, std::string_view spec);
void FormatValue(std::string& out, std::string_view value, std::string_view spec);
void FormatValue(std::string& out, const std::string& value, std::string_view spec);

namespace detail
{
// Enum member name from the type registry, or the integer when the value has no registered name.
void FormatEnum(std::string& out, const std::type_info& type, int64_t value, std::string_view spec);
} // namespace detail

template <class E>
requires std::is_enum_v<E>
void FormatValue(std::string& out, E value, std::string_view spec)
{
    detail::FormatEnum(out, typeid(E), static_cast<int64_t>(value), spec);
}

template <class T>
concept Formattable = requires(std::string& out, const T& value, std::string_view spec)
{
    FormatValue(out, value, spec);
};

namespace detail
{
struct FormatArg
{
    const void* value;
    void (*write)(std::string& out, const void* value, std::string_view spec);
};

template <class T> void WriteFormatArg(std::string& out, const void* value, std::string_view spec)
{
    FormatValue(out, *static_cast<const T*>(value), spec);
}

std::string FormatArgs(std::string_view pattern, const FormatArg* args, size_t count);
} // namespace detail

template <class... Ts> std::string Format(std::string_view pattern, const Ts&... args)
{
    static_assert((Formattable<Ts> && ...), "argument type has no FormatValue overload");
    const detail::FormatArg list[] = {{&args, &detail::WriteFormatArg<Ts>}..., {nullptr, nullptr}};
    return detail::FormatArgs(pattern, list, sizeof...(Ts));
}

// For argument lists known only at run time (localised templates).
std::string FormatStrings(std::string_view pattern, const std::vector<std::string>& args);

template <class T> std::string ToString(const T& value, std::string_view spec = {})
{
    std::string out;
    FormatValue(out, value, spec);
    return out;
}

} // namespace Engine::Core
