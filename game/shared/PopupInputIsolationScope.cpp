#include "game/shared/PopupInputIsolationScope.h"

#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UiRaycaster.h"

namespace QLX::Playground::UI
{
namespace
{

// Keyed by instance id: ids are never reused, so an entry left by a destroyed raycaster can never be mistaken
// for a new one at the same address.
std::map<std::int64_t, PopupInputIsolationScope::RaycasterState>& GlobalRaycasterStates()
{
    static std::map<std::int64_t, PopupInputIsolationScope::RaycasterState> table;
    return table;
}

} // namespace

void PopupInputIsolationScope::Initialize(Engine::UI::UiRaycaster* allowedRaycaster)
{
    Release();
    _allowedRaycaster = allowedRaycaster;
    Acquire();
}

void PopupInputIsolationScope::Acquire()
{
    if (_active)
        return;
    _active = true;
    _ownedLocks.clear();
    auto& table = GlobalRaycasterStates();
    for (Engine::UI::UiRaycaster* raycaster :
         Engine::World::FindAll<Engine::UI::UiRaycaster>(Engine::World::Inactive::Include))
    {
        if (raycaster == nullptr || raycaster->IsPendingDestroy() || IsAllowed(*raycaster))
            continue;
        const auto found = table.find(raycaster->InstanceId());
        if (found != table.end())
        {
            // Another scope switched it off already; whatever happened to it since is left as it is.
            ++found->second.LockCount;
        }
        else
        {
            table[raycaster->InstanceId()] = RaycasterState{raycaster->Enabled(), 1};
            raycaster->SetEnabled(false);
        }
        _ownedLocks.emplace_back(raycaster);
    }
}

void PopupInputIsolationScope::Release()
{
    if (!_active)
        return;
    auto& table = GlobalRaycasterStates();
    for (const auto& lock : _ownedLocks)
    {
        Engine::UI::UiRaycaster* raycaster = lock.Get();
        if (raycaster == nullptr)
            continue;
        const auto found = table.find(raycaster->InstanceId());
        if (found == table.end())
            continue;
        if (found->second.LockCount - 1 <= 0)
        {
            // Only a raycaster still off as the scopes left it goes back: other code (the popup manager, the
            // scene's ready gate) may have switched it on meanwhile, and that must stand.
            if (!raycaster->Enabled())
                raycaster->SetEnabled(found->second.OriginalEnabled);
            table.erase(found);
        }
        else
        {
            --found->second.LockCount;
        }
    }
    _ownedLocks.clear();
    _active = false;
}

bool PopupInputIsolationScope::IsAllowed(const Engine::UI::UiRaycaster& raycaster) const
{
    if (_allowedRaycaster && _allowedRaycaster.Get() == &raycaster)
        return true;
    return raycaster.Transform().IsSelfOrDescendantOf(Transform());
}

void PopupInputIsolationScope::OnDisable()
{
    Release();
}

void PopupInputIsolationScope::OnDestroy()
{
    Release();
}

std::optional<PopupInputIsolationScope::RaycasterState>
PopupInputIsolationScope::StateOf(const Engine::UI::UiRaycaster& raycaster)
{
    const auto& table = GlobalRaycasterStates();
    const auto found = table.find(raycaster.InstanceId());
    if (found == table.end())
        return std::nullopt;
    return found->second;
}

size_t PopupInputIsolationScope::LockedCount()
{
    return GlobalRaycasterStates().size();
}

void PopupInputIsolationScope::ResetForTests()
{
    GlobalRaycasterStates().clear();
}

} // namespace QLX::Playground::UI
