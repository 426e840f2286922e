#pragma once

#include "framework/core/AudioBackendType.h"
#include "framework/records/IEvent.h"
#include "platform/assets/AssetRef.h"
#include "platform/engine/Component.h"
#include "platform/engine/Task.h"

#include <memory>

namespace DIVovoziDozo
{

class DIVovoziDozoSettings;
namespace Services::Save
{
class ICloudSaveProvider;
}
namespace Audio
{
class IAudioBackend;
}

// The boot scene's component that brings up the framework's core services. When created it makes the settings
// asset active and registers, each only when nothing is registered under its type yet and as far as the settings
// allow, the local save provider, the save service, the tutorial service (scoped to the signed-in player), the save
// system, sign-in, analytics, ads and audio; when it starts it initialises analytics, ads and audio, in that order,
// and publishes BootCompleted. Without a settings asset every switch counts as on and cloud sync as off.
// An error while making a service stops the remaining registrations of this component (callers that look a
// service up must tolerate its absence).
class CoreBootstrap : public Engine::World::Component
{
  public:
    CoreBootstrap();
    ~CoreBootstrap() override;

    // Published once the start-up sequence has run.
    struct BootCompleted : IEvent
    {
    };

    // The cloud-save provider built from the settings' CloudSaveSettings, or null (each outcome is logged).
    static std::shared_ptr<Services::Save::ICloudSaveProvider>
    TryCreateCloudSaveProvider(const DIVovoziDozoSettings* settings);

    // The backend for a type: a registered factory's for any type but Vantor, else a new engine-source backend.
    static std::shared_ptr<Audio::IAudioBackend> MakeAudioBackend(AudioBackendType type);

    DIVovoziDozoSettings* ResolvedSettings() const { return _resolvedSettings.Get(); }

    static const Engine::Core::FieldList& Fields();

    // Authored: the settings asset of the scene; optional when "DIVovoziDozoSettings" is in the resources folder.
    Engine::Assets::AssetRef<DIVovoziDozoSettings> _settings;

  protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

  private:
    // One step per service, in registration order; a step reads only the settings and what is registered.
    void RegisterServices(const DIVovoziDozoSettings* settings);
    void RegisterSaveService(const DIVovoziDozoSettings* settings);
    void RegisterTutorialService();
    void RegisterSaveSystem(const DIVovoziDozoSettings* settings);
    void RegisterSignInService(const DIVovoziDozoSettings* settings);
    void RegisterAnalyticsService(const DIVovoziDozoSettings* settings);
    void RegisterAdsService(const DIVovoziDozoSettings* settings);
    void RegisterAudioService(const DIVovoziDozoSettings* settings);

    // Start-time initialisation, one step per service in this order (analytics, ads, audio), then BootCompleted;
    // each initialises whatever is registered when it runs, and its errors are swallowed.
    Engine::World::Task<> StartSequence();
    Engine::World::Task<> InitializeAnalytics();
    Engine::World::Task<> InitializeAds();
    Engine::World::Task<> InitializeAudioAsync();

    Engine::Assets::AssetRef<DIVovoziDozoSettings> _resolvedSettings;
};

} // namespace DIVovoziDozo
