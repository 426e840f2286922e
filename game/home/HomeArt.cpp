/*
 * Paints the home's coin, glyphs and backdrop point by point from formulas. Each public method
 * turns its size into floats, builds a key from the picture's name and size, and hands Draw a
 * function that gives the colour at one point. Most of those functions work with signed distances,
 * negative inside a shape and positive outside, so min joins shapes, max keeps their overlap, and
 * max with a negated distance cuts one out of another. Cover then turns the final distance into
 * alpha. Measures are fractions of the size, and y grows upwards.
 */
#include "game/home/HomeArt.h"

#include "game/shared/ShadedArt.h"

#include "platform/assets/Asset.h"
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

using ShadedArt::Cover;
using ShadedArt::Mix;
using ShadedArt::Rgba;
using ShadedArt::Segment;
using ShadedArt::White;

// The prefix sets these keys apart from other art drawn through ShadedArt: a coin of 128 goes in
// as HomeArt_Coin_128_0.
HomeArt::SpriteRef Draw(const std::string& key, int width, int height, const ShadedArt::Shader& shade)
{
    return ShadedArt::Draw("HomeArt_" + key, width, height, shade);
}

// hx and hy are half sizes measured from the centre (cx, cy), so hx = 0.22 s gives a box 0.44 s
// wide.
float Box(float x, float y, float cx, float cy, float hx, float hy, float radius)
{
    return ShadedArt::RoundedBox(x, y, cx, cy, hx, hy, radius);
}

// A small deterministic hash for the spine colours and heights of the backdrop.
float Hash(int n)
{
    // Unsigned products wrap on overflow by definition, so the same n gives the same value in
    // every run. The final mask keeps 16 bits, which makes the result run from 0 to 1 with both
    // ends possible.
    unsigned int h = static_cast<unsigned int>(n) * 2654435761u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return static_cast<float>(h & 0xFFFFu) / 65535.0f;
}

// The size belongs in the key because the picture depends on it; without it two sizes of one glyph
// would share a key. Square art leaves b at 0, while a 360 by 640 backdrop gives Backdrop_360_640.
std::string Key(const char* name, int a, int b = 0)
{
    return std::string(name) + "_" + std::to_string(a) + "_" + std::to_string(b);
}

} // namespace

HomeArt::SpriteRef HomeArt::Coin(int size)
{
    const float s = static_cast<float>(size);
    return Draw(Key("Coin", size), size, size,
                [s](float x, float y)
                {
                    const float c = s / 2.0f;
                    const float d = std::hypot(x - c, y - c);
                    const float outer = d - s * 0.47f;
                    const Rgba rim{0.76f, 0.50f, 0.10f, 1.0f};
                    const Rgba face{1.0f, 0.80f, 0.22f, 1.0f};
                    const Rgba inner{0.93f, 0.66f, 0.14f, 1.0f};
                    Rgba colour = face;
                    // At size 128 the rim covers distances from 51.2 to the edge at about 60.2,
                    // and the inner ring those from about 33.9 to 42.9, so the two bands do not
                    // touch.
                    if (d > s * 0.40f)
                        colour = rim;
                    else if (std::abs(d - s * 0.30f) < s * 0.035f)
                        colour = inner;
                    // The highlight: a soft light patch up and to the left.
                    const float light = std::hypot(x - c * 0.72f, y - c * 1.32f) / (s * 0.30f);
                    colour = Mix(colour, Rgba{1.0f, 0.97f, 0.78f, 1.0f}, (1.0f - light) * 0.7f);
                    // Alpha is set after the highlight is mixed in, so the highlight cannot change
                    // the coin's round outline.
                    colour.a = Cover(outer);
                    return colour;
                });
}

HomeArt::SpriteRef HomeArt::Gear(int size)
{
    const float s = static_cast<float>(size);
    return Draw(Key("Gear", size), size, size,
                [s](float x, float y)
                {
                    const float c = s / 2.0f;
                    const float dx = x - c, dy = y - c;
                    const float d = std::hypot(dx, dy);
                    const float angle = std::atan2(dy, dx);
                    // Eight teeth: the radius steps out where the cosine of 8 angles is high.
                    const float tooth = std::clamp(std::cos(angle * 8.0f) * 3.0f, -1.0f, 1.0f) * 0.5f + 0.5f;
                    const float radius = s * (0.34f + 0.10f * tooth);
                    const float body = d - radius;
                    // Negative outside the axle hole, so the max below keeps the body and leaves
                    // the hole empty.
                    const float hole = s * 0.14f - d;
                    return White(Cover(std::max(body, hole)));
                });
}

