/*
 * Draws the board's textures in code. The public methods bring their arguments into range, build a
 * cache key from the corrected values and hand Cached a function that runs only when the key is
 * new. Symbols are composed from Shape tests, which Ink samples into white marks with a dark rim;
 * surfaces, mosaics and glows come from colour functions that Painted evaluates once per pixel.
 * The textures stay in one static map and are shared, so changing a returned texture changes it
 * for each holder.
 */
#include "game/board/content/BoardArt.h"

#include "platform/math/Color.h"
#include "platform/math/Color32.h"
#include "platform/render/Texture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace QLX::Runtime
{

namespace
{

using Engine::Math::Color;
using Engine::Math::Color32;
using Engine::Render::Texture;

constexpr float kPi = 3.14159265f;

struct P
{
    float x;
    float y;
};

// Shapes are drawn in a unit square (y up) as inside/outside tests, sampled 3 x 3 per pixel for soft edges.
using Shape = std::function<bool(float, float)>;

// Even-odd test: counts the edges that a ray from the point towards larger x crosses, and an odd
// count means inside. For the unit square and (0.5, 0.5) only the right edge is crossed, so the
// point is inside. An empty polygon never enters the loop and gives false.
bool InPolygon(const std::vector<P>& poly, float x, float y)
{
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
    {
        const P& a = poly[i];
        const P& b = poly[j];
        // Comparing both ends with the same strict test skips horizontal edges, which keeps the
        // division away from zero, and counts a corner shared by two edges once.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

float SegmentDistance(P a, P b, float x, float y)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    // This is the squared length, which is what the projection below divides by. A segment of zero
    // length takes t = 0 and so becomes a distance to point a.
    const float len = dx * dx + dy * dy;
    float t = len > 0.0f ? ((x - a.x) * dx + (y - a.y) * dy) / len : 0.0f;
    // Holds the nearest point on the segment: from (0, 0) to (1, 0), the point (2, 0) projects to
    // t = 2, is held at 1 and lies 1 away.
    t = std::clamp(t, 0.0f, 1.0f);
    const float px = a.x + t * dx - x;
    const float py = a.y + t * dy - y;
    return std::sqrt(px * px + py * py);
}

Shape Disc(float cx, float cy, float r)
{
    return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

Shape Polygon(std::vector<P> poly)
{
    return [poly = std::move(poly)](float x, float y) { return InPolygon(poly, x, y); };
}

// Covers the points within half the width of some segment, which gives round ends and round
// joints. A line with a single point has no segment and draws nothing.
Shape Strokes(std::vector<std::vector<P>> lines, float width)
{
    return [lines = std::move(lines), width](float x, float y)
    {
        for (const auto& line : lines)
            for (size_t i = 1; i < line.size(); ++i)
                if (SegmentDistance(line[i - 1], line[i], x, y) <= width * 0.5f)
                    return true;
        return false;
    };
}

Shape Union(Shape a, Shape b)
{
    // The two shapes are captured by value, so the result stays valid after the arguments are
    // gone. The same holds for the other combinators here.
    return [=](float x, float y) { return a(x, y) || b(x, y); };
}

Shape Minus(Shape a, Shape b)
{
    return [=](float x, float y) { return a(x, y) && !b(x, y); };
}

// The shape mapped into the box (x0, y0)-(x1, y1) of the unit square.
Shape Placed(Shape s, float x0, float y0, float x1, float y1)
{
    return [=](float x, float y)
    {
        // Points outside the box are rejected before the mapping, so a shape that reaches beyond
        // its unit square is cut at the box. The box needs x1 > x0 and y1 > y0, as both
        // differences are divisors.
        if (x < x0 || x > x1 || y < y0 || y > y1)
            return false;
        return s((x - x0) / (x1 - x0), (y - y0) / (y1 - y0));
    };
}

// The radius reaches to the corners, not the sides. Four sides turned by 45 degrees give an
// upright square with half side 0.707 r; turned by 0 they give a diamond.
std::vector<P> RegularPolygon(int sides, float cx, float cy, float r, float turnDegrees)
{
    std::vector<P> poly;
    for (int i = 0; i < sides; ++i)
    {
        const float a = (turnDegrees + 360.0f * static_cast<float>(i) / static_cast<float>(sides)) * kPi / 180.0f;
        poly.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return poly;
}

// Starts straight up and alternates outer and inner radius, with twice as many corners as points:
// five points make ten corners, 36 degrees apart.
std::vector<P> StarPolygon(int points, float cx, float cy, float outer, float inner)
{
    std::vector<P> poly;
    for (int i = 0; i < points * 2; ++i)
    {
        const float a = (90.0f + 180.0f * static_cast<float>(i) / static_cast<float>(points)) * kPi / 180.0f;
        const float r = i % 2 == 0 ? outer : inner;
        poly.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return poly;
}

// White ink with soft edges and a thin dark rim, so a symbol reads on light and dark spines alike.
std::shared_ptr<Texture> Ink(int width, int height, const Shape& shape)
{
    // Coverage is computed for the whole image first, because the rim below reads neighbours on
    // both sides of a pixel.
    std::vector<float> cover(static_cast<size_t>(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            int hits = 0;
            for (int sy = 0; sy < 3; ++sy)
                for (int sx = 0; sx < 3; ++sx)
                {
                    // The samples sit at 1/6, 1/2 and 5/6 of the pixel, so coverage moves in steps
                    // of 1/9.
                    const float u = (static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 3.0f) / width;
                    const float v = (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 3.0f) / height;
                    hits += shape(u, v) ? 1 : 0;
                }
            cover[static_cast<size_t>(y * width + x)] = static_cast<float>(hits) / 9.0f;
        }
    std::vector<Color32> pixels(cover.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const float c = cover[static_cast<size_t>(y * width + x)];
            // The rim takes the strongest coverage in the surrounding 5 x 5 pixels, so it reaches
            // two pixels beyond the shape. Neighbours outside the image are skipped, so a shape
            // that touches the border has its rim cut there.
            float rim = 0.0f;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < width && ny < height)
                        rim = std::max(rim, cover[static_cast<size_t>(ny * width + nx)]);
                }
            // Full ink gives alpha 1 and value 255. An empty pixel beside full ink gets alpha 0.55
            // and shade 0, so it is stored as value 31 with alpha 140. The shade is the ink's
            // share of the alpha, and the test for zero alpha avoids 0 / 0 far from the shape.
            const float alpha = std::max(c, rim * 0.55f);
            const float shade = alpha > 0.0f ? c / alpha : 0.0f;
            const auto value = static_cast<uint8_t>(std::lround(255.0f * (0.12f + 0.88f * shade)));
            pixels[static_cast<size_t>(y * width + x)] =
                Color32(value, value, value, static_cast<uint8_t>(std::lround(alpha * 255.0f)));
        }
    auto texture = Texture::FromPixels(width, height, pixels);
    texture->SetWrapMode(Engine::Render::TextureWrapMode::Clamp);
    return texture;
}

// Takes one sample at each pixel centre, so hard borders in the paint function stay hard; soft
// ones must come from the function itself. At width 32, u runs from 1/64 to 63/64 and never hits 0
// or 1.
std::shared_ptr<Texture> Painted(int width, int height, const std::function<Color(float, float)>& paint,
                                 Engine::Render::TextureWrapMode wrap = Engine::Render::TextureWrapMode::Clamp)
{
    std::vector<Color32> pixels(static_cast<size_t>(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const float u = (static_cast<float>(x) + 0.5f) / width;
            const float v = (static_cast<float>(y) + 0.5f) / height;
            pixels[static_cast<size_t>(y * width + x)] = Color32(paint(u, v));
        }
    auto texture = Texture::FromPixels(width, height, pixels);
    texture->SetWrapMode(wrap);
    return texture;
}

// Drawn once per key for the whole run.
std::shared_ptr<Texture> Cached(const std::string& key, const std::function<std::shared_ptr<Texture>()>& make)
{
    // The key must contain each value that changes the picture, since a later call with the same
    // key gets the first texture whatever its function would draw. No lock guards the map, so
    // calls must not overlap between threads.
    static std::map<std::string, std::shared_ptr<Texture>> cache;
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    // The function must return a texture, as its name is set straight away.
    auto texture = make();
    texture->SetName(key);
    cache.emplace(key, texture);
    return texture;
}

// Block capitals on a unit cell, as polylines.
const std::vector<std::vector<P>>& Glyph(char c)
{
    // Each letter is a list of separate pen strokes, with y = 0 at the baseline and y = 1 at the
    // top. Only the capitals A to Z are present.
    static const std::map<char, std::vector<std::vector<P>>> glyphs = {
        {'A', {{{0.1f, 0}, {0.5f, 1}, {0.9f, 0}}, {{0.27f, 0.4f}, {0.73f, 0.4f}}}},
        {'B',
         {{{0.15f, 0}, {0.15f, 1}, {0.62f, 1}, {0.8f, 0.88f}, {0.8f, 0.64f}, {0.62f, 0.52f}, {0.15f, 0.52f}},
          {{0.62f, 0.52f}, {0.85f, 0.4f}, {0.85f, 0.13f}, {0.66f, 0}, {0.15f, 0}}}},
        {'C',
         {{{0.85f, 0.84f},
           {0.66f, 1},
           {0.36f, 1},
           {0.15f, 0.8f},
           {0.15f, 0.2f},
           {0.36f, 0},
           {0.66f, 0},
           {0.85f, 0.16f}}}},
        {'D', {{{0.15f, 0}, {0.15f, 1}, {0.55f, 1}, {0.85f, 0.74f}, {0.85f, 0.26f}, {0.55f, 0}, {0.15f, 0}}}},
        {'E', {{{0.85f, 1}, {0.15f, 1}, {0.15f, 0}, {0.85f, 0}}, {{0.15f, 0.5f}, {0.68f, 0.5f}}}},
        {'F', {{{0.85f, 1}, {0.15f, 1}, {0.15f, 0}}, {{0.15f, 0.5f}, {0.68f, 0.5f}}}},
        {'G',
         {{{0.85f, 0.84f},
           {0.66f, 1},
           {0.36f, 1},
           {0.15f, 0.8f},
           {0.15f, 0.2f},
           {0.36f, 0},
           {0.66f, 0},
           {0.85f, 0.2f},
           {0.85f, 0.46f},
           {0.55f, 0.46f}}}},
        {'H', {{{0.15f, 0}, {0.15f, 1}}, {{0.85f, 0}, {0.85f, 1}}, {{0.15f, 0.5f}, {0.85f, 0.5f}}}},
        {'I', {{{0.5f, 0}, {0.5f, 1}}, {{0.28f, 1}, {0.72f, 1}}, {{0.28f, 0}, {0.72f, 0}}}},
        {'J', {{{0.75f, 1}, {0.75f, 0.25f}, {0.55f, 0}, {0.36f, 0}, {0.18f, 0.2f}}}},
        {'K', {{{0.15f, 0}, {0.15f, 1}}, {{0.85f, 1}, {0.15f, 0.42f}}, {{0.38f, 0.6f}, {0.85f, 0}}}},
        {'L', {{{0.15f, 1}, {0.15f, 0}, {0.85f, 0}}}},
        {'M', {{{0.1f, 0}, {0.1f, 1}, {0.5f, 0.42f}, {0.9f, 1}, {0.9f, 0}}}},
        {'N', {{{0.15f, 0}, {0.15f, 1}, {0.85f, 0}, {0.85f, 1}}}},
        {'O',
         {{{0.36f, 0},
           {0.15f, 0.2f},
           {0.15f, 0.8f},
           {0.36f, 1},
           {0.64f, 1},
           {0.85f, 0.8f},
           {0.85f, 0.2f},
           {0.64f, 0},
           {0.36f, 0}}}},
        {'P', {{{0.15f, 0}, {0.15f, 1}, {0.68f, 1}, {0.85f, 0.85f}, {0.85f, 0.6f}, {0.68f, 0.45f}, {0.15f, 0.45f}}}},
        {'Q',
         {{{0.36f, 0},
           {0.15f, 0.2f},
           {0.15f, 0.8f},
           {0.36f, 1},
           {0.64f, 1},
           {0.85f, 0.8f},
           {0.85f, 0.2f},
           {0.64f, 0},
           {0.36f, 0}},
          {{0.55f, 0.28f}, {0.92f, 0}}}},
        {'R',
         {{{0.15f, 0}, {0.15f, 1}, {0.68f, 1}, {0.85f, 0.85f}, {0.85f, 0.6f}, {0.68f, 0.45f}, {0.15f, 0.45f}},
          {{0.5f, 0.45f}, {0.85f, 0}}}},
        {'S',
         {{{0.85f, 0.85f},
           {0.66f, 1},
           {0.34f, 1},
           {0.15f, 0.85f},
           {0.15f, 0.62f},
           {0.34f, 0.5f},
           {0.66f, 0.5f},
           {0.85f, 0.38f},
           {0.85f, 0.15f},
           {0.66f, 0},
           {0.34f, 0},
           {0.15f, 0.15f}}}},
        {'T', {{{0.1f, 1}, {0.9f, 1}}, {{0.5f, 1}, {0.5f, 0}}}},
        {'U', {{{0.15f, 1}, {0.15f, 0.2f}, {0.36f, 0}, {0.64f, 0}, {0.85f, 0.2f}, {0.85f, 1}}}},
        {'V', {{{0.1f, 1}, {0.5f, 0}, {0.9f, 1}}}},
        {'W', {{{0.05f, 1}, {0.28f, 0}, {0.5f, 0.62f}, {0.72f, 0}, {0.95f, 1}}}},
        {'X', {{{0.15f, 0}, {0.85f, 1}}, {{0.15f, 1}, {0.85f, 0}}}},
        {'Y', {{{0.1f, 1}, {0.5f, 0.5f}, {0.9f, 1}}, {{0.5f, 0.5f}, {0.5f, 0}}}},
        {'Z', {{{0.15f, 1}, {0.85f, 1}, {0.15f, 0}, {0.85f, 0}}}},
    };
    // A character without a glyph gets an empty list, so Word leaves its cell blank instead of
    // failing.
    static const std::vector<std::vector<P>> none;
    auto it = glyphs.find(c);
    return it != glyphs.end() ? it->second : none;
}

// Glyphs side by side inside the box (x0, y0)-(x1, y1).
Shape Word(const std::string& text, float x0, float y0, float x1, float y1, float stroke)
{
    std::vector<std::vector<P>> lines;
    // The box is split evenly between the characters; the lower limit of 1 avoids dividing by zero
    // for an empty text, which then draws nothing.
    const float cell = (x1 - x0) / static_cast<float>(std::max<size_t>(1, text.size()));
    for (size_t i = 0; i < text.size(); ++i)
    {
        const float left = x0 + cell * static_cast<float>(i);
        for (const auto& line : Glyph(text[i]))
        {
            std::vector<P> placed;
            // A glyph uses the middle 80 percent of its cell, leaving a tenth free on each side.
            // The stroke width is added around these lines, so ink can pass the top and bottom of
            // the box by half a stroke.
            for (const P& p : line)
                placed.push_back({left + cell * (0.1f + 0.8f * p.x), y0 + (y1 - y0) * p.y});
            lines.push_back(std::move(placed));
        }
    }
    return Strokes(std::move(lines), stroke);
}

// Ten base forms for the language symbols.
Shape LanguageForm(int form, float cx, float cy, float r)
{
    // The radii are scaled per form because a corner radius of r covers less area than a disc of
    // radius r. The default label is form 9, a trapezoid with its wide side down.
    switch (form)
    {
    case 0:
        return Disc(cx, cy, r);
    case 1:
        return Polygon(RegularPolygon(4, cx, cy, r * 1.25f, 45.0f));
    case 2:
        return Polygon(RegularPolygon(3, cx, cy - r * 0.15f, r * 1.2f, 90.0f));
    case 3:
        return Polygon(RegularPolygon(4, cx, cy, r * 1.15f, 0.0f));
    case 4:
        return Polygon(RegularPolygon(6, cx, cy, r * 1.05f, 0.0f));
    case 5:
        return Polygon({{cx - r * 0.35f, cy - r},
                        {cx + r * 0.35f, cy - r},
                        {cx + r * 0.35f, cy - r * 0.35f},
                        {cx + r, cy - r * 0.35f},
                        {cx + r, cy + r * 0.35f},
                        {cx + r * 0.35f, cy + r * 0.35f},
                        {cx + r * 0.35f, cy + r},
                        {cx - r * 0.35f, cy + r},
                        {cx - r * 0.35f, cy + r * 0.35f},
                        {cx - r, cy + r * 0.35f},
                        {cx - r, cy - r * 0.35f},
                        {cx - r * 0.35f, cy - r * 0.35f}});
    case 6:
        return Strokes({{{cx - r * 0.8f, cy - r * 0.8f}, {cx + r * 0.8f, cy + r * 0.8f}},
                        {{cx - r * 0.8f, cy + r * 0.8f}, {cx + r * 0.8f, cy - r * 0.8f}}},
                       r * 0.55f);
    case 7:
        // A dome: the disc is cut along a level line through its own centre, and the cutting
        // rectangle spans the full width below it.
        return Minus(Disc(cx, cy - r * 0.35f, r * 1.1f),
                     Polygon({{0, 0}, {1, 0}, {1, cy - r * 0.35f}, {0, cy - r * 0.35f}}));
    case 8:
        return Polygon({{cx, cy + r},
                        {cx + r, cy - r * 0.2f},
                        {cx + r * 0.45f, cy - r * 0.2f},
                        {cx + r * 0.45f, cy - r},
                        {cx - r * 0.45f, cy - r},
                        {cx - r * 0.45f, cy - r * 0.2f},
                        {cx - r, cy - r * 0.2f}});
    default:
        return Polygon({{cx - r, cy - r * 0.8f},
                        {cx + r, cy - r * 0.8f},
                        {cx + r * 0.5f, cy + r * 0.8f},
                        {cx - r * 0.5f, cy + r * 0.8f}});
    }
}

// Five treatments of each form, so the 50 symbols stay apart at a glance.
Shape LanguageShape(int index)
{
    // The last digit picks the form and the tens pick the treatment: index 23 is form 3, a
    // diamond, in treatment 2, an outline with a dot. A negative index would give a negative
    // remainder and land in the default labels, so LanguageSymbol wraps it first.
    const int form = index % 10;
    const int style = (index / 10) % 5;
    switch (style)
    {
    case 0:
        return LanguageForm(form, 0.5f, 0.5f, 0.36f);
    case 1:
        // Subtracting a smaller copy of the same form leaves an outline.
        return Minus(LanguageForm(form, 0.5f, 0.5f, 0.38f), LanguageForm(form, 0.5f, 0.5f, 0.22f));
    case 2:
        // The hole is larger than in the treatment above, which makes a thinner outline and room
        // for the dot.
        return Union(Minus(LanguageForm(form, 0.5f, 0.5f, 0.38f), LanguageForm(form, 0.5f, 0.5f, 0.26f)),
                     Disc(0.5f, 0.5f, 0.09f));
    case 3:
        // Cuts a level slit through the middle, a tenth of the square high.
        return Minus(LanguageForm(form, 0.5f, 0.5f, 0.38f), Polygon({{0, 0.45f}, {1, 0.45f}, {1, 0.55f}, {0, 0.55f}}));
    default:
        // Two small copies stacked, with centres at heights 0.74 and 0.26.
        return Union(LanguageForm(form, 0.5f, 0.74f, 0.2f), LanguageForm(form, 0.5f, 0.26f, 0.2f));
    }
}

// Each form is drawn for the full unit square; GenreShape shrinks it with Placed where a frame or
// a base needs room.
Shape GenreForm(int form)
{
    switch (form)
    {
    case 0: // star
        return Polygon(StarPolygon(5, 0.5f, 0.48f, 0.42f, 0.18f));
    case 1: // moon
        // The second disc is shifted right and up, so the crescent that remains is thickest at the
        // lower left.
        return Minus(Disc(0.5f, 0.5f, 0.38f), Disc(0.66f, 0.6f, 0.32f));
    case 2: // leaf
        // The blade is the overlap of two discs, written as a lambda because the helpers offer
        // only union and difference. The stroke shows as a stem only where it leaves the blade,
        // from about (0.36, 0.36) down to (0.2, 0.2).
        return Union([](float x, float y) { return Disc(0.3f, 0.3f, 0.48f)(x, y) && Disc(0.7f, 0.7f, 0.48f)(x, y); },
                     Strokes({{{0.2f, 0.2f}, {0.62f, 0.62f}}}, 0.05f));
    case 3: // key
        // A disc with a hole for the bow, then the shaft and two short teeth as strokes.
        return Union(
            Minus(Disc(0.3f, 0.62f, 0.2f), Disc(0.3f, 0.62f, 0.09f)),
            Strokes({{{0.45f, 0.5f}, {0.85f, 0.2f}}, {{0.72f, 0.3f}, {0.82f, 0.42f}}, {{0.62f, 0.37f}, {0.7f, 0.47f}}},
                    0.09f));
    case 4: // crown
        return Polygon({{0.12f, 0.22f},
                        {0.88f, 0.22f},
                        {0.9f, 0.72f},
                        {0.7f, 0.48f},
                        {0.5f, 0.82f},
                        {0.3f, 0.48f},
                        {0.1f, 0.72f}});
    case 5: // heart
        // Two discs make the lobes, and a triangle that overlaps them narrows to the tip at the
        // bottom.
        return Union(Union(Disc(0.34f, 0.6f, 0.2f), Disc(0.66f, 0.6f, 0.2f)),
                     Polygon({{0.16f, 0.54f}, {0.84f, 0.54f}, {0.5f, 0.12f}}));
    case 6: // drop
        return Union(Disc(0.5f, 0.38f, 0.26f), Polygon({{0.26f, 0.46f}, {0.74f, 0.46f}, {0.5f, 0.9f}}));
    case 7: // sun
        return Union(Disc(0.5f, 0.5f, 0.2f), Strokes({{{0.5f, 0.08f}, {0.5f, 0.22f}},
                                                      {{0.5f, 0.78f}, {0.5f, 0.92f}},
                                                      {{0.08f, 0.5f}, {0.22f, 0.5f}},
                                                      {{0.78f, 0.5f}, {0.92f, 0.5f}},
                                                      {{0.2f, 0.2f}, {0.3f, 0.3f}},
                                                      {{0.7f, 0.7f}, {0.8f, 0.8f}},
                                                      {{0.2f, 0.8f}, {0.3f, 0.7f}},
                                                      {{0.7f, 0.3f}, {0.8f, 0.2f}}},
                                                     0.08f));
    case 8: // bolt
        return Polygon(
            {{0.58f, 0.92f}, {0.22f, 0.46f}, {0.46f, 0.46f}, {0.36f, 0.08f}, {0.78f, 0.56f}, {0.54f, 0.56f}});
    default: // bell
        return Union(Polygon({{0.18f, 0.24f},
                              {0.82f, 0.24f},
                              {0.7f, 0.4f},
                              {0.68f, 0.68f},
                              {0.5f, 0.82f},
                              {0.32f, 0.68f},
                              {0.3f, 0.4f}}),
                     Disc(0.5f, 0.16f, 0.08f));
    }
}

Shape GenreShape(int index)
{
    // Splits the index as LanguageShape does: 23 is form 3, the key, in treatment 2, standing on a
    // bar.
    const Shape form = GenreForm(index % 10);
    switch ((index / 10) % 5)
    {
    case 0:
        return form;
    case 1:
        // The form shrinks to 60 percent so that it fits inside the ring between radii 0.41 and
        // 0.48.
        return Union(Placed(form, 0.2f, 0.2f, 0.8f, 0.8f), Minus(Disc(0.5f, 0.5f, 0.48f), Disc(0.5f, 0.5f, 0.41f)));
    case 2:
        return Union(Placed(form, 0.12f, 0.26f, 0.88f, 1.0f),
                     Polygon({{0.15f, 0.04f}, {0.85f, 0.04f}, {0.85f, 0.14f}, {0.15f, 0.14f}}));
    case 3:
        // Inverted: the form is a hole in a filled disc.
        return Minus(Disc(0.5f, 0.5f, 0.47f), Placed(form, 0.16f, 0.16f, 0.84f, 0.84f));
    default:
        // Dots mark three corners; the lower left one stays free.
        return Union(Placed(form, 0.14f, 0.14f, 0.86f, 0.86f),
                     Union(Disc(0.1f, 0.9f, 0.07f), Union(Disc(0.9f, 0.9f, 0.07f), Disc(0.9f, 0.1f, 0.07f))));
    }
}

// Takes the largest amount that still fits, again and again. The pairs IX and IV stand in the
// table so that 9 and 4 need no special case: 14 takes X, then IV, and gives "XIV". Forms are
// regular up to 39, since no amount above 10 is listed.
std::string Roman(int value)
{
    static const std::array<std::pair<int, const char*>, 4> table{{{10, "X"}, {9, "IX"}, {5, "V"}, {4, "IV"}}};
    std::string text;
    for (const auto& [amount, numeral] : table)
        while (value >= amount)
        {
            text += numeral;
            value -= amount;
        }
    // What is left is 0 to 3 and becomes that many I; the lower limit turns a negative value into
    // an empty text.
    text.append(static_cast<size_t>(std::max(0, value)), 'I');
    return text;
}

Color Hsv(float h, float s, float v)
{
    // Only the fraction of the hue counts, so callers can add offsets freely: 1.2 means the same
    // as 0.2.
    h = h - std::floor(h);
    const float i = std::floor(h * 6.0f);
    const float f = h * 6.0f - i;
    const float p = v * (1 - s);
    const float q = v * (1 - f * s);
    const float t = v * (1 - (1 - f) * s);
    // The six sectors each hold one channel at v, one at p and move the third. Hue 0.5 at full
    // saturation and value falls in sector 3 with f = 0 and gives (0, 1, 1), cyan. The remainder
    // also catches a fraction that rounds up to 1.
    switch (static_cast<int>(i) % 6)
    {
    case 0:
        return Color(v, t, p, 1);
    case 1:
        return Color(q, v, p, 1);
    case 2:
        return Color(p, v, t, 1);
    case 3:
        return Color(p, q, v, 1);
    case 4:
        return Color(t, p, v, 1);
    default:
        return Color(v, p, q, 1);
    }
}

// Blends from a at t = 0 to b at t = 1 without limiting t, and the result is opaque whatever the
// inputs' alpha.
Color Mix(const Color& a, const Color& b, float t)
{
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.0f);
}

// A mosaic picture over the whole width of twelve spines: x in 0..12 spine widths, y in 0..1 of the spine.
Color MosaicPaint(int picture, float x, float y)
{
    // The picture number turns the hue, and the three colours keep fixed hue distances: a is
    // strong, b is dark and c is pale.
    const float hue = static_cast<float>(picture) * 0.137f;
    const Color a = Hsv(hue, 0.75f, 0.95f);
    const Color b = Hsv(hue + 0.45f, 0.7f, 0.45f);
    const Color c = Hsv(hue + 0.2f, 0.35f, 1.0f);
    // Scales the row to about 2.64 wide and 0.45 high; the patterns below are laid out in these
    // units.
    const float wx = x * 0.22f;
    const float wy = y * 0.45f;
    switch (picture % 4)
    {
    case 0: // sunset: banded sky over hills
    {
        // The hilltop moves between 0.08 and 0.20, and the picture number shifts its phase so that
        // pictures of this kind differ in outline.
        const float hill = 0.14f + 0.06f * std::sin(wx * 3.1f + static_cast<float>(picture));
        if (wy < hill)
            return b;
        const float band = std::floor((wy - hill) / 0.05f);
        // The multiple of 0.31 wraps at 1, so the blend jumps rather than rising evenly: bands 0
        // to 4 give 0, 0.31, 0.62, 0.93 and 0.24.
        return Mix(a, c, std::fmod(band * 0.31f, 1.0f));
    }
    case 1: // bold diagonal stripes over a gradient
    {
        // Stripes repeat every 0.3 and fill 0.14 of it. Adding the height to the position is what
        // makes them slant.
        const bool stripe = std::fmod(std::fabs(wx + wy * 1.4f), 0.3f) < 0.14f;
        return stripe ? Mix(a, c, y) : Mix(b, a, 1.0f - y);
    }
    case 2: // rings around a centre that moves along the row
    {
        // The picture number picks one of three centres, 0.4, 0.65 or 0.9, all near half height.
        const float cx = 0.4f + 0.25f * static_cast<float>(picture % 3);
        const float d = std::sqrt((wx - cx) * (wx - cx) + (wy - 0.22f) * (wy - 0.22f));
        const int ring = static_cast<int>(d / 0.09f);
        // Rings are 0.09 wide and cycle through a, c and b: a distance of 0.2 is ring 2 and gets
        // b.
        return ring % 3 == 0 ? a : (ring % 3 == 1 ? c : b);
    }
    default: // waves
    {
        // The lower wave stays between 0.14 and 0.30, so the division by it below is never by
        // zero. The pale band shows only where the second wave lies higher than the first.
        const float wave = 0.22f + 0.08f * std::sin(wx * 6.0f + static_cast<float>(picture));
        const float wave2 = 0.32f + 0.05f * std::sin(wx * 9.0f);
        if (wy < wave)
            return Mix(b, a, wy / wave);
        return wy < wave2 ? c : Mix(a, c, y);
    }
    }
}

} // namespace

std::shared_ptr<Texture> BoardArt::Spine()
{
    return Cached("Spine",
                  []
                  {
                      return Painted(32, 128,
                                     [](float u, float v)
                                     {
                                         // Cloth grain, a little shade at the edges, two dark bands with a gilt
                                         // line inside.
                                         float value = 0.93f + 0.04f * std::sin(v * 180.0f) * std::sin(u * 40.0f);
                                         // The fourth power keeps the shade close to the edges:
                                         // halfway to an edge it takes off about 0.01, at the edge
                                         // nearly 0.18.
                                         value -= 0.18f * std::pow(std::fabs(u - 0.5f) * 2.0f, 4.0f);
                                         const float bandTop = std::fabs(v - 0.87f);
                                         const float bandBottom = std::fabs(v - 0.12f);
                                         const float band = std::min(bandTop, bandBottom);
                                         // Works on the distance to the nearer band, so one test
                                         // serves both. Within 0.045 the cloth is halved in
                                         // brightness, except for the centre line, which keeps 90
                                         // percent.
                                         if (band < 0.045f)
                                             value *= band < 0.008f ? 0.9f : 0.5f;
                                         return Color(value, value, value, 1.0f);
                                     });
                  });
}

std::shared_ptr<Texture> BoardArt::LanguageSymbol(int32_t index)
{
    // The second remainder brings negative indices into range: -1 becomes the last symbol. The key
    // uses the wrapped number, so indices that mean the same symbol share a texture.
    const int i = ((index % kSymbolCount) + kSymbolCount) % kSymbolCount;
    return Cached("Language_" + std::to_string(i), [i] { return Ink(64, 64, LanguageShape(i)); });
}

std::shared_ptr<Texture> BoardArt::GenrePictogram(int32_t index)
{
    const int i = ((index % kSymbolCount) + kSymbolCount) % kSymbolCount;
    return Cached("Genre_" + std::to_string(i), [i] { return Ink(64, 64, GenreShape(i)); });
}

std::shared_ptr<Texture> BoardArt::VolumeNumeral(int32_t value)
{
    // Values out of range are held at the nearest end instead of wrapping, so 0 shows as volume 1.
    const int v = std::clamp(value, 1, kVolumeCount);
    return Cached("Volume_" + std::to_string(v),
                  [v]
                  {
                      const std::string text = Roman(v);
                      // The box grows with the text so that letters keep a similar width: 0.4 for
                      // one letter, 0.7 for two, and 0.96 from three on, where the letters get
                      // narrower.
                      const float width = std::min(0.96f, 0.3f * static_cast<float>(text.size()) + 0.1f);
                      return Ink(64, 64, Word(text, 0.5f - width / 2.0f, 0.2f, 0.5f + width / 2.0f, 0.8f, 0.1f));
                  });
}

std::shared_ptr<Texture> BoardArt::Letter(int32_t index)
{
    const int i = ((index % kLetterCount) + kLetterCount) % kLetterCount;
    return Cached("Letter_" + std::to_string(i),
                  [i]
                  {
                      // After Z come pairs that begin with A: 25 is "Z", 26 is "AA" and 27 is
                      // "AB".
                      std::string text = i < 26 ? std::string(1, static_cast<char>('A' + i))
                                                : std::string("A") + static_cast<char>('A' + (i - 26));
                      // Two letters get a wider, lower box and a thinner stroke, so that they stay
                      // readable side by side.
                      return text.size() == 1 ? Ink(64, 64, Word(text, 0.22f, 0.16f, 0.78f, 0.84f, 0.11f))
                                              : Ink(64, 64, Word(text, 0.04f, 0.24f, 0.96f, 0.76f, 0.09f));
                  });
}

std::shared_ptr<Texture> BoardArt::MosaicStrip(int32_t picture, int32_t column)
{
    // The picture wraps around, but the column is held at the ends, since a column stands for a
    // place in the row.
    const int p = ((picture % kMosaicPictures) + kMosaicPictures) % kMosaicPictures;
    const int c = std::clamp(column, 0, kMosaicColumns - 1);
    return Cached(
        "Mosaic_" + std::to_string(p) + "_" + std::to_string(c), [p, c]
        { return Painted(32, 96, [p, c](float u, float v) { return MosaicPaint(p, static_cast<float>(c) + u, v); }); });
}

std::shared_ptr<Texture> BoardArt::Badge()
{
    return Cached("Badge",
                  []
                  {
                      return Painted(64, 64,
                                     [](float u, float v)
                                     {
                                         // A gold disc, clear beyond radius 0.48; from 0.4
                                         // outwards the same colour at 55 percent forms the rim.
                                         const float d = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f));
                                         if (d > 0.48f)
                                             return Color(0, 0, 0, 0);
                                         const float rim = d > 0.4f ? 0.55f : 1.0f;
                                         return Color(0.96f * rim, 0.83f * rim, 0.45f * rim, 1.0f);
                                     });
                  });
}

std::shared_ptr<Texture> BoardArt::Chain()
{
    return Cached("Chain",
                  []
                  {
                      // Oval links across the spine, alternately seen face on and edge on.
                      std::vector<std::vector<P>> none;
                      const Shape links = [](float x, float y)
                      {
                          // Five cells across: links 0, 2 and 4 are face on, links 1 and 3 edge
                          // on.
                          const float cell = x * 5.0f;
                          const int k = static_cast<int>(cell);
                          const float lx = cell - static_cast<float>(k) - 0.5f;
                          const float ly = (y - 0.5f) * 2.0f;
                          if (k % 2 == 0)
                          {
                              // Normalised distance in an ellipse with half axes 0.6 and 0.8, so 1
                              // is the outer border and 0.55 the hole. The link is wider than its
                              // cell and is cut at the cell's side, where r is about 0.83 at mid
                              // height; that is solid ink, so the bar of the next link joins it.
                              const float r = std::sqrt(lx * lx / 0.36f + ly * ly / 0.64f);
                              return r > 0.55f && r < 1.0f;
                          }
                          return std::fabs(ly) < 0.16f && std::fabs(lx) < 0.62f;
                      };
                      auto ink = Ink(64, 32, links);
                      return ink;
                  });
}

std::shared_ptr<Texture> BoardArt::Highlight()
{
    return Cached("Highlight",
                  []
                  {
                      return Painted(32, 128,
                                     [](float u, float v)
                                     {
                                         // The factors 4 and 16 fit the 32 x 128 size: the glow
                                         // fades over a quarter of the width and a sixteenth of
                                         // the height, which is 8 pixels either way. Taking the
                                         // smaller value lets the nearest side decide.
                                         const float edge =
                                             std::min(std::min(u, 1.0f - u) * 4.0f, std::min(v, 1.0f - v) * 16.0f);
                                         const float a = std::clamp(1.0f - edge, 0.0f, 1.0f);
                                         return Color(1.0f, 0.92f, 0.45f, a);
                                     });
                  });
}

std::shared_ptr<Texture> BoardArt::TagSwatch()
{
    // The corner radius of 0.5 makes a square from about 0.15 to 0.85, which leaves room for the
    // two-pixel rim.
    return Cached("TagSwatch", [] { return Ink(64, 64, Polygon(RegularPolygon(4, 0.5f, 0.5f, 0.5f, 45.0f))); });
}

std::shared_ptr<Texture> BoardArt::SoftDot()
{
    return Cached("SoftDot",
                  []
                  {
                      return Painted(32, 32,
                                     [](float u, float v)
                                     {
                                         const float d = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f));
                                         // Reaches zero at the circle that touches the sides, and
                                         // the limit keeps the corners from going negative.
                                         // Squaring softens the fall: halfway out, at d = 0.25,
                                         // the alpha is 0.25 instead of 0.5.
                                         const float a = std::clamp(1.0f - d * 2.0f, 0.0f, 1.0f);
                                         return Color(1, 1, 1, a * a);
                                     });
                  });
}

