/*
 * Keeps one UiEventSystem as the primary, tracked in a shared static reference. A current system
 * is adopted, and a persistent one is built when there is none. When several exist, one is chosen,
 * the objects of the others are destroyed and the chosen one is made current.
 */
#include "framework/core/EventSystemUtility.h"

#include "platform/engine/Destroy.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/ui/StandalonePointerModule.h"

#include <algorithm>

namespace DIVovoziDozo
{

using Engine::UI::UiEventSystem;

Engine::World::Ref<UiEventSystem> EventSystemUtility::_primaryEventSystem;

UiEventSystem* EventSystemUtility::EnsurePrimaryExists()
{
    if (UiEventSystem* current = UiEventSystem::Current())
    {
        _primaryEventSystem = current;
        return current;
    }
    auto& object = Engine::World::SceneObject::Create("EventSystem");
    auto* system = object.AddComponent<UiEventSystem>();
    // Adds the module only when the object has none yet, so it does not end up with two.
    if (object.GetComponent<Engine::UI::StandalonePointerModule>() == nullptr)
        object.AddComponent<Engine::UI::StandalonePointerModule>();
    // Persistence counts later too: without a usable remembered system, EnsureSingleEventSystem
    // prefers one in the persistent scene.
    Engine::World::Scenes::MarkPersistent(object);
    _primaryEventSystem = system;
    UiEventSystem::SetCurrent(system);
    return system;
}

void EventSystemUtility::RememberPrimary(UiEventSystem* system)
{
    if (system != nullptr)
        _primaryEventSystem = system;
}

void EventSystemUtility::EnsureSingleEventSystem()
{
    const std::vector<UiEventSystem*> systems = Engine::World::FindAll<UiEventSystem>();
    if (systems.empty())
        return;
    if (systems.size() == 1)
    {
        _primaryEventSystem = systems.front();
        return;
    }
    UiEventSystem* primary = _primaryEventSystem.Get();
    // A remembered system that is not in the list cannot be the one to keep: every listed system
    // would differ from it and be destroyed. With A, B and C listed, only B persistent and nothing
    // remembered, B stays and A and C go.
    if (primary == nullptr || std::find(systems.begin(), systems.end(), primary) == systems.end())
    {
        primary = nullptr;
        for (UiEventSystem* system : systems)
            if (system != nullptr && system->Object().Scene().IsPersistent())
            {
                primary = system;
                break;
            }
        if (primary == nullptr)
            primary = systems.front();
        _primaryEventSystem = primary;
    }
    for (UiEventSystem* system : systems)
        if (system != nullptr && system != primary)
            Engine::World::Destroy(system->Object());
    UiEventSystem::SetCurrent(primary);
}

} // namespace DIVovoziDozo
