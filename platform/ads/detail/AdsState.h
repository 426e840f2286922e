#pragma once

#include "platform/ads/AdError.h"
#include "platform/ads/AdsStandIn.h"
#include "platform/core/Event.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Engine::Ads::detail
{

// One ad object's state, shared by its handle copies; pending callbacks hold it weakly.
struct AdState
{
    AdFormat Format = AdFormat::Rewarded;
    std::string AdUnitId;
    bool Loading = false;
    bool Ready = false;
    bool Showing = false;
    bool Destroyed = false;
    // Banner.
    BannerPosition Position = BannerPosition::BottomCenter;
    bool DisplayOnLoad = true;
    std::string Placement;
    bool Visible = false;

    Core::Event<> Loaded;
    Core::Event<const AdError&> LoadFailed;
    Core::Event<const AdError&> DisplayFailed;
    Core::Event<> RewardGranted;
    Core::Event<> Closed;
    Core::Event<> Hidden;
    Core::Event<> Dismissed;
    Core::Event<> Displayed;
};

struct Script
{
    AdSdkShape Shape;
    InitOutcome Init = InitOutcome::Succeed;
    std::string InitFailure = "Scripted init failure.";
    std::map<AdFormat, double> FillRate;
    std::map<AdFormat, int> FillCounter;
    double InitDelay = 0.0;
    double LoadDelay = 0.0;
    double ShowDelay = 0.0;
    std::map<AdFormat, ShowOutcome> Outcome;
    std::map<AdFormat, std::string> FailureMessage;
    RewardOrder Order = RewardOrder::RewardThenClose;
    double RewardGap = 0.0;
    std::vector<InterstitialClose> CloseEvents{InterstitialClose::Closed};
    CallbackThread Thread = CallbackThread::Main;
    std::shared_ptr<IAdPresenter> Presenter;

    bool Initialized = false;
    std::vector<AdsStandIn::InitCall> InitCalls;
    std::map<AdFormat, int> Loads;
    std::map<AdFormat, int> Shows;
    std::vector<std::weak_ptr<AdState>> Banners;
};

Script& Ads();

// Runs fn on the main thread after the delay, at the earliest on the next frame.
void After(double seconds, std::function<void()> fn);
// Raises an SDK event on the scripted thread (called from main-thread work).
void Emit(std::function<void()> raise);
// Next load decision for the format under its fill rate.
bool DrawFill(AdFormat format);
// Throws NotSupportedError when the shape lacks the operation.
void Require(bool present, const char* operation);
void JoinWorkers();
// Drops every callback scheduled so far (per-test reset).
void NextGeneration();

} // namespace Engine::Ads::detail