std::shared_ptr<Texture> BoardArt::Wallpaper()
{
    return Cached("Wallpaper",
                  []
                  {
                      return Painted(
                          64, 64,
                          [](float u, float v)
                          {
                              // Four whole stripe pairs fit the width, so the repeat shows no seam
                              // sideways. Upwards, 25 is close to four full sine turns (25.13), so
                              // the ends nearly meet.
                              const bool stripe = std::fmod(u * 4.0f, 1.0f) < 0.5f;
                              const float value = (stripe ? 0.96f : 0.88f) + 0.03f * std::sin(v * 25.0f);
                              return Color(value, value, value, 1.0f);
                          },
                          Engine::Render::TextureWrapMode::Repeat);
                  });
}

std::shared_ptr<Texture> BoardArt::Planks()
{
    return Cached("Planks",
                  []
                  {
                      return Painted(
                          64, 64,
                          [](float u, float v)
                          {
                              const float plank = std::floor(u * 4.0f);
                              // The plank number gives each of the four planks its own brightness
                              // and also shifts its grain, so the lines do not run straight
                              // across.
                              float value = 0.82f + 0.1f * std::sin(plank * 7.3f) + 0.05f * std::sin(v * 30.0f + plank);
                              // A plank is 16 pixels wide, so the limit of 0.04 catches just its
                              // first pixel column (0.031) and not the second (0.094), which draws
                              // a dark gap one pixel wide.
                              if (std::fmod(u * 4.0f, 1.0f) < 0.04f)
                                  value *= 0.6f;
                              return Color(value, value, value, 1.0f);
                          },
                          Engine::Render::TextureWrapMode::Repeat);
                  });
}

} // namespace QLX::Runtime
