/*
 * Runs the decision and the show of an interstitial as one serialized flow built on two stored
 * times, the last show and the anchor. OnCreate claims the single slot and loads both times from
 * the preferences. TryShowIfDueAsync then passes a request through the ads-removed check, the
 * gate, the cooldown and the service lookup before it asks for an ad. A successful result moves
 * both times to now and saves them, which is what starts the next cooldown. The cooldown is
 * computed from the times at each question, so no timer runs between calls.
 */
#include "game/ads/InterstitialOrchestrator.h"

#include "framework/core/ServicesLocator.h"
#include "framework/services/ads/IAdsService.h"
#include "game/ads/AdsShowStatusName.h"
#include "game/state/LevelProgressStore.h"
#include "platform/core/Clock.h"
#include "platform/core/Errors.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Parse.h"
#include "platform/core/Strings.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/prefs/Preferences.h"

#include <algorithm>
#include <optional>

namespace QLX::Playground
{

namespace
{

using DIVovoziDozo::Services::Ads::IAdsService;
using Engine::Core::Format;

// Returned by reference because OnCreate, OnDestroy and ResetForTests assign through it.
InterstitialOrchestrator*& InstanceSlot()
{
    static InterstitialOrchestrator* instance = nullptr;
    return instance;
}

// Once set it stays set until ResetForTests, so GetOrCreate cannot make a new object while the app
// is being torn down.
bool& IsQuitting()
{
    static bool quitting = false;
    return quitting;
}

// Text that does not parse as an integer reads as 0, which the callers take as "no time recorded".
// Surrounding blanks are accepted: " 1700000000 " gives 1700000000.
std::int64_t ReadTime(const char* key)
{
    const std::string text = Engine::Prefs::Preferences::GetString(key, "");
    std::int64_t value = 0;
    if (!Engine::Core::TryParseInt64(Engine::Core::Strings::Trim(text), value))
        return 0;
    return value;
}

// Zero or a negative time is written as empty text, so an interstitial that was never shown leaves
// no number in the preferences.
std::string TimeText(std::int64_t seconds)
{
    return seconds > 0 ? Format("{0}", seconds) : std::string();
}

bool AdsRemoved()
{
    return QLX::Runtime::LevelProgressStore::LoadLocalOnly().adsRemoved;
}

// For log lines alone; the service itself is given an empty string when there is no placement.
std::string PlacementText(const std::optional<std::string>& placement)
{
    return placement.value_or("<default>");
}

} // namespace

InterstitialOrchestrator* InterstitialOrchestrator::GetOrCreate()
{
    // Checked before the slot, so during quitting even a living instance is not handed out here;
    // Instance() still returns it.
    if (IsQuitting())
        return nullptr;
    if (InterstitialOrchestrator* existing = InstanceSlot())
        return existing;
    Engine::World::SceneObject& object = Engine::World::SceneObject::Create("InterstitialOrchestrator");
    Engine::World::Scenes::MarkPersistent(object);
    object.AddComponent<InterstitialOrchestrator>();
    // The slot is filled by OnCreate of the component just added, not by this method, so the
    // pointer returned is whatever OnCreate left there.
    return InstanceSlot();
}

void InterstitialOrchestrator::EnsureCreated()
{
    GetOrCreate();
}

InterstitialOrchestrator* InterstitialOrchestrator::Instance()
{
    return InstanceSlot();
}

void InterstitialOrchestrator::ResetForTests()
{
    InstanceSlot() = nullptr;
    IsQuitting() = false;
}

void InterstitialOrchestrator::OnCreate()
{
    if (InstanceSlot() != nullptr && InstanceSlot() != this)
    {
        // A second instance removes its own object and leaves _isInstance false, so its OnDestroy
        // cannot clear the slot of the first one.
        Engine::World::Destroy(Object());
        return;
    }
    InstanceSlot() = this;
    _isInstance = true;
    // The component may sit below a parent, so the root of its hierarchy is what gets marked
    // persistent.
    Engine::World::Scenes::MarkPersistent(Object().Transform().Root().Object());
    LoadState();
}

void InterstitialOrchestrator::OnDestroy()
{
    if (_isInstance && InstanceSlot() == this)
        InstanceSlot() = nullptr;
    _isInstance = false;
}

void InterstitialOrchestrator::OnAppQuit()
{
    IsQuitting() = true;
}

void InterstitialOrchestrator::LoadState()
{
    _lastShownUtcSeconds = ReadTime(LastShownUtcKey);
    _eligibilityAnchorUtcSeconds = ReadTime(EligibilityAnchorUtcKey);
    // A positive anchor means an earlier run has already stored its state, and nothing is written
    // back.
    if (_eligibilityAnchorUtcSeconds > 0)
    {
        LogInfo(std::string(LogTag) + " LoadState snapshot=" + BuildSnapshot() + ".");
        return;
    }
    // A fresh installation (or a damaged value) counts the cooldown from now.
    _eligibilityAnchorUtcSeconds = Engine::Core::Clock::UnixSeconds();
    SaveState("initialize_anchor");
}

void InterstitialOrchestrator::SaveState(const std::string& source)
{
    Engine::Prefs::Preferences::SetString(LastShownUtcKey, TimeText(_lastShownUtcSeconds));
    Engine::Prefs::Preferences::SetString(EligibilityAnchorUtcKey, TimeText(_eligibilityAnchorUtcSeconds));
    // Both values are set before the one Save, so the last show and the anchor are handed over
    // together.
    Engine::Prefs::Preferences::Save();
    LogInfo(std::string(LogTag) + " SaveState source='" + source + "' snapshot=" + BuildSnapshot() + ".");
}

void InterstitialOrchestrator::ConfigureCooldown(std::int32_t cooldownSeconds, const std::string& source)
{
    // A negative value such as -5 becomes 0. The new length applies from the next check, also to a
    // cooldown already running: 100 seconds after a show, going from 300 to 60 ends it.
    const std::int32_t value = std::max<std::int32_t>(0, cooldownSeconds);
    const bool changed = value != _cooldownSeconds;
    _cooldownSeconds = value;
    LogInfo(std::string(LogTag) + " Config source='" + source + "' " +
            Format("cooldown_seconds={0} changed={1} snapshot={2}.", value, changed, BuildSnapshot()));
}

bool InterstitialOrchestrator::IsCooldownActive(std::int64_t& secondsRemaining) const
{
    secondsRemaining = 0;
    // The anchor counts until a show has been recorded; from then on the last show decides.
    const std::int64_t reference = _lastShownUtcSeconds > 0 ? _lastShownUtcSeconds : _eligibilityAnchorUtcSeconds;
    if (reference <= 0)
        return false;
    const std::int64_t elapsed = Engine::Core::Clock::UnixSeconds() - reference;
    const std::int64_t cooldown = std::max<std::int64_t>(0, _cooldownSeconds);
    // With a reference of 1000 and a cooldown of 300, a clock at 1120 gives 120 elapsed and 180
    // remaining; at 1300 the cooldown is over.
    if (elapsed >= cooldown)
        return false;
    // A clock set back makes elapsed negative. Counting it as 0 caps the wait at the full
    // cooldown: a reference of 1000 read at 900 reports 300 seconds, not 400.
    secondsRemaining = std::max<std::int64_t>(0, cooldown - std::max<std::int64_t>(0, elapsed));
    return true;
}

// Fills the reason on both outcomes, for the log. Forcing wins before the cooldown is looked at; a
// refusal with 180 seconds left reads "cooldown(180s_remaining)".
bool InterstitialOrchestrator::EvaluateEligibility(bool forceShow, std::string& reason) const
{
    std::int64_t remaining = 0;
    if (forceShow || !IsCooldownActive(remaining))
    {
        reason = forceShow ? "forced_environment_complete" : "allowed";
        return true;
    }
    reason = Format("cooldown({0}s_remaining)", remaining);
    return false;
}

std::string InterstitialOrchestrator::BuildSnapshot() const
{
    std::int64_t remaining = 0;
    const bool active = IsCooldownActive(remaining);
    return Format("last_shown_utc={0};eligibility_anchor_utc={1};", _lastShownUtcSeconds,
                  _eligibilityAnchorUtcSeconds) +
           Format("cooldown_active={0};cooldown_remaining={1};cooldown_seconds={2}", active, remaining,
                  _cooldownSeconds);
}

Engine::World::Task<> InterstitialOrchestrator::TryShowIfDueAsync(std::string context, std::string placementName,
                                                                  bool forceShow,
                                                                  Engine::World::CancellationToken cancellationToken)
{
    // Answers early, so a player without ads does not queue at the gate.
    if (AdsRemoved())
    {
        LogInfo(std::string(LogTag) + " Skip context='" + context +
                "' reason='ads_removed' snapshot=" + BuildSnapshot() + ".");
        co_return;
    }
    // Stands outside the try block, so a cancellation here leaves the method before a permit is
    // held and nothing has to be released.
    co_await _showGate.WaitAsync(cancellationToken);
    struct Hold
    {
        Engine::World::AsyncSemaphore& gate;
        ~Hold() { gate.Release(); }
    } hold{_showGate};

    try
    {
        // The wait at the gate can last as long as another ad, and the removal may have been
        // bought meanwhile.
        if (AdsRemoved())
        {
            LogInfo(std::string(LogTag) + " Skip context='" + context +
                    "' reason='ads_removed_in_gate' snapshot=" + BuildSnapshot() + ".");
            co_return;
        }
        std::string reason;
        // Judged while holding the gate: of two calls made together, the second sees the time the
        // first has just recorded and is refused by the cooldown unless it is forced.
        if (!EvaluateEligibility(forceShow, reason))
        {
            LogInfo(Format("{0} Skip context='{1}' reason='{2}' force={3} ", LogTag, context, reason, forceShow) +
                    "snapshot=" + BuildSnapshot() + ".");
            co_return;
        }
        const std::optional<std::string> placement = [&]() -> std::optional<std::string>
        {
            if (Engine::Core::Strings::IsNullOrWhiteSpace(placementName))
                return std::nullopt;
            return Engine::Core::Strings::Trim(placementName);
        }();
        std::shared_ptr<IAdsService> ads;
        // Forcing skips the cooldown alone; a registered and available service is still required.
        if (!DIVovoziDozo::ServicesLocator::TryGet(ads) || !ads || !ads->IsAvailable())
        {
            LogInfo(std::string(LogTag) + " Skip context='" + context +
                    "' reason='ads_service_unavailable' placement='" + placement.value_or("") +
                    "' snapshot=" + BuildSnapshot() + ".");
            co_return;
        }
        LogInfo(std::string(LogTag) + " Attempt context='" + context + "' placement='" + PlacementText(placement) +
                "' " + Format("force={0} snapshot={1}.", forceShow, BuildSnapshot()));
        const auto result = co_await ads->ShowInterstitialAsync(placement.value_or(""), cancellationToken);
        if (result.IsSuccess())
        {
            // Read after the result arrives, so the cooldown runs from the end of the show.
            // PlexoAdsService reports success when the ad closes, which keeps the time spent in
            // the ad out of the cooldown.
            const std::int64_t now = Engine::Core::Clock::UnixSeconds();
            _lastShownUtcSeconds = now;
            _eligibilityAnchorUtcSeconds = now;
            SaveState("interstitial_shown");
            LogInfo(std::string(LogTag) + " Interstitial shown context='" + context + "' placement='" +
                    PlacementText(placement) + "' snapshot=" + BuildSnapshot() + ".");
        }
        else
        {
            // The stored times stay as they were, so a failed attempt costs no cooldown and the
            // next call may try again.
            LogInfo(std::string(LogTag) + " Show failed context='" + context + "' placement='" +
                    PlacementText(placement) + "' " +
                    Format("status={0} message='{1}' snapshot={2}.", AdsShowStatusName(result.Status()),
                           result.Message(), BuildSnapshot()));
        }
    }
    catch (const Engine::Core::OperationCanceledError&)
    {
        // Swallowed here, so the awaiting caller sees the task end normally.
        LogInfo(std::string(LogTag) + " Show cancelled context='" + context + "'.");
    }
}

void InterstitialOrchestrator::LogInfo(const std::string& line) const
{
    Engine::Core::Log::Info(line, this);
}

} // namespace QLX::Playground
