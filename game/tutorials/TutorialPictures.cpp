/*
 * Draws the tutorial images pixel by pixel and offers them to the resource system as textures and
 * sprites. A painter function fills a canvas with shapes given as signed distances, often by way
 * of a row of book records built from two rule enums. One table pairs picture names with painters;
 * registration walks it and hands over factories, so drawing runs later, when the texture asks for
 * its bytes. Later shapes cover earlier ones, which makes the order of draw calls part of the
 * result.
 */
#include "game/tutorials/TutorialPictures.h"

#include "platform/assets/Resources.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiTexture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace QLX::Tutorials
{

namespace
{

constexpr float kPi = 3.14159265358979f;

struct Rgba
{
    float r, g, b, a;
};

Rgba Mix(Rgba a, Rgba b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba Shade(Rgba c, float factor)
{
    return {c.r * factor, c.g * factor, c.b * factor, c.a};
}

// A straight-alpha float canvas, y up (row 0 at the bottom, as textures store it). Shapes are drawn by signed
// distance over their bounding box only, with one pixel of anti-aliasing.
class Canvas
{
  public:
    // Starts fully transparent, so the corners outside the wall's rounded panel stay see-through.
    Canvas(int width, int height) : _w(width), _h(height), _px(static_cast<size_t>(width * height), {0, 0, 0, 0}) {}

    // sdf gives the distance in pixels from a point to the outline, negative inside. The box must
    // enclose the shape, as pixels beyond it are not tested. sdf is not kept after the call, so it
    // may refer to the caller's locals.
    void Shape(float x0, float y0, float x1, float y1, Rgba colour, const std::function<float(float, float)>& sdf)
    {
        // The box grows by at least a pixel per side to hold the soft edge, then is clamped to the
        // canvas, so a shape that hangs over the edge cannot write out of range.
        const int ix0 = std::max(0, static_cast<int>(std::floor(x0)) - 1);
        const int iy0 = std::max(0, static_cast<int>(std::floor(y0)) - 1);
        const int ix1 = std::min(_w - 1, static_cast<int>(std::ceil(x1)) + 1);
        const int iy1 = std::min(_h - 1, static_cast<int>(std::ceil(y1)) + 1);
        for (int y = iy0; y <= iy1; ++y)
            for (int x = ix0; x <= ix1; ++x)
            {
                // Samples the pixel centre. A distance of -0.5 or less gives full cover, 0 gives
                // half and 0.5 or more gives none; a centre 0.2 outside the outline gets 0.3.
                const float cover = std::clamp(0.5f - sdf(x + 0.5f, y + 0.5f), 0.0f, 1.0f);
                if (cover > 0.0f)
                    Blend(x, y, colour, cover);
            }
    }

    void RoundedRect(float cx, float cy, float hx, float hy, float radius, Rgba colour)
    {
        Shape(cx - hx, cy - hy, cx + hx, cy + hy, colour,
              [=](float x, float y)
              {
                  // hx and hy are half sizes. qx and qy measure how far the point lies beyond the
                  // rectangle shrunk by the radius: past a corner both are positive and hypot
                  // rounds it, inside the larger negative one counts. With half sizes of 10 and
                  // radius 3 the centre gives -7 - 3 = -10.
                  const float qx = std::abs(x - cx) - (hx - radius);
                  const float qy = std::abs(y - cy) - (hy - radius);
                  return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
              });
    }

    void Circle(float cx, float cy, float r, Rgba colour)
    {
        Shape(cx - r, cy - r, cx + r, cy + r, colour, [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; });
    }

    // The stroke is centred on r: radius 12 and width 2 cover 11 to 13.
    void Ring(float cx, float cy, float r, float width, Rgba colour)
    {
        Shape(cx - r - width, cy - r - width, cx + r + width, cy + r + width, colour,
              [=](float x, float y) { return std::abs(std::hypot(x - cx, y - cy) - r) - width * 0.5f; });
    }

    // The ends are round, since distance is taken to the nearest point of the segment. The caps
    // reach half the width past the end points, and the pad leaves room for them.
    void Line(float ax, float ay, float bx, float by, float width, Rgba colour)
    {
        const float pad = width;
        Shape(std::min(ax, bx) - pad, std::min(ay, by) - pad, std::max(ax, bx) + pad, std::max(ay, by) + pad, colour,
              [=](float x, float y) { return SegmentDistance(x, y, ax, ay, bx, by) - width * 0.5f; });
    }

    // A filled polygon (points in order).
    void Polygon(const std::vector<float>& xs, const std::vector<float>& ys, Rgba colour)
    {
        // Needs at least one point and as many ys as xs: the iterators are dereferenced unchecked
        // and one index reads both lists.
        const auto [xmin, xmax] = std::minmax_element(xs.begin(), xs.end());
        const auto [ymin, ymax] = std::minmax_element(ys.begin(), ys.end());
        Shape(*xmin, *ymin, *xmax, *ymax, colour,
              [&xs, &ys](float x, float y)
              {
                  float best = 1e9f;
                  bool inside = false;
                  // j trails i and starts at the last point, which closes the outline without
                  // repeating the first point.
                  for (size_t i = 0, j = xs.size() - 1; i < xs.size(); j = i++)
                  {
                      best = std::min(best, SegmentDistance(x, y, xs[j], ys[j], xs[i], ys[i]));
                      // Even-odd test: an edge crossing this height to the right of the point
                      // flips the state. The first condition requires the edge's ends to lie on
                      // different sides of y, which also keeps the divisor from being zero.
                      if ((ys[i] > y) != (ys[j] > y) && x < (xs[j] - xs[i]) * (y - ys[i]) / (ys[j] - ys[i]) + xs[i])
                          inside = !inside;
                  }
                  return inside ? -best : best;
              });
    }

    // Per-pixel colour inside a rectangle (mosaic strips).
    void Fill(float x0, float y0, float x1, float y1, const std::function<Rgba(float, float)>& shade)
    {
        // Whole pixels with hard edges and an exclusive upper bound: x from 63 to 97 paints the 34
        // columns 63 to 96.
        for (int y = std::max(0, static_cast<int>(y0)); y < std::min(_h, static_cast<int>(y1)); ++y)
            for (int x = std::max(0, static_cast<int>(x0)); x < std::min(_w, static_cast<int>(x1)); ++x)
                Blend(x, y, shade(x + 0.5f, y + 0.5f), 1.0f);
    }

    std::vector<std::uint8_t> Bytes() const
    {
        std::vector<std::uint8_t> bytes(_px.size() * 4u);
        for (size_t i = 0; i < _px.size(); ++i)
        {
            const Rgba& c = _px[i];
            // Adding 0.5 before the cast rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128. The
            // clamp must come first, as converting a float outside the byte's range is undefined.
            bytes[i * 4 + 0] = static_cast<std::uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255.0f + 0.5f);
            bytes[i * 4 + 1] = static_cast<std::uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255.0f + 0.5f);
            bytes[i * 4 + 2] = static_cast<std::uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255.0f + 0.5f);
            bytes[i * 4 + 3] = static_cast<std::uint8_t>(std::clamp(c.a, 0.0f, 1.0f) * 255.0f + 0.5f);
        }
        return bytes;
    }

  private:
    static float SegmentDistance(float x, float y, float ax, float ay, float bx, float by)
    {
        const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
        // Projects the point onto the segment and clamps to its ends. If both ends coincide, the
        // 1e-6 floor prevents a division by zero; t is then 0 and the result is the distance to
        // that point.
        const float t = std::clamp((px * dx + py * dy) / std::max(dx * dx + dy * dy, 1e-6f), 0.0f, 1.0f);
        return std::hypot(px - dx * t, py - dy * t);
    }

    void Blend(int x, int y, Rgba src, float cover)
    {
        Rgba& dst = _px[static_cast<size_t>(y * _w + x)];
        // Source-over for straight alpha: colours are weighted by alpha, then divided by the
        // resulting alpha. A shadow of 0.18 on the opaque wall gives outA 0.18 + 0.82 = 1 and
        // lowers the red of 0.96 to about 0.787.
        const float a = src.a * cover;
        const float outA = a + dst.a * (1.0f - a);
        // Source and target are both transparent here; going on would divide zero by zero.
        if (outA <= 0.0f)
            return;
        dst.r = (src.r * a + dst.r * dst.a * (1.0f - a)) / outA;
        dst.g = (src.g * a + dst.g * dst.a * (1.0f - a)) / outA;
        dst.b = (src.b * a + dst.b * dst.a * (1.0f - a)) / outA;
        dst.a = outA;
    }

    int _w, _h;
    std::vector<Rgba> _px;
};

