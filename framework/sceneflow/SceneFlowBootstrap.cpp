/*
 * Starts the scene flow and links its events to the overlay, the screens and the popups.
 * StartSequence resolves settings and config, prepares overlay, UI and localisation, subscribes to
 * the bus, waits for the required services and then initialises the controller. After that a
 * request event starts a transition, and the started, progress, completed and failed events drive
 * the overlay. A completed transition is finalised at once or, if its state asks for it, when the
 * scene reports ready or a timeout ends. The resolved settings, the pending state and the
 * ready-wait fields are shared by these handlers.
 */
#include "framework/sceneflow/SceneFlowBootstrap.h"

#include "framework/core/DIVovoziDozoSettings.h"
#include "framework/core/EventBus.h"
#include "framework/core/LocalizationBootstrap.h"
#include "framework/records/SceneReadyEvent.h"
#include "framework/records/SceneTransitionCancelRequestEvent.h"
#include "framework/records/SceneTransitionCompletedEvent.h"
#include "framework/records/SceneTransitionFailedEvent.h"
#include "framework/records/SceneTransitionProgressEvent.h"
#include "framework/records/SceneTransitionRequestEvent.h"
#include "framework/records/SceneTransitionStartedEvent.h"
#include "framework/sceneflow/SceneFlowConfig.h"
#include "framework/sceneflow/SceneFlowController.h"
#include "framework/ui/SceneTransitionOverlay.h"
#include "framework/ui/UICoreConfig.h"
#include "framework/ui/UICoreRoot.h"
#include "framework/ui/UIPopupManager.h"
#include "framework/ui/UIScreenNavigator.h"
#include "platform/core/Errors.h"
#include "platform/core/Fields.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "platform/engine/Instantiate.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/engine/Time.h"

#include <utility>
#include <vector>

