/*
 * Converts colours to and from hex text, blends them, compares them and prints them. Hex goes
 * through Color32 in both directions, so it carries only 256 steps per channel, while blending and
 * comparison stay in floats.
 */
#include "platform/math/Color.h"

#include "platform/core/Format.h"
#include "platform/core/HexDigits.h"
#include "platform/math/Color32.h"
#include "platform/math/Scalar.h"
#include "platform/math/detail/MathPrint.h"

namespace Engine::Math
{
namespace
{
void AppendHexByte(std::string& out, uint8_t value)
{
    Core::AppendHexByte(out, value, true);
}
} // namespace

bool Color::TryParseHex(std::string_view text, Color& result)
{
    if (text.empty() || text.front() != '#')
        return false;
    text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8)
        return false;
    // Alpha starts at 255, so the six-digit form gives an opaque colour.
    uint8_t channels[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < text.size(); i += 2)
    {
        int high = Core::HexDigitValue(text[i]);
        int low = Core::HexDigitValue(text[i + 1]);
        // Returning here keeps `result` untouched, since it is written only after all pairs have
        // been read.
        if (high < 0 || low < 0)
            return false;
        // Each pair fills one channel: in "#FF8000", "FF" is 15 * 16 + 15 = 255 and "80" is 8 * 16
        // + 0 = 128.
        channels[i / 2] = static_cast<uint8_t>(high * 16 + low);
    }
    result = Color32(channels[0], channels[1], channels[2], channels[3]).ToColor();
    return true;
}

std::string Color::ToHexRGB() const
{
    // The conversion clamps and rounds: 0.5 becomes 128 and prints as "80", and 2.0 prints as
    // "FF".
    Color32 bytes(*this);
    std::string out;
    AppendHexByte(out, bytes.r);
    AppendHexByte(out, bytes.g);
    AppendHexByte(out, bytes.b);
    return out;
}

std::string Color::ToHexRGBA() const
{
    std::string out = ToHexRGB();
    AppendHexByte(out, Color32(*this).a);
    return out;
}

Color Color::Lerp(const Color& a, const Color& b, float t)
{
    return LerpUnclamped(a, b, Clamp01(t));
}

Color Color::LerpUnclamped(const Color& a, const Color& b, float t)
{
    // Alpha is blended like the other channels. A t outside [0, 1] extrapolates, so results may
    // leave that range too.
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

bool Color::operator==(const Color& o) const
{
    float dr = r - o.r, dg = g - o.g, db = b - o.b, da = a - o.a;
    // The limit is on the squared distance, so colours less than about 1e-5 apart are equal. Being
    // a tolerance, it is not transitive.
    return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

void FormatValue(std::string& out, const Color& value, std::string_view spec)
{
    // The F3 default applies to an empty spec; the stream operator asks for F5 instead.
    std::string_view format = spec.empty() ? std::string_view("F3") : spec;
    out += "RGBA(";
    Engine::Core::FormatValue(out, value.r, format);
    out += ", ";
    Engine::Core::FormatValue(out, value.g, format);
    out += ", ";
    Engine::Core::FormatValue(out, value.b, format);
    out += ", ";
    Engine::Core::FormatValue(out, value.a, format);
    out += ')';
}

std::ostream& operator<<(std::ostream& out, const Color& value)
{
    return detail::PrintFormatted(out, value, "F5");
}

} // namespace Engine::Math
