#pragma once

#include "framework/records/AppState.h"

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Engine::UI
{
class Button;
class KitPopup;
} // namespace Engine::UI

namespace QLX::Runtime
{
class HUDTimer;
}

namespace QLX::Playground
{

enum class ExitAction : int32_t
{
    GameplayExit = 0,
    QuitApp = 1,
};

enum class PlatformVisibility : int32_t
{
    Any = 0,
    AndroidOnly = 1,
    IosOnly = 2,
};

// One part of the popup template shown only for one action, and only on some platforms.
struct PopupLayoutEntry
{
    Engine::World::Ref<Engine::World::SceneObject> target;
    PlatformVisibility visibility = PlatformVisibility::Any;

    // For the running platform.
    bool IsVisibleFor() const;
    static bool IsVisibleFor(PlatformVisibility visibility, bool android, bool ios, bool editor);

    static const Engine::Core::FieldList& Fields();
};

// Shows the template's parts that belong to the action and the platform.
class ExitPopupLayoutSwitcher : public Engine::World::Component
{
  public:
    std::vector<PopupLayoutEntry> gameplayExitObjects;
    std::vector<PopupLayoutEntry> quitAppObjects;

    void ApplyLayout(ExitAction action);

    static const Engine::Core::FieldList& Fields();
};

// The confirm and cancel logic of one spawned leave popup: confirming leaves the level (or closes the app),
// cancelling resumes what the popup paused. One choice per popup.
class GameplayExitPopup : public Engine::World::Component
{
  public:
    GameplayExitPopup();
    ~GameplayExitPopup() override;

    Engine::World::Ref<Engine::UI::KitPopup> popup;
    Engine::World::Ref<Engine::UI::Button> confirmButton;
    Engine::World::Ref<Engine::UI::Button> cancelButton;
    Engine::World::Ref<Runtime::HUDTimer> timer;
    Engine::World::Ref<Engine::World::Component> interactionController;
    Engine::World::Ref<Engine::World::Component> gameplayInput;
    DIVovoziDozo::SceneFlow::AppState targetState = DIVovoziDozo::SceneFlow::AppState::Home;
    std::string confirmButtonName = "Button - Quit";
    std::string cancelButtonName = "Button - Cancel";
    ExitAction exitAction = ExitAction::GameplayExit;

    // `timerPaused` says whether the opener took a pause of the countdown that this popup gives back on cancel.
    void Configure(Engine::UI::KitPopup* popupInstance, Runtime::HUDTimer* hudTimer,
                   Engine::World::Component* boardInteraction, DIVovoziDozo::SceneFlow::AppState target,
                   bool timerPaused, bool wasInteractionEnabled, Engine::World::Component* input, bool wasInputEnabled,
                   const std::string& confirmName, const std::string& cancelName, ExitAction action);

    void OnConfirm();
    void OnCancel();

    bool CloseTriggered() const { return _closeTriggered; }

    // Where quitting the app ends when the Android activity cannot be reached (tests replace it).
    static void SetApplicationQuit(std::function<void()> quit);

  protected:
    void OnDestroy() override;

  private:
    void WireButtons();
    void ApplyLayout();
    void ResumeLevel();
    void Close();
    void QuitApp();

    bool _resumeTimer = false;
    bool _resumeInteraction = false;
    bool _resumeInput = false;
    bool _shouldResumeOnDestroy = false;
    bool _closeTriggered = false;
};

// The in-level exit button's target: pauses the level and spawns the leave popup under the popup layer.
class GameplayExitPopupOpener : public Engine::World::Component
{
  public:
    GameplayExitPopupOpener();
    ~GameplayExitPopupOpener() override;

    // An inactive object cloned for each popup.
    Engine::World::Ref<Engine::World::SceneObject> popupPrefab;
    Engine::World::Ref<Engine::World::Transform> popupParent;
    std::string popupCanvasName = "CanvasPopUp";
    Engine::World::Ref<Runtime::HUDTimer> timer;
    Engine::World::Ref<Engine::World::Component> interactionController;
    Engine::World::Ref<Engine::World::Component> gameplayInput;
    DIVovoziDozo::SceneFlow::AppState targetState = DIVovoziDozo::SceneFlow::AppState::Home;
    std::string confirmButtonName = "Button - Quit";
    std::string cancelButtonName = "Button - Cancel";

    // The board interaction and the gameplay input live in the board's module; it registers how the first
    // active one of each is found in the scene.
    struct PauseTargetFinders
    {
        std::function<Engine::World::Component*()> interaction;
        std::function<Engine::World::Component*()> input;
    };
    static void SetPauseTargetFinders(PauseTargetFinders finders);

    void OpenPopup();
    Engine::World::SceneObject* ShownInstance() const { return _instance.Get(); }
    Engine::World::Transform* ResolvedParent() const { return _resolvedParent.Get(); }

  protected:
    void OnCreate() override;

  private:
    Engine::World::Transform* ResolveParent();

    Engine::World::Ref<Engine::World::Transform> _resolvedParent;
    Engine::World::Ref<Engine::World::SceneObject> _instance;
};

} // namespace QLX::Playground
