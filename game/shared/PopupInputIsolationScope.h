#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace Engine::UI
{
class UiRaycaster;
}

namespace QLX::Playground::UI
{

// Makes a popup the only thing that takes interface input: while active, every UI raycaster of the loaded scenes
// is switched off except the popup's own and those inside the popup's object. Scopes nest (a popup over a popup):
// the locks are counted in one table shared by every scope, so a raycaster comes back only with the last scope
// that holds it, in the state it had before the first one took it.
class PopupInputIsolationScope : public Engine::World::Component
{
  public:
    struct RaycasterState
    {
        // Enabled when the first scope locked it.
        bool OriginalEnabled = false;
        // Active scopes holding it.
        int LockCount = 0;
    };

    // Gives back what this scope holds, then locks every other raycaster; `allowedRaycaster` (may be none) is
    // left alone.
    void Initialize(Engine::UI::UiRaycaster* allowedRaycaster);
    void Release();
    bool IsActive() const { return _active; }

    // The shared lock state of a raycaster; none while no scope holds it.
    static std::optional<RaycasterState> StateOf(const Engine::UI::UiRaycaster& raycaster);
    static size_t LockedCount();
    static void ResetForTests();

  protected:
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void Acquire();
    bool IsAllowed(const Engine::UI::UiRaycaster& raycaster) const;

    std::vector<Engine::World::Ref<Engine::UI::UiRaycaster>> _ownedLocks;
    Engine::World::Ref<Engine::UI::UiRaycaster> _allowedRaycaster;
    bool _active = false;
};

} // namespace QLX::Playground::UI
