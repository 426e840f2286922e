/*
 * Converts float colours to bytes and prints byte colours as whole numbers.
 */
#include "platform/math/Color32.h"

#include "platform/math/Scalar.h"
#include "platform/math/detail/MathPrint.h"

namespace Engine::Math
{

// Clamping comes before the cast because converting an out-of-range float to uint8_t is undefined.
// 1.5 gives 255, and 0.2 gives 51.
Color32::Color32(const Color& c)
    : r(static_cast<uint8_t>(Round(Clamp01(c.r) * 255.0f))), g(static_cast<uint8_t>(Round(Clamp01(c.g) * 255.0f))),
      b(static_cast<uint8_t>(Round(Clamp01(c.b) * 255.0f))), a(static_cast<uint8_t>(Round(Clamp01(c.a) * 255.0f)))
{
}

void FormatValue(std::string& out, const Color32& value, std::string_view)
{
    // std::to_string prints numbers; appending a uint8_t directly would add a character.
    out += "RGBA(" + std::to_string(value.r) + ", " + std::to_string(value.g) + ", " + std::to_string(value.b) + ", " +
           std::to_string(value.a) + ")";
}

std::ostream& operator<<(std::ostream& out, const Color32& value)
{
    return detail::PrintFormatted(out, value, {});
}

} // namespace Engine::Math