const Rgba kWall{0.96f, 0.90f, 0.78f, 1.0f};
const Rgba kBoard{0.78f, 0.56f, 0.31f, 1.0f};
const Rgba kCarcass{0.36f, 0.22f, 0.13f, 1.0f};
const Rgba kInk{0.24f, 0.16f, 0.10f, 1.0f};
const Rgba kCream{0.98f, 0.95f, 0.88f, 1.0f};
// Doubles as a marker: DrawBook compares a spine's red and green with it to choose dark ink.
const Rgba kNeutral{0.84f, 0.74f, 0.58f, 1.0f};
const Rgba kGold{0.95f, 0.74f, 0.20f, 1.0f};
const Rgba kGreen{0.30f, 0.69f, 0.31f, 1.0f};
// Spine colours that stay apart for colour-blind players: they differ in lightness as well as hue.
const Rgba kSpines[] = {{0.80f, 0.26f, 0.22f, 1.0f}, {0.22f, 0.45f, 0.78f, 1.0f}, {0.93f, 0.74f, 0.22f, 1.0f}};

enum class Primary
{
    None,
    Colors,
    Languages,
    Genres,
    Mosaic
};

enum class Secondary
{
    None,
    Volumes,
    Heights,
    Letters,
    Targets
};

enum class Glyph
{
    None,
    Circle,
    Triangle,
    Square,
    Star,
    Moon,
    Diamond
};

