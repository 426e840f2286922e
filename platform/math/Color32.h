#pragma once

#include "platform/math/Color.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace Engine::Math
{

// Byte RGBA (standard layout, r g b a).
struct Color32
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 255;

    constexpr Color32() = default;
    constexpr Color32(uint8_t r, uint8_t g, uint8_t b, uint8_t a) : r(r), g(g), b(b), a(a) {}
    // Channels clamped to [0, 1], scaled by 255 and rounded.
    explicit Color32(const Color& color);

    Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
    bool operator==(const Color32&) const = default;
};

void FormatValue(std::string& out, const Color32& value, std::string_view spec);
std::ostream& operator<<(std::ostream& out, const Color32& value);

} // namespace Engine::Math
