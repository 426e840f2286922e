/*
 * Builds the services the settings ask for, puts them into ServicesLocator and then starts three
 * of them. OnCreate picks the settings and registers everything in a fixed order; OnStart runs
 * analytics, ads and audio initialisation one after the other and then publishes BootCompleted.
 * Without settings each feature is on with its defaults, except cloud sync, which is off. The
 * save, tutorial, save system, analytics, ads and audio steps keep a service that is already
 * registered, so whoever registers first wins.
 */
#include "framework/boot/CoreBootstrap.h"

#include "framework/audio/AudioBackendRegistry.h"
#include "framework/audio/AudioCatalog.h"
#include "framework/audio/AudioService.h"
#include "framework/audio/VantorAudioBackend.h"

#include "framework/core/DIVovoziDozoSettings.h"
#include "framework/core/EventBus.h"
#include "framework/core/ServicesLocator.h"
#include "framework/services/ads/AdsServiceRegistrar.h"
#include "framework/services/ads/IAdsService.h"
#include "framework/services/analytics/AnalyticsServiceRegistrar.h"
#include "framework/services/analytics/IAnalyticsService.h"
#include "framework/services/auth/AuthPlatformSettings.h"
#include "framework/services/auth/AuthServiceRegistrar.h"
#include "framework/services/auth/IAuthService.h"
#include "framework/services/save/CloudSaveSettings.h"
#include "framework/services/save/ICloudSaveProvider.h"
#include "framework/services/save/ILocalSaveProvider.h"
#include "framework/services/save/ISaveService.h"
#include "framework/services/save/ISaveSystem.h"
#include "framework/services/save/JsonLocalSaveProvider.h"
#include "framework/services/save/NimboCloudSaveProvider.h"
#include "framework/services/save/SaveService.h"
#include "framework/services/save/SaveSystemConfiguration.h"
#include "framework/services/save/SaveSystemService.h"
#include "framework/services/tutorial/ITutorialService.h"
#include "framework/services/tutorial/TutorialService.h"
#include "platform/core/Errors.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"

#include <exception>