// The marks can be combined, except that a letter and a volume share one spot; RuleRow sets at
// most one of them.
struct Book
{
    Rgba colour = kNeutral;
    float height = 150.0f;
    Glyph glyph = Glyph::None;
    int volume = 0;  // Roman numeral bars, 0 = none
    char letter = 0; // 'A', 'C' or 'E'
    int target = 0;  // dots on a badge
    // -1 means no mosaic, as 0 is the leftmost strip. DrawBook also needs a positive mosaicStrips.
    int mosaicStrip = -1;
    int mosaicStrips = 0;
    bool locked = false;
    bool lifted = false;
};

// The widest row here, nine books, takes 9 * 34 + 8 * 6 = 354 of the 360 pixels, so a larger width
// or gap would push it over the edges.
constexpr float kBookWidth = 34.0f;
constexpr float kBookGap = 6.0f;
constexpr float kBoardTop = 40.0f;

// Background: the wall as a rounded panel and the shelf board the books stand on.
void DrawShelf(Canvas& canvas)
{
    canvas.RoundedRect(TutorialPictures::Width / 2.0f, TutorialPictures::Height / 2.0f,
                       TutorialPictures::Width / 2.0f - 2.0f, TutorialPictures::Height / 2.0f - 2.0f, 22.0f, kWall);
    // The board spans y 21 to 41, one pixel above kBoardTop, so books drawn afterwards overlap its
    // edge and no gap shows.
    canvas.RoundedRect(TutorialPictures::Width / 2.0f, kBoardTop - 9.0f, 160.0f, 10.0f, 3.0f, kBoard);
    canvas.Line(22.0f, kBoardTop - 19.0f, TutorialPictures::Width - 22.0f, kBoardTop - 19.0f, 2.0f, kCarcass);
}

void DrawGlyph(Canvas& canvas, Glyph glyph, float cx, float cy, Rgba ink)
{
    const float r = 11.0f;
    switch (glyph)
    {
    case Glyph::None:
        return;
    case Glyph::Circle:
        canvas.Ring(cx, cy, r * 0.8f, 4.0f, ink);
        return;
    case Glyph::Triangle:
        canvas.Polygon({cx - r, cx + r, cx}, {cy - r * 0.8f, cy - r * 0.8f, cy + r}, ink);
        return;
    case Glyph::Square:
        canvas.RoundedRect(cx, cy, r * 0.8f, r * 0.8f, 2.0f, ink);
        return;
    case Glyph::Star:
    {
        std::vector<float> xs, ys;
        for (int i = 0; i < 10; ++i)
        {
            // Ten points alternate between tips and notches, giving five tips. The first points
            // straight up and the step is 36 degrees.
            const float radius = i % 2 == 0 ? r * 1.1f : r * 0.48f;
            const float angle = kPi / 2.0f + static_cast<float>(i) * kPi / 5.0f;
            xs.push_back(cx + radius * std::cos(angle));
            ys.push_back(cy + radius * std::sin(angle));
        }
        canvas.Polygon(xs, ys, ink);
        return;
    }
    case Glyph::Moon:
        canvas.Shape(cx - r, cy - r, cx + r, cy + r, ink,
                     [=](float x, float y)
                     {
                         const float outer = std::hypot(x - cx, y - cy) - r;
                         const float inner = std::hypot(x - cx - r * 0.55f, y - cy - r * 0.3f) - r * 0.8f;
                         // Subtracts one disc from another: keeps points inside the first and
                         // outside the second. The second sits up and to the right, so the
                         // crescent opens that way.
                         return std::max(outer, -inner);
                     });
        return;
    case Glyph::Diamond:
        canvas.Polygon({cx, cx + r * 0.8f, cx, cx - r * 0.8f}, {cy - r * 1.1f, cy, cy + r * 1.1f, cy}, ink);
        return;
    }
}

