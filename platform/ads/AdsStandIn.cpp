/*
 * Sets and reads the one script object that the ad SDK works from. The setters overwrite fields of
 * detail::Ads() and the queries return copies of what it recorded. Changing the shape or resetting
 * also republishes the types by name, which keeps the direct and the named view in step.
 */
#include "platform/ads/AdsStandIn.h"

#include "platform/ads/AdSdk.h"
#include "platform/ads/AdSdkSurface.h"
#include "platform/ads/detail/AdsState.h"

namespace Engine::Ads
{

void AdsStandIn::SetShape(const AdSdkShape& shape)
{
    detail::Ads().Shape = shape;
    // Publish reads the shape back from the script, so the new one has to be stored first.
    AdSdkSurface::Publish();
}

void AdsStandIn::SetInitOutcome(InitOutcome outcome, std::string failureMessage)
{
    detail::Ads().Init = outcome;
    detail::Ads().InitFailure = std::move(failureMessage);
}

void AdsStandIn::SetFillRate(AdFormat format, double rate)
{
    detail::Ads().FillRate[format] = rate;
    // Restarting the counter begins the spread anew, so loads made under an earlier rate do not
    // shift which ones fill.
    detail::Ads().FillCounter[format] = 0;
}

void AdsStandIn::SetInitDelay(double seconds)
{
    detail::Ads().InitDelay = seconds;
}

void AdsStandIn::SetLoadDelay(double seconds)
{
    detail::Ads().LoadDelay = seconds;
}

void AdsStandIn::SetShowDelay(double seconds)
{
    detail::Ads().ShowDelay = seconds;
}

void AdsStandIn::SetShowOutcome(AdFormat format, ShowOutcome outcome, std::string failureMessage)
{
    detail::Ads().Outcome[format] = outcome;
    detail::Ads().FailureMessage[format] = std::move(failureMessage);
}

void AdsStandIn::SetRewardOrder(RewardOrder order, double gapSeconds)
{
    detail::Ads().Order = order;
    detail::Ads().RewardGap = gapSeconds;
}

void AdsStandIn::SetInterstitialCloseEvents(std::vector<InterstitialClose> events)
{
    detail::Ads().CloseEvents = std::move(events);
}

void AdsStandIn::SetCallbackThread(CallbackThread thread)
{
    detail::Ads().Thread = thread;
}

void AdsStandIn::SetPresenter(std::shared_ptr<IAdPresenter> presenter)
{
    detail::Ads().Presenter = std::move(presenter);
}

std::vector<AdsStandIn::InitCall> AdsStandIn::InitCalls()
{
    return detail::Ads().InitCalls;
}

int AdsStandIn::LoadRequests(AdFormat format)
{
    return detail::Ads().Loads[format];
}

int AdsStandIn::ShowRequests(AdFormat format)
{
    return detail::Ads().Shows[format];
}

std::vector<AdsStandIn::VisibleBanner> AdsStandIn::VisibleBanners()
{
    std::vector<VisibleBanner> visible;
    // The list holds weak references, so a banner whose record is gone is skipped, as is a hidden
    // or destroyed one.
    for (const auto& weak : detail::Ads().Banners)
        if (auto b = weak.lock(); b && b->Visible && !b->Destroyed)
            visible.push_back({b->AdUnitId, b->Position, b->Placement});
    return visible;
}

void AdsStandIn::WaitForCallbacks()
{
    detail::JoinWorkers();
}

void AdsStandIn::ResetForTests()
{
    // Joined first, since a worker still running could touch the state and events that are
    // replaced below.
    detail::JoinWorkers();
    detail::NextGeneration();
    detail::Ads() = detail::Script{};
    // The two events are static members outside the script object, so replacing that object leaves
    // their handlers attached.
    AdSdk::InitSucceeded.Clear();
    AdSdk::InitFailed.Clear();
    // Comes after the assignment, because only then is the default shape in place to be published.
    AdSdkSurface::Publish();
}

} // namespace Engine::Ads