HomeArt::SpriteRef HomeArt::Map(int size)
{
    const float s = static_cast<float>(size);
    return Draw(Key("Map", size), size, size,
                [s](float x, float y)
                {
                    // Three folded panels, the middle one a little lower, with a dotted route and a pin.
                    const float w = s * 0.26f;
                    // Starts far outside any shape, so the first panel's distance replaces it.
                    float sheet = 1e9f;
                    for (int i = 0; i < 3; ++i)
                    {
                        const float cx = s * 0.5f + static_cast<float>(i - 1) * w;
                        const float cy = s * 0.5f + (i == 1 ? -s * 0.04f : s * 0.02f);
                        // The half width is 0.47 of the panel pitch rather than 0.5, which leaves
                        // the fold lines open: at size 128 the pitch is 33.3 and a panel 31.3
                        // wide, a gap of 2 pixels.
                        sheet = std::min(sheet, Box(x, y, cx, cy, w * 0.47f, s * 0.30f, s * 0.02f));
                    }
                    const float pin = std::hypot(x - s * 0.62f, y - s * 0.60f) - s * 0.07f;
                    // Taking the absolute distance to a circle turns it into a ring, here 0.03 s
                    // thick. The part that crosses the sheet reads as a curved route.
                    const float route = std::abs(std::hypot(x - s * 0.40f, y - s * 0.30f) - s * 0.26f) - s * 0.015f;
                    const float cut = std::min(pin, route);
                    // The route and the pin are cut out of the sheet so the tint shows them as gaps.
                    return White(Cover(std::max(sheet, -cut)));
                });
}

HomeArt::SpriteRef HomeArt::Bag(int size)
{
    const float s = static_cast<float>(size);
    return Draw(Key("Bag", size), size, size,
                [s](float x, float y)
                {
                    const float body = Box(x, y, s * 0.5f, s * 0.40f, s * 0.32f, s * 0.27f, s * 0.06f);
                    const float handle = std::abs(std::hypot(x - s * 0.5f, y - s * 0.66f) - s * 0.15f) - s * 0.04f;
                    // Drops the lower half of the handle's ring by calling it far away. The body
                    // reaches up to 0.67 s, just above the cut at 0.66 s, so the arch joins it
                    // without a gap.
                    const float handleCut = y < s * 0.66f ? 1e9f : handle;
                    return White(Cover(std::min(body, handleCut)));
                });
}

HomeArt::SpriteRef HomeArt::Door(int size)
{
    const float s = static_cast<float>(size);
    return Draw(Key("Door", size), size, size,
                [s](float x, float y)
                {
                    const float frame = Box(x, y, s * 0.40f, s * 0.5f, s * 0.22f, s * 0.36f, s * 0.04f);
                    const float inside = Box(x, y, s * 0.40f, s * 0.5f, s * 0.15f, s * 0.29f, s * 0.02f);
                    const float knob = std::hypot(x - s * 0.48f, y - s * 0.48f) - s * 0.03f;
                    // Three strokes, a shaft and two barbs meeting at the tip, each 0.08 s thick.
                    // The shaft starts at 0.58 s, inside the frame's right side, which spans 0.55
                    // s to 0.62 s, so the arrow seems to leave through the door.
                    const float arrow = std::min({Segment(x, y, s * 0.58f, s * 0.5f, s * 0.88f, s * 0.5f),
                                                  Segment(x, y, s * 0.88f, s * 0.5f, s * 0.78f, s * 0.60f),
                                                  Segment(x, y, s * 0.88f, s * 0.5f, s * 0.78f, s * 0.40f)}) -
                                        s * 0.04f;
                    const float outline = std::max(frame, -inside);
                    return White(Cover(std::min({outline, knob, arrow})));
                });
}

HomeArt::SpriteRef HomeArt::Person(int size)
{
    const float s = static_cast<float>(size);
    return Draw(Key("Person", size), size, size,
                [s](float x, float y)
                {
                    const float head = std::hypot(x - s * 0.5f, y - s * 0.64f) - s * 0.17f;
                    // Scaling x by 0.8 widens the circle into an ellipse with a half width of
                    // 0.375 s. Its top lies at 0.44 s and the head's bottom at 0.47 s, so a thin
                    // gap parts them.
                    const float shoulders = std::hypot((x - s * 0.5f) * 0.8f, y - s * 0.14f) - s * 0.30f;
                    const float disc = std::hypot(x - s * 0.5f, y - s * 0.5f) - s * 0.48f;
                    // The shoulders run below the picture; the overlap with the disc trims them to
                    // the round shape of an avatar frame.
                    return White(Cover(std::max(std::min(head, shoulders), disc)));
                });
}

HomeArt::SpriteRef HomeArt::Disc(int size)
{
    const float s = static_cast<float>(size);
    return Draw(Key("Disc", size), size, size,
                [s](float x, float y) { return White(Cover(std::hypot(x - s / 2.0f, y - s / 2.0f) - s * 0.48f)); });
}