void DrawLetter(Canvas& canvas, char letter, float cx, float cy, Rgba ink)
{
    const float w = 8.0f, h = 11.0f, t = 3.5f;
    switch (letter)
    {
    case 'A':
        canvas.Line(cx - w, cy - h, cx, cy + h, t, ink);
        canvas.Line(cx + w, cy - h, cx, cy + h, t, ink);
        canvas.Line(cx - w * 0.5f, cy - 2.0f, cx + w * 0.5f, cy - 2.0f, t, ink);
        return;
    case 'C':
        canvas.Shape(cx - w - 4, cy - h - 4, cx + w + 4, cy + h + 4, ink,
                     [=](float x, float y)
                     {
                         // Stretching x by 1.2 before measuring narrows the circle to an oval: 9.9
                         // up and down, 9.9 / 1.2 = 8.25 sideways.
                         const float ring = std::abs(std::hypot((x - cx) * 1.2f, y - cy) - h * 0.9f) - t * 0.5f;
                         // Open on the right.
                         const float gap = (x - cx) > 2.0f && std::abs(y - cy) < h * 0.45f ? 1e3f : 0.0f;
                         // The extra 1000 in the gap leaves no cover there, which cuts the ring.
                         return ring + gap;
                     });
        return;
    case 'E':
        canvas.Line(cx - w * 0.6f, cy - h, cx - w * 0.6f, cy + h, t, ink);
        canvas.Line(cx - w * 0.6f, cy + h, cx + w * 0.8f, cy + h, t, ink);
        canvas.Line(cx - w * 0.6f, cy, cx + w * 0.5f, cy, t, ink);
        canvas.Line(cx - w * 0.6f, cy - h, cx + w * 0.8f, cy - h, t, ink);
        return;
    default:
        return;
    }
}

// The mosaic picture the strips of a solved row add up to: a sun over two hills on a sky gradient.
Rgba MosaicAt(float u, float v)
{
    // u runs left to right and v bottom to top, both from 0 to 1.
    Rgba sky = Mix(Rgba{0.98f, 0.80f, 0.55f, 1.0f}, Rgba{0.40f, 0.62f, 0.88f, 1.0f}, v);
    if (std::hypot(u - 0.68f, (v - 0.66f) * 1.6f) < 0.16f)
        sky = Rgba{0.99f, 0.86f, 0.30f, 1.0f};
    const float hill1 = 0.32f + 0.12f * std::sin(u * kPi * 1.2f);
    const float hill2 = 0.20f + 0.10f * std::cos(u * kPi * 2.0f + 0.8f);
    // Tested before the other hill, so this darker one hides it where the two overlap.
    if (v < hill2)
        return Rgba{0.22f, 0.48f, 0.28f, 1.0f};
    if (v < hill1)
        return Rgba{0.36f, 0.64f, 0.34f, 1.0f};
    return sky;
}

