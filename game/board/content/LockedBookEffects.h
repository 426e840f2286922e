#pragma once

namespace Engine::World
{
class SceneObject;
}

namespace QLX::Runtime
{

// The generated pieces the locked-book unlock spawns: a burst of metal sparks where the chains break and the gold
// coin that flies from the coin counter. Both are built inactive under a holder, as the scene's templates.
class LockedBookEffects
{
  public:
    static Engine::World::SceneObject& BuildChainBreakBurst(Engine::World::SceneObject& holder);
    static Engine::World::SceneObject& BuildCoin(Engine::World::SceneObject& holder);
};

} // namespace QLX::Runtime
