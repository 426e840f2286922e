#pragma once

#include "platform/math/Color.h"

#include <memory>

namespace Engine::Render
{
class Mesh;
class Texture;
} // namespace Engine::Render

namespace QLX::Playground
{

// The room's generated art: the shelf plaque with its transparent corners (taps there reach the floor), stars,
// the padlock, the selection glow, sparkles, the coin, and the mascot's low-poly shapes.
class RoomArt
{
  public:
    static std::shared_ptr<Engine::Render::Texture> Plaque();
    static std::shared_ptr<Engine::Render::Texture> Star();
    static std::shared_ptr<Engine::Render::Texture> Padlock();
    static std::shared_ptr<Engine::Render::Texture> Glow();
    static std::shared_ptr<Engine::Render::Texture> Sparkle();
    static std::shared_ptr<Engine::Render::Texture> Coin();
    // The boosters: time extend (an hourglass and a plus), time stop (pause), auto shelf (a shelf with a spark).
    static std::shared_ptr<Engine::Render::Texture> Hourglass();
    static std::shared_ptr<Engine::Render::Texture> Pause();
    static std::shared_ptr<Engine::Render::Texture> ShelfSpark();
    // A picture of a rule combination: the primary rule's sign on the left, the secondary rule's on the right (none:
    // the primary alone, centred).
    static std::shared_ptr<Engine::Render::Texture> RuleCombo(int32_t primaryRule, int32_t secondaryRule);
    // A rough sphere of few faces: the mascot is low-poly on purpose.
    static const std::shared_ptr<Engine::Render::Mesh>& LowPolySphere();
};

} // namespace QLX::Playground
