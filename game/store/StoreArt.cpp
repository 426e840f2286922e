/*
 * Paints the store icons from arithmetic alone. Icon picks a shader by name and Draw hands it to
 * ShadedArt, which works out the picture from a function of x and y. A shader starts from an empty
 * colour and layers shapes with Over, so later calls lie on top. Shapes are distances, negative
 * inside and positive outside, which Cover turns into the share of the layer that shows; std::min
 * of two distances joins the shapes and std::max keeps only their overlap. Y grows upwards.
 */
#include "game/store/StoreArt.h"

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

namespace QLX::Playground::UI::Store
{
namespace
{

// The shapes below use literal coordinates centred on 64, so a change here alone would not rescale
// them.
constexpr int kSize = 128;

using ShadedArt::Cover;
using ShadedArt::Rgba;

// Blends with straight, not premultiplied, alpha: colours are weighted by alpha and then divided
// by the resulting alpha. White at cover 0.40 over opaque gold gives alpha 0.4 + 0.6 = 1 and red
// 0.4 * 1 + 0.6 * 0.98 = 0.988.
Rgba Over(Rgba under, Rgba top, float cover)
{
    const float a = top.a * cover;
    const float outA = a + under.a * (1.0f - a);
    // Two fully transparent layers would otherwise divide by zero in mix.
    if (outA <= 0.0f)
        return {};
    const auto mix = [&](float t, float u) { return (t * a + u * under.a * (1.0f - a)) / outA; };
    return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), outA};
}

float Circle(float x, float y, float cx, float cy, float r)
{
    return std::hypot(x - cx, y - cy) - r;
}

float Box(float x, float y, float cx, float cy, float hx, float hy, float radius = 0.0f)
{
    return ShadedArt::RoundedBox(x, y, cx, cy, hx, hy, radius);
}

// Every store icon is one square texture.
StoreArt::SpriteRef Draw(const std::string& key, const ShadedArt::Shader& shade)
{
    return ShadedArt::Draw("StoreArt_" + key, kSize, kSize, shade);
}

const Rgba kGold{0.98f, 0.78f, 0.22f, 1.0f};
const Rgba kGoldDark{0.72f, 0.48f, 0.08f, 1.0f};
const Rgba kCream{0.99f, 0.95f, 0.85f, 1.0f};
const Rgba kBrown{0.36f, 0.22f, 0.13f, 1.0f};
const Rgba kHoney{0.78f, 0.56f, 0.31f, 1.0f};
const Rgba kTeal{0.16f, 0.62f, 0.66f, 1.0f};
const Rgba kBlue{0.22f, 0.45f, 0.85f, 1.0f};
const Rgba kGreen{0.30f, 0.69f, 0.31f, 1.0f};
const Rgba kRed{0.84f, 0.29f, 0.24f, 1.0f};
const Rgba kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// The 58 and 48 discs leave a dark rim 10 wide, and the ring covers radii 31 to 37. Pack draws
// this coin again at a smaller scale.
Rgba Coin(float x, float y)
{
    Rgba c;
    c = Over(c, kGoldDark, Cover(Circle(x, y, 64, 64, 58)));
    c = Over(c, kGold, Cover(Circle(x, y, 64, 64, 48)));
    // An embossed inner ring and a highlight towards the upper left.
    c = Over(c, kGoldDark, 0.55f * Cover(std::abs(Circle(x, y, 64, 64, 34)) - 3.0f));
    c = Over(c, kWhite, 0.40f * Cover(Circle(x, y, 46, 84, 14)));
    return c;
}

// The fill is 6 smaller on each side than the brown box, which leaves the border. Its corner
// radius shrinks too, from 24 to 20.
Rgba BoosterBase(float x, float y, Rgba fill)
{
    Rgba c;
    c = Over(c, kBrown, Cover(Box(x, y, 64, 64, 58, 58, 24)));
    c = Over(c, fill, Cover(Box(x, y, 64, 64, 52, 52, 20)));
    return c;
}

Rgba TimeExtend(float x, float y)
{
    Rgba c = BoosterBase(x, y, kBlue);
    // Hourglass: two triangles meeting at the waist, with caps.
    const float dy = std::abs(y - 64);
    // The half width grows with the distance from the waist: 4 at y = 64 and 4 + 30 * 0.62 = 22.6
    // at the ends. The glass ends at y = 34 and 94, just inside the caps, so no gap shows.
    const float half = 4.0f + dy * 0.62f;
    c = Over(c, kCream, Cover(std::max(std::abs(x - 54) - half, dy - 30)));
    c = Over(c, kCream, Cover(Box(x, y, 54, 97, 28, 4, 2)));
    c = Over(c, kCream, Cover(Box(x, y, 54, 31, 28, 4, 2)));
    // The sand fills the lower half only, 6 narrower per side than the glass and down to y = 40.
    // From y = 64 upwards the distance is a flat 100, far outside, so nothing is painted there.
    c = Over(c, kGold,
             Cover(std::max(std::abs(x - 54) - half + 6, (64 - y) - 24) * (y < 64 ? 1.0f : 0.0f) +
                   (y < 64 ? 0.0f : 100.0f)));
    // The plus.
    c = Over(c, kGreen, Cover(Circle(x, y, 96, 36, 20)));
    c = Over(c, kWhite, Cover(std::min(Box(x, y, 96, 36, 12, 4), Box(x, y, 96, 36, 4, 12))));
    return c;
}

