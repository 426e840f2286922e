#pragma once

#include "framework/services/ads/AdsShowResult.h"
#include "platform/core/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/UiEvent.h"

#include <string>

namespace Engine::Core
{
class FieldList;
}

namespace QLX::Playground
{

class RewardedAdButton;

// What game code listens to for a watched rewarded ad: between one show's ShowStarted and ShowFinished, Authorized
// fires at most once, and only when the ad reported its reward (a Completed result). A successful show reads
// ShowStarted, ShowCompleted, Authorized, ShowFinished; an unsuccessful one ShowStarted, onDenied, ShowCompleted,
// ShowFinished. Sits beside the RewardedAdButton it wraps. Main thread.
class RewardedGateButton : public Engine::World::Component
{
  public:
    using AdsShowResult = DIVovoziDozo::Services::Ads::AdsShowResult;
    using AdsShowStatus = DIVovoziDozo::Services::Ads::AdsShowStatus;

    bool IsConfigured() const;
    RewardedAdButton* Button() const { return rewardedAdButton.Get(); }
    // Takes the RewardedAdButton on this object when none is set and auto-resolve is on.
    void ResolveRewardedButton();
    void EnsureSubscribed();
    void RemoveSubscriptions();
    bool IsSubscribed() const { return _subscribed; }

    static const Engine::Core::FieldList& Fields();

    // Settings.
    Engine::World::Ref<RewardedAdButton> rewardedAdButton;
    bool autoResolveRewardedButton = true;
    bool verboseLogs = false;

    // Authored events.
    Engine::UI::UiEvent<> onStarted;
    Engine::UI::UiEvent<> onAuthorized;
    Engine::UI::UiEvent<> onDenied;
    Engine::UI::UiEvent<> onFinished;
    Engine::UI::UiEvent<AdsShowStatus> onStatus;
    Engine::UI::UiEvent<std::string> onMessage;

    // Code events.
    Engine::Core::Event<> ShowStarted;
    Engine::Core::Event<> Authorized;
    Engine::Core::Event<> ShowFinished;
    Engine::Core::Event<const AdsShowResult&> ShowCompleted;

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void HandleShowStarted();
    void HandleRewardGranted();
    void HandleShowCompleted(const AdsShowResult& result);
    void HandleShowFinished();

    bool _subscribed = false;
    // The once-per-show latch.
    bool _rewardGrantedForCurrentShow = false;
    // The button the handlers are attached to, so they come off it even after the setting changed.
    Engine::World::Ref<RewardedAdButton> _subscribedButton;
};

} // namespace QLX::Playground
