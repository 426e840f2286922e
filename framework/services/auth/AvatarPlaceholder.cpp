/*
 * Draws a round avatar badge in memory and makes it loadable by path as a texture and as a sprite.
 * Registration stores only two factory callbacks, and the pixels are computed when the texture
 * callback runs. The sprite callback loads the texture through its registered path, so both
 * resources rest on the same drawing code.
 */
#include "framework/services/auth/AvatarPlaceholder.h"

#include "platform/assets/Resources.h"
#include "platform/math/Color32.h"
#include "platform/render/Texture.h"
#include "platform/ui/Sprite.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace DIVovoziDozo::Services::Auth
{

namespace
{

using Engine::Math::Color32;

// Cream figure on a walnut disc, transparent outside, with a soft one-pixel edge.
std::shared_ptr<Engine::Render::Texture> MakeTexture()
{
    const int size = AvatarPlaceholder::Size;
    const Color32 disc(122, 78, 46, 255);
    const Color32 figure(250, 242, 224, 255);
    std::vector<Color32> pixels(static_cast<size_t>(size) * size);
    // Pixel indices run from 0 to 127, so the middle lies between two pixels at 63.5. The radius
    // of 63 leaves room for the soft edge inside the texture.
    const float centre = (size - 1) * 0.5f;
    const float radius = size * 0.5f - 1.0f;
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            const float dx = x - centre;
            const float dy = y - centre;
            const float distance = std::sqrt(dx * dx + dy * dy);
            // With radius 63, a pixel at distance 62.5 or less is opaque, one at 63 gets coverage
            // 0.5 and alpha 128, and one at 63.5 or more is transparent.
            const float coverage = std::clamp(radius - distance + 0.5f, 0.0f, 1.0f);
            // Rows go bottom-up: the head sits above the centre, the shoulders below it.
            const float headDy = y - (centre + size * 0.14f);
            // At size 128 the head is a circle of radius about 23 around row 81.4.
            const bool inHead = std::sqrt(dx * dx + headDy * headDy) < size * 0.18f;
            const float shoulderDy = y - (centre - size * 0.42f);
            // The shoulders are the part of an ellipse around row 9.7 that lies below row 53.3,
            // with half-axes of about 38 across and 44 up. The row limit trims its top.
            const bool inShoulders =
                y < centre - size * 0.08f &&
                (dx * dx) / (size * size * 0.09f) + (shoulderDy * shoulderDy) / (size * size * 0.12f) < 1.0f;
            Color32 colour = inHead || inShoulders ? figure : disc;
            // Alpha is set after the colour is chosen, so the disc's edge also cuts off the
            // figure's shoulders.
            colour.a = static_cast<std::uint8_t>(std::lround(255.0f * coverage));
            pixels[static_cast<size_t>(y) * size + x] = colour;
        }
    }
    auto texture = Engine::Render::Texture::FromPixels(size, size, pixels, true);
    texture->SetName(AvatarPlaceholder::TexturePath);
    return texture;
}

} // namespace

void AvatarPlaceholder::RegisterBuiltIns()
{
    Engine::Assets::Resources::RegisterBuiltIn(TexturePath, [] { return MakeTexture(); });
    Engine::Assets::Resources::RegisterBuiltIn(
        SpritePath,
        []() -> std::shared_ptr<Engine::Assets::Asset>
        {
            auto texture = Engine::Assets::Resources::Load<Engine::Render::Texture>(TexturePath);
            // Without the texture there is nothing to wrap, so the sprite load yields null as
            // well.
            if (!texture)
                return nullptr;
            auto sprite = std::make_shared<Engine::UI::Sprite>(
                Engine::Assets::AssetRef<Engine::UI::UiTexture>(texture.Get()),
                Engine::Math::Rect(0.0f, 0.0f, static_cast<float>(Size), static_cast<float>(Size)),
                Engine::Math::Vector2(0.5f, 0.5f));
            sprite->SetName(SpritePath);
            return sprite;
        });
}

} // namespace DIVovoziDozo::Services::Auth
