#pragma once

#include "platform/assets/AssetRef.h"

namespace Engine::UI
{
class Sprite;
}

namespace QLX::Playground
{

// The booster buttons' generated icons: white shapes on a clear ground, tinted by the image that shows them.
class BoosterArt
{
  public:
    using SpriteRef = Engine::Assets::AssetRef<Engine::UI::Sprite>;

    // An hourglass with a plus beside it: more time.
    static SpriteRef TimeExtend(int size);
    // A clock face with the two bars of a pause: the countdown held.
    static SpriteRef TimeStop(int size);
    // A shelf of books with a spark over it: a row put in order by itself.
    static SpriteRef AutoShelf(int size);
    // A round button face with a lighter top and a darker rim, white to be tinted.
    static SpriteRef Disc(int size);
};

} // namespace QLX::Playground