void DrawBook(Canvas& canvas, const Book& book, float x)
{
    // x is the left edge of the spine. The parts are painted from back to front: shadow, spine,
    // bands, marks, then the lock over them.
    const float lift = book.lifted ? 14.0f : 0.0f;
    const float bottom = kBoardTop + lift;
    const float cx = x + kBookWidth / 2.0f;
    const float cy = bottom + book.height / 2.0f;
    // A soft shadow on the wall to the right keeps side-by-side spines apart.
    canvas.RoundedRect(cx + 3.0f, cy - 2.0f, kBookWidth / 2.0f, book.height / 2.0f, 5.0f, Rgba{0, 0, 0, 0.18f});
    if (book.mosaicStrip >= 0 && book.mosaicStrips > 0)
    {
        const int strip = book.mosaicStrip;
        const int strips = book.mosaicStrips;
        canvas.Fill(x, bottom, x + kBookWidth, bottom + book.height,
                    [=](float px, float py)
                    {
                        // Maps the pixel into the whole picture and ignores the gaps between
                        // books, so the strips join up. The middle of strip 2 of 6 gives u = 2.5 /
                        // 6, about 0.417.
                        const float u = (static_cast<float>(strip) + (px - x) / kBookWidth) / strips;
                        return MosaicAt(u, (py - bottom) / book.height);
                    });
    }
    else
    {
        canvas.RoundedRect(cx, cy, kBookWidth / 2.0f, book.height / 2.0f, 5.0f, book.colour);
    }
    const Rgba band = Shade(book.mosaicStrip >= 0 ? kNeutral : book.colour, 0.72f);
    canvas.RoundedRect(cx, bottom + book.height * 0.12f, kBookWidth / 2.0f, 3.5f, 1.0f, band);
    canvas.RoundedRect(cx, bottom + book.height * 0.88f, kBookWidth / 2.0f, 3.5f, 1.0f, band);
    // Exact comparison works because a neutral book holds an unchanged copy of kNeutral. Mosaic
    // books from RuleRow keep that default too and get dark ink.
    const bool neutral = book.colour.r == kNeutral.r && book.colour.g == kNeutral.g;
    const Rgba ink = neutral ? kInk : kCream;
    float glyphY = bottom + book.height * 0.62f;
    DrawGlyph(canvas, book.glyph, cx, glyphY, ink);
    // A glyph takes the spot at 62 percent of the height and moves the letter down to 36 percent;
    // on a spine of 150 that is 93 and 54 pixels. Volume bars follow the same rule.
    if (book.letter != 0)
        DrawLetter(canvas, book.letter, cx, book.glyph == Glyph::None ? glyphY : bottom + book.height * 0.36f, ink);
    if (book.volume > 0)
    {
        const float vy = book.glyph == Glyph::None ? glyphY : bottom + book.height * 0.36f;
        const float spacing = 7.0f;
        // Centres the bars: three stand at cx - 7, cx and cx + 7, one at cx.
        const float first = cx - spacing * (book.volume - 1) / 2.0f;
        for (int i = 0; i < book.volume; ++i)
            canvas.Line(first + spacing * i, vy - 10.0f, first + spacing * i, vy + 10.0f, 3.5f, ink);
    }
    if (book.target > 0)
    {
        // The badge keeps this spot with or without a glyph. Three dots reach 7 + 2.6 = 9.6 pixels
        // from the centre and fit its radius of 12; four would reach 13.1.
        const float by = bottom + book.height * 0.34f;
        canvas.Circle(cx, by, 12.0f, kCream);
        canvas.Ring(cx, by, 12.0f, 2.0f, kInk);
        const float spacing = 7.0f;
        const float first = cx - spacing * (book.target - 1) / 2.0f;
        for (int i = 0; i < book.target; ++i)
            canvas.Circle(first + spacing * i, by, 2.6f, kInk);
    }
    if (book.locked)
    {
        // A chain across the spine and its padlock.
        const Rgba steel{0.62f, 0.64f, 0.68f, 1.0f};
        for (int i = 0; i < 5; ++i)
        {
            // The links climb from lower left to upper right, the outer two centred 4 pixels
            // outside the spine.
            const float t = static_cast<float>(i) / 4.0f;
            canvas.Ring(x - 4.0f + t * (kBookWidth + 8.0f), bottom + book.height * (0.30f + 0.4f * t), 5.0f, 2.5f,
                        steel);
        }
        canvas.RoundedRect(cx, bottom + book.height * 0.5f - 4.0f, 10.0f, 8.0f, 2.0f, kGold);
        canvas.Ring(cx, bottom + book.height * 0.5f + 5.0f, 6.0f, 3.0f, kGold);
    }
}

void DrawRow(Canvas& canvas, const std::vector<Book>& books)
{
    // Six books take 6 * 34 + 5 * 6 = 234, so the row starts at (360 - 234) / 2 = 63. PaintSwap
    // repeats this sum to place its arrow, so change both together.
    const float total = books.size() * kBookWidth + (books.size() - 1) * kBookGap;
    float x = (TutorialPictures::Width - total) / 2.0f;
    for (const Book& book : books)
    {
        // Going left to right lets the next spine cover the right end of a chain, while the left
        // end lies over the book before.
        DrawBook(canvas, book, x);
        x += kBookWidth + kBookGap;
    }
}

