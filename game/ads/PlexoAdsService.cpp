/*
 * Turns the event-driven Plexo SDK into awaitable shows for rewarded, interstitial and banner ads.
 * Each show first makes sure of the initialisation, takes the gate of its own format, creates a
 * completion, asks the SDK to show and then waits for the completion, the time-out or the token.
 * SDK events come back through Marshal to the main thread, where the handlers update the ready
 * flags and resolve the waiting completion. Full-screen shows also hold a reference on the input
 * blocker, which every way out of the show has to give back. The SDK is reached through the
 * binding by type and event names.
 */
#include "game/ads/PlexoAdsService.h"

#include "game/ads/AdsVantorInputBlocker.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Tasks.h"

#include <exception>
#include <utility>

namespace QLX::Playground
{

namespace
{

using DIVovoziDozo::Services::Ads::AdsShowResult;
using Engine::World::CancellationToken;
using Engine::World::CancellationTokenSource;
using Engine::World::Task;
namespace Strings = Engine::Core::Strings;

// Gives the permit back however the holder leaves.
struct GateHold
{
    explicit GateHold(Engine::World::AsyncSemaphore& gate) : _gate(&gate) {}
    // A copy would release the same permit twice.
    GateHold(const GateHold&) = delete;
    GateHold& operator=(const GateHold&) = delete;
    ~GateHold() { _gate->Release(); }

