#pragma once

#include "framework/services/ads/AdsShowResult.h"
#include "platform/core/Event.h"
#include "platform/engine/CancellationTokenSource.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Task.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiEvent.h"

#include <memory>
#include <optional>
#include <string>

namespace Engine::Core
{
class FieldList;
}

namespace DIVovoziDozo::Services::Ads
{
class IAdsService;
}

namespace QLX::Playground
{

// Turns a button into "watch an ad": a click (or RequestShow) shows one rewarded ad through the registered ads
// service, with the button non-interactive meanwhile, and reports the start, the outcome and the end both as code
// events and as authored events. One show per button at a time; every outcome, errors included, reaches the
// listeners as a result, and ShowFinished always fires so a screen can restore its controls. Main thread.
class RewardedAdButton : public Engine::World::Component
{
  public:
    using AdsShowResult = DIVovoziDozo::Services::Ads::AdsShowResult;
    using AdsShowStatus = DIVovoziDozo::Services::Ads::AdsShowStatus;

    static constexpr const char* DefaultPlacementName = "zqtm_android_rewarded";
    static constexpr const char* DefaultPlacementNameIos = "zqtm_ios_rewarded";

    // Does nothing while a show runs; otherwise starts one (not awaited).
    void RequestShow();
    void CancelCurrentRequest();
    // The platform's placement, trimmed; none when blank (the service's default).
    std::optional<std::string> ResolvePlacementName() const;
    Engine::World::Task<std::shared_ptr<DIVovoziDozo::Services::Ads::IAdsService>>
    ResolveAdsServiceAsync(Engine::World::CancellationToken token);
    Engine::World::Task<AdsShowResult> TryShowRewardedAsync(Engine::World::CancellationToken token);
    void DispatchResult(const AdsShowResult& result);
    bool IsShowInFlight() const { return _showInFlight; }
    Engine::UI::Button* TargetButton() const { return targetButton.Get(); }

    static const Engine::Core::FieldList& Fields();

    // Settings; an empty target means the button on this object.
    Engine::World::Ref<Engine::UI::Button> targetButton;
    bool bindOnEnable = true;
    bool disableButtonWhileShowing = true;
    std::string placementName = DefaultPlacementName;
    std::string placementNameIos = DefaultPlacementNameIos;
    bool checkReadyBeforeShow = false;
    float resolveServiceTimeoutSeconds = 12.0f;
    bool verboseLogs = false;

    // Authored events.
    Engine::UI::UiEvent<> onStarted;
    Engine::UI::UiEvent<> onRewardGranted;
    Engine::UI::UiEvent<> onCancelled;
    Engine::UI::UiEvent<> onUnavailable;
    Engine::UI::UiEvent<> onFailed;
    Engine::UI::UiEvent<> onFinished;
    Engine::UI::UiEvent<AdsShowStatus> onStatus;
    Engine::UI::UiEvent<std::string> onMessage;

    // Code events, in the order one show raises them: ShowStarted, ShowCompleted, RewardGranted (Completed only),
    // ShowFinished.
    Engine::Core::Event<> ShowStarted;
    Engine::Core::Event<> ShowFinished;
    Engine::Core::Event<> RewardGranted;
    Engine::Core::Event<const AdsShowResult&> ShowCompleted;

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    Engine::World::Task<> ShowAsync(Engine::World::CancellationToken token);
    void FinishShow(bool buttonChanged);

    std::optional<Engine::World::CancellationTokenSource> _showCts;
    bool _showInFlight = false;
    bool _buttonWasInteractable = false;
};

} // namespace QLX::Playground