Glyph GroupGlyph(Primary primary, int group)
{
    static const Glyph languages[] = {Glyph::Circle, Glyph::Triangle, Glyph::Square};
    static const Glyph genres[] = {Glyph::Star, Glyph::Moon, Glyph::Diamond};
    // Symbols repeat after three groups. Primaries drawn without symbols fall through to None.
    if (primary == Primary::Languages)
        return languages[group % 3];
    if (primary == Primary::Genres)
        return genres[group % 3];
    return Glyph::None;
}

// Two groups of three: grouped by the primary rule, each group ordered by the secondary one.
std::vector<Book> RuleRow(Primary primary, Secondary secondary, int groups = 2)
{
    std::vector<Book> books;
    // Must not exceed the three letters indexed below: a fourth book would read the string's
    // terminating zero and get no letter.
    const int perGroup = 3;
    for (int g = 0; g < groups; ++g)
        for (int i = 0; i < perGroup; ++i)
        {
            Book book;
            switch (primary)
            {
            case Primary::Colors:
                book.colour = kSpines[g % 3];
                break;
            case Primary::None:
                // With no grouping to show, one shared colour leaves the order as the difference
                // between books.
                book.colour = kSpines[1];
                break;
            case Primary::Languages:
            case Primary::Genres:
                book.glyph = GroupGlyph(primary, g);
                break;
            case Primary::Mosaic:
                // Strips count on through the groups: group 1, book 2 gets 1 * 3 + 2 = 5, the last
                // of 6.
                book.mosaicStrip = g * perGroup + i;
                book.mosaicStrips = groups * perGroup;
                break;
            }
            switch (secondary)
            {
            case Secondary::None:
                break;
            case Secondary::Volumes:
                book.volume = i + 1;
                break;
            case Secondary::Heights:
                // Gives 110, 150 and 190; the tallest ends at 40 + 190 = 230, within the canvas
                // height of 260.
                book.height = 110.0f + 40.0f * i;
                break;
            case Secondary::Letters:
                book.letter = "ACE"[i];
                break;
            case Secondary::Targets:
                book.target = i + 1;
                break;
            }
            books.push_back(book);
        }
    return books;
}

using Painter = std::function<void(Canvas&)>;

Painter RulePicture(Primary primary, Secondary secondary, int groups = 2)
{
    // Captures by value, since the painter outlives this call.
    return [=](Canvas& canvas)
    {
        DrawShelf(canvas);
        DrawRow(canvas, RuleRow(primary, secondary, groups));
    };
}

// Two books lifted with a double arrow over them: tap one, then the other, and they change places.
void PaintSwap(Canvas& canvas)
{
    DrawShelf(canvas);
    std::vector<Book> books = RuleRow(Primary::Colors, Secondary::None);
    // Exchanges the last book of the first group with the first of the second: red, red, blue,
    // red, blue, blue. Swapping the lifted pair sorts the row.
    std::swap(books[2], books[3]);
    books[2].lifted = books[3].lifted = true;
    DrawRow(canvas, books);
    const float total = books.size() * kBookWidth + (books.size() - 1) * kBookGap;
    const float x0 = (TutorialPictures::Width - total) / 2.0f;
    // Centres of the lifted books: x0 is 63, so a is 160 and b is 200.
    const float a = x0 + 2 * (kBookWidth + kBookGap) + kBookWidth / 2.0f;
    const float b = x0 + 3 * (kBookWidth + kBookGap) + kBookWidth / 2.0f;
    // A lifted book of default height ends at 40 + 150 + 14 = 204; another 14 of air gives 218.
    // The lift repeats the value in DrawBook.
    const float top = kBoardTop + 150.0f + 14.0f + 14.0f;
    const float mid = (a + b) / 2.0f;
    canvas.Shape(a - 6.0f, top - 4.0f, b + 6.0f, top + 40.0f, kGreen,
                 [=](float x, float y)
                 {
                     const float r = (b - a) / 2.0f;
                     // A ring of radius 20 flattened by 1.3 to about 15 pixels high. Points below
                     // top get a huge distance, which leaves the upper half as an arc from a to b.
                     const float d = std::abs(std::hypot(x - mid, (y - top) * 1.3f) - r) - 3.0f;
                     return y < top ? 1e3f : d;
                 });
    canvas.Polygon({a - 8.0f, a + 8.0f, a}, {top + 6.0f, top + 6.0f, top - 8.0f}, kGreen);
    canvas.Polygon({b - 8.0f, b + 8.0f, b}, {top + 6.0f, top + 6.0f, top - 8.0f}, kGreen);
}

