#pragma once

#include "platform/engine/Ref.h"
#include "platform/ui/UiEventSystem.h"

namespace DIVovoziDozo
{

// Keeps exactly one input event system alive when scenes that each bring their own are open side by side.
class EventSystemUtility
{
  public:
    // The current event system (remembered as primary), or a new persistent "EventSystem" object made current.
    static Engine::UI::UiEventSystem* EnsurePrimaryExists();
    // Remembers the system as the one to keep; null changes nothing.
    static void RememberPrimary(Engine::UI::UiEventSystem* system);
    // With several event systems on active objects: keeps the remembered one (else the first in the persistent
    // scene, else the first), destroys the others' objects and makes it current. A single one is only remembered.
    static void EnsureSingleEventSystem();
    static Engine::UI::UiEventSystem* Primary() { return _primaryEventSystem.Get(); }

    static void ResetState() { _primaryEventSystem = nullptr; }

  private:
    static Engine::World::Ref<Engine::UI::UiEventSystem> _primaryEventSystem;
};

} // namespace DIVovoziDozo