HomeArt::SpriteRef HomeArt::Backdrop(int width, int height)
{
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    return Draw(
        Key("Backdrop", width, height), width, height,
        [w, h](float x, float y)
        {
            const float v = y / h;
            const Rgba wallLow{0.42f, 0.27f, 0.17f, 1.0f};
            const Rgba wallHigh{0.66f, 0.46f, 0.29f, 1.0f};
            Rgba colour = Mix(wallLow, wallHigh, v);
            // Lamp light pooled around the upper middle.
            const float glow = std::hypot((x - w * 0.5f) / w, (y - h * 0.78f) / h * 1.3f);
            colour = Mix(colour, Rgba{0.98f, 0.84f, 0.58f, 1.0f}, std::clamp(0.55f - glow, 0.0f, 0.55f));

            // Two bookcases left and right of the middle, three shelves each, full of spines.
            const float floorTop = h * 0.16f;
            const float caseBottom = floorTop, caseTop = h * 0.70f;
            const bool inCase = y > caseBottom && y < caseTop && (x < w * 0.40f || x > w * 0.60f);
            if (inCase)
            {
                const Rgba carcass{0.32f, 0.19f, 0.11f, 1.0f};
                const float shelfHeight = (caseTop - caseBottom) / 3.0f;
                // local is the height above the current shelf's board and shelf its index from the
                // bottom. At a height of 640 the cases run from 102.4 to 448, so a shelf is 115.2
                // high and its board the lowest 9.2.
                const float local = std::fmod(y - caseBottom, shelfHeight);
                const int shelf = static_cast<int>((y - caseBottom) / shelfHeight);
                colour = carcass;
                if (local < shelfHeight * 0.08f)
                {
                    colour = Rgba{0.74f, 0.52f, 0.29f, 1.0f};
                }
                else
                {
                    const float spineWidth = w * 0.028f;
                    const int spine = static_cast<int>(x / spineWidth);
                    // One seed per book slot, mixed from slot and shelf so that the shelves do not
                    // repeat each other. Different offsets on it draw the height, the colour and
                    // whether the slot is filled.
                    const int seed = spine * 7 + shelf * 131;
                    const float top = shelfHeight * (0.62f + 0.28f * Hash(seed));
                    const float gap = std::fmod(x, spineWidth);
                    // Leaves bare carcass above the book, in a thin line at its left edge, and in
                    // slots whose hash is 0.12 or less, about one in eight.
                    if (local < top && gap > spineWidth * 0.08f && Hash(seed + 3) > 0.12f)
                    {
                        static const Rgba palette[] = {
                            {0.62f, 0.18f, 0.16f, 1.0f}, {0.20f, 0.36f, 0.55f, 1.0f}, {0.25f, 0.47f, 0.28f, 1.0f},
                            {0.78f, 0.58f, 0.22f, 1.0f}, {0.45f, 0.27f, 0.50f, 1.0f}, {0.84f, 0.72f, 0.52f, 1.0f},
                        };
                        // The factor is 5.99 and not 6 because Hash can return exactly 1: 5.99
                        // truncates to 5, the last colour, where 6 would index past the end of the
                        // palette.
                        Rgba spineColour = palette[static_cast<int>(Hash(seed + 1) * 5.99f)];
                        const float band = std::abs(local - top * 0.82f);
                        if (band < shelfHeight * 0.03f)
                            spineColour = Mix(spineColour, Rgba{0.95f, 0.82f, 0.45f, 1.0f}, 0.6f);
                        colour = Mix(spineColour, Rgba{0.0f, 0.0f, 0.0f, 1.0f}, 0.15f * gap / spineWidth);
                    }
                }
            }
            // The floor: warm planks with a darker line between them.
            if (y < floorTop)
            {
                // Each row of planks is shifted by 0.13 w, half a plank's length of 0.26 w, so
                // joints are staggered and line up again two rows on. With rows 0.04 h high, the
                // floor holds four.
                const float plank = std::fmod(x + std::floor(y / (h * 0.04f)) * w * 0.13f, w * 0.26f);
                colour = Mix(Rgba{0.50f, 0.33f, 0.19f, 1.0f}, Rgba{0.63f, 0.43f, 0.25f, 1.0f}, y / floorTop);
                if (plank < w * 0.006f || std::fmod(y, h * 0.04f) < h * 0.003f)
                    colour = Mix(colour, Rgba{0.0f, 0.0f, 0.0f, 1.0f}, 0.25f);
            }
            // A soft vignette keeps the HUD readable at the edges.
            const float edge = std::hypot((x - w * 0.5f) / w, (y - h * 0.5f) / h);
            // Nothing darkens within 0.45 of the centre; a corner, at about 0.71, is mixed about
            // 31 percent towards the dark tone.
            colour = Mix(colour, Rgba{0.08f, 0.05f, 0.03f, 1.0f}, std::clamp((edge - 0.45f) * 1.2f, 0.0f, 0.5f));
            // The backdrop has to be opaque whatever alpha the mixes above produced.
            colour.a = 1.0f;
            return colour;
        });
}

} // namespace QLX::Playground
