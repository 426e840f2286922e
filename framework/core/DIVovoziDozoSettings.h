#pragma once

#include "framework/core/AudioBackendType.h"
#include "framework/core/CoreSandboxStyles.h"
#include "framework/core/SaveSystemBootstrapConfig.h"
#include "framework/core/SceneTransitionFailureUiSettings.h"
#include "framework/core/SceneTransitionOverlayStyle.h"
#include "platform/assets/Asset.h"
#include "platform/assets/AssetRef.h"
#include "platform/engine/TemplateRef.h"

#include <string>

namespace DIVovoziDozo
{
namespace Services::Save
{
class CloudSaveSettings;
}
namespace SceneFlow
{
class SceneFlowConfig;
}
namespace UI
{
class UICoreConfig;
}

// The framework's one settings asset: which core services the boot registers and initialises, and the
// configuration of cloud save, the save system, audio, the scene flow, the loading overlay and its failure popup,
// the UI core and localisation. Nothing writes it at run time. Assets of the modules above this one (the cloud-save
// settings, the scene-flow table, the UI-core table) are held as plain asset references: their accessors are templates
// that resolve once the caller includes the type's header.
class DIVovoziDozoSettings : public Engine::Assets::Asset
{
  public:
    static constexpr const char* DefaultResourcesPath = "DIVovoziDozoSettings";

    // Made active by the core boot; null before it wakes and after it is destroyed.
    static DIVovoziDozoSettings* Active() { return _active.Get(); }
    static void SetActive(DIVovoziDozoSettings* settings) { _active = settings; }
    // The asset named DefaultResourcesPath in the resources folder (not made active); null when there is none.
    static DIVovoziDozoSettings* LoadFromResources();

    bool RegisterAuthService() const { return _registerAuthService; }
    // The sign-in platform settings, passed on unchanged.
    Engine::Assets::Asset* AuthPlatformSettings() const { return _authPlatformSettings.Get(); }
    bool CreateLocalJsonProvider() const { return _createLocalJsonProvider; }
    bool RegisterSaveService() const { return _registerSaveService; }
    template <class T = Services::Save::CloudSaveSettings> T* CloudSaveSettings() const
    {
        return dynamic_cast<T*>(_cloudSaveSettings.Get());
    }
    // Only with cloud-save settings assigned.
    bool EnableCloudSync() const { return _enableCloudSync && _cloudSaveSettings.IsAlive(); }
    bool RegisterSaveSystem() const { return _registerSaveSystem; }
    const SaveSystemBootstrapConfig& SaveSystemConfig() const { return _saveSystemConfig; }
    bool RegisterAudioService() const { return _registerAudioService; }
    // The catalogue of named sounds, passed on unchanged.
    Engine::Assets::Asset* AudioCatalog() const { return _audioCatalog.Get(); }
    AudioBackendType AudioBackend() const { return _audioBackend; }
    bool InitializeAudioOnStart() const { return _initializeAudioOnStart; }
    bool RegisterAnalyticsService() const { return _registerAnalyticsService; }
    bool InitializeAnalyticsOnStart() const { return _initializeAnalyticsOnStart; }
    bool RegisterAdsService() const { return _registerAdsService; }
    bool InitializeAdsOnStart() const { return _initializeAdsOnStart; }
    template <class T = SceneFlow::SceneFlowConfig> T* SceneFlowConfigOverride() const
    {
        return dynamic_cast<T*>(_sceneFlowConfigOverride.Get());
    }
    // A template whose root carries a SceneTransitionOverlay.
    const Engine::World::TemplateRef& SceneTransitionOverlayPrefab() const { return _sceneTransitionOverlayPrefab; }
    const DIVovoziDozo::SceneTransitionOverlayStyle& SceneTransitionOverlayStyle() const
    {
        return _sceneTransitionOverlayStyle;
    }
    const SceneTransitionFailureUiSettings& SceneTransitionFailureUi() const { return _sceneTransitionFailureUi; }
    template <class T = UI::UICoreConfig> T* UiCoreConfig() const { return dynamic_cast<T*>(_uiCoreConfig.Get()); }
    const CoreSandboxButtonStyle& SandboxButtonStyle() const { return _sandboxButtonStyle; }
    const CoreSandboxPanelStyle& SandboxPanelStyle() const { return _sandboxPanelStyle; }
    const CoreSandboxTextStyle& SandboxTextStyle() const { return _sandboxTextStyle; }
    bool InitializeLocalization() const { return _initializeLocalization; }
    const std::string& DefaultLocaleCode() const { return _defaultLocaleCode; }
    const std::string& FallbackLocaleCode() const { return _fallbackLocaleCode; }
    bool RememberLocalePreference() const { return _rememberLocalePreference; }

    static const Engine::Core::FieldList& Fields();

    // Authored fields, public so that code-built settings (tests, demos) can be set up like an authored asset.
    bool _registerAuthService = true;
    Engine::Assets::AssetRef<Engine::Assets::Asset> _authPlatformSettings;
    bool _createLocalJsonProvider = true;
    bool _registerSaveService = true;
    Engine::Assets::AssetRef<Engine::Assets::Asset> _cloudSaveSettings;
    bool _enableCloudSync = false;
    bool _registerSaveSystem = true;
    SaveSystemBootstrapConfig _saveSystemConfig;
    bool _registerAudioService = true;
    Engine::Assets::AssetRef<Engine::Assets::Asset> _audioCatalog;
    AudioBackendType _audioBackend = AudioBackendType::Vantor;
    bool _initializeAudioOnStart = true;
    bool _registerAnalyticsService = true;
    bool _initializeAnalyticsOnStart = true;
    bool _registerAdsService = true;
    bool _initializeAdsOnStart = true;
    Engine::Assets::AssetRef<Engine::Assets::Asset> _sceneFlowConfigOverride;
    Engine::World::TemplateRef _sceneTransitionOverlayPrefab;
    DIVovoziDozo::SceneTransitionOverlayStyle _sceneTransitionOverlayStyle;
    SceneTransitionFailureUiSettings _sceneTransitionFailureUi;
    Engine::Assets::AssetRef<Engine::Assets::Asset> _uiCoreConfig;
    CoreSandboxButtonStyle _sandboxButtonStyle;
    CoreSandboxPanelStyle _sandboxPanelStyle;
    CoreSandboxTextStyle _sandboxTextStyle;
    bool _initializeLocalization = true;
    std::string _defaultLocaleCode = "en";
    std::string _fallbackLocaleCode = "en";
    bool _rememberLocalePreference = true;

  private:
    static Engine::Assets::AssetRef<DIVovoziDozoSettings> _active;
};

} // namespace DIVovoziDozo
