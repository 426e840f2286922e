/*
 * Draws the booster icons and their button face from signed distances computed at each point, so
 * the shapes scale with the size asked for. Each public method turns the size into a scale and
 * passes a shader lambda to Draw, which names the result by key and size. Inside the shaders a
 * distance is negative within a shape, std::min joins shapes, std::max keeps only their overlap,
 * and Cover turns the final distance into coverage. Positions are fractions of the size, with y
 * growing upwards.
 */
#include "game/endscreen/BoosterArt.h"

#include "game/shared/ShadedArt.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace QLX::Playground
{

namespace
{
using ShadedArt::Cover;
using ShadedArt::Rgba;
using ShadedArt::RoundedBox;
using ShadedArt::White;

// The size is part of the name, so TimeExtend at 96 becomes "BoosterArt_TimeExtend_96" and does
// not share a name with the same icon at another size.
BoosterArt::SpriteRef Draw(const std::string& key, int size, const ShadedArt::Shader& shade)
{
    return ShadedArt::Draw("BoosterArt_" + key + "_" + std::to_string(size), size, size, shade);
}

// A plus sign centred at (cx, cy), arms of half length `arm` and half thickness `half`.
float Plus(float x, float y, float cx, float cy, float arm, float half)
{
    // Joins a lying and a standing bar. The corner radius equals the half thickness, which gives
    // the arms round ends.
    return std::min(RoundedBox(x, y, cx, cy, arm, half, half), RoundedBox(x, y, cx, cy, half, arm, half));
}

// A four-pointed spark: two thin diamonds crossed.
float Spark(float x, float y, float cx, float cy, float r)
{
    const float dx = std::abs(x - cx);
    const float dy = std::abs(y - cy);
    // Dividing by 4.1, close to the square root of 17, brings the slope of 4*dx + dy back to about
    // one, so the edge is as soft as that of the other shapes. With r = 20 the upright diamond
    // reaches 20 up and down but only 5 to each side.
    const float upright = (dx * 4.0f + dy - r) / 4.1f;
    const float flat = (dx + dy * 4.0f - r) / 4.1f;
    return std::min(upright, flat);
}
} // namespace

BoosterArt::SpriteRef BoosterArt::TimeExtend(int size)
{
    const float s = static_cast<float>(size);
    return Draw("TimeExtend", size,
                [s](float x, float y)
                {
                    // The glass leans in from both plates to a narrow neck.
                    const float cx = s * 0.42f;
                    const float cy = s * 0.50f;
                    const float slope = 0.85f;
                    const float neck = s * 0.035f;
                    // Signed distance to the slanted side: the horizontal gap to the wall, divided
                    // by hypot(1, slope) to make it perpendicular. At size 100 the half width
                    // grows from 3.5 at the neck to 29 at 30 above or below it.
                    const float wall = (std::abs(x - cx) - (neck + slope * std::abs(y - cy))) / std::hypot(1.0f, slope);
                    // The absolute value turns the filled outline into a band along the wall, and
                    // the second term cuts it at 0.30 of the size. The plates begin at 0.29, so
                    // glass and plates overlap without a gap.
                    const float glass = std::max(std::abs(wall) - s * 0.035f, std::abs(y - cy) - s * 0.30f);
                    // Sand heaped in the lower bulb and a little left above.
                    const float inside = std::max(wall + s * 0.05f, std::abs(y - cy) - s * 0.28f);
                    // Sand fills the lower bulb up to 0.12 below the neck; above the neck it is
                    // the layer between 0.08 and 0.20. The inset of 0.05 against the band's 0.035
                    // leaves a thin clear line between sand and glass.
                    const float lower = std::max(inside, y - (cy - s * 0.12f));
                    const float upper = std::max(inside, std::max(y - (cy + s * 0.20f), (cy + s * 0.08f) - y));
                    const float plates =
                        std::min(RoundedBox(x, y, cx, cy + s * 0.33f, s * 0.27f, s * 0.04f, s * 0.03f),
                                 RoundedBox(x, y, cx, cy - s * 0.33f, s * 0.27f, s * 0.04f, s * 0.03f));
                    const float plus = Plus(x, y, s * 0.80f, s * 0.74f, s * 0.13f, s * 0.045f);
                    return White(Cover(std::min({glass, lower, upper, plates, plus})));
                });
}

BoosterArt::SpriteRef BoosterArt::TimeStop(int size)
{
    const float s = static_cast<float>(size);
    return Draw("TimeStop", size,
                [s](float x, float y)
                {
                    const float c = s / 2.0f;
                    // A ring from 0.34 to 0.46 of the size around the centre. The knob starts at
                    // 0.95 of the height, just under the ring's top at 0.96, so the two join.
                    const float ring = std::abs(std::hypot(x - c, y - c) - s * 0.40f) - s * 0.06f;
                    const float knob = RoundedBox(x, y, c, c + s * 0.49f, s * 0.07f, s * 0.04f, s * 0.02f);
                    const float left = RoundedBox(x, y, c - s * 0.11f, c, s * 0.05f, s * 0.17f, s * 0.03f);
                    const float right = RoundedBox(x, y, c + s * 0.11f, c, s * 0.05f, s * 0.17f, s * 0.03f);
                    return White(Cover(std::min({ring, knob, left, right})));
                });
}

BoosterArt::SpriteRef BoosterArt::AutoShelf(int size)
{
    const float s = static_cast<float>(size);
    return Draw("AutoShelf", size,
                [s](float x, float y)
                {
                    const float plank = RoundedBox(x, y, s * 0.44f, s * 0.16f, s * 0.38f, s * 0.045f, s * 0.02f);
                    // Three books standing in order, a gap between each.
                    float books = 1e9f;
                    // Half heights. Each book's centre lies its own half height above 0.205, the
                    // top of the plank, so all three stand on it; the first one ends at 0.645.
                    // Centres 0.17 apart and widths of 0.13 leave gaps of 0.04.
                    const float heights[] = {0.22f, 0.27f, 0.32f};
                    for (int i = 0; i < 3; ++i)
                    {
                        const float h = s * heights[i];
                        const float bx = s * (0.20f + 0.17f * static_cast<float>(i));
                        books = std::min(books, RoundedBox(x, y, bx, s * 0.205f + h, s * 0.065f, h, s * 0.02f));
                    }
                    const float spark = Spark(x, y, s * 0.80f, s * 0.72f, s * 0.20f);
                    const float small = Spark(x, y, s * 0.66f, s * 0.90f, s * 0.09f);
                    return White(Cover(std::min({plank, books, spark, small})));
                });
}

BoosterArt::SpriteRef BoosterArt::Disc(int size)
{
    const float s = static_cast<float>(size);
    return Draw("Disc", size,
                [s](float x, float y)
                {
                    const float c = s / 2.0f;
                    const float d = std::hypot(x - c, y - c);
                    const float cover = Cover(d - s * 0.48f);
                    // Lighter towards the top, a darker rim round the edge.
                    const float light = 0.86f + 0.14f * std::clamp((y - c) / (s * 0.48f), -1.0f, 1.0f);
                    // The rim is a hard step at 0.42 of the size, while the light runs smoothly
                    // from 0.72 at the bottom through 0.86 at the centre to 1.0 at the top. With
                    // the rim applied, the top edge comes to 0.78.
                    const float rim = d > s * 0.42f ? 0.78f : 1.0f;
                    const float v = std::clamp(light * rim, 0.0f, 1.0f);
                    return Rgba{v, v, v, cover};
                });
}

} // namespace QLX::Playground
