/*
 * Paints the room's small pictures pixel by pixel and builds a low-polygon sphere, so none of them
 * is read from an image or model file. Most pictures are a function from a point in the unit
 * square to a colour, which Paint samples at every pixel; the first matching shape wins, so the
 * order of the tests is the order of the layers. These pictures and the sphere are made on the
 * first call and then shared by all callers. RuleCombo is the exception: its picture depends on
 * its arguments, and each call paints a new one.
 */
#include "game/rooms/content/RoomArt.h"

#include "game/board/RuleId.h"

#include "platform/math/Color32.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace QLX::Playground
{

namespace
{

using Engine::Math::Color32;
using Pixels = std::vector<Color32>;

// Calls the shading function once per pixel, row by row. Sampling at pixel centres keeps u and v
// strictly between 0 and 1: with size 64 the first sample is 0.5 / 64, about 0.008, and the last
// about 0.992. Edges are hard, since a pixel gets one sample and no blending.
std::shared_ptr<Engine::Render::Texture> Paint(int size, const std::function<Color32(float, float)>& shade)
{
    Pixels pixels(static_cast<size_t>(size * size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            pixels[static_cast<size_t>(y * size + x)] =
                shade((static_cast<float>(x) + 0.5f) / static_cast<float>(size),
                      (static_cast<float>(y) + 0.5f) / static_cast<float>(size));
    return Engine::Render::Texture::FromPixels(size, size, pixels);
}

uint8_t Byte(float v)
{
    // Limits first and then rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1.23 is cut to 1
    // and gives 255. The shading functions rely on this when a highlight pushes a channel above 1;
    // without the limit the conversion could go out of range.
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

Color32 Rgba(float r, float g, float b, float a)
{
    return Color32(Byte(r), Byte(g), Byte(b), Byte(a));
}

// Inside a five-pointed star of outer radius 0.46 centred in the unit square.
bool InStar(float u, float v)
{
    const float x = u - 0.5f;
    const float y = v - 0.48f;
    const float r = std::sqrt(x * x + y * y);
    float a = std::atan2(x, y);
    const float sector = 2.0f * std::numbers::pi_v<float> / 5.0f;
    // Folds the full circle into one sector of 72 degrees, so a single edge formula serves all
    // five points. Adding a full turn first keeps fmod's input from being negative, as atan2
    // returns values down to minus pi. The result runs from -36 to 36 degrees.
    a = std::fmod(a + 2.0f * std::numbers::pi_v<float>, sector) - sector / 2.0f;
    // Radius of the star's edge at this angle: between the inner (0.19) and outer (0.46) points.
    const float t = std::abs(a) / (sector / 2.0f);
    // At t = 0 this gives the tip, 0.46, and at t = 1 the notch, 0.19. The last factor pulls the
    // side inwards between them: at t = 0.5 the edge is 0.19 + 0.27 * 0.5 * 0.875, about 0.308,
    // where a linear blend would give 0.325.
    const float edge = 0.19f + (0.46f - 0.19f) * (1.0f - t) * (1.0f - t * 0.25f);
    return r <= edge;
}

// Signed distance from the edge of a box centred at (0.5, 0.5): negative inside, zero on the edge,
// positive outside. The half sizes include the rounded corners, so the radius must not exceed
// either of them. With half sizes 0.46 and radius 0.16, the centre gives -0.3 - 0.16 = -0.46, and
// the point (1, 0.5) gives 0.2 - 0.16 = 0.04, just outside.
float RoundedBoxDistance(float u, float v, float halfW, float halfH, float radius)
{
    const float qx = std::abs(u - 0.5f) - halfW + radius;
    const float qy = std::abs(v - 0.5f) - halfH + radius;
    const float ox = std::max(qx, 0.0f);
    const float oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

} // namespace

std::shared_ptr<Engine::Render::Texture> RoomArt::Plaque()
{
    // The static is initialised once, on the first call. Callers share the same texture, so a
    // change to its pixels would show wherever it is used.
    static const auto texture = Paint(128,
                                      [](float u, float v)
                                      {
                                          const float d = RoundedBoxDistance(u, v, 0.46f, 0.46f, 0.16f);
                                          if (d > 0.0f)
                                              return Rgba(0, 0, 0, 0);
                                          // A darker rim, a cream face.
                                          if (d > -0.05f)
                                              return Rgba(0.45f, 0.29f, 0.16f, 1.0f);
                                          // Fades the face from about 0.88 of its brightness at
                                          // low v to 0.96 at high v.
                                          const float shade = 0.96f - 0.08f * (1.0f - v);
                                          return Rgba(0.98f * shade, 0.93f * shade, 0.82f * shade, 1.0f);
                                      });
    return texture;
}

std::shared_ptr<Engine::Render::Texture> RoomArt::Star()
{
    static const auto texture = Paint(64,
                                      [](float u, float v)
                                      {
                                          if (!InStar(u, v))
                                              return Rgba(0, 0, 0, 0);
                                          // Only grey levels from 0.85 to 1 are painted, so the
                                          // star has no hue of its own and takes on a tint
                                          // cleanly.
                                          const float light = 0.85f + 0.15f * v;
                                          return Rgba(light, light, light, 1.0f);
                                      });
    return texture;
}

std::shared_ptr<Engine::Render::Texture> RoomArt::Padlock()
{
    static const auto texture =
        Paint(64,
              [](float u, float v)
              {
                  // Adding 0.14 to v moves the box down: its centre is at v = 0.36, so the body
                  // spans 0.14 to 0.58 in v and 0.2 to 0.8 in u. It is tested first and so covers
                  // the lower ends of the shackle.
                  const float body = RoundedBoxDistance(u, v + 0.14f, 0.30f, 0.22f, 0.06f);
                  if (body <= 0.0f)
                  {
                      // A round hole of radius 0.06 with a narrow slot running down from its
                      // centre.
                      const bool keyhole = std::hypot(u - 0.5f, v - 0.40f) < 0.06f ||
                                           (std::abs(u - 0.5f) < 0.025f && v > 0.26f && v < 0.40f);
                      return keyhole ? Rgba(0.25f, 0.18f, 0.08f, 1.0f) : Rgba(0.86f, 0.66f, 0.22f, 1.0f);
                  }
                  // The arch is the part of a ring above v = 0.6, between the radii 0.15 and 0.23.
                  // The straight legs below have their middle at 0.19 and a half width of 0.04,
                  // the same band, so the two join without a step.
                  const float r = std::hypot(u - 0.5f, v - 0.62f);
                  if (v > 0.6f && r > 0.15f && r < 0.23f)
                      return Rgba(0.62f, 0.62f, 0.66f, 1.0f);
                  if (v <= 0.6f && v > 0.5f && std::abs(std::abs(u - 0.5f) - 0.19f) < 0.04f)
                      return Rgba(0.62f, 0.62f, 0.66f, 1.0f);
                  return Rgba(0, 0, 0, 0);
              });
    return texture;
}

std::shared_ptr<Engine::Render::Texture> RoomArt::Glow()
{
    static const auto texture = Paint(128,
                                      [](float u, float v)
                                      {
                                          // Doubled so that r is 1 at the middle of each side; the
                                          // corners reach about 1.41, where almost nothing is left
                                          // of the glow.
                                          const float r = std::hypot(u - 0.5f, v - 0.5f) * 2.0f;
                                          // A bell curve around r = 0.78: full strength there, and
                                          // about 0.37 at 0.12 to either side. The colour is
                                          // constant, and the shape lies in the alpha alone.
                                          const float ring = std::exp(-std::pow((r - 0.78f) / 0.12f, 2.0f));
                                          const float fill = 0.35f * std::max(0.0f, 1.0f - r);
                                          // Ring and fill can add up to more than 1, as at r =
                                          // 0.78 with 1 + 0.077, hence the limit.
                                          return Rgba(1.0f, 0.92f, 0.55f, std::min(1.0f, ring + fill));
                                      });
    return texture;
}

std::shared_ptr<Engine::Render::Texture> RoomArt::Sparkle()
{
    static const auto texture = Paint(32,
                                      [](float u, float v)
                                      {
                                          const float x = std::abs(u - 0.5f) * 2.0f;
                                          const float y = std::abs(v - 0.5f) * 2.0f;
                                          // The core fades to nothing at a distance of 1 / 2.2,
                                          // about 0.45 of the half width.
                                          const float core = std::max(0.0f, 1.0f - std::hypot(x, y) * 2.2f);
                                          // Each ray is an eighth of the half width to either side
                                          // of its axis and fades towards its tip. The second term
                                          // is the same ray with the axes swapped.
                                          const float rays = std::max(0.0f, 1.0f - x * 8.0f) * (1.0f - y) +
                                                             std::max(0.0f, 1.0f - y * 8.0f) * (1.0f - x);
                                          return Rgba(1.0f, 0.95f, 0.7f, std::min(1.0f, core + rays));
                                      });
    return texture;
}

std::shared_ptr<Engine::Render::Texture> RoomArt::Coin()
{
    static const auto texture =
        Paint(64,
              [](float u, float v)
              {
                  const float r = std::hypot(u - 0.5f, v - 0.5f);
                  if (r > 0.46f)
                      return Rgba(0, 0, 0, 0);
                  if (r > 0.38f)
                      return Rgba(0.72f, 0.50f, 0.10f, 1.0f);
                  // A bright spot off the centre, strongest at (0.4, 0.62) with 0.25 and gone at
                  // that distance. The sums below can pass 1, for instance 0.78 + 0.5 for green,
                  // and Byte cuts them off.
                  const float highlight = std::max(0.0f, 0.25f - std::hypot(u - 0.4f, v - 0.62f));
                  return Rgba(0.98f + highlight, 0.78f + highlight * 2.0f, 0.22f + highlight, 1.0f);
              });
    return texture;
}

std::shared_ptr<Engine::Render::Texture> RoomArt::Hourglass()
{
    static const auto texture = Paint(64,
                                      [](float u, float v)
                                      {
                                          // The glass is centred at 0.42 rather than 0.5 to leave
                                          // room for the plus: the caps end at u = 0.66 and the
                                          // plus begins at 0.68.
                                          const float x = std::abs(u - 0.42f);
                                          const float y = v - 0.5f;
                                          // Two glass bulbs meeting at the waist, caps top and bottom, and a plus.
                                          if (std::abs(y) > 0.36f && std::abs(y) < 0.42f && x < 0.24f)
                                              return Rgba(0.55f, 0.35f, 0.18f, 1);
                                          // The half width grows from 0.04 at the waist to 0.22 at
                                          // the caps. Sand fills only the lower bulb and stays
                                          // narrower than the glass: at y = -0.3 the glass reaches
                                          // 0.19 and the sand 0.12, so a rim of glass shows around
                                          // it.
                                          if (std::abs(y) <= 0.36f && x < 0.04f + 0.5f * std::abs(y))
                                              return y < 0.0f && x < 0.4f * std::abs(y) ? Rgba(0.95f, 0.78f, 0.35f, 1)
                                                                                        : Rgba(0.92f, 0.95f, 1.0f, 1);
                                          const float px = std::abs(u - 0.82f);
                                          const float py = std::abs(v - 0.78f);
                                          if ((px < 0.04f && py < 0.14f) || (py < 0.04f && px < 0.14f))
                                              return Rgba(0.30f, 0.69f, 0.31f, 1);
                                          return Rgba(0, 0, 0, 0);
                                      });
    return texture;
}

std::shared_ptr<Engine::Render::Texture> RoomArt::Pause()
{
    static const auto texture =
        Paint(64,
              [](float u, float v)
              {
                  const float r = std::hypot(u - 0.5f, v - 0.5f);
                  if (r > 0.44f)
                      return Rgba(0, 0, 0, 0);
                  // Two bars, 0.35 to 0.45 and 0.55 to 0.65 in u, 0.3 to 0.7 in v. They are tested
                  // before the disc's colours, which would otherwise cover them.
                  if (std::abs(v - 0.5f) < 0.2f && (std::abs(u - 0.4f) < 0.05f || std::abs(u - 0.6f) < 0.05f))
                      return Rgba(1, 1, 1, 1);
                  return r > 0.38f ? Rgba(0.20f, 0.45f, 0.75f, 1) : Rgba(0.35f, 0.62f, 0.90f, 1);
              });
    return texture;
}

std::shared_ptr<Engine::Render::Texture> RoomArt::ShelfSpark()
{
    static const auto texture =
        Paint(64,
              [](float u, float v)
              {
                  // A board with three books on it and a spark above.
                  if (v > 0.18f && v < 0.26f && u > 0.1f && u < 0.9f)
                      return Rgba(0.55f, 0.35f, 0.18f, 1);
                  static const Color32 books[3] = {Rgba(0.84f, 0.29f, 0.24f, 1), Rgba(0.95f, 0.76f, 0.20f, 1),
                                                   Rgba(0.30f, 0.62f, 0.36f, 1)};
                  for (int i = 0; i < 3; ++i)
                  {
                      // The books begin at u = 0.18, 0.38 and 0.58 and are 0.16 wide, leaving gaps
                      // of 0.04. The middle one is taller, up to 0.62 against 0.56, and all stand
                      // on the board's top edge at 0.26.
                      const float left = 0.18f + 0.2f * static_cast<float>(i);
                      if (u > left && u < left + 0.16f && v >= 0.26f && v < 0.56f + 0.06f * static_cast<float>(i % 2))
                          return books[i];
                  }
                  const float x = std::abs(u - 0.74f);
                  const float y = std::abs(v - 0.8f);
                  // A diamond cut down to its two thin axes plus a small solid centre, which gives
                  // a four-pointed spark.
                  if (x + y < 0.12f && (x < 0.025f || y < 0.025f || x + y < 0.05f))
                      return Rgba(1.0f, 0.85f, 0.3f, 1);
                  return Rgba(0, 0, 0, 0);
              });
    return texture;
}

// The result is not cached, so a caller that needs the picture again should keep the pointer it
// gets.
std::shared_ptr<Engine::Render::Texture> RoomArt::RuleCombo(int32_t primaryRule, int32_t secondaryRule)
{
    using Runtime::RuleId;
    // The numbers are converted without a range check. One that matches no case in the switch
    // below falls through to the transparent colour and leaves its cell empty.
    const auto primary = static_cast<RuleId>(primaryRule);
    const auto secondary = static_cast<RuleId>(secondaryRule);
    const bool twoSigns = secondary != RuleId::None;
    // One sign in a square cell: what the rule asks of a shelf, drawn in bold shapes.
    auto sign = [](RuleId rule, float u, float v) -> Color32
    {
        const float x = u - 0.5f;
        const float y = v - 0.5f;
        switch (rule)
        {
        case RuleId::ColorPalette:
        {
            // Three spines of three colours.
            if (std::abs(y) > 0.32f || std::abs(x) > 0.36f)
                break;
            // Bands are 0.24 wide, the first 0.03 of each left empty as a gap. At x = 0 the
            // quotient is 0.36 / 0.24 = 1.5, so band 1. The clamp below catches the right edge,
            // where the quotient reaches 3.
            const int band = static_cast<int>((x + 0.36f) / 0.24f);
            if (std::fmod(x + 0.36f, 0.24f) < 0.03f)
                break;
            static const Color32 colours[3] = {Rgba(0.84f, 0.29f, 0.24f, 1), Rgba(0.30f, 0.55f, 0.85f, 1),
                                               Rgba(0.95f, 0.76f, 0.20f, 1)};
            return colours[std::clamp(band, 0, 2)];
        }
        case RuleId::Language:
        {
            // A speech bubble.
            const float d = RoundedBoxDistance(u, v - 0.06f, 0.36f, 0.24f, 0.1f);
            // The tail is a triangle that starts as a point at y = -0.36 and is about 0.19 wide at
            // y = -0.12. The bubble's lower edge is at y = -0.18, so the two overlap and no gap
            // shows.
            const bool tail = y < -0.12f && y > -0.36f && x > -0.2f && x < -0.2f + (y + 0.36f) * 0.8f;
            if (d <= 0.0f || tail)
                return d > -0.05f || tail ? Rgba(0.20f, 0.45f, 0.70f, 1) : Rgba(0.85f, 0.93f, 1.0f, 1);
            break;
        }
        case RuleId::Genre:
            if (InStar(u, v))
                return Rgba(0.55f, 0.35f, 0.75f, 1);
            break;
        case RuleId::ImageMosaic:
        {
            if (std::abs(x) > 0.36f || std::abs(y) > 0.36f)
                break;
            const int cx = static_cast<int>((x + 0.36f) / 0.24f);
            const int cy = static_cast<int>((y + 0.36f) / 0.24f);
            // Cells on the same diagonal share a colour: cx + cy runs from 0 to 4, so t goes from
            // 0 to 1 in steps of 0.25.
            const float t = (cx + cy) / 4.0f;
            return Rgba(0.95f - 0.5f * t, 0.55f + 0.2f * t, 0.3f + 0.6f * t, 1);
        }
        case RuleId::Volumes:
        {
            // I II III as bars.
            const float bars[6] = {-0.32f, -0.14f, -0.06f, 0.12f, 0.2f, 0.28f};
            for (float b : bars)
                if (std::abs(x - b) < 0.03f && std::abs(y) < 0.28f)
                    return Rgba(0.35f, 0.22f, 0.12f, 1);
            break;
        }
        case RuleId::HeightOrder:
            for (int i = 0; i < 4; ++i)
            {
                const float cx = -0.3f + 0.2f * static_cast<float>(i);
                // The tops rise by 0.15 from bar to bar: -0.15, 0, 0.15 and 0.3.
                const float top = -0.3f + 0.15f * static_cast<float>(i + 1);
                if (std::abs(x - cx) < 0.07f && y > -0.32f && y < top)
                    return Rgba(0.30f, 0.60f, 0.35f, 1);
            }
            break;
        case RuleId::Alphabetical:
        {
            // An "A": two legs and a bar.
            const float leg = std::abs(std::abs(x) - (0.3f - (y + 0.32f) * 0.42f));
            if (y > -0.32f && y < 0.32f && leg < 0.05f)
                return Rgba(0.80f, 0.35f, 0.20f, 1);
            if (std::abs(y + 0.04f) < 0.04f && std::abs(x) < 0.18f)
                return Rgba(0.80f, 0.35f, 0.20f, 1);
            break;
        }
        case RuleId::TargetOrder:
        {
            const float r = std::hypot(x, y);
            // Rings 0.08 wide alternate from a red centre: red to 0.08, white to 0.16, and so on.
            // The cut at 0.34 leaves a thin red rim from 0.32 outwards.
            if (r < 0.34f)
                return std::fmod(r, 0.16f) < 0.08f ? Rgba(0.84f, 0.29f, 0.24f, 1) : Rgba(1, 1, 1, 1);
            break;
        }
        case RuleId::None:
            break;
        }
        // Each break above ends here: whatever a sign doesn't cover is transparent.
        return Rgba(0, 0, 0, 0);
    };
    constexpr int width = 256;
    constexpr int height = 128;
    Pixels pixels(static_cast<size_t>(width * height));
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px)
        {
            // Both axes are divided by the height, so a cell is square and u runs from 0 to 2
            // across the two cells. A lone sign is shifted by 0.5 to sit in the middle, and its
            // shapes end within their own cell, so nothing appears at the sides.
            const float u = (static_cast<float>(px) + 0.5f) / height;
            const float v = (static_cast<float>(py) + 0.5f) / height;
            Color32 c = Rgba(0, 0, 0, 0);
            if (!twoSigns)
                c = sign(primary, u - 0.5f, v);
            else if (u < 1.0f)
                c = sign(primary, u, v);
            else
                c = sign(secondary, u - 1.0f, v);
            // A plus between the two signs.
            if (twoSigns && c.a == 0 && std::abs(u - 1.0f) < 0.1f && std::abs(v - 0.5f) < 0.1f &&
                (std::abs(u - 1.0f) < 0.025f || std::abs(v - 0.5f) < 0.025f))
                c = Rgba(0.24f, 0.16f, 0.10f, 1);
            pixels[static_cast<size_t>(py * width + px)] = c;
        }
    return Engine::Render::Texture::FromPixels(width, height, pixels);
}

const std::shared_ptr<Engine::Render::Mesh>& RoomArt::LowPolySphere()
{
    static const std::shared_ptr<Engine::Render::Mesh> mesh = []
    {
        // Five rings of eight segments: 8 triangles at each pole and 16 in each of the three rings
        // between, 64 in all and so 192 vertices. The radius is 0.5, which makes the sphere one
        // unit across.
        constexpr int rings = 5;
        constexpr int segments = 8;
        std::vector<Engine::Math::Vector3> vertices;
        std::vector<Engine::Math::Vector3> normals;
        std::vector<Engine::Math::Vector2> uvs;
        std::vector<uint32_t> triangles;
        // Flat shading: every triangle has its own three vertices and its face normal.
        auto point = [](int ring, int segment)
        {
            const float theta = std::numbers::pi_v<float> * static_cast<float>(ring) / rings;
            const float phi = 2.0f * std::numbers::pi_v<float> * static_cast<float>(segment) / segments;
            return Engine::Math::Vector3(0.5f * std::sin(theta) * std::cos(phi), 0.5f * std::cos(theta),
                                         0.5f * std::sin(theta) * std::sin(phi));
        };
        auto face = [&](const Engine::Math::Vector3& a, Engine::Math::Vector3 b, Engine::Math::Vector3 c)
        {
            // The corners b and c are taken by value so they can be exchanged. Swapping them turns
            // the winding round together with the normal; changing just one would make the two
            // disagree.
            Engine::Math::Vector3 n = Engine::Math::Vector3::Cross(b - a, c - a).Normalized();
            // Outward: the face normal points away from the centre.
            if (Engine::Math::Vector3::Dot(n, a + b + c) < 0.0f)
            {
                std::swap(b, c);
                n = -n;
            }
            for (const auto& p : {a, b, c})
            {
                // The index is read before the vertex is added, so it is the position the new
                // vertex will get.
                triangles.push_back(static_cast<uint32_t>(vertices.size()));
                vertices.push_back(p);
                normals.push_back(n);
                // One shared coordinate, so the whole sphere samples the middle of a texture.
                uvs.emplace_back(0.5f, 0.5f);
            }
        };
        for (int r = 0; r < rings; ++r)
            for (int s = 0; s < segments; ++s)
            {
                const auto a = point(r, s);
                const auto b = point(r, s + 1);
                const auto c = point(r + 1, s);
                const auto d = point(r + 1, s + 1);
                // At the first ring a and b are both the pole, and at the last one c and d are.
                // The triangle using both would have no area and no usable normal, so it is left
                // out.
                if (r > 0)
                    face(a, b, c);
                if (r < rings - 1)
                    face(b, d, c);
            }
        auto m = std::make_shared<Engine::Render::Mesh>();
        m->SetVertices(std::move(vertices));
        m->SetNormals(std::move(normals));
        m->SetUvs(std::move(uvs));
        m->SetTriangles(std::move(triangles));
        return m;
    }();
    return mesh;
}

} // namespace QLX::Playground
