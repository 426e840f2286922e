#pragma once

#include "platform/assets/AssetRef.h"

#include <functional>
#include <string>

namespace Engine::UI
{
class Sprite;
}

// The game's generated interface art: a sprite is drawn once from a shader that gives a straight (not premultiplied)
// colour at each pixel's centre, with shapes described by signed distances (negative inside).
namespace QLX::Playground::ShadedArt
{

struct Rgba
{
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};

using Shader = std::function<Rgba(float x, float y)>;
using SpriteRef = Engine::Assets::AssetRef<Engine::UI::Sprite>;

// The sprite of that texture name, drawn on first use (pixel y grows upwards: row 0 is the bottom).
SpriteRef Draw(const std::string& textureName, int width, int height, const Shader& shade);

// A white rounded rectangle of this pixel size and corner radius, anti-aliased, for an image's colour to tint. The
// panels of every screen share these, cached by size.
SpriteRef Panel(int width, int height, int radius);
// The soft shadow that goes under such a panel: its shape blurred by `blur` pixels around.
SpriteRef Shadow(int width, int height, int radius, int blur);

// Signed distance to a rounded rectangle centred at (cx, cy) with half sizes (hx, hy).
float RoundedBox(float x, float y, float cx, float cy, float hx, float hy, float radius);
// Distance to the segment from (ax, ay) to (bx, by).
float Segment(float x, float y, float ax, float ay, float bx, float by);
// Coverage of a shape from its signed distance, one pixel of anti-aliasing.
float Cover(float distance);

// White at this coverage: the glyphs that an image's colour tints.
Rgba White(float alpha);
// From a to b by t, t held to 0..1.
Rgba Mix(Rgba a, Rgba b, float t);

} // namespace QLX::Playground::ShadedArt
