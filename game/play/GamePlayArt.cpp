/*
 * Draws the gameplay HUD's sprites from small shader functions that give a colour for each pixel
 * position. Most shapes are built as distances, negative inside and positive outside; strokes come
 * from subtracting half their width, shapes are joined with min, and Cover turns the result into
 * an opacity. The y axis points up, and glyph measures are fractions of the size, so an icon keeps
 * its proportions at any resolution. Panels and shadows go straight to ShadedArt, while the rest
 * pass through Draw, which sets the key prefix.
 */
#include "game/play/GamePlayArt.h"

#include "game/shared/ShadedArt.h"

#include "platform/assets/Asset.h"
#include "platform/math/Color32.h"
#include "platform/math/Rect.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiTexture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace QLX::Playground
{

namespace
{

constexpr float kPi = 3.14159265358979f;

using ShadedArt::Cover;
using ShadedArt::Rgba;
using ShadedArt::RoundedBox;
using ShadedArt::Segment;
using ShadedArt::White;

// Finished sprites are shared by key, so the key has to contain everything that changes the
// picture, such as the shape and its size. The prefix keeps these keys apart from those of other
// users of ShadedArt.
GamePlayArt::SpriteRef Draw(const std::string& key, int width, int height, const ShadedArt::Shader& shade)
{
    return ShadedArt::Draw("HudArt_" + key, width, height, shade);
}

// Five-pointed star of outer radius r around (cx, cy), point up: signed distance by polygon edges.
float StarDistance(float x, float y, float cx, float cy, float r)
{
    std::vector<float> px, py;
    // Ten corners 36 degrees apart, starting straight up and alternating between the outer radius
    // and 0.45 of it: for r = 48 the tips lie at 48 and the notches at 21.6.
    for (int i = 0; i < 10; ++i)
    {
        const float radius = i % 2 == 0 ? r : r * 0.45f;
        const float angle = kPi / 2.0f + static_cast<float>(i) * kPi / 5.0f;
        px.push_back(cx + radius * std::cos(angle));
        py.push_back(cy + radius * std::sin(angle));
    }
    float best = 1e9f;
    bool inside = false;
    // j trails i by one and starts at the last corner, so the first pass handles the edge that
    // closes the outline.
    for (size_t i = 0, j = px.size() - 1; i < px.size(); j = i++)
    {
        best = std::min(best, Segment(x, y, px[j], py[j], px[i], py[i]));
        // Even-odd test: each edge crossed to the right of the point flips `inside`. The first
        // half holds only when the edge's ends lie on different sides of y, which also keeps the
        // division from being by zero, and the strict comparison counts a corner exactly at y
        // once.
        if ((py[i] > y) != (py[j] > y) && x < (px[j] - px[i]) * (y - py[i]) / (py[j] - py[i]) + px[i])
            inside = !inside;
    }
    return inside ? -best : best;
}

// Shared by the gold and the grey star, which differ only in key and colours.
GamePlayArt::SpriteRef StarOf(const std::string& key, int size, Rgba light, Rgba dark)
{
    const float s = static_cast<float>(size);
    return Draw(key, size, size,
                [s, light, dark](float x, float y)
                {
                    // At size 100 the centre is (50, 48) and the radius 48, so the upper tip ends
                    // at 96, inside the image.
                    const float d = StarDistance(x, y, s / 2.0f, s / 2.0f - s * 0.02f, s * 0.48f);
                    const float rim = s * 0.06f;
                    // Inside the rim: the lighter gold, brighter towards the top.
                    const float t = std::clamp((d + rim) / 1.5f + 0.5f, 0.0f, 1.0f);
                    // No lift in the lower half, then a linear rise to 0.15 at the top edge; at
                    // three quarters of the height it is 0.075.
                    const float lift = 0.15f * std::clamp((y / s - 0.5f) * 2.0f, 0.0f, 1.0f);
                    Rgba c{light.r + lift, light.g + lift, light.b + lift, 1.0f};
                    // t blends from the lifted light colour to the dark rim over 1.5 pixels: at
                    // size 100 the rim is 6 wide, so t is 0 at d = -6.75, 0.5 at -6 and 1 at
                    // -5.25. Only the alpha follows the outer edge.
                    c = {c.r + (dark.r - c.r) * t, c.g + (dark.g - c.g) * t, c.b + (dark.b - c.b) * t, Cover(d)};
                    return c;
                });
}

} // namespace

GamePlayArt::SpriteRef GamePlayArt::Panel(int width, int height, int radius)
{
    return ShadedArt::Panel(width, height, radius);
}

GamePlayArt::SpriteRef GamePlayArt::Shadow(int width, int height, int radius, int blur)
{
    return ShadedArt::Shadow(width, height, radius, blur);
}

// Both size and thickness are in the key, since rings of one size can have different bands.
GamePlayArt::SpriteRef GamePlayArt::Ring(int size, int thickness)
{
    const float s = static_cast<float>(size), t = static_cast<float>(thickness);
    return Draw("Ring_" + std::to_string(size) + "_" + std::to_string(thickness), size, size,
                [=](float x, float y)
                {
                    const float d = std::hypot(x - s / 2.0f, y - s / 2.0f);
                    // Centre line of the band, leaving one pixel free at the image edge: size 100
                    // and thickness 10 give 44, so the band runs from 39 to 49.
                    const float mid = s / 2.0f - 1.0f - t / 2.0f;
                    return White(Cover(std::abs(d - mid) - t / 2.0f));
                });
}

GamePlayArt::SpriteRef GamePlayArt::Star(int size)
{
    return StarOf("Star_" + std::to_string(size), size, {1.0f, 0.80f, 0.20f, 1.0f}, {0.78f, 0.52f, 0.08f, 1.0f});
}

GamePlayArt::SpriteRef GamePlayArt::GreyStar(int size)
{
    return StarOf("GreyStar_" + std::to_string(size), size, {0.72f, 0.72f, 0.72f, 1.0f}, {0.48f, 0.48f, 0.48f, 1.0f});
}

GamePlayArt::SpriteRef GamePlayArt::Clock(int size)
{
    const float s = static_cast<float>(size);
    return Draw("Clock_" + std::to_string(size), size, size,
                [s](float x, float y)
                {
                    const float c = s / 2.0f;
                    // At size 100 the ring covers radii 34 to 46. One hand points straight up and
                    // the other right and slightly down, both 10 pixels thick.
                    const float ring = std::abs(std::hypot(x - c, y - c) - s * 0.40f) - s * 0.06f;
                    const float hour = Segment(x, y, c, c, c, c + s * 0.24f) - s * 0.05f;
                    const float minute = Segment(x, y, c, c, c + s * 0.20f, c - s * 0.08f) - s * 0.05f;
                    return White(Cover(std::min({ring, hour, minute})));
                });
}

GamePlayArt::SpriteRef GamePlayArt::Bulb(int size)
{
    const float s = static_cast<float>(size);
    return Draw("Bulb_" + std::to_string(size), size, size,
                [s](float x, float y)
                {
                    const float c = s / 2.0f;
                    // At size 100 the circle is centred at height 60 with radius 30; the two boxes
                    // below it are centred at 28 and 12, and min merges all three into one
                    // silhouette.
                    const float glass = std::hypot(x - c, y - s * 0.60f) - s * 0.30f;
                    const float neck = RoundedBox(x, y, c, s * 0.28f, s * 0.15f, s * 0.10f, s * 0.03f);
                    const float base = RoundedBox(x, y, c, s * 0.12f, s * 0.10f, s * 0.06f, s * 0.04f);
                    return White(Cover(std::min({glass, neck, base})));
                });
}

GamePlayArt::SpriteRef GamePlayArt::Undo(int size)
{
    const float s = static_cast<float>(size);
    return Draw("Undo_" + std::to_string(size), size, size,
                [s](float x, float y)
                {
                    const float c = s / 2.0f;
                    const float r = std::hypot(x - c, y - c * 0.9f);
                    const float angle = std::atan2(y - c * 0.9f, x - c);
                    // An arc over the top from the right down to the left, with a head at its left end.
                    float arc = std::abs(r - s * 0.30f) - s * 0.07f;
                    // Angles run from -pi to pi with 0 on the right, so this removes the underside
                    // and keeps the part from about 17 degrees below the right end, over the top,
                    // to the left end. The huge distance makes min ignore the arc there.
                    if (angle < -0.3f)
                        arc = 1e9f;
                    // The tip of the head sits just below the arc's left end: (20, 39) at size
                    // 100. Its arms rise to (3, 53) and (37, 53), so the arrow points down.
                    const float hx = c - s * 0.30f, hy = c * 0.9f - s * 0.06f;
                    const float head = std::min(Segment(x, y, hx, hy, hx - s * 0.17f, hy + s * 0.14f),
                                                Segment(x, y, hx, hy, hx + s * 0.17f, hy + s * 0.14f)) -
                                       s * 0.07f;
                    return White(Cover(std::min(arc, head)));
                });
}

GamePlayArt::SpriteRef GamePlayArt::Exit(int size)
{
    const float s = static_cast<float>(size);
    return Draw("Exit_" + std::to_string(size), size, size,
                [s](float x, float y)
                {
                    // A door frame open on the right and an arrow leaving through it.
                    const float frame = std::min({Segment(x, y, s * 0.20f, s * 0.15f, s * 0.20f, s * 0.85f),
                                                  Segment(x, y, s * 0.20f, s * 0.85f, s * 0.55f, s * 0.85f),
                                                  Segment(x, y, s * 0.20f, s * 0.15f, s * 0.55f, s * 0.15f),
                                                  Segment(x, y, s * 0.55f, s * 0.85f, s * 0.55f, s * 0.68f),
                                                  Segment(x, y, s * 0.55f, s * 0.15f, s * 0.55f, s * 0.32f)}) -
                                        s * 0.055f;
                    // The shaft runs through the gap in the frame. At size 100 the gap is clear
                    // from 37.5 to 62.5 and the shaft fills 44.5 to 55.5, which leaves 7 pixels on
                    // each side.
                    const float arrow = std::min({Segment(x, y, s * 0.38f, s * 0.50f, s * 0.85f, s * 0.50f),
                                                  Segment(x, y, s * 0.85f, s * 0.50f, s * 0.70f, s * 0.65f),
                                                  Segment(x, y, s * 0.85f, s * 0.50f, s * 0.70f, s * 0.35f)}) -
                                        s * 0.055f;
                    return White(Cover(std::min(frame, arrow)));
                });
}

GamePlayArt::SpriteRef GamePlayArt::Swap(int size)
{
    const float s = static_cast<float>(size);
    return Draw("Swap_" + std::to_string(size), size, size,
                [s](float x, float y)
                {
                    // The upper arrow points right and the lower one left; the lower is the upper
                    // turned by 180 degrees about the centre, so a change to one needs the
                    // mirrored change in the other.
                    const float top = std::min({Segment(x, y, s * 0.15f, s * 0.65f, s * 0.82f, s * 0.65f),
                                                Segment(x, y, s * 0.82f, s * 0.65f, s * 0.68f, s * 0.79f),
                                                Segment(x, y, s * 0.82f, s * 0.65f, s * 0.68f, s * 0.51f)});
                    const float bottom = std::min({Segment(x, y, s * 0.85f, s * 0.35f, s * 0.18f, s * 0.35f),
                                                   Segment(x, y, s * 0.18f, s * 0.35f, s * 0.32f, s * 0.49f),
                                                   Segment(x, y, s * 0.18f, s * 0.35f, s * 0.32f, s * 0.21f)});
                    // The half width is subtracted once after the min, giving both arrows the same
                    // stroke, 11 pixels at size 100.
                    return White(Cover(std::min(top, bottom) - s * 0.055f));
                });
}

} // namespace QLX::Playground
