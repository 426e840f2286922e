#pragma once

#include "platform/core/FieldKind.h"

#include <iosfwd>
#include <string>
#include <string_view>

namespace Engine::Math
{

// Float RGBA, used as authored (no gamma conversion): four floats r, g, b, a (standard layout, in this order).
struct Color
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r, float g, float b, float a = 1.0f) : r(r), g(g), b(b), a(a) {}

    static constexpr Color White() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color Black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color Clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    static constexpr Color Red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color Green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
    static constexpr Color Blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
    static constexpr Color Yellow() { return {1.0f, 0.92156863f, 0.015686275f, 1.0f}; }
    static constexpr Color Cyan() { return {0.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color Magenta() { return {1.0f, 0.0f, 1.0f, 1.0f}; }
    static constexpr Color Gray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }

    // "#RRGGBB" or "#RRGGBBAA", hex digits in any case; false (result untouched) for anything else.
    static bool TryParseHex(std::string_view text, Color& result);
    // "RRGGBB" / "RRGGBBAA", upper case, channels clamped and rounded to bytes.
    std::string ToHexRGB() const;
    std::string ToHexRGBA() const;

    // t clamped to [0, 1].
    static Color Lerp(const Color& a, const Color& b, float t);
    static Color LerpUnclamped(const Color& a, const Color& b, float t);

    Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    Color operator/(float s) const { return {r / s, g / s, b / s, a / s}; }
    // Equal when the squared distance of the four channels is below 1e-10.
    bool operator==(const Color& o) const;
};

inline Color operator*(float s, const Color& c)
{
    return c * s;
}

// "RGBA(r.rrr, g.ggg, b.bbb, a.aaa)" by default.
void FormatValue(std::string& out, const Color& value, std::string_view spec);
std::ostream& operator<<(std::ostream& out, const Color& value);

} // namespace Engine::Math

template <> struct Engine::Core::FieldKindOf<Engine::Math::Color>
{
    static constexpr FieldKind value = FieldKind::Color;
};
