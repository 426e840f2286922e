#pragma once

namespace Engine::World
{
class Component;
}

namespace QLX::Playground
{

// Keeps touches away from the game while a full-screen ad is up. References are counted: the first one switches
// off every UI event system of the loaded scenes (and the standalone pointer module beside each), the last one
// gives each back the enabled state it had. Screens that start actions from their own input ask IsBlocked.
// Main thread only.
class AdsVantorInputBlocker
{
  public:
    static bool IsBlocked();
    static int ReferenceCount();
    static void Acquire();
    // An unmatched release does nothing.
    static void Release();
    // Records the component's enabled state (unless one is recorded already) and disables it.
    static void CacheAndDisable(Engine::World::Component* component);
    static void ResetForTests();
};

} // namespace QLX::Playground