Rgba TimeStop(float x, float y)
{
    Rgba c = BoosterBase(x, y, kTeal);
    c = Over(c, kCream, Cover(Circle(x, y, 64, 64, 38)));
    c = Over(c, kTeal, Cover(std::min(Box(x, y, 52, 64, 7, 20, 2), Box(x, y, 76, 64, 7, 20, 2))));
    return c;
}

Rgba AutoShelf(float x, float y)
{
    Rgba c = BoosterBase(x, y, kHoney);
    // A shelf board and three upright books, with a spark above.
    c = Over(c, kBrown, Cover(Box(x, y, 60, 36, 36, 5, 2)));
    // All three books have their bottom at y = 40 (62 - 22, 58 - 18, 64 - 24), one below the
    // board's top at 41, so they stand on it without a gap.
    c = Over(c, kRed, Cover(Box(x, y, 38, 62, 8, 22, 2)));
    c = Over(c, kBlue, Cover(Box(x, y, 58, 58, 8, 18, 2)));
    c = Over(c, kGreen, Cover(Box(x, y, 78, 64, 8, 24, 2)));
    const float sx = std::abs(x - 98), sy = std::abs(y - 98);
    // A four-pointed star: its tips reach 18 along each axis, but on the diagonal it ends at 4.5,
    // where 4 * 4.5 = 18.
    c = Over(c, kWhite, Cover(std::min(sx * 3.0f + sy, sx + sy * 3.0f) - 18.0f));
    return c;
}

// A pile of `count` bookmark ribbons behind a coin.
Rgba Pack(float x, float y, int count)
{
    Rgba c;
    const Rgba colours[] = {kRed, kBlue, kGreen, kTeal, kHoney};
    for (int i = 0; i < count; ++i)
    {
        // Spreads the ribbons evenly from x = 34 to 94: three stand at 34, 64 and 94. The max
        // keeps a count of 1 from dividing by zero.
        const float cx = 34.0f + static_cast<float>(i) * (60.0f / std::max(count - 1, 1));
        const float top = 112.0f - static_cast<float>(i % 2) * 8.0f;
        const float body = Box(x, y, cx, (top + 40.0f) / 2.0f, 10, (top - 40.0f) / 2.0f, 2);
        // The swallowtail cut at the bottom of each ribbon.
        const float cut = 50.0f - y + std::abs(x - cx) * -1.0f;
        c = Over(c, colours[i % 5], Cover(std::max(body, cut)));
    }
    // Sampling at 1.8 times the distance shrinks the coin to a radius of about 32 and moves its
    // centre to (64, 40).
    const Rgba coin = Coin((x - 64) * 1.8f + 64, (y - 40) * 1.8f + 64);
    return Over(c, coin, coin.a);
}

Rgba Gift(float x, float y)
{
    Rgba c;
    c = Over(c, kRed, Cover(Box(x, y, 64, 50, 44, 36, 6)));
    c = Over(c, kRed, Cover(Box(x, y, 64, 92, 50, 10, 4)));
    c = Over(c, kGold, Cover(Box(x, y, 64, 60, 8, 50)));
    c = Over(c, kGold, Cover(Box(x, y, 64, 92, 50, 6)));
    c = Over(c, kGold, Cover(std::min(Circle(x, y, 48, 112, 12), Circle(x, y, 80, 112, 12))));
    return c;
}

} // namespace

// The names must match the Icon strings of the catalog and those passed in by the templates. An
// unmatched name gives an empty reference, which StoreItemView answers by disabling its image.
StoreArt::SpriteRef StoreArt::Icon(std::string_view name)
{
    const std::string key(name);
    if (key == "coin")
        return Draw(key, Coin);
    if (key == "time_extend")
        return Draw(key, TimeExtend);
    if (key == "time_stop")
        return Draw(key, TimeStop);
    if (key == "auto_shelf")
        return Draw(key, AutoShelf);
    if (key == "pack_small")
        return Draw(key, [](float x, float y) { return Pack(x, y, 2); });
    if (key == "pack_medium")
        return Draw(key, [](float x, float y) { return Pack(x, y, 3); });
    if (key == "pack_large")
        return Draw(key, [](float x, float y) { return Pack(x, y, 5); });
    if (key == "gift")
        return Draw(key, Gift);
    return {};
}

} // namespace QLX::Playground::UI::Store
