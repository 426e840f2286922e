#pragma once

#include "platform/engine/AsyncSemaphore.h"
#include "platform/engine/CancellationToken.h"
#include "platform/engine/Component.h"
#include "platform/engine/Task.h"

#include <cstdint>
#include <string>

namespace QLX::Playground
{

// Decides whether an interstitial may be shown now and shows it through the registered ads service, keeping
// interstitials at least the cooldown apart across launches: the time of the last successful show (and, until the
// first one, the first launch) is kept in the preferences. A player who bought the removal of ads never sees one.
// One persistent instance, made on first use. Main thread.
class InterstitialOrchestrator : public Engine::World::Component
{
  public:
    static constexpr const char* LogTag = "[InterstitialOrchestrator]";
    static constexpr std::int32_t DefaultCooldownSeconds = 300;
    static constexpr const char* LastShownUtcKey = "zqtm.ads.interstitial.last_utc";
    static constexpr const char* EligibilityAnchorUtcKey = "zqtm.ads.interstitial.anchor_utc";

    // The orchestrator, made on first use; none once the app is quitting.
    static InterstitialOrchestrator* GetOrCreate();
    static void EnsureCreated();
    static InterstitialOrchestrator* Instance();

    std::int32_t CooldownSeconds() const { return _cooldownSeconds; }
    // Stores max(0, seconds); nothing is saved.
    void ConfigureCooldown(std::int32_t cooldownSeconds, const std::string& source);
    // `context` names the reason in the log lines; a blank placement means the service's default; forceShow skips
    // the cooldown. A cancellation while waiting for a running decision cancels the task; later ones are logged.
    Engine::World::Task<> TryShowIfDueAsync(std::string context, std::string placementName, bool forceShow,
                                            Engine::World::CancellationToken cancellationToken = {});

    bool IsCooldownActive(std::int64_t& secondsRemaining) const;
    bool EvaluateEligibility(bool forceShow, std::string& reason) const;
    std::string BuildSnapshot() const;
    std::int64_t LastShownUtcSeconds() const { return _lastShownUtcSeconds; }
    std::int64_t EligibilityAnchorUtcSeconds() const { return _eligibilityAnchorUtcSeconds; }

    static void ResetForTests();

  protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnAppQuit() override;

  private:
    void LoadState();
    void SaveState(const std::string& source);
    void LogInfo(const std::string& line) const;

    Engine::World::AsyncSemaphore _showGate;
    std::int64_t _lastShownUtcSeconds = 0;
    std::int64_t _eligibilityAnchorUtcSeconds = 0;
    std::int32_t _cooldownSeconds = DefaultCooldownSeconds;
    bool _isInstance = false;
};

} // namespace QLX::Playground