namespace DIVovoziDozo::SceneFlow
{

using Engine::World::Routine;
using Engine::World::Wait::NextFrame;

namespace
{

struct RequiredService
{
    std::string name;
    std::function<bool()> isRegistered;
};

// A function-local static exists from its first use, so services can be added before any bootstrap
// object is created. The list is shared by all instances.
std::vector<RequiredService>& RequiredServices()
{
    static std::vector<RequiredService> services;
    return services;
}

} // namespace

// Adding a name again replaces its check instead of adding a second one, so the list holds one
// check per name. An empty function is refused before the list is touched, because
// CoreServicesRegistered calls each entry without testing it.
void SceneFlowBootstrap::AddRequiredService(std::string name, std::function<bool()> isRegistered)
{
    if (!isRegistered)
        throw Engine::Core::ArgumentNullError("isRegistered");
    auto& services = RequiredServices();
    for (RequiredService& service : services)
    {
        if (service.name == name)
        {
            service.isRegistered = std::move(isRegistered);
            return;
        }
    }
    services.push_back({std::move(name), std::move(isRegistered)});
}

void SceneFlowBootstrap::ClearRequiredServices()
{
    RequiredServices().clear();
}

SceneFlowBootstrap::SceneFlowBootstrap() : _controller(std::make_shared<SceneFlowController>()) {}

SceneFlowBootstrap::~SceneFlowBootstrap() = default;

const Engine::Core::FieldList& SceneFlowBootstrap::Fields()
{
    using B = SceneFlowBootstrap;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<B>()
                                                    .Add("_config", &B::_config)
                                                    .Add("_settings", &B::_settings)
                                                    .Add("_overlayPrefab", &B::_overlayPrefab);
    return list;
}

UI::SceneTransitionOverlay* SceneFlowBootstrap::Overlay() const
{
    return _overlayInstance.Get();
}

void SceneFlowBootstrap::OnStart()
{
    StartRoutine(StartSequence());
}

void SceneFlowBootstrap::OnDestroy()
{
    Unsubscribe();
}

// The component's own reference wins, then the active settings, then those from the resources. The
// result can be null, and callers check for it.
DIVovoziDozoSettings* SceneFlowBootstrap::ResolveSettings()
{
    if (_settings)
        return _settings.Get();
    if (DIVovoziDozoSettings* active = DIVovoziDozoSettings::Active())
        return active;
    return DIVovoziDozoSettings::LoadFromResources();
}

// An empty list counts as not registered, so StartSequence then waits until its timeout.
bool SceneFlowBootstrap::CoreServicesRegistered() const
{
    const auto& services = RequiredServices();
    if (services.empty())
        return false;
    for (const RequiredService& service : services)
    {
        if (!service.isRegistered())
            return false;
    }
    return true;
}

Routine SceneFlowBootstrap::StartSequence()
{
    _resolvedSettings = ResolveSettings();
    DIVovoziDozoSettings* settings = _resolvedSettings.Get();
    SceneFlowConfig* config = _config.Get();
    if (config == nullptr && settings != nullptr)
        config = settings->SceneFlowConfigOverride();
    _resolvedConfig = config;
    // Ending here leaves the events unsubscribed and _controllerInitialised false, so this object
    // takes no part in any transition.
    if (config == nullptr)
        co_return;

    // Needs _resolvedSettings from above, and comes before Subscribe so that the handlers find the
    // overlay in place.
    SetUpOverlay();
    if (UI::UICoreRoot* root = UI::UICoreRoot::Active(); root != nullptr && settings != nullptr)
        if (UI::UICoreConfig* uiConfig = settings->UiCoreConfig())
            root->Configure(uiConfig);
    if (settings != nullptr && settings->InitializeLocalization())
    {
        auto* localization = GetComponent<LocalizationBootstrap>();
        if (localization == nullptr)
            localization = Object().AddComponent<LocalizationBootstrap>();
        localization->Initialize(settings);
    }
    // Done before the controller is initialised, so that transition events published during
    // initialisation already reach the overlay. Requests are still dropped until
    // _controllerInitialised is set.
    Subscribe();

    const float timeout = config->ServiceInitTimeoutSeconds();
    float waited = 0.0f;
    // Checks once per frame in unscaled time, so a paused game doesn't stretch the wait. With a
    // timeout of 1 s and frames of 0.5 s, waited goes 0, 0.5, 1.0, 1.5 and the loop ends after
    // three frames. Running out of time is not an error: the start goes on without the services.
    while (!CoreServicesRegistered() && waited <= timeout)
    {
        waited += Engine::World::Time::UnscaledDelta();
        co_await NextFrame();
    }

    auto start = _controller->InitializeAsync(config, {});
    co_await start;
    // Only a successful start opens the gate in OnRequest.
    if (start.IsCompletedSuccessfully())
        _controllerInitialised = true;
}

// An overlay that is already active is reused instead of creating a second one. Otherwise the
// settings' prefab goes before the component's own.
void SceneFlowBootstrap::SetUpOverlay()
{
    if (UI::SceneTransitionOverlay* active = UI::SceneTransitionOverlay::Active())
    {
        _overlayInstance = active;
    }
    else
    {
        DIVovoziDozoSettings* settings = _resolvedSettings.Get();
        const Engine::World::Template* prefab = nullptr;
        if (settings != nullptr)
            prefab = settings->SceneTransitionOverlayPrefab().Get();
        if (prefab == nullptr)
            prefab = _overlayPrefab.Get();
        // The flow also runs without an overlay, which is why the handlers test _overlayInstance
        // before using it.
        if (prefab == nullptr)
            return;
        Engine::World::SceneObject& instance = Engine::World::Instantiate(*prefab);
        UI::SceneTransitionOverlay* overlay = UI::SceneTransitionOverlay::Active();
        // The active overlay is preferred, with the component on the new instance's root object as
        // the fallback.
        _overlayInstance = overlay != nullptr ? overlay : instance.GetComponent<UI::SceneTransitionOverlay>();
    }
    ApplyOverlayStyle();
}

void SceneFlowBootstrap::ApplyOverlayStyle()
{
    if (!_overlayInstance)
        return;
    DIVovoziDozoSettings* settings = _resolvedSettings.Get();
    _overlayInstance->ApplyStyle(settings != nullptr ? &settings->SceneTransitionOverlayStyle() : nullptr);
}

// The flag makes a repeated call harmless. Each event added here needs its counterpart in
// Unsubscribe, or the bus would keep a handler of a destroyed object.
void SceneFlowBootstrap::Subscribe()
{
    if (_eventsSubscribed)
        return;
    _eventsSubscribed = true;
    EventBus::Subscribe<SceneTransitionStartedEvent>(this, &SceneFlowBootstrap::OnStarted);
    EventBus::Subscribe<SceneTransitionProgressEvent>(this, &SceneFlowBootstrap::OnProgress);
    EventBus::Subscribe<SceneTransitionCompletedEvent>(this, &SceneFlowBootstrap::OnCompleted);
    EventBus::Subscribe<SceneTransitionFailedEvent>(this, &SceneFlowBootstrap::OnFailed);
    EventBus::Subscribe<SceneTransitionRequestEvent>(this, &SceneFlowBootstrap::OnRequest);
    EventBus::Subscribe<SceneTransitionCancelRequestEvent>(this, &SceneFlowBootstrap::OnCancelRequest);
    EventBus::Subscribe<SceneReadyEvent>(this, &SceneFlowBootstrap::OnReady);
}

void SceneFlowBootstrap::Unsubscribe()
{
    if (!_eventsSubscribed)
        return;
    _eventsSubscribed = false;
    EventBus::Unsubscribe<SceneTransitionStartedEvent>(this, &SceneFlowBootstrap::OnStarted);
    EventBus::Unsubscribe<SceneTransitionProgressEvent>(this, &SceneFlowBootstrap::OnProgress);
    EventBus::Unsubscribe<SceneTransitionCompletedEvent>(this, &SceneFlowBootstrap::OnCompleted);
    EventBus::Unsubscribe<SceneTransitionFailedEvent>(this, &SceneFlowBootstrap::OnFailed);
    EventBus::Unsubscribe<SceneTransitionRequestEvent>(this, &SceneFlowBootstrap::OnRequest);
    EventBus::Unsubscribe<SceneTransitionCancelRequestEvent>(this, &SceneFlowBootstrap::OnCancelRequest);
    EventBus::Unsubscribe<SceneReadyEvent>(this, &SceneFlowBootstrap::OnReady);
}

// Requests that come before the controller is initialised or during a transition are dropped, not
// queued.
void SceneFlowBootstrap::OnRequest(const SceneTransitionRequestEvent& e)
{
    if (!_controllerInitialised || _controller->IsTransitioning())
        return;
    // The old routine polls once per frame, so it may still be waiting for its next frame although
    // the controller has already finished.
    if (_transitionRoutine.IsValid())
        StopRoutine(_transitionRoutine);
    // Set before the routine starts, so that a cancel request naming this target is accepted even
    // before OnStarted runs.
    _pendingTargetState = e.TargetState();
    _transitionRoutine = StartRoutine(TransitionRoutine(e.TargetState()));
}

// Holds the task until it completes, then clears the handle so that OnRequest has nothing to stop.
Routine SceneFlowBootstrap::TransitionRoutine(AppState target)
{
    // The outcome reaches the host as a completed or failed record.
    auto task = _controller->GoToAsync(target, {});
    while (!task.IsCompleted())
        co_await NextFrame();
    _transitionRoutine = {};
}

void SceneFlowBootstrap::OnStarted(const SceneTransitionStartedEvent& e)
{
    // A ready wait left from the previous transition must not finalise its old state in the middle
    // of this one.
    StopReadyWait();
    // Forgets readiness from an earlier visit to the state; otherwise OnCompleted would skip the
    // wait for the newly loaded scene.
    _readyStates.erase(e.To());
    _pendingTargetState = e.To();
    if (!_overlayInstance)
        return;
    if (!e.UseOverlay())
    {
        // Removes an overlay that may still be visible from an earlier transition.
        _overlayInstance->HideImmediate();
        return;
    }
    if (!_resolvedSettings)
        _resolvedSettings = ResolveSettings();
    ApplyOverlayStyle();
    _overlayInstance->Show(e.To(), e.SceneName().empty() ? AppStateName(e.To()) : e.SceneName(), e.AllowCancel());
}

void SceneFlowBootstrap::OnProgress(const SceneTransitionProgressEvent& e)
{
    if (_overlayInstance)
        _overlayInstance->SetProgress(e.Progress());
}

// Readiness can be reported before or after completion. If it came first, the state is already in
// _readyStates and finalising happens here; if not, a timed wait begins and OnReady or
// ReadyWaitRoutine finalises.
void SceneFlowBootstrap::OnCompleted(const SceneTransitionCompletedEvent& e)
{
    const SceneFlowStateDefinition* definition = _resolvedConfig ? _resolvedConfig->FindState(e.To()) : nullptr;
    if (definition != nullptr && definition->waitForSceneReady && _readyStates.count(e.To()) == 0)
    {
        // Zero and negative values select the default: -2 is raised to 0 and then replaced by
        // DefaultReadyTimeoutSeconds, while 3 stays 3.
        float timeout = std::max(0.0f, definition->readyTimeoutSeconds);
        if (timeout == 0.0f)
            timeout = DefaultReadyTimeoutSeconds;
        StopReadyWait();
        _waitingForReady = true;
        _waitingReadyState = e.To();
        _readyRoutine = StartRoutine(ReadyWaitRoutine(e.To(), timeout));
        return;
    }
    Finalize(e.To());
}

Routine SceneFlowBootstrap::ReadyWaitRoutine(AppState state, float timeout)
{
    co_await Engine::World::Wait::RealSeconds(timeout);
    // The routine is running now, so its handle is cleared to keep StopReadyWait from stopping it
    // midway.
    _readyRoutine = {};
    if (!_waitingForReady || _waitingReadyState != state)
        co_return;
    // Cleared before publishing, because OnReady receives this event too. With the flag down it
    // only records the state, so Finalize runs once, from here.
    _waitingForReady = false;
    EventBus::Publish(SceneReadyEvent(state, true));
    Finalize(state);
}

void SceneFlowBootstrap::OnReady(const SceneReadyEvent& e)
{
    // Recorded even when nobody is waiting, so that a later OnCompleted for this state doesn't
    // wait.
    _readyStates.insert(e.State());
    if (_waitingForReady && _waitingReadyState == e.State())
    {
        StopReadyWait();
        Finalize(e.State());
    }
}

// Can be called with no wait running. Clearing the flag as well as the handle makes a late ready
// event a mere record.
void SceneFlowBootstrap::StopReadyWait()
{
    if (_readyRoutine.IsValid())
        StopRoutine(_readyRoutine);
    _readyRoutine = {};
    _waitingForReady = false;
}

// The common end of a successful transition, reached directly, by the ready event or by the
// timeout. It hides the overlay, brings the UI screens to the new state and only then asks the
// controller to unload a previous scene it had kept.
void SceneFlowBootstrap::Finalize(AppState state)
{
    if (_overlayInstance)
        _overlayInstance->Hide();
    _pendingTargetState = state;
    if (UI::UICoreRoot* root = UI::UICoreRoot::Active())
        if (UI::UIScreenNavigator* navigator = root->Navigator())
            navigator->ApplySceneState(state);
    // Only one unload routine is tracked, so one from an earlier transition is stopped before its
    // handle is overwritten.
    if (_deferredUnloadRoutine.IsValid())
        StopRoutine(_deferredUnloadRoutine);
    _deferredUnloadRoutine = StartRoutine(DeferredUnloadRoutine());
}

Routine SceneFlowBootstrap::DeferredUnloadRoutine()
{
    auto task = _controller->TryUnloadDeferredPreviousSceneAsync({});
    while (!task.IsCompleted())
        co_await NextFrame();
    _deferredUnloadRoutine = {};
}

void SceneFlowBootstrap::OnCancelRequest(const SceneTransitionCancelRequestEvent& e)
{
    if (!_controller->IsTransitioning())
        return;
    // Bootstrap as the target serves as a wildcard that cancels whatever is running. Any other
    // target must equal the pending one, so a late request for an earlier target can't cancel the
    // current transition.
    if (e.TargetState() != AppState::Bootstrap && e.TargetState() != _pendingTargetState)
        return;
    _controller->CancelActiveTransition();
}

// Hides the overlay in every case; the popup is optional and needs settings, an active UI root
// with a popup manager, and a prefab. A cancellation shows it only if both AutoShowPopup and
// ShowOnCancellation are on.
void SceneFlowBootstrap::OnFailed(const SceneTransitionFailedEvent& e)
{
    StopReadyWait();
    if (_overlayInstance)
        _overlayInstance->Hide();
    DIVovoziDozoSettings* settings = _resolvedSettings.Get();
    if (settings == nullptr)
        return;
    const SceneTransitionFailureUiSettings& failure = settings->SceneTransitionFailureUi();
    if (!failure.AutoShowPopup() || (e.IsCancellation() && !failure.ShowOnCancellation()))
        return;
    UI::UICoreRoot* root = UI::UICoreRoot::Active();
    UI::UIPopupManager* popups = root != nullptr ? root->PopupManager() : nullptr;
    const Engine::World::Template* prefab = failure.FailurePopupPrefab().Get();
    if (popups == nullptr || prefab == nullptr)
        return;
    std::string messageTemplate = e.IsCancellation() ? failure.CancelledMessage() : failure.GenericErrorMessage();
    if (Engine::Core::Strings::IsNullOrWhiteSpace(messageTemplate))
        messageTemplate = e.IsCancellation() ? "Loading cancelled." : "Unable to load the requested scene.";
    // The popup's answer comes after this handler may have returned, so the callback captures
    // plain copies and not the event or the settings.
    const AppState from = e.From();
    const AppState to = e.To();
    const bool cancelled = e.IsCancellation();
    const bool retry = failure.RetryOnConfirm();
    const AppState fallback = failure.FallbackState();
    popups->ShowPopup(prefab, FormatFailureMessage(messageTemplate, e.Reason()),
                      [from, to, cancelled, retry, fallback](UI::UIPopupResult result)
                      {
                          // Confirming a real failure with retry on requests the same target
                          // again. Any other answer, or confirming a cancellation, goes to the
                          // fallback state, unless the transition started from that state, in
                          // which case nothing is requested.
                          if (result == UI::UIPopupResult::Confirm && !cancelled && retry)
                              EventBus::Publish(SceneTransitionRequestEvent(to));
                          else if (fallback != from)
                              EventBus::Publish(SceneTransitionRequestEvent(fallback));
                      });
}

// Tries "{reason}" in any letter case first, then "{0}", and otherwise appends the reason. With
// the reason "timeout", "Failed: {Reason}" gives "Failed: timeout", while plain "Failed" gets a
// blank line and "Details: timeout". An empty reason returns the template unchanged.
std::string SceneFlowBootstrap::FormatFailureMessage(const std::string& messageTemplate, const std::string& reason)
{
    using namespace Engine::Core;
    if (reason.empty())
        return messageTemplate;
    if (Strings::IndexOf(messageTemplate, "{reason}", StringComparison::OrdinalIgnoreCase) >= 0)
        return Strings::Replace(messageTemplate, "{reason}", reason, StringComparison::OrdinalIgnoreCase);
    if (messageTemplate.find("{0}") != std::string::npos)
    {
        // A stray brace elsewhere in the template can make Format throw; the catch lets control
        // fall through to the appended form below.
        try
        {
            return Format(messageTemplate, reason);
        }
        catch (const FormatError&)
        {
            // A template that is not a valid pattern still gives a message.
        }
    }
    return messageTemplate + "\n\nDetails: " + reason;
}

} // namespace DIVovoziDozo::SceneFlow
