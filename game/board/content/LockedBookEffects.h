#pragma once

namespace Engine::World
{
class SceneObject;
}

namespace QLX::Runtime
{

class BoardInteractionController;

// The generated pieces the locked-book unlock spawns: a burst of metal sparks where the chains break and the gold
// coin that flies from the coin counter. Both are built inactive under a holder, as the scene's templates.
class LockedBookEffects
{
  public:
    static Engine::World::SceneObject& BuildChainBreakBurst(Engine::World::SceneObject& holder);
    static Engine::World::SceneObject& BuildCoin(Engine::World::SceneObject& holder);
    // The unlock's three sounds, each a trigger on its own object under the holder, handed to the interaction: the
    // chain rattle of a counted tap and of the shake, the coin clink of the flight, the chains snapping at the break.
    static void AddSounds(Engine::World::SceneObject& holder, BoardInteractionController& interaction);

    static constexpr const char* ChainRattleEvent = "Audio/Events/ChainRattle";
    static constexpr const char* CoinEvent = "Audio/Events/CoinsClink";
    static constexpr const char* ChainBreakEvent = "Audio/Events/ChainBreak";
};

} // namespace QLX::Runtime
