#pragma once

#include "platform/ads/PlaceholderAdPresenter.h"
#include "platform/engine/Ref.h"
#include "platform/ui/UiComponent.h"

#include <memory>

namespace Engine::UI
{
class Button;
class TextLabel;
} // namespace Engine::UI

namespace Engine::Ads
{

// The window's placeholder for a full-screen ad: on its own overlay canvas in the persistent scene, a dimmed
// blocker and a panel saying "Ad" with the seconds left before it may close, a close button that becomes
// interactable once the countdown has run, and on rewarded ads a "Grant reward" button. Its buttons go to the
// presenter; once the ad is closed the view destroys itself.
class PlaceholderAdView : public UI::UiComponent
{
  public:
    // Above every game canvas and the purchase dialog's.
    static constexpr int kSortingOrder = 30100;

    // For the windowed game: makes a presenter with this countdown, hands it to the ads stand-in and adds the frame
    // hook that advances the countdown by the unscaled frame time and opens a view whenever an ad is up.
    // Installing again replaces the earlier hook.
    static std::shared_ptr<PlaceholderAdPresenter> Install(double closeDelaySeconds = 5.0);
    static void Uninstall();

    // Opens a view for the presenter's current ad unless one is already up; the open view otherwise.
    static PlaceholderAdView* ShowIfNeeded(const std::shared_ptr<PlaceholderAdPresenter>& presenter);
    static PlaceholderAdView* Active();

    UI::Button* CloseButton() const { return _close.Get(); }
    // Only on rewarded ads.
    UI::Button* RewardButton() const { return _reward.Get(); }
    UI::TextLabel* AdLabel() const { return _adLabel.Get(); }
    UI::TextLabel* CountdownLabel() const { return _countdown.Get(); }

  protected:
    void OnUpdate() override;

  private:
    void Build(const PlaceholderAdPresenter::FullScreenAd& ad);
    void Refresh();
    void CloseAd();
    void GrantReward();
    void TearDown();

    std::shared_ptr<PlaceholderAdPresenter> _presenter;
    AdPresentation _shownAd;
    bool _done = false;
    World::Ref<UI::Button> _close;
    World::Ref<UI::Button> _reward;
    World::Ref<UI::TextLabel> _adLabel;
    World::Ref<UI::TextLabel> _countdown;
};

} // namespace Engine::Ads
