#pragma once

#include "platform/ads/AdFormat.h"
#include "platform/ads/AdSdkShape.h"
#include "platform/ads/BannerPosition.h"
#include "platform/ads/IAdPresenter.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Ads
{

enum class InitOutcome
{
    Succeed,
    Fail,
    NoAnswer
};

// How a full-screen show ends when no presenter decides it.
enum class ShowOutcome
{
    // Rewarded: reward granted and closed; interstitial: its closing events.
    Completed,
    // The viewer closed the ad early: closed without a reward.
    Cancelled,
    // DisplayFailed with the scripted message.
    Failed,
    // Accepted, then nothing ever comes.
    NoAnswer,
    // Show answers false and nothing follows.
    Refused,
    // Show throws InvalidOperationError.
    Throw
};

enum class RewardOrder
{
    RewardThenClose,
    CloseThenReward
};

enum class InterstitialClose
{
    Closed,
    Hidden,
    Dismissed
};

enum class CallbackThread
{
    Main,
    // Events are raised on a worker thread, to exercise the game's own marshalling.
    Worker
};

// Test switches and observations of the ad SDK stand-in. Defaults: SDK present, init succeeds, every load fills,
// shows complete, callbacks on the main thread at the earliest on the next frame.
class AdsStandIn
{
  public:
    // Also publishes the SDK's types by name in that shape (AdSdkSurface).
    static void SetShape(const AdSdkShape& shape);
    static void SetInitOutcome(InitOutcome outcome, std::string failureMessage = "Scripted init failure.");
    // 0..1: the share of loads that fill, spread evenly (0.5 fills every other load, the first one included).
    static void SetFillRate(AdFormat format, double rate);
    static void SetInitDelay(double seconds);
    static void SetLoadDelay(double seconds);
    // Time a full-screen ad stays up before it closes, and a banner before it shows.
    static void SetShowDelay(double seconds);
    static void SetShowOutcome(AdFormat format, ShowOutcome outcome,
                               std::string failureMessage = "Scripted display failure.");
    // Order of a completed rewarded ad's reward and close, with the time between them.
    static void SetRewardOrder(RewardOrder order, double gapSeconds = 0.0);
    static void SetInterstitialCloseEvents(std::vector<InterstitialClose> events);
    static void SetCallbackThread(CallbackThread thread);
    // The window's presenter; none restores the scripted shows.
    static void SetPresenter(std::shared_ptr<IAdPresenter> presenter);

    struct InitCall
    {
        std::string AppKey;
        std::optional<std::string> UserId;
        std::optional<std::vector<AdFormat>> Formats;
    };
    static std::vector<InitCall> InitCalls();
    static int LoadRequests(AdFormat format);
    static int ShowRequests(AdFormat format);

    struct VisibleBanner
    {
        std::string AdUnitId;
        BannerPosition Position = BannerPosition::BottomCenter;
        std::string Placement;
    };
    static std::vector<VisibleBanner> VisibleBanners();

    // Waits until every event raised on a worker thread so far has been delivered.
    static void WaitForCallbacks();

    // Restores the defaults, forgets the SDK's state and handlers, and waits for worker threads.
    static void ResetForTests();
};

} // namespace Engine::Ads
