#pragma once

#include "platform/assets/AssetRef.h"

#include <string_view>

namespace Engine::UI
{
class Sprite;
}

namespace QLX::Playground::UI::Store
{

// The store's and the daily popup's item icons, drawn in code in full colour: "coin", "time_extend" (hourglass
// with a plus), "time_stop" (pause), "auto_shelf" (a shelf with a spark), "pack_small", "pack_medium",
// "pack_large" (piles of bookmarks) and "gift". Each is drawn once per run; an unknown or empty name gives none.
class StoreArt
{
  public:
    using SpriteRef = Engine::Assets::AssetRef<Engine::UI::Sprite>;
    static SpriteRef Icon(std::string_view name);
};

} // namespace QLX::Playground::UI::Store