void PaintLocked(Canvas& canvas)
{
    DrawShelf(canvas);
    std::vector<Book> books = RuleRow(Primary::Colors, Secondary::None);
    books[4].locked = true;
    DrawRow(canvas, books);
}

// A large icon on the wall above an empty shelf.
void IconBackdrop(Canvas& canvas)
{
    DrawShelf(canvas);
    // The disc spans y 61 to 229 and clears the board. Icons must be drawn after this call, or it
    // would cover them.
    canvas.Circle(TutorialPictures::Width / 2.0f, 145.0f, 84.0f, kCream);
    canvas.Ring(TutorialPictures::Width / 2.0f, 145.0f, 84.0f, 5.0f, Shade(kBoard, 0.9f));
}

void PaintTimeExtend(Canvas& canvas)
{
    IconBackdrop(canvas);
    // Shifted left to make room for the plus: the hourglass begins at 127 and the badge ends at
    // 236, roughly centred on 180.
    const float cx = TutorialPictures::Width / 2.0f - 14.0f, cy = 145.0f;
    // Hourglass.
    canvas.Polygon({cx - 30, cx + 30, cx}, {cy + 48, cy + 48, cy}, kInk);
    canvas.Polygon({cx - 30, cx + 30, cx}, {cy - 48, cy - 48, cy}, kInk);
    // Smaller than the dark triangle beneath, so a rim stays visible; it has to be drawn after
    // that triangle.
    canvas.Polygon({cx - 22, cx + 22, cx}, {cy - 42, cy - 42, cy - 8}, kGold);
    canvas.Line(cx - 36, cy + 50, cx + 36, cy + 50, 6.0f, kCarcass);
    canvas.Line(cx - 36, cy - 50, cx + 36, cy - 50, 6.0f, kCarcass);
    // Plus.
    canvas.Circle(cx + 50, cy + 34, 20.0f, kGreen);
    canvas.Line(cx + 40, cy + 34, cx + 60, cy + 34, 6.0f, kCream);
    canvas.Line(cx + 50, cy + 24, cx + 50, cy + 44, 6.0f, kCream);
}

void PaintTimeStop(Canvas& canvas)
{
    IconBackdrop(canvas);
    const float cx = TutorialPictures::Width / 2.0f, cy = 145.0f;
    canvas.Ring(cx, cy, 50.0f, 8.0f, kInk);
    // The bars are 16 wide with a gap of 16. Their corners lie about 37 from the centre, inside
    // the ring's inner edge at 46.
    canvas.RoundedRect(cx - 16.0f, cy, 8.0f, 28.0f, 3.0f, Rgba{0.22f, 0.45f, 0.78f, 1.0f});
    canvas.RoundedRect(cx + 16.0f, cy, 8.0f, 28.0f, 3.0f, Rgba{0.22f, 0.45f, 0.78f, 1.0f});
}

void PaintAutoShelf(Canvas& canvas)
{
    IconBackdrop(canvas);
    const float cx = TutorialPictures::Width / 2.0f, cy = 130.0f;
    canvas.RoundedRect(cx, cy - 24.0f, 56.0f, 6.0f, 2.0f, kBoard);
    // The lower edge at cy + 8 - 26 = cy - 18 meets the top of the small board. The fourth book
    // takes the first colour again.
    for (int i = 0; i < 4; ++i)
        canvas.RoundedRect(cx - 36.0f + 24.0f * i, cy + 8.0f, 9.0f, 26.0f, 3.0f, kSpines[i % 3]);
    // The spark that sorts them.
    std::vector<float> xs, ys;
    for (int i = 0; i < 8; ++i)
    {
        // Alternating radii over eight points give four tips, the first straight up.
        const float radius = i % 2 == 0 ? 24.0f : 7.0f;
        const float angle = kPi / 2.0f + static_cast<float>(i) * kPi / 4.0f;
        xs.push_back(cx + 46.0f + radius * std::cos(angle));
        ys.push_back(cy + 54.0f + radius * std::sin(angle));
    }
    canvas.Polygon(xs, ys, kGold);
}

struct PictureDef
{
    std::string name;
    Painter paint;
};

