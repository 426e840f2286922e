/*
 * Registers two callbacks through which the bootstrap obtains the ads service and the interstitial
 * orchestrator. Registering creates neither; each is made or fetched when the bootstrap runs its
 * callback. The orchestrator is handed over behind a small adapter that does not keep it alive.
 */
#include "game/boot/AdsBootWiring.h"

#include "game/ads/InterstitialOrchestrator.h"
#include "game/ads/PlexoAdsService.h"
#include "game/boot/NimboBootstrap.h"
#include "platform/engine/Ref.h"

#include <memory>

namespace QLX::Playground
{

namespace
{

// The bootstrap's view of the orchestrator; it outlives nothing: once the orchestrator is gone it keeps the
// default cooldown and ignores new values.
class OrchestratorCooldownTarget : public NimboBootstrap::IInterstitialCooldownTarget
{
  public:
    explicit OrchestratorCooldownTarget(InterstitialOrchestrator* orchestrator) : _orchestrator(orchestrator) {}

    std::int32_t CooldownSeconds() const override
    {
        // Looked up again on each call, because the orchestrator can be destroyed between two
        // calls while the bootstrap still holds this adapter.
        InterstitialOrchestrator* orchestrator = _orchestrator.Get();
        return orchestrator != nullptr ? orchestrator->CooldownSeconds()
                                       : InterstitialOrchestrator::DefaultCooldownSeconds;
    }
    void ConfigureCooldown(std::int32_t cooldownSeconds, const std::string& source) override
    {
        if (InterstitialOrchestrator* orchestrator = _orchestrator.Get())
            orchestrator->ConfigureCooldown(cooldownSeconds, source);
    }

  private:
    Engine::World::Ref<InterstitialOrchestrator> _orchestrator;
};

} // namespace

void InstallAdsIntoBoot()
{
    NimboBootstrap::SetAdsServiceFactory(
        [](const PlexoAdsSettings& settings) -> std::shared_ptr<DIVovoziDozo::Services::Ads::IAdsService>
        { return std::make_shared<PlexoAdsService>(settings); });
    NimboBootstrap::SetInterstitialOrchestratorProvider(
        []() -> std::shared_ptr<NimboBootstrap::IInterstitialCooldownTarget>
        {
            InterstitialOrchestrator* orchestrator = InterstitialOrchestrator::GetOrCreate();
            // Passing null on tells the bootstrap that there is no orchestrator. An adapter around
            // null would instead report the default cooldown and drop new values.
            if (orchestrator == nullptr)
                return nullptr;
            return std::make_shared<OrchestratorCooldownTarget>(orchestrator);
        });
}

} // namespace QLX::Playground
