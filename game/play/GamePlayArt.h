#pragma once

#include "platform/assets/AssetRef.h"

namespace Engine::UI
{
class Sprite;
}

namespace QLX::Playground
{

// The gameplay HUD's art, drawn in code: white shapes that an image's colour tints (panels, shadows, rings and
// glyph icons) and the gold star. Each is made once per run and shared; a new one is drawn when the previous went
// with an engine reset.
class GamePlayArt
{
  public:
    using SpriteRef = Engine::Assets::AssetRef<Engine::UI::Sprite>;

    // A rounded rectangle of this pixel size and corner radius, anti-aliased.
    static SpriteRef Panel(int width, int height, int radius);
    // The soft shadow that goes under a panel of this size: the panel's shape blurred by `blur` pixels around.
    static SpriteRef Shadow(int width, int height, int radius, int blur);
    // A full ring of `size` pixels with a band `thickness` wide; a radial fill shows part of it.
    static SpriteRef Ring(int size, int thickness);
    // Five points, gold with a lighter upper half and a darker rim (grey when tinted grey: the gold is in the
    // pixels, so use GreyStar for the stand-ins).
    static SpriteRef Star(int size);
    static SpriteRef GreyStar(int size);
    // White glyphs: clock, light bulb, curved arrow, door with an arrow, two crossed arrows.
    static SpriteRef Clock(int size);
    static SpriteRef Bulb(int size);
    static SpriteRef Undo(int size);
    static SpriteRef Exit(int size);
    static SpriteRef Swap(int size);
};

} // namespace QLX::Playground
