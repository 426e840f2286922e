#pragma once

#include "framework/records/AppState.h"
#include "platform/assets/AssetRef.h"
#include "platform/core/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routines.h"
#include "platform/engine/TemplateRef.h"

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace DIVovoziDozo
{
class DIVovoziDozoSettings;
namespace UI
{
class SceneTransitionOverlay;
}
} // namespace DIVovoziDozo

namespace DIVovoziDozo::SceneFlow
{

class SceneFlowConfig;
class SceneFlowController;
class SceneReadyEvent;
class SceneTransitionCancelRequestEvent;
class SceneTransitionCompletedEvent;
class SceneTransitionFailedEvent;
class SceneTransitionProgressEvent;
class SceneTransitionRequestEvent;
class SceneTransitionStartedEvent;

// Hosts the app's scene flow: at start it resolves the settings and the flow table, sets up the loading overlay, the
// UI core and localisation, waits for the sign-in, save and audio services (or its time-out) and starts the
// controller. Then it turns requests into transitions (dropping those that arrive too early or while one runs),
// drives the overlay, waits for readiness where a state asks for it (publishing a time-out record when the scene
// never reports), hands the reached state to the screen navigator, lets the controller unload a kept previous
// scene, and shows the optional failure popup.
class SceneFlowBootstrap : public Engine::World::Component
{
  public:
    static constexpr float DefaultReadyTimeoutSeconds = 10.0f;

    SceneFlowBootstrap();
    ~SceneFlowBootstrap() override;

    SceneFlowController& Controller() const { return *_controller; }
    bool IsControllerInitialised() const { return _controllerInitialised; }
    bool IsWaitingForReady() const { return _waitingForReady; }
    UI::SceneTransitionOverlay* Overlay() const;

    // The failure popup's text from its template and the failure's reason.
    static std::string FormatFailureMessage(const std::string& messageTemplate, const std::string& reason);

    // The services the flow waits for before it starts (sign-in, save, audio) belong to modules above this one, so
    // the app's composition names one probe per service at start-up; a probe named again replaces the earlier one.
    // The wait ends early only when probes are named and every one finds its service.
    static void AddRequiredService(std::string name, std::function<bool()> isRegistered);
    // Forgets every probe (per-test reset).
    static void ClearRequiredServices();

    static const Engine::Core::FieldList& Fields();

    Engine::Assets::AssetRef<SceneFlowConfig> _config;
    Engine::Assets::AssetRef<DIVovoziDozoSettings> _settings;
    Engine::World::TemplateRef _overlayPrefab;

  protected:
    void OnStart() override;
    void OnDestroy() override;

  private:
    Engine::World::Routine StartSequence();
    Engine::World::Routine TransitionRoutine(AppState target);
    Engine::World::Routine ReadyWaitRoutine(AppState state, float timeout);
    Engine::World::Routine DeferredUnloadRoutine();

    DIVovoziDozoSettings* ResolveSettings();
    void SetUpOverlay();
    void ApplyOverlayStyle();
    void Subscribe();
    void Unsubscribe();
    bool CoreServicesRegistered() const;
    void StopReadyWait();
    void Finalize(AppState state);

    void OnStarted(const SceneTransitionStartedEvent& e);
    void OnProgress(const SceneTransitionProgressEvent& e);
    void OnCompleted(const SceneTransitionCompletedEvent& e);
    void OnFailed(const SceneTransitionFailedEvent& e);
    void OnRequest(const SceneTransitionRequestEvent& e);
    void OnCancelRequest(const SceneTransitionCancelRequestEvent& e);
    void OnReady(const SceneReadyEvent& e);

    std::shared_ptr<SceneFlowController> _controller;
    Engine::Assets::AssetRef<DIVovoziDozoSettings> _resolvedSettings;
    Engine::Assets::AssetRef<SceneFlowConfig> _resolvedConfig;
    Engine::World::Ref<UI::SceneTransitionOverlay> _overlayInstance;
    bool _eventsSubscribed = false;
    bool _controllerInitialised = false;
    AppState _pendingTargetState = AppState::Bootstrap;
    std::set<AppState> _readyStates;
    bool _waitingForReady = false;
    AppState _waitingReadyState = AppState::Bootstrap;
    Engine::World::RoutineHandle _transitionRoutine;
    Engine::World::RoutineHandle _readyRoutine;
    Engine::World::RoutineHandle _deferredUnloadRoutine;
};

} // namespace DIVovoziDozo::SceneFlow
