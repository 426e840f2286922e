/*
 * Paints sprites by calling a shader for each pixel. The shape helpers give distances, Cover turns
 * a distance into opacity, and White or Mix makes a colour of it. Panel and Shadow combine these
 * and go through Draw, which caches by texture name alone, so a name must spell out everything
 * that changes the picture.
 */
#include "game/shared/ShadedArt.h"

#include "platform/assets/Asset.h"
#include "platform/math/Rect.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiTexture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

namespace QLX::Playground::ShadedArt
{

SpriteRef Draw(const std::string& textureName, int width, int height, const Shader& shade)
{
    static std::map<std::string, SpriteRef> cache;
    // An entry whose sprite is gone counts as a miss and is built again.
    if (auto found = cache.find(textureName); found != cache.end() && found->second.Get() != nullptr)
        return found->second;
    // The painter can run after Draw has returned, so it holds its own copies of the size and the
    // shader.
    auto texture = Engine::Assets::Asset::Create<Engine::UI::UiTexture>();
    // Painted when first drawn or read, and again after the renderer has let the copy go.
    texture->SetPainter(
        width, height, Engine::UI::UiTextureFormat::Rgba8,
        [width, height, shade]
        {
            std::vector<std::uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u);
            // Adding 0.5 rounds to the nearest byte: 0.5 becomes 127.5, then 128.
            const auto byte = [](float v)
            { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    const Rgba c = shade(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                    const size_t at =
                        (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4u;
                    pixels[at + 0] = byte(c.r);
                    pixels[at + 1] = byte(c.g);
                    pixels[at + 2] = byte(c.b);
                    pixels[at + 3] = byte(c.a);
                }
            return pixels;
        });
    texture->SetName(textureName);
    auto sprite = Engine::UI::Sprite::Create(
        texture.Get(), Engine::Math::Rect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)));
    cache[textureName] = sprite;
    return sprite;
}

// Measures from an inner box shrunk by the radius, then takes the radius off again, which rounds
// the corners. With half sizes 10 and radius 4, a point 13 right of the centre gives qx 7 and qy
// -6, so 7 - 4 = 3 outside. The radius should not exceed the smaller half size.
float RoundedBox(float x, float y, float cx, float cy, float hx, float hy, float radius)
{
    const float qx = std::abs(x - cx) - (hx - radius);
    const float qy = std::abs(y - cy) - (hy - radius);
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
}

float Segment(float x, float y, float ax, float ay, float bx, float by)
{
    const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    // Clamping t makes points beyond an end measure to that end; the tiny minimum avoids dividing
    // by zero when both ends coincide.
    const float t = std::clamp((px * dx + py * dy) / std::max(dx * dx + dy * dy, 1e-6f), 0.0f, 1.0f);
    return std::hypot(px - dx * t, py - dy * t);
}

float Cover(float distance)
{
    // Full at -0.5 or less, half on the edge, nothing from 0.5 outwards.
    return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

Rgba White(float alpha)
{
    return Rgba{1.0f, 1.0f, 1.0f, std::clamp(alpha, 0.0f, 1.0f)};
}

Rgba Mix(Rgba a, Rgba b, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The half sizes are one pixel short, so the outermost ring stays transparent and the edge can
// blend: at width 100 the shape runs from 1 to 99.
SpriteRef Panel(int width, int height, int radius)
{
    const float w = static_cast<float>(width), h = static_cast<float>(height), r = static_cast<float>(radius);
    return Draw("HudArt_Panel_" + std::to_string(width) + "x" + std::to_string(height) + "_" + std::to_string(radius),
                width, height,
                [=](float x, float y)
                { return White(Cover(RoundedBox(x, y, w / 2.0f, h / 2.0f, w / 2.0f - 1.0f, h / 2.0f - 1.0f, r))); });
}

SpriteRef Shadow(int width, int height, int radius, int blur)
{
    // The texture grows by the blur on every side while the shape keeps its size: width 100 with
    // blur 20 gives 140.
    const int fullW = width + 2 * blur, fullH = height + 2 * blur;
    const float w = static_cast<float>(width), h = static_cast<float>(height), r = static_cast<float>(radius);
    // At least 1, because the falloff divides by it.
    const float b = static_cast<float>(std::max(blur, 1));
    return Draw("HudArt_Shadow_" + std::to_string(width) + "x" + std::to_string(height) + "_" + std::to_string(radius) +
                    "_" + std::to_string(blur),
                fullW, fullH,
                [=](float x, float y)
                {
                    const float d = RoundedBox(x, y, static_cast<float>(fullW) / 2.0f, static_cast<float>(fullH) / 2.0f,
                                               w / 2.0f, h / 2.0f, r);
                    // A smooth falloff from the shape's edge outwards.
                    const float t = std::clamp(1.0f - (d + b * 0.35f) / b, 0.0f, 1.0f);
                    // Smoothstep eases both ends of the fade. With blur 20, t is 1 up to 7 pixels
                    // inside the edge, 0.65 on it (alpha about 0.72) and 0 from 13 pixels outside,
                    // before the texture ends.
                    return Rgba{0.0f, 0.0f, 0.0f, t * t * (3.0f - 2.0f * t)};
                });
}

} // namespace QLX::Playground::ShadedArt
