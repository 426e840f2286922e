/*
 * Switches UI input off while at least one holder needs it. The first Acquire records and disables
 * the event systems and their pointer modules, and the last Release puts back the recorded states;
 * the count and the records are shared by the whole process.
 */
#include "game/ads/AdsVantorInputBlocker.h"

#include "platform/engine/Find.h"
#include "platform/engine/Ref.h"
#include "platform/ui/StandalonePointerModule.h"
#include "platform/ui/UiEventSystem.h"

#include <cstdint>
#include <vector>

namespace QLX::Playground
{

namespace
{

struct CachedState
{
    std::int64_t id = 0;
    Engine::World::Ref<Engine::World::Component> component;
    bool enabled = false;
};

// Never destroyed: a service let go at process exit may still give its reference back.
std::vector<CachedState>& CachedStates()
{
    static auto* states = new std::vector<CachedState>();
    return *states;
}

int& RefCount()
{
    static int count = 0;
    return count;
}

} // namespace

bool AdsVantorInputBlocker::IsBlocked()
{
    return RefCount() > 0;
}

int AdsVantorInputBlocker::ReferenceCount()
{
    return RefCount();
}

void AdsVantorInputBlocker::Acquire()
{
    // Only the step from 0 to 1 records. A nested call going on would clear the list and record
    // everything as disabled, and the last Release would leave input off.
    if (++RefCount() > 1)
        return;
    CachedStates().clear();
    for (Engine::UI::UiEventSystem* eventSystem :
         Engine::World::FindAll<Engine::UI::UiEventSystem>(Engine::World::Inactive::Include))
    {
        CacheAndDisable(eventSystem);
        CacheAndDisable(eventSystem->GetComponent<Engine::UI::StandalonePointerModule>());
    }
}

void AdsVantorInputBlocker::Release()
{
    if (RefCount() <= 0)
    {
        // A surplus Release is ignored, so the next Acquire still counts from 0 to 1.
        RefCount() = 0;
        return;
    }
    if (--RefCount() > 0)
        return;
    std::vector<CachedState> states;
    // Emptied before anything is enabled, so an Acquire made in response does not change the list
    // being walked.
    states.swap(CachedStates());
    for (CachedState& state : states)
    {
        if (Engine::World::Component* component = state.component.Get())
            component->SetEnabled(state.enabled);
    }
}

void AdsVantorInputBlocker::CacheAndDisable(Engine::World::Component* component)
{
    if (component == nullptr)
        return;
    bool recorded = false;
    for (const CachedState& state : CachedStates())
        recorded = recorded || state.id == component->InstanceId();
    // The state must be read before the component is disabled below.
    if (!recorded)
        CachedStates().push_back({component->InstanceId(), component, component->Enabled()});
    component->SetEnabled(false);
}

void AdsVantorInputBlocker::ResetForTests()
{
    RefCount() = 0;
    CachedStates().clear();
}

} // namespace QLX::Playground