  private:
    Engine::World::AsyncSemaphore* _gate;
};

// Waits for the task, or for the time-out, which the token also ends; the caller tells which from the task and
// the token.
Task<> WaitOrTimeout(Task<> task, int milliseconds, CancellationToken token)
{
    // Linked to the caller's token, so that either the caller or the end of this wait can stop the
    // delay.
    CancellationTokenSource delayCts = CancellationTokenSource::CreateLinked(token);
    Task<> delay = Engine::World::Delay(milliseconds, delayCts.Token());
    co_await Engine::World::WhenAny(task, delay);
    // When the task wins, the timer would otherwise run on to its full length.
    delayCts.Cancel();
    delayCts.Dispose();
}

AdsShowResult FailedWith(std::string message)
{
    return AdsShowResult(DIVovoziDozo::Services::Ads::AdsShowStatus::Failed, std::move(message));
}

bool IsBlank(const std::string& text)
{
    return Strings::IsNullOrWhiteSpace(text);
}

std::string OrDefault(const std::string& placementId, const std::string& fallback)
{
    // Text of blanks alone also takes the fallback; other text is passed on as it is, without
    // trimming.
    return IsBlank(placementId) ? fallback : placementId;
}

std::function<void()>& HandlerObserver()
{
    static std::function<void()> observer;
    return observer;
}

} // namespace

void PlexoAdsService::SetHandlerObserverForTests(std::function<void()> observer)
{
    HandlerObserver() = std::move(observer);
}

// The binding is built from the member because the parameter has already been moved from. This
// needs _settings to be declared ahead of _binding in the class.
PlexoAdsService::PlexoAdsService(PlexoAdsSettings settings) : _settings(std::move(settings)), _binding(_settings) {}

// Each flag stands for one counted reference, so with both set two releases are due.
PlexoAdsService::~PlexoAdsService()
{
    // A show still holding the input block must not leave the game without input.
    if (_rewardedInputBlocked)
        AdsVantorInputBlocker::Release();
    if (_interstitialInputBlocked)
        AdsVantorInputBlocker::Release();
}

std::string PlexoAdsService::ProviderName() const
{
    return "Plexo";
}

bool PlexoAdsService::IsAvailable() const
{
    // One unit id beside the app id is enough. A service set up for banners alone is therefore
    // available, and each show has to check its own format as well.
    return !IsBlank(_settings.AppId) &&
           (!IsBlank(_settings.RewardedAdUnitId) || !IsBlank(_settings.InterstitialAdUnitId) ||
            !IsBlank(_settings.BannerAdUnitId));
}

bool PlexoAdsService::IsBannerVisible() const
{
    return _bannerVisible;
}

bool PlexoAdsService::CanShowRewarded(const std::string&)
{
    // False until the initialisation has created the ad object. The placement is not looked at,
    // since one rewarded object serves all placements.
    return IsAvailable() && _rewardedAd && _binding.TryQueryReady(_rewardedAd, _rewardedReady);
}

bool PlexoAdsService::CanShowInterstitial(const std::string&)
{
    return IsAvailable() && _interstitialAd && _binding.TryQueryReady(_interstitialAd, _interstitialReady);
}

bool PlexoAdsService::CanShowBanner(const std::string&) const
{
    // Asks for no ad object, unlike the full-screen formats: the banner is created during the show
    // itself.
    return IsAvailable() && !IsBlank(_settings.BannerAdUnitId);
}

// ---- Initialisation ----

Task<> PlexoAdsService::InitializeAsync(CancellationToken token)
{
    // The flag means "finished trying", not "working": a missing SDK type or an error sets it too,
    // and later calls then return at once.
    if (_isInitialized)
        return Task<>::CompletedTask();
    if (!IsAvailable())
    {
        // Without the needed ids the SDK is never touched.
        _isInitialized = true;
        return Task<>::CompletedTask();
    }
    return RunInitializationAsync(token);
}

Task<> PlexoAdsService::RunInitializationAsync(CancellationToken token)
{
    // Keeps the service alive while the coroutine is suspended. It is declared before the gate
    // hold, so it is destroyed after it and the gate still exists when the permit goes back.
    auto self = weak_from_this().lock();
    co_await _initializeGate.WaitAsync(token);
    GateHold hold(_initializeGate);
    // Callers that arrived together wait at the gate; those that come second find the work done.
    if (_isInitialized)
        co_return;
    try
    {
        PlexoSdkBinding::Type entry = _binding.ResolveType(PlexoSdkBinding::EntryTypeName);
        if (!entry)
        {
            Engine::Core::Log::Warning("[ADS] Plexo runtime type not found. Ads disabled.");
            _isInitialized = true;
            co_return;
        }
        // The events are attached and the completion is made before the SDK starts, so an answer
        // raised during the start call is not lost.
        HookInitEvents(entry);
        _initCompletion.emplace();
        Task<bool> initialized = _initCompletion->Task();
        // When the start call returns false no event is waited for; the completion is set at once
        // and the ad objects are still created below.
        if (!_binding.TryInitializePlexoSdk(entry))
            _initCompletion->TrySetResult(true);
        co_await WaitOrTimeout(initialized, InitializeTimeoutMilliseconds, token);
        // An unfinished task means time-out or cancellation. Cancellation throws here, before any
        // ad object exists, so a new attempt starts from a clean state. A time-out, like a
        // reported failure, goes on and creates the ads, as the SDK may still come up later.
        if (!initialized.IsCompleted())
            token.ThrowIfCancellationRequested();
        else if (!initialized.Result())
            Engine::Core::Log::Warning("[ADS] Plexo init failed. Ads may be unavailable.");

        _rewardedAd = _binding.CreateAdInstance(PlexoSdkBinding::RewardedTypeName, _settings.RewardedAdUnitId);
        _interstitialAd =
            _binding.CreateAdInstance(PlexoSdkBinding::InterstitialTypeName, _settings.InterstitialAdUnitId);
        // Handlers go on before the first load, or a quick Loaded event would be missed.
        HookRewardedEvents(_rewardedAd);
        HookInterstitialEvents(_interstitialAd);
        _binding.TryLoad(_rewardedAd);
        _binding.TryLoad(_interstitialAd);
        _isInitialized = true;
        Verbose("[ADS] Plexo ads initialized.");
    }
    catch (const Engine::Core::OperationCanceledError&)
    {
        // Not initialised: a later call starts again.
        throw;
    }
    catch (const std::exception& error)
    {
        // Counts as initialised, so the error is not repeated at each show; an ad object that was
        // not created makes its show answer "unavailable".
        Engine::Core::Log::Warning(std::string("[ADS] Initialize failed: ") + error.what());
        _isInitialized = true;
    }
}

void PlexoAdsService::HookInitEvents(const PlexoSdkBinding::Type& plexoType)
{
    // A cancelled initialisation that starts again keeps the handlers it attached the first time.
    if (_initEventsHooked)
        return;
    _initEventsHooked = true;
    // An empty target together with the type subscribes to events of the type itself. They carry
    // object id 0, which IsCurrentObject lets through.
    const PlexoSdkBinding::AdObject none;
    _binding.TrySubscribeEvent(none, plexoType, PlexoSdkBinding::InitSucceededEvent,
                               Marshal(&PlexoAdsService::OnInitSucceeded, 0));
    _binding.TrySubscribeEvent(none, plexoType, PlexoSdkBinding::InitFailedEvent,
                               Marshal(&PlexoAdsService::OnInitFailed, 0));
}

void PlexoAdsService::OnInitSucceeded(const Arguments&)
{
    // Read through the member, so handlers attached in a cancelled attempt complete the completion
    // of the later one.
    if (_initCompletion)
        _initCompletion->TrySetResult(true);
    Verbose("[ADS] Plexo init success.");
}

void PlexoAdsService::OnInitFailed(const Arguments& args)
{
    if (_initCompletion)
        _initCompletion->TrySetResult(false);
    Engine::Core::Log::Warning("[ADS] Plexo init failed: " + PlexoSdkBinding::ExtractMessage(args));
}

// ---- Callbacks ----

PlexoSdkBinding::Callback PlexoAdsService::Marshal(Handler handler, std::uint64_t objectId)
{
    // Held weakly so that a subscription does not keep the service alive. Events arriving after
    // its destruction are dropped; the same happens if the service is not owned by a shared_ptr.
    std::weak_ptr<PlexoAdsService> weak = weak_from_this();
    return [weak, handler, objectId](const Arguments& args)
    {
        // The arguments are captured by value because the work may run after the SDK's callback
        // has returned.
        Engine::World::MainThread::RunOrPost(
            [weak, handler, objectId, args]
            {
                auto self = weak.lock();
                // Tested when the handler runs, not when the event is raised. If banner 7 has been
                // replaced by banner 9 in between, the posted event of 7 is discarded and cannot
                // mark 9 as visible.
                if (!self || !self->IsCurrentObject(objectId))
                    return;
                // Runs after the check, so tests see just the events that reach a handler.
                if (const auto& observer = HandlerObserver())
                    observer();
                ((*self).*handler)(args);
            });
    };
}

bool PlexoAdsService::IsCurrentObject(std::uint64_t objectId) const
{
    return objectId == 0 || objectId == _rewardedAd.Id || objectId == _interstitialAd.Id || objectId == _bannerAd.Id;
}

void PlexoAdsService::Subscribe(const PlexoSdkBinding::AdObject& target, const char* eventName, Handler handler)
{
    _binding.TrySubscribeEvent(target, target.ObjectType, eventName, Marshal(handler, target.Id));
}

void PlexoAdsService::HookRewardedEvents(const PlexoSdkBinding::AdObject& rewardedAd)
{
    if (!rewardedAd)
        return;
    Subscribe(rewardedAd, "Loaded", &PlexoAdsService::OnRewardedLoaded);
    Subscribe(rewardedAd, "LoadFailed", &PlexoAdsService::OnRewardedLoadFailed);
    Subscribe(rewardedAd, "DisplayFailed", &PlexoAdsService::OnRewardedDisplayFailed);
    Subscribe(rewardedAd, "RewardGranted", &PlexoAdsService::OnRewardedRewardGranted);
    Subscribe(rewardedAd, "Closed", &PlexoAdsService::OnRewardedClosed);
}

void PlexoAdsService::HookInterstitialEvents(const PlexoSdkBinding::AdObject& interstitialAd)
{
    if (!interstitialAd)
        return;
    Subscribe(interstitialAd, "Loaded", &PlexoAdsService::OnInterstitialLoaded);
    Subscribe(interstitialAd, "LoadFailed", &PlexoAdsService::OnInterstitialLoadFailed);
    Subscribe(interstitialAd, "DisplayFailed", &PlexoAdsService::OnInterstitialDisplayFailed);
    // Three event names share one handler. If more than one is raised for the same ad, the first
    // resolves the show and the next finds _interstitialShowing already false.
    Subscribe(interstitialAd, "Closed", &PlexoAdsService::HandleInterstitialClosed);
    Subscribe(interstitialAd, "Hidden", &PlexoAdsService::HandleInterstitialClosed);
    Subscribe(interstitialAd, "Dismissed", &PlexoAdsService::HandleInterstitialClosed);
}

void PlexoAdsService::HookBannerEvents(const PlexoSdkBinding::AdObject& bannerAd)
{
    if (!bannerAd)
        return;
    // Loading counts as being visible: whichever of the two events comes first completes the show.
    Subscribe(bannerAd, "Loaded", &PlexoAdsService::OnBannerLoadedOrDisplayed);
    Subscribe(bannerAd, "Displayed", &PlexoAdsService::OnBannerLoadedOrDisplayed);
    Subscribe(bannerAd, "LoadFailed", &PlexoAdsService::OnBannerFailed);
    Subscribe(bannerAd, "DisplayFailed", &PlexoAdsService::OnBannerFailed);
}

// ---- Rewarded ----

Task<AdsShowResult> PlexoAdsService::ShowRewardedAsync(const std::string& placementId, CancellationToken token)
{
    auto self = weak_from_this().lock();
    // The parameter is a reference and may not outlive the caller's statement, so the text is
    // copied before the first co_await.
    const std::string placementText = placementId;
    co_await InitializeAsync(token);
    if (!IsAvailable() || !_rewardedAd)
        co_return AdsShowResult::Unavailable("Rewarded ads unavailable.");
    co_await _rewardedGate.WaitAsync(token);
    GateHold hold(_rewardedGate);
    // Asked after the gate, since the show that held it before may have used up the ad. A miss
    // starts a load, which gives a later call its chance.
    if (!CanShowRewarded(placementText))
    {
        _binding.TryLoad(_rewardedAd);
        co_return AdsShowResult::NotReady("Rewarded ad not ready.");
    }
    // OnRewardedRewardGranted sets this flag even when no show is waiting, so a late reward from
    // an earlier ad must not count for this one.
    _rewardEarned = false;
    _rewardedClosedReceived = false;
    CancelRewardedCloseGrace();
    _rewardedShowing = true;
    // Made before the SDK is called, so that an event raised inside the call finds something to
    // resolve.
    _rewardedShowCompletion.emplace();
    Task<AdsShowResult> outcome = _rewardedShowCompletion->Task();
    SetRewardedInputBlocked(true);

    bool accepted = false;
    try
    {
        accepted = _binding.TryShowAd(_rewardedAd, OrDefault(placementText, _settings.RewardedPlacementName));
    }
    catch (...)
    {
        // The SDK failed inside the show: nothing will end it, so it must not keep the game's input.
        _rewardedShowCompletion.reset();
        _rewardedShowing = false;
        SetRewardedInputBlocked(false);
        throw;
    }
    if (!accepted)
    {
        // A refused show brings no closing event, so the state is undone here.
        _rewardedShowCompletion.reset();
        _rewardedShowing = false;
        SetRewardedInputBlocked(false);
        co_return AdsShowResult::Failed("Failed to show rewarded ad.");
    }

    co_await WaitOrTimeout(outcome, ShowTimeoutMilliseconds, token);
    // Looked at before the token: a result that has arrived wins over a cancellation at the same
    // moment. ResolveRewardedShow has then already cleared the flags, and unblocking again changes
    // nothing.
    if (outcome.IsCompleted())
    {
        _rewardedShowCompletion.reset();
        SetRewardedInputBlocked(false);
        co_return outcome.Result();
    }
    // With the completion gone, a late event can no longer resolve this show; it just updates the
    // ready and reward flags.
    _rewardedShowCompletion.reset();
    _rewardedShowing = false;
    SetRewardedInputBlocked(false);
    if (token.IsCancellationRequested())
        co_return AdsShowResult::Cancelled("Rewarded ad cancelled.");
    // Reached on time-out alone; a cancelled show returns without asking for a new ad.
    _binding.TryLoad(_rewardedAd);
    co_return AdsShowResult::Failed("Rewarded ad timeout.");
}

void PlexoAdsService::OnRewardedLoaded(const Arguments&)
{
    _rewardedReady = true;
    Verbose("[ADS] Rewarded loaded.");
}

void PlexoAdsService::OnRewardedLoadFailed(const Arguments& args)
{
    // No load is requested here, which avoids a tight loop of failures; the next show that finds
    // the ad not ready asks again.
    _rewardedReady = false;
    VerboseWarning("[ADS] Rewarded load failed: " + PlexoSdkBinding::ExtractMessage(args));
}

void PlexoAdsService::OnRewardedDisplayFailed(const Arguments& args)
{
    _rewardedReady = false;
    if (_rewardedShowing && _rewardedShowCompletion)
        ResolveRewardedShow(FailedWith(PlexoSdkBinding::ExtractMessage(args)));
    _binding.TryLoad(_rewardedAd);
}

void PlexoAdsService::OnRewardedRewardGranted(const Arguments&)
{
    // The reward and the closing may come in either order. Before the closing it is merely noted
    // and the ad stays up; after it, the show completes at once and the grace window ends.
    _rewardEarned = true;
    if (_rewardedShowing && _rewardedShowCompletion && _rewardedClosedReceived)
        ResolveRewardedShow(AdsShowResult::Completed());
}

void PlexoAdsService::OnRewardedClosed(const Arguments&)
{
    _rewardedReady = false;
    if (_rewardedShowing && _rewardedShowCompletion)
    {
        // Closed without a reward so far: the show stays pending, with input still blocked, until
        // the reward comes or the grace window runs out.
        _rewardedClosedReceived = true;
        if (_rewardEarned)
            ResolveRewardedShow(AdsShowResult::Completed());
        else
            StartRewardedCloseGraceWindow();
    }
    _binding.TryLoad(_rewardedAd);
}

// Flags and input are restored before the result is set, so the show that continues finds them
// settled. The completion itself is left for the show to clear.
void PlexoAdsService::ResolveRewardedShow(const AdsShowResult& result)
{
    CancelRewardedCloseGrace();
    _rewardedClosedReceived = false;
    _rewardedShowing = false;
    SetRewardedInputBlocked(false);
    if (_rewardedShowCompletion)
        _rewardedShowCompletion->TrySetResult(result);
}

void PlexoAdsService::StartRewardedCloseGraceWindow()
{
    // At most one window runs, so an older one cannot end the show early.
    CancelRewardedCloseGrace();
    CancellationTokenSource cts;
    _rewardedCloseGraceCts = cts;
    // Nobody awaits the window; the shared pointer passed along keeps the service alive until it
    // ends.
    RunRewardedCloseGraceWindow(weak_from_this().lock(), cts.Token()).Forget();
}

void PlexoAdsService::CancelRewardedCloseGrace()
{
    // Taken out of the member before the cancel, so code that runs because of the cancellation
    // finds no window left.
    std::optional<CancellationTokenSource> cts = std::exchange(_rewardedCloseGraceCts, std::nullopt);
    if (!cts)
        return;
    cts->Cancel();
    cts->Dispose();
}

Task<> PlexoAdsService::RunRewardedCloseGraceWindow(std::shared_ptr<PlexoAdsService> self, CancellationToken token)
{
    if (!self)
        co_return;
    try
    {
        co_await Engine::World::Delay(RewardGraceMilliseconds, token);
    }
    catch (const Engine::Core::OperationCanceledError&)
    {
        co_return;
    }
    // The show may have ended by its own time-out during the delay, a path that does not cancel
    // the window.
    if (token.IsCancellationRequested() || !self->_rewardedShowing || !self->_rewardedShowCompletion)
        co_return;
    self->ResolveRewardedShow(self->_rewardEarned ? AdsShowResult::Completed()
                                                  : AdsShowResult::Cancelled("Reward callback not received."));
}

void PlexoAdsService::SetRewardedInputBlocked(bool blocked)
{
    // Makes repeated calls harmless: one Acquire is matched by one Release, though several paths
    // may unblock the same show. The interstitial has its own flag, and as the two formats use
    // separate gates both may hold a reference at once.
    if (blocked == _rewardedInputBlocked)
        return;
    _rewardedInputBlocked = blocked;
    if (blocked)
        AdsVantorInputBlocker::Acquire();
    else
        AdsVantorInputBlocker::Release();
}

// ---- Interstitial ----

Task<AdsShowResult> PlexoAdsService::ShowInterstitialAsync(const std::string& placementId, CancellationToken token)
{
    auto self = weak_from_this().lock();
    const std::string placementText = placementId;
    co_await InitializeAsync(token);
    if (!IsAvailable() || !_interstitialAd)
        co_return AdsShowResult::Unavailable("Interstitial ads unavailable.");
    co_await _interstitialGate.WaitAsync(token);
    GateHold hold(_interstitialGate);
    // Repeated under the gate because a preceding show may have consumed the ad.
    if (!CanShowInterstitial(placementText))
    {
        _binding.TryLoad(_interstitialAd);
        co_return AdsShowResult::NotReady("Interstitial ad not ready.");
    }
    _interstitialShowing = true;
    _interstitialShowCompletion.emplace();
    Task<AdsShowResult> outcome = _interstitialShowCompletion->Task();
    SetInterstitialInputBlocked(true);

    bool accepted = false;
    try
    {
        accepted = _binding.TryShowAd(_interstitialAd, OrDefault(placementText, _settings.InterstitialPlacementName));
    }
    catch (...)
    {
        // After an exception no event is expected to end the show, so its state and the input
        // block are undone before the error goes on to the caller.
        _interstitialShowCompletion.reset();
        _interstitialShowing = false;
        SetInterstitialInputBlocked(false);
        throw;
    }
    if (!accepted)
    {
        _interstitialShowCompletion.reset();
        _interstitialShowing = false;
        SetInterstitialInputBlocked(false);
        co_return AdsShowResult::Failed("Failed to show interstitial ad.");
    }

    co_await WaitOrTimeout(outcome, ShowTimeoutMilliseconds, token);
    // A finished outcome takes precedence over the token, as in the rewarded show.
    if (outcome.IsCompleted())
    {
        _interstitialShowCompletion.reset();
        SetInterstitialInputBlocked(false);
        co_return outcome.Result();
    }
    // Cleared first, so a closing event that arrives later does not resolve anything but still
    // requests the next load.
    _interstitialShowCompletion.reset();
    _interstitialShowing = false;
    SetInterstitialInputBlocked(false);
    if (token.IsCancellationRequested())
        co_return AdsShowResult::Cancelled("Interstitial ad cancelled.");
    _binding.TryLoad(_interstitialAd);
    co_return AdsShowResult::Failed("Interstitial ad timeout.");
}

void PlexoAdsService::OnInterstitialLoaded(const Arguments&)
{
    _interstitialReady = true;
    Verbose("[ADS] Interstitial loaded.");
}

void PlexoAdsService::OnInterstitialLoadFailed(const Arguments& args)
{
    _interstitialReady = false;
    VerboseWarning("[ADS] Interstitial load failed: " + PlexoSdkBinding::ExtractMessage(args));
}

void PlexoAdsService::OnInterstitialDisplayFailed(const Arguments& args)
{
    _interstitialReady = false;
    if (_interstitialShowing && _interstitialShowCompletion)
        ResolveInterstitialShow(FailedWith(PlexoSdkBinding::ExtractMessage(args)));
    // Requested whether or not a show was waiting, so that a replacement is on its way.
    _binding.TryLoad(_interstitialAd);
}

void PlexoAdsService::HandleInterstitialClosed(const Arguments&)
{
    _interstitialReady = false;
    // With no reward to wait for, the closing alone means success.
    if (_interstitialShowing && _interstitialShowCompletion)
        ResolveInterstitialShow(AdsShowResult::Completed());
    _binding.TryLoad(_interstitialAd);
}

void PlexoAdsService::ResolveInterstitialShow(const AdsShowResult& result)
{
    _interstitialShowing = false;
    SetInterstitialInputBlocked(false);
    if (_interstitialShowCompletion)
        _interstitialShowCompletion->TrySetResult(result);
}

void PlexoAdsService::SetInterstitialInputBlocked(bool blocked)
{
    if (blocked == _interstitialInputBlocked)
        return;
    _interstitialInputBlocked = blocked;
    if (blocked)
        AdsVantorInputBlocker::Acquire();
    else
        AdsVantorInputBlocker::Release();
}

// ---- Banner ----

Task<AdsShowResult> PlexoAdsService::ShowBannerAsync(const std::string& placementId, AdsBannerPosition position,
                                                     CancellationToken token)
{
    auto self = weak_from_this().lock();
    const std::string placementText = placementId;
    co_await InitializeAsync(token);
    // Checks the settings alone, as the banner object may not exist yet.
    if (!CanShowBanner(placementText))
        co_return AdsShowResult::Unavailable("Banner ads unavailable.");
    co_await _bannerGate.WaitAsync(token);
    GateHold hold(_bannerGate);
    const std::optional<std::string> placement =
        PlexoSdkBinding::NormalizePlacementName(OrDefault(placementText, _settings.BannerPlacementName));
    // Has to come before the visibility test: a changed position or placement replaces the banner
    // and clears the flag, so "already visible" below refers to the requested one.
    EnsureBannerInstance(position, placement);
    if (!_bannerAd)
        co_return AdsShowResult::Failed("Failed to create banner ad instance.");
    if (_bannerVisible)
        co_return AdsShowResult::Completed("Banner already visible.");
    _bannerShowing = true;
    _bannerShowCompletion.emplace();
    Task<AdsShowResult> outcome = _bannerShowCompletion->Task();

    bool accepted = false;
    try
    {
        accepted = _binding.TryShowBannerAd(_bannerAd, placement);
    }
    catch (...)
    {
        _bannerShowCompletion.reset();
        _bannerShowing = false;
        throw;
    }
    if (!accepted)
    {
        _bannerShowCompletion.reset();
        _bannerShowing = false;
        co_return AdsShowResult::Failed("Failed to request banner display.");
    }

    co_await WaitOrTimeout(outcome, BannerShowTimeoutMilliseconds, token);
    if (outcome.IsCompleted())
    {
        // HideBanner does not take the gate and may have cancelled and cleared the completion
        // during the wait, so it is tested before use. The local task still holds the result.
        if (_bannerShowCompletion && _bannerShowCompletion->Task() == outcome)
            _bannerShowCompletion.reset();
        co_return outcome.Result();
    }
    // The banner object and its handlers stay. If it loads after the time-out it is marked
    // visible, and the next call for the same position and placement returns at once.
    _bannerShowCompletion.reset();
    _bannerShowing = false;
    if (token.IsCancellationRequested())
        co_return AdsShowResult::Cancelled("Banner cancelled.");
    co_return AdsShowResult::Failed("Banner timeout.");
}

void PlexoAdsService::EnsureBannerInstance(AdsBannerPosition position, const std::optional<std::string>& placement)
{
    // Position and placement are given at creation, so a change in either needs a new object.
    if (_bannerAd && _bannerPosition == position && _bannerPlacementName == placement)
        return;
    DropBanner();
    _bannerPosition = position;
    _bannerPlacementName = placement;
    _bannerAd = _binding.CreateBannerAdInstance(_settings.BannerAdUnitId, position, placement);
    // The flags described the old banner; left set, they would make the new one pass for visible
    // before it has loaded.
    _bannerReady = false;
    _bannerVisible = false;
    HookBannerEvents(_bannerAd);
}

void PlexoAdsService::DropBanner()
{
    if (!_bannerAd)
        return;
    // Emptied before the SDK is called, so events raised while hiding no longer match the current
    // banner.
    PlexoSdkBinding::AdObject banner = std::exchange(_bannerAd, PlexoSdkBinding::AdObject{});
    _binding.TryClearSubscriptions(banner);
    _binding.TryHideBannerAd(banner);
}

void PlexoAdsService::HideBanner()
{
    _bannerReady = false;
    _bannerVisible = false;
    _bannerShowing = false;
    _bannerPlacementName.reset();
    if (_bannerShowCompletion)
    {
        // Ends a show that is still waiting, which would otherwise sit until its time-out.
        _bannerShowCompletion->TrySetResult(AdsShowResult::Cancelled("Banner hidden."));
        _bannerShowCompletion.reset();
    }
    DropBanner();
}

void PlexoAdsService::OnBannerLoadedOrDisplayed(const Arguments&)
{
    _bannerReady = true;
    _bannerVisible = true;
    if (_bannerShowing && _bannerShowCompletion)
        ResolveBannerShow(AdsShowResult::Completed());
}

void PlexoAdsService::OnBannerFailed(const Arguments& args)
{
    _bannerReady = false;
    // A failure after a successful display also clears this, so the next show asks the SDK again
    // instead of answering "already visible".
    _bannerVisible = false;
    if (_bannerShowing && _bannerShowCompletion)
        ResolveBannerShow(FailedWith(PlexoSdkBinding::ExtractMessage(args)));
}

void PlexoAdsService::ResolveBannerShow(const AdsShowResult& result)
{
    // Cleared first, so a second event for the same show does not try to resolve it again.
    _bannerShowing = false;
    if (_bannerShowCompletion)
        _bannerShowCompletion->TrySetResult(result);
}

void PlexoAdsService::Verbose(const std::string& line) const
{
    if (_settings.VerboseLogging)
        Engine::Core::Log::Info(line);
}

void PlexoAdsService::VerboseWarning(const std::string& line) const
{
    // Load failures come through here and stay silent without verbose logging, whereas
    // initialisation failures are logged directly.
    if (_settings.VerboseLogging)
        Engine::Core::Log::Warning(line);
}

} // namespace QLX::Playground