const std::vector<PictureDef>& Pictures()
{
    // Built once, on the first call, and kept in static storage, so the returned reference stays
    // valid for callers.
    static const std::vector<PictureDef> pictures = []
    {
        std::vector<PictureDef> list;
        list.push_back({"LevelStart", &PaintSwap});
        list.push_back({"LockedBooks", &PaintLocked});
        list.push_back({"GroupsAboveTwo", RulePicture(Primary::Colors, Secondary::None, 3)});
        list.push_back({"Booster_time_extend", &PaintTimeExtend});
        list.push_back({"Booster_time_stop", &PaintTimeStop});
        list.push_back({"Booster_auto_shelf", &PaintAutoShelf});
        const std::pair<const char*, Primary> primaries[] = {{"colorpalette", Primary::Colors},
                                                             {"language", Primary::Languages},
                                                             {"genre", Primary::Genres},
                                                             {"imagemosaic", Primary::Mosaic}};
        const std::pair<const char*, Secondary> secondaries[] = {{"volumes", Secondary::Volumes},
                                                                 {"heightorder", Secondary::Heights},
                                                                 {"alphabetical", Secondary::Letters},
                                                                 {"targetorder", Secondary::Targets}};
        for (const auto& [key, primary] : primaries)
            list.push_back({std::string("Rule_") + key, RulePicture(primary, Secondary::None)});
        // An ordering rule on its own: one group of a single colour, in order.
        for (const auto& [key, secondary] : secondaries)
            list.push_back({std::string("Rule_") + key, RulePicture(Primary::None, secondary, 1)});
        // Pairs 4 groupings with 4 orderings for 16 names such as Combo_genre_volumes. With the 6
        // pictures and 8 single rules above, the table holds 30.
        for (const auto& [pkey, primary] : primaries)
            for (const auto& [skey, secondary] : secondaries)
                list.push_back({std::string("Combo_") + pkey + "_" + skey, RulePicture(primary, secondary)});
        return list;
    }();
    return pictures;
}

// The catalog names every picture, so each is loaded with it; only the one a popup shows gets painted.
std::shared_ptr<Engine::Assets::Asset> PaintedTexture(const Painter& paint, const std::string& name)
{
    constexpr int w = TutorialPictures::Width;
    constexpr int h = TutorialPictures::Height;
    auto texture = std::make_shared<Engine::UI::UiTexture>();
    // The canvas lives just for one run of this function. paint is captured by copy, as the
    // texture can outlive the reference passed in.
    texture->SetPainter(w, h, Engine::UI::UiTextureFormat::Rgba8,
                        [paint]
                        {
                            Canvas canvas(w, h);
                            paint(canvas);
                            return canvas.Bytes();
                        });
    texture->SetName(name);
    return texture;
}

} // namespace

void TutorialPictures::RegisterBuiltIns()
{
    for (const PictureDef& picture : Pictures())
    {
        const std::string path = std::string(Folder) + picture.name;
        const std::string texturePath = path + "_Texture";
        const Painter paint = picture.paint;
        // Both factories hold copies of what they need, as they may run after the loop's variables
        // are gone.
        Engine::Assets::Resources::RegisterBuiltIn(texturePath,
                                                   [paint, texturePath] { return PaintedTexture(paint, texturePath); });
        Engine::Assets::Resources::RegisterBuiltIn(
            path,
            [path, texturePath]() -> std::shared_ptr<Engine::Assets::Asset>
            {
                auto texture = Engine::Assets::Resources::Load<Engine::UI::UiTexture>(texturePath);
                // Without its texture the sprite fails to load as well, instead of wrapping an
                // empty reference.
                if (!texture)
                    return nullptr;
                auto sprite = std::make_shared<Engine::UI::Sprite>(
                    Engine::Assets::AssetRef<Engine::UI::UiTexture>(texture.Get()),
                    Engine::Math::Rect(0.0f, 0.0f, static_cast<float>(Width), static_cast<float>(Height)),
                    Engine::Math::Vector2(0.5f, 0.5f));
                sprite->SetName(path);
                return sprite;
            });
    }
}

std::vector<std::string> TutorialPictures::Names()
{
    // Lists the sprite paths in table order and leaves out the _Texture resources registered
    // beside them.
    std::vector<std::string> names;
    for (const PictureDef& picture : Pictures())
        names.push_back(std::string(Folder) + picture.name);
    return names;
}

} // namespace QLX::Tutorials
