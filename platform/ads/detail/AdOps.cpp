/*
 * Runs ads through load, show, reward and close, following the script that Ads() returns. LoadAd
 * and the show functions update the shared AdState, schedule the outcome with After, and report it
 * through Emit. Scheduled work holds weak pointers, so it does nothing for an ad whose handles are
 * all gone. A full-screen show goes to the presenter if one is set and to ScriptedShow otherwise;
 * both finish in CloseFullScreen.
 */
#include "platform/ads/detail/AdOps.h"

#include "platform/ads/AdSdk.h"
#include "platform/core/Errors.h"

namespace Engine::Ads::detail
{

namespace
{

// Shapes whose show returns nothing get an empty optional, which callers must not read as a
// refusal.
std::optional<bool> Answer(bool accepted)
{
    if (!Ads().Shape.ShowReturnsBool)
        return std::nullopt;
    return accepted;
}

// Raises an event of a live ad on the scripted thread.
template <class Raise> void EmitFor(const std::weak_ptr<AdState>& weak, Raise raise)
{
    Emit(
        [weak, raise]
        {
            // Destroyed is tested when the event is delivered, so destroying an ad also silences
            // events already waiting.
            if (auto ad = weak.lock(); ad && !ad->Destroyed)
                raise(*ad);
        });
}

void EmitDisplayFailed(const std::weak_ptr<AdState>& weak, AdError error)
{
    EmitFor(weak, [error](AdState& a) { a.DisplayFailed.Raise(error); });
}

void CloseFullScreen(const std::weak_ptr<AdState>& weak)
{
    auto ad = weak.lock();
    if (!ad)
        return;
    // Cleared before the closing event is emitted, so a listener can already show the ad again if
    // it has been reloaded.
    ad->Showing = false;
    if (ad->Format == AdFormat::Rewarded)
    {
        EmitFor(weak, [](AdState& a) { a.Closed.Raise(); });
        return;
    }
    // Copied now, so a later change to the script does not alter this close. The events are raised
    // in list order, and an empty list raises none.
    const std::vector<InterstitialClose> events = Ads().CloseEvents;
    EmitFor(weak,
            [events](AdState& a)
            {
                for (InterstitialClose e : events)
                {
                    if (e == InterstitialClose::Closed)
                        a.Closed.Raise();
                    else if (e == InterstitialClose::Hidden)
                        a.Hidden.Raise();
                    else
                        a.Dismissed.Raise();
                }
            });
}

void Reward(const std::weak_ptr<AdState>& weak)
{
    EmitFor(weak, [](AdState& a) { a.RewardGranted.Raise(); });
}

void Present(const std::shared_ptr<AdState>& ad, const std::string& placement)
{
    std::weak_ptr<AdState> weak = ad;
    // The scheduled call keeps this presenter, so replacing it in the meantime does not redirect a
    // show already accepted.
    auto presenter = Ads().Presenter;
    const AdPresentation presentation{ad->Format, ad->AdUnitId, placement};
    After(0.0,
          [weak, presenter, presentation]
          {
              // The flags sit behind shared pointers because std::function copies its captures; a
              // plain bool would be tracked separately in each copy of the callback. They limit a
              // show to one reward and one close, however often the presenter calls.
              auto rewarded = std::make_shared<bool>(false);
              auto closed = std::make_shared<bool>(false);
              presenter->ShowFullScreen(
                  presentation,
                  [weak, rewarded]
                  {
                      if (*rewarded)
                          return;
                      *rewarded = true;
                      Reward(weak);
                  },
                  [weak, closed]
                  {
                      if (*closed)
                          return;
                      *closed = true;
                      CloseFullScreen(weak);
                  });
          });
}

void ScriptedShow(const std::shared_ptr<AdState>& ad, ShowOutcome outcome)
{
    std::weak_ptr<AdState> weak = ad;
    const Script& s = Ads();
    // Only a rewarded ad with the Completed outcome pays out; other cases that get here just close
    // after ShowDelay.
    const bool reward = ad->Format == AdFormat::Rewarded && outcome == ShowOutcome::Completed;
    if (!reward)
    {
        After(s.ShowDelay, [weak] { CloseFullScreen(weak); });
        return;
    }
    const bool rewardFirst = s.Order == RewardOrder::RewardThenClose;
    // Without a gap both steps share one task, so their order is fixed here and does not depend on
    // how two tasks due at the same time are sorted.
    if (s.RewardGap <= 0.0)
    {
        After(s.ShowDelay,
              [weak, rewardFirst]
              {
                  if (rewardFirst)
                      Reward(weak);
                  CloseFullScreen(weak);
                  if (!rewardFirst)
                      Reward(weak);
              });
        return;
    }
    // With a ShowDelay of 1.0 and a RewardGap of 0.5, RewardThenClose rewards at 1.0 and closes at
    // 1.5; the other order swaps the two.
    After(s.ShowDelay, [weak, rewardFirst] { rewardFirst ? Reward(weak) : CloseFullScreen(weak); });
    After(s.ShowDelay + s.RewardGap, [weak, rewardFirst] { rewardFirst ? CloseFullScreen(weak) : Reward(weak); });
}

void DisplayBanner(const std::shared_ptr<AdState>& ad)
{
    // HideBannerAd reads this flag to decide whether the presenter has anything to remove. It is
    // set, and Displayed is raised, even when no presenter is installed.
    ad->Visible = true;
    if (auto presenter = Ads().Presenter)
        presenter->ShowBanner({AdFormat::Banner, ad->AdUnitId, ad->Placement}, ad->Position);
    EmitFor(ad, [](AdState& a) { a.Displayed.Raise(); });
}

} // namespace

std::shared_ptr<AdState> MakeAd(AdFormat format, std::string adUnitId)
{
    Require(Ads().Shape.Present, "ad objects (the SDK is not present)");
    auto ad = std::make_shared<AdState>();
    ad->Format = format;
    ad->AdUnitId = std::move(adUnitId);
    if (format == AdFormat::Banner)
        Ads().Banners.push_back(ad);
    return ad;
}

void LoadAd(const std::shared_ptr<AdState>& ad)
{
    // Counts calls, including those ignored just below.
    ++Ads().Loads[ad->Format];
    // An ignored call raises no event of its own. A ready banner may load again, while a ready
    // full-screen ad must be shown first.
    if (ad->Destroyed || ad->Loading || (ad->Ready && ad->Format != AdFormat::Banner))
        return;
    ad->Loading = true;
    std::weak_ptr<AdState> weak = ad;
    After(Ads().LoadDelay,
          [weak]
          {
              auto a = weak.lock();
              if (!a || a->Destroyed)
                  return;
              // Cleared before any event goes out, so a LoadFailed listener can call Load() again
              // at once.
              a->Loading = false;
              // Looked up when the load ends, so an SDK initialised during LoadDelay still counts.
              if (!Ads().Initialized)
              {
                  a->Ready = false;
                  EmitFor(weak,
                          [](AdState& x) {
                              x.LoadFailed.Raise(AdError{AdError::NotInitialized, "SDK not initialised."});
                          });
                  return;
              }
              if (!DrawFill(a->Format))
              {
                  a->Ready = false;
                  EmitFor(weak, [](AdState& x) { x.LoadFailed.Raise(AdError{AdError::NoFill, "No fill."}); });
                  return;
              }
              // Set before Loaded is raised, so a listener can show the ad right away.
              a->Ready = true;
              EmitFor(weak, [](AdState& x) { x.Loaded.Raise(); });
              if (a->Format == AdFormat::Banner && a->DisplayOnLoad)
                  DisplayBanner(a);
          });
}

std::optional<bool> ShowFullScreenAd(const std::shared_ptr<AdState>& ad, const std::string& placement)
{
    Script& s = Ads();
    ++s.Shows[ad->Format];
    auto found = s.Outcome.find(ad->Format);
    // A format with no scripted outcome completes normally.
    const ShowOutcome outcome = found == s.Outcome.end() ? ShowOutcome::Completed : found->second;
    // Thrown before any flag changes, so a ready ad stays ready, though the show has been counted.
    if (outcome == ShowOutcome::Throw)
        throw Core::InvalidOperationError("Scripted error inside the ad show.");
    // Answers without raising an event, unlike the not-ready case below, which also sends
    // DisplayFailed.
    if (outcome == ShowOutcome::Refused || ad->Destroyed)
        return Answer(false);
    std::weak_ptr<AdState> weak = ad;
    if (!ad->Ready || ad->Showing)
    {
        After(0.0, [weak] { EmitDisplayFailed(weak, AdError{AdError::NotReady, "Ad not ready."}); });
        return Answer(false);
    }
    // One load pays for one show, and a scripted failure uses it up too.
    ad->Ready = false;
    // Cleared by the close or the failure task. With NoAnswer neither comes, so the ad stays
    // showing and later shows are turned down as not ready, even after another load.
    ad->Showing = true;
    // Scripted failure and silence are handled before the presenter is considered, so they apply
    // even when one is installed.
    if (outcome == ShowOutcome::Failed)
    {
        const std::string message = s.FailureMessage[ad->Format];
        After(s.ShowDelay,
              [weak, message]
              {
                  if (auto a = weak.lock())
                      a->Showing = false;
                  EmitDisplayFailed(weak, AdError{AdError::Scripted, message});
              });
    }
    else if (outcome == ShowOutcome::NoAnswer)
    {
        // Accepted and never heard of again.
    }
    else if (s.Presenter)
        Present(ad, placement);
    else
        ScriptedShow(ad, outcome);
    return Answer(true);
}

std::optional<bool> ShowBannerAd(const std::shared_ptr<AdState>& ad, const std::string& placement)
{
    Script& s = Ads();
    ++s.Shows[AdFormat::Banner];
    if (ad->Destroyed)
        return Answer(false);
    // Stored on the ad because DisplayBanner reads it later, also when a reload displays the
    // banner again.
    ad->Placement = placement;
    std::weak_ptr<AdState> weak = ad;
    auto found = s.Outcome.find(AdFormat::Banner);
    // Tested before readiness, so a scripted failure answers true and then raises DisplayFailed
    // even for a banner that never loaded. The other outcomes are not looked at for banners.
    if (found != s.Outcome.end() && found->second == ShowOutcome::Failed)
    {
        const std::string message = s.FailureMessage[AdFormat::Banner];
        After(s.ShowDelay, [weak, message] { EmitDisplayFailed(weak, AdError{AdError::Scripted, message}); });
        return Answer(true);
    }
    if (!ad->Ready)
    {
        After(0.0, [weak] { EmitDisplayFailed(weak, AdError{AdError::NotReady, "Ad not ready."}); });
        return Answer(false);
    }
    // Ready is left set, so a banner can be hidden and shown again without a new load.
    After(s.ShowDelay,
          [weak]
          {
              if (auto a = weak.lock(); a && !a->Destroyed)
                  DisplayBanner(a);
          });
    return Answer(true);
}

void HideBannerAd(const std::shared_ptr<AdState>& ad, bool destroy)
{
    // Read before the flag is cleared, so the presenter is called only for a banner that was on
    // display; a second hide does not reach it.
    const bool wasVisible = ad->Visible;
    ad->Visible = false;
    // Permanent: pending loads and shows test this flag when they run and then stop, and later
    // calls to Load or Show have no effect beyond being counted.
    if (destroy)
        ad->Destroyed = true;
    if (wasVisible)
        if (auto presenter = Ads().Presenter)
            presenter->HideBanner(ad->AdUnitId);
}

} // namespace Engine::Ads::detail