namespace DIVovoziDozo
{

using Services::Save::ICloudSaveProvider;
using Services::Save::ILocalSaveProvider;
using Services::Save::ISaveService;

namespace
{

template <class T> bool IsRegistered()
{
    std::shared_ptr<T> existing;
    return ServicesLocator::TryGet(existing);
}

// The lookup's result is ignored: the pointer starts out empty, and callers test it for null.
template <class T> std::shared_ptr<T> Registered()
{
    std::shared_ptr<T> existing;
    ServicesLocator::TryGet(existing);
    return existing;
}

// Awaits the service's initialisation; an error, thrown at once or by its task, is dropped without a log.
template <class S> Engine::World::Task<> InitializeQuietly(std::shared_ptr<S> service)
{
    if (!service)
        co_return;
    Engine::World::Task<> initialization;
    // Two blocks are needed because the call can throw before there is a task to await, while the
    // second catches what the task itself reports.
    try
    {
        initialization = service->InitializeAsync(Engine::World::CancellationToken::None());
    }
    catch (const std::exception&)
    {
        co_return;
    }
    // A service may hand back an empty task, which has nothing to await.
    if (!initialization.IsValid())
        co_return;
    try
    {
        co_await initialization;
    }
    catch (const std::exception&)
    {
    }
}

// Engine errors carry their own type name; for other exceptions the type registry is asked. The
// message text is left out, so a log line built from this shows only the kind of error.
std::string ShortTypeName(const std::exception& error)
{
    if (const auto* engineError = dynamic_cast<const Engine::Core::Error*>(&error))
        return engineError->TypeName();
    return Engine::Core::TypeRegistry::TypeNameOf(error);
}

} // namespace

const Engine::Core::FieldList& CoreBootstrap::Fields()
{
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<CoreBootstrap>().Add("_settings", &CoreBootstrap::_settings);
    return list;
}

void CoreBootstrap::OnCreate()
{
    DIVovoziDozoSettings* settings = _settings.Get();
    // Settings assigned to the component win over those from the resources. Both can be missing,
    // so the pointer may still be null from here on.
    if (settings == nullptr)
        settings = DIVovoziDozoSettings::LoadFromResources();
    _resolvedSettings = settings;
    // Set before the services are built, so that code reading the active settings during
    // registration sees the ones used here.
    DIVovoziDozoSettings::SetActive(settings);
    RegisterServices(settings);
}

// The order matters: the save system and the audio service look up the save service, so it must be
// registered before them. Tutorials can come ahead of sign-in because they look the player up
// later, when asked.
void CoreBootstrap::RegisterServices(const DIVovoziDozoSettings* settings)
{
    RegisterSaveService(settings);
    RegisterTutorialService();
    RegisterSaveSystem(settings);
    RegisterSignInService(settings);
    RegisterAnalyticsService(settings);
    RegisterAdsService(settings);
    RegisterAudioService(settings);
}

// Two settings decide what happens. With only the JSON provider on, it is registered and the
// method stops; with only the save service on, a JSON provider is still made if no local provider
// exists, since the service needs one.
void CoreBootstrap::RegisterSaveService(const DIVovoziDozoSettings* settings)
{
    const bool createLocalProvider = settings == nullptr || settings->CreateLocalJsonProvider();
    const bool registerSaveService = settings == nullptr || settings->RegisterSaveService();
    if (!createLocalProvider && !registerSaveService)
        return;

    // A local provider registered earlier is used for the save service instead of a new one.
    std::shared_ptr<ILocalSaveProvider> localProvider = Registered<ILocalSaveProvider>();
    if (createLocalProvider && !localProvider)
    {
        localProvider = std::make_shared<Services::Save::JsonLocalSaveProvider>();
        ServicesLocator::Register<ILocalSaveProvider>(localProvider);
    }
    if (!registerSaveService || IsRegistered<ISaveService>())
        return;

    std::shared_ptr<ICloudSaveProvider> cloudProvider;
    const bool cloudSync = settings != nullptr && settings->EnableCloudSync();
    // This can come back empty. The service below still gets cloudSync as the settings have it, so
    // it may receive true together with no provider.
    if (cloudSync)
        cloudProvider = TryCreateCloudSaveProvider(settings);
    if (!localProvider)
        localProvider = std::make_shared<Services::Save::JsonLocalSaveProvider>();
    // The save service's provider is registered even when the settings ask for no JSON provider.
    if (!IsRegistered<ILocalSaveProvider>())
        ServicesLocator::Register<ILocalSaveProvider>(localProvider);
    ServicesLocator::Register<ISaveService>(
        std::make_shared<Services::Save::SaveService>(localProvider, cloudProvider, cloudSync));
}

void CoreBootstrap::RegisterTutorialService()
{
    // The tutorials seen belong to whoever is signed in at the time they are asked about.
    auto signedInPlayer = []
    {
        // Looked up on each call, so a sign-in or a change of player after boot is noticed. With
        // no sign-in service or no player the id is an empty string.
        std::shared_ptr<Services::Auth::IAuthService> auth = Registered<Services::Auth::IAuthService>();
        const Services::Auth::PlayerIdentityPtr identity = auth ? auth->Current() : nullptr;
        return identity ? identity->UserId() : std::string();
    };
    if (!IsRegistered<Services::Tutorial::ITutorialService>())
        ServicesLocator::Register<Services::Tutorial::ITutorialService>(
            std::make_shared<Services::Tutorial::TutorialService>(signedInPlayer));
}

void CoreBootstrap::RegisterSaveSystem(const DIVovoziDozoSettings* settings)
{
    if (settings != nullptr && !settings->RegisterSaveSystem())
        return;
    std::shared_ptr<ISaveService> saveService = Registered<ISaveService>();
    // The save system works on top of the save service, so without one it is left out even when
    // the settings ask for it.
    if (!saveService || IsRegistered<SaveSystem::ISaveSystem>())
        return;
    const SaveSystem::SaveSystemConfiguration configuration =
        settings != nullptr ? settings->SaveSystemConfig().ToRuntimeConfiguration()
                            : SaveSystem::SaveSystemConfiguration::Default();
    // The local provider may be null here, for example when another component registered the save
    // service and the JSON provider is turned off.
    ServicesLocator::Register<SaveSystem::ISaveSystem>(
        std::make_shared<SaveSystem::SaveSystemService>(saveService, Registered<ILocalSaveProvider>(), configuration));
}

void CoreBootstrap::RegisterSignInService(const DIVovoziDozoSettings* settings)
{
    if (settings != nullptr && !settings->RegisterAuthService())
        return;
    // A settings object of another type makes the cast give null, which is passed on in the same
    // way as missing settings.
    const auto* authSettings =
        settings != nullptr
            ? dynamic_cast<const Services::Auth::AuthPlatformSettings*>(settings->AuthPlatformSettings())
            : nullptr;
    Services::Auth::AuthServiceRegistrar::EnsureRegistered(authSettings);
}

void CoreBootstrap::RegisterAnalyticsService(const DIVovoziDozoSettings* settings)
{
    if (settings != nullptr && !settings->RegisterAnalyticsService())
        return;
    if (!IsRegistered<Services::Analytics::IAnalyticsService>())
        Services::Analytics::AnalyticsServiceRegistrar::EnsureRegistered(true);
}

void CoreBootstrap::RegisterAdsService(const DIVovoziDozoSettings* settings)
{
    if (settings != nullptr && !settings->RegisterAdsService())
        return;
    if (!IsRegistered<Services::Ads::IAdsService>())
        Services::Ads::AdsServiceRegistrar::EnsureRegistered(true);
}

void CoreBootstrap::RegisterAudioService(const DIVovoziDozoSettings* settings)
{
    if (settings != nullptr && !settings->RegisterAudioService())
        return;
    // Leaving before a backend is made matters, as constructing the Vantor backend finds or
    // creates the hub object in the scene.
    if (IsRegistered<Audio::IAudioService>())
        return;
    const AudioBackendType type = settings != nullptr ? settings->AudioBackend() : AudioBackendType::Vantor;
    // A missing catalog, or an object of another type, gives an empty reference; the audio service
    // is registered all the same.
    Engine::Assets::AssetRef<Audio::AudioCatalog> catalog(
        settings != nullptr ? dynamic_cast<Audio::AudioCatalog*>(settings->AudioCatalog()) : nullptr);
    // The save service is optional here: the pointer is null when none was registered.
    ServicesLocator::Register<Audio::IAudioService>(
        std::make_shared<Audio::AudioService>(catalog, MakeAudioBackend(type), Registered<ISaveService>()));
}

// The registry is asked only for types other than Vantor. If it cannot create the chosen one, the
// Vantor backend is used without a log entry, so a wrong choice in the settings shows only in
// which backend plays.
std::shared_ptr<Audio::IAudioBackend> CoreBootstrap::MakeAudioBackend(AudioBackendType type)
{
    std::shared_ptr<Audio::IAudioBackend> backend;
    if (type != AudioBackendType::Vantor && Audio::AudioBackendRegistry::TryCreate(type, backend))
        return backend;
    return std::make_shared<Audio::VantorAudioBackend>();
}

// Gives null when the settings are missing or the provider's constructor throws a standard
// exception. Both cases are logged and neither stops the boot, so saving goes on with the local
// provider.
std::shared_ptr<ICloudSaveProvider> CoreBootstrap::TryCreateCloudSaveProvider(const DIVovoziDozoSettings* settings)
{
    const Services::Save::CloudSaveSettings* cloudSettings =
        settings != nullptr ? settings->CloudSaveSettings() : nullptr;
    if (cloudSettings == nullptr)
    {
        Engine::Core::Log::Info("[SAVEDATA] Cloud sync disabled: CloudSaveSettings missing.");
        return nullptr;
    }
    try
    {
        auto provider = std::make_shared<Services::Save::NimboCloudSaveProvider>(cloudSettings);
        Engine::Core::Log::Info("[SAVEDATA] Nimbo provider created (direct).");
        return provider;
    }
    catch (const std::exception& error)
    {
        Engine::Core::Log::Warning("[SAVEDATA] Nimbo provider creation failed (direct): " + ShortTypeName(error));
        return nullptr;
    }
}

void CoreBootstrap::OnStart()
{
    // The sequence is not awaited here, so OnStart returns while the services are still
    // initialising; listeners learn of the end through BootCompleted.
    StartSequence().Forget();
}

// Each step is awaited before the next one begins: ads wait until analytics has finished, failed
// or been skipped. A slow service therefore delays BootCompleted too.
Engine::World::Task<> CoreBootstrap::StartSequence()
{
    co_await InitializeAnalytics();
    co_await InitializeAds();
    co_await InitializeAudioAsync();
    EventBus::Publish(BootCompleted{});
}

// Each step looks its service up when it runs (another boot component may have replaced it) and swallows any
// error of its initialisation, so the next step and BootCompleted always follow.
Engine::World::Task<> CoreBootstrap::InitializeAnalytics()
{
    const DIVovoziDozoSettings* settings = _resolvedSettings.Get();
    if (settings != nullptr && !settings->InitializeAnalyticsOnStart())
        co_return;
    co_await InitializeQuietly(Registered<Services::Analytics::IAnalyticsService>());
}

Engine::World::Task<> CoreBootstrap::InitializeAds()
{
    const DIVovoziDozoSettings* settings = _resolvedSettings.Get();
    if (settings != nullptr && !settings->InitializeAdsOnStart())
        co_return;
    co_await InitializeQuietly(Registered<Services::Ads::IAdsService>());
}

Engine::World::Task<> CoreBootstrap::InitializeAudioAsync()
{
    const DIVovoziDozoSettings* settings = _resolvedSettings.Get();
    if (settings != nullptr && !settings->InitializeAudioOnStart())
        co_return;
    std::shared_ptr<Audio::IAudioService> audio = Registered<Audio::IAudioService>();
    if (!audio)
        co_return;
    // One block covers both the call and the await, and unlike InitializeQuietly it also catches
    // errors that do not derive from std::exception.
    try
    {
        co_await audio->InitializeAsync({});
    }
    catch (...)
    {
        // A failed initialisation does not hold up the boot.
    }
}

// Clears the active settings only while they are still the ones set by this component; if another
// boot component has set different ones since, those stay. The registered services are not removed
// here.
void CoreBootstrap::OnDestroy()
{
    if (_resolvedSettings && DIVovoziDozoSettings::Active() == _resolvedSettings.Get())
        DIVovoziDozoSettings::SetActive(nullptr);
}

CoreBootstrap::CoreBootstrap() = default;
CoreBootstrap::~CoreBootstrap() = default;

} // namespace DIVovoziDozo
