/*
 * Draws the presenter's current full-screen ad and sends button presses back to it. Install sets
 * up a frame hook that advances the countdown, opens or refreshes the view, and then syncs the
 * banner strips. The view remembers which ad it was built for and tears itself down once the
 * presenter has no ad or a different one. A static reference tracks the view, so a new one opens
 * only after the old one is really gone.
 */
#include "platform/ads/PlaceholderAdView.h"

#include "platform/ads/AdsStandIn.h"
#include "platform/ads/PlaceholderBannerView.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/FrameHooks.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiBuild.h"

#include <cmath>
#include <optional>
#include <string>

namespace Engine::Ads
{
namespace
{
using Math::Color;
using Math::Vector2;

constexpr Color kBlocker{0.0f, 0.0f, 0.0f, 0.75f};
constexpr Color kPanel{0.12f, 0.14f, 0.20f, 1.0f};
constexpr Color kText{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kClose{0.38f, 0.36f, 0.34f, 1.0f};
constexpr Color kReward{0.18f, 0.50f, 0.28f, 1.0f};
constexpr Vector2 kPanelSize{960.0f, 1500.0f};
// Touch targets well above the 120 px minimum of the reference canvas.
constexpr Vector2 kCloseSize{300.0f, 140.0f};
constexpr Vector2 kRewardSize{520.0f, 150.0f};

// Tracks the view from opening until it is really destroyed, which comes later than the request to
// destroy it. Use Active() to leave out a view that is already on its way out.
World::Ref<PlaceholderAdView>& ActiveRef()
{
    static World::Ref<PlaceholderAdView> active;
    return active;
}

std::optional<World::FrameHookId>& InstalledHook()
{
    static std::optional<World::FrameHookId> hook;
    return hook;
}

// Compares by value, so an ad replaced by one with the same format, unit and placement keeps the
// open view, which then shows the new countdown.
bool SameAd(const AdPresentation& a, const AdPresentation& b)
{
    return a.Format == b.Format && a.AdUnitId == b.AdUnitId && a.Placement == b.Placement;
}

// Whole seconds left, rounded up so "1" shows until the button works; empty once it does.
std::string CountdownText(double seconds)
{
    // The negated comparison also catches NaN, which would otherwise reach the integer cast.
    if (!(seconds > 0.0))
        return "";
    // With 4.2 seconds left this gives "5", and with 0.1 left it gives "1".
    return std::to_string(static_cast<long long>(std::ceil(seconds)));
}

} // namespace

std::shared_ptr<PlaceholderAdPresenter> PlaceholderAdView::Install(double closeDelaySeconds)
{
    // Without this, an earlier hook would keep running beside the new one, and both would drive
    // the same view and banner strips.
    Uninstall();
    auto presenter = std::make_shared<PlaceholderAdPresenter>(closeDelaySeconds);
    AdsStandIn::SetPresenter(presenter);
    // The hook holds a shared pointer, so the presenter lives as long as the hook needs it. The
    // countdown moves first, so the view and its close button show this frame's value.
    InstalledHook() = World::FrameHooks::Add(World::FramePhase::Update,
                                             [presenter]
                                             {
                                                 presenter->Update(World::Time::UnscaledDelta());
                                                 ShowIfNeeded(presenter);
                                                 PlaceholderBannerView::Sync(*presenter);
                                             });
    return presenter;
}

void PlaceholderAdView::Uninstall()
{
    if (auto& hook = InstalledHook())
    {
        World::FrameHooks::Remove(*hook);
        hook.reset();
    }
    PlaceholderBannerView::Remove();
    if (auto* view = ActiveRef().Get())
        view->TearDown();
}

PlaceholderAdView* PlaceholderAdView::Active()
{
    auto* view = ActiveRef().Get();
    // Destruction is deferred, so the reference can still lead to a view that was torn down
    // earlier in the frame. Either the component or its object may be the one marked.
    if (view == nullptr || view->IsPendingDestroy() || view->Object().IsPendingDestroy())
        return nullptr;
    return view;
}

PlaceholderAdView* PlaceholderAdView::ShowIfNeeded(const std::shared_ptr<PlaceholderAdPresenter>& presenter)
{
    if (presenter == nullptr)
        return nullptr;
    if (ActiveRef().Get() != nullptr && Active() == nullptr)
        return nullptr; // the closed view goes at the end of this frame; a following ad opens after it
    if (auto* view = Active())
    {
        // Brought up to date now, whichever runs first this frame: the hook's countdown step or the view's update.
        view->OnUpdate();
        // Asked again because OnUpdate may just have torn the view down; the earlier pointer would
        // then lead to a closing view.
        return Active();
    }
    const auto& ad = presenter->Current();
    if (!ad)
        return nullptr;

    auto& root = UI::CreateOverlayRoot("PlaceholderAd", kSortingOrder);
    auto* view = root.AddComponent<PlaceholderAdView>();
    // The presenter and the ad copy must be in place before the first OnUpdate, which tears down a
    // view that has no presenter or whose ad does not match.
    view->_presenter = presenter;
    view->_shownAd = ad->Ad;
    view->Build(*ad);
    view->Refresh();
    ActiveRef() = view;
    return view;
}

void PlaceholderAdView::Build(const PlaceholderAdPresenter::FullScreenAd& ad)
{
    auto& root = Object();
    UI::AddBlocker(root, kBlocker);

    auto& panel = UI::Place(root, "Panel", {0.5f, 0.5f}, {0.0f, 0.0f}, kPanelSize);
    panel.AddComponent<UI::Image>()->SetColor(kPanel);
    auto& adText = UI::Place(panel, "AdText", {0.5f, 0.5f}, {0.0f, 120.0f}, {800.0f, 300.0f});
    _adLabel = &UI::AddLabel(adText, "Ad", 160.0f, true, kText);
    auto& countdown = UI::Place(panel, "Countdown", {1.0f, 1.0f}, {-340.0f, -100.0f}, {140.0f, 140.0f});
    _countdown = &UI::AddLabel(countdown, "", 64.0f, true, kText);

    auto& close =
        UI::AddButton(panel, "Close", "Close", {1.0f, 1.0f}, {-170.0f, -100.0f}, kCloseSize, kClose, 52.0f, kText);
    close.OnClick().AddListener([this] { CloseAd(); });
    _close = &close;
    // Other formats get no reward button, so _reward stays empty and Refresh skips it.
    if (ad.Ad.Format == AdFormat::Rewarded)
    {
        auto& reward = UI::AddButton(panel, "GrantReward", "Grant reward", {0.5f, 0.0f}, {0.0f, 220.0f}, kRewardSize,
                                     kReward, 52.0f, kText);
        reward.OnClick().AddListener([this] { GrantReward(); });
        _reward = &reward;
    }
}

void PlaceholderAdView::Refresh()
{
    const auto& ad = _presenter->Current();
    if (!ad)
        return;
    if (auto* label = _countdown.Get())
        label->SetText(CountdownText(ad->SecondsUntilClose));
    // Asks the presenter rather than the label text, so the button and Close() follow the same
    // rule.
    if (auto* close = _close.Get())
        close->SetInteractable(_presenter->CanClose());
    if (auto* reward = _reward.Get())
        reward->SetInteractable(!ad->RewardGranted);
}

// Can run twice in a frame, from the component update and from ShowIfNeeded. That does no harm, as
// it reads the presenter's state and does not advance the countdown.
void PlaceholderAdView::OnUpdate()
{
    // Covers the time between TearDown and the actual destruction, when updates and clicks may
    // still arrive.
    if (_done)
        return;
    const auto* ad = _presenter ? &_presenter->Current() : nullptr;
    if (ad == nullptr || !*ad || !SameAd((*ad)->Ad, _shownAd))
    {
        // Closed without this view, or replaced by another ad (which gets its own view next frame).
        TearDown();
        return;
    }
    UI::EnsureEventSystem(Object());
    Refresh();
}

void PlaceholderAdView::CloseAd()
{
    if (_done || _presenter == nullptr || !_presenter->CanClose())
        return;
    // The view is finished before Close() runs the closed callback, so whatever that callback
    // starts no longer meets an active view. The local copy keeps the presenter alive through the
    // call.
    auto presenter = _presenter;
    TearDown();
    presenter->Close();
}

void PlaceholderAdView::GrantReward()
{
    if (_done || _presenter == nullptr)
        return;
    _presenter->GrantReward();
    // Greys out the button at once instead of at the next update.
    Refresh();
}

// Reached from a close click, an update that finds the ad gone, or Uninstall. The pending check
// keeps repeated calls from asking for destruction twice.
void PlaceholderAdView::TearDown()
{
    _done = true;
    if (!Object().IsPendingDestroy())
        World::Destroy(Object());
}

} // namespace Engine::Ads
