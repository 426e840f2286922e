#pragma once

#include "platform/assets/AssetRef.h"
#include "platform/core/Fields.h"
#include "platform/engine/Component.h"

#include <array>
#include <string>

namespace Engine::Input
{
class Action;
class InputActionAsset;
class InputActionReference;
} // namespace Engine::Input

namespace QLX::Runtime
{

// The gameplay scene's one input component: resolves the thirteen gameplay actions from the authored description
// (or from single-action references, which win) and keeps them enabled while it is enabled. Popups, the store,
// the tutorials and the leave popup pause board input by disabling it.
class QLXGameplayInput final : public Engine::World::Component
{
  public:
    static constexpr int kActionCount = 13;
    // The qualified names, in resolution order.
    static const std::array<const char*, kActionCount>& QualifiedNames();

    QLXGameplayInput();
    ~QLXGameplayInput() override;

    // The live instance; a destroyed one counts as absent.
    static QLXGameplayInput* Instance();

    Engine::Assets::AssetRef<Engine::Input::InputActionAsset> gameplayActions;
    Engine::Assets::AssetRef<Engine::Input::InputActionReference> pointAction;
    Engine::Assets::AssetRef<Engine::Input::InputActionReference> primaryPressAction;
    Engine::Assets::AssetRef<Engine::Input::InputActionReference> primaryReleaseAction;
    Engine::Assets::AssetRef<Engine::Input::InputActionReference> dragDeltaAction;
    Engine::Assets::AssetRef<Engine::Input::InputActionReference> holdAction;
    Engine::Assets::AssetRef<Engine::Input::InputActionReference> secondaryTapAction;
    Engine::Assets::AssetRef<Engine::Input::InputActionReference> hintAction;
    Engine::Assets::AssetRef<Engine::Input::InputActionReference> undoAction;
    Engine::Assets::AssetRef<Engine::Input::InputActionReference> smartSwapToggleAction;
    Engine::Assets::AssetRef<Engine::Input::InputActionReference> pauseAction;
    Engine::Assets::AssetRef<Engine::Input::InputActionReference> retryAction;
    Engine::Assets::AssetRef<Engine::Input::InputActionReference> confirmAction;
    Engine::Assets::AssetRef<Engine::Input::InputActionReference> cancelAction;

    Engine::Input::Action* Point() const { return _resolved[0]; }
    Engine::Input::Action* PrimaryPress() const { return _resolved[1]; }
    Engine::Input::Action* PrimaryRelease() const { return _resolved[2]; }
    Engine::Input::Action* DragDelta() const { return _resolved[3]; }
    Engine::Input::Action* Hold() const { return _resolved[4]; }
    Engine::Input::Action* SecondaryTap() const { return _resolved[5]; }
    Engine::Input::Action* Hint() const { return _resolved[6]; }
    Engine::Input::Action* Undo() const { return _resolved[7]; }
    Engine::Input::Action* SmartSwapToggle() const { return _resolved[8]; }
    Engine::Input::Action* Pause() const { return _resolved[9]; }
    Engine::Input::Action* Retry() const { return _resolved[10]; }
    Engine::Input::Action* Confirm() const { return _resolved[11]; }
    Engine::Input::Action* Cancel() const { return _resolved[12]; }

    // Resolves every action again and, while active and enabled, enables them (scenes and tools call it).
    void RefreshReferences();

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void ResolveAll();
    Engine::Input::Action* Resolve(int index) const;
    void EnableResolved();
    void DisableResolved();

    std::array<Engine::Input::Action*, kActionCount> _resolved{};
    bool _duplicate = false;
};

} // namespace QLX::Runtime
