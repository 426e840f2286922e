#pragma once

#include "platform/assets/AssetRef.h"

namespace Engine::UI
{
class Sprite;
}

namespace QLX::Playground
{

// The home's own art, drawn in code: the gold coin, white glyphs that an image's colour tints (gear, folded map,
// shopping bag, door, person) and the reading-room backdrop. Each is drawn once per run and shared.
class HomeArt
{
  public:
    using SpriteRef = Engine::Assets::AssetRef<Engine::UI::Sprite>;

    // A gold disc with a darker rim, a raised inner ring and a highlight.
    static SpriteRef Coin(int size);
    static SpriteRef Gear(int size);
    static SpriteRef Map(int size);
    static SpriteRef Bag(int size);
    static SpriteRef Door(int size);
    static SpriteRef Person(int size);
    // A white circle (avatar frames, sparkle dots).
    static SpriteRef Disc(int size);
    // The reading room behind the home: a warm wall with lamp light, shelves of book spines and a wooden floor.
    static SpriteRef Backdrop(int width, int height);
};

} // namespace QLX::Playground
