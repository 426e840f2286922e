/*
 * Holds the reference to the active settings, loads the asset from its default path and lists its
 * authored fields for the engine. Loading and activating are separate steps: LoadFromResources
 * leaves _active alone, so a caller that wants the loaded asset to be the active one passes it to
 * SetActive. The field list is built once and shared by later calls.
 */
#include "framework/core/DIVovoziDozoSettings.h"

#include "platform/assets/Resources.h"
#include "platform/core/Fields.h"
#include "platform/engine/Template.h"

namespace DIVovoziDozo
{

Engine::Assets::AssetRef<DIVovoziDozoSettings> DIVovoziDozoSettings::_active;

// Hands out a plain pointer, so callers have to test it for null before reading a switch.
DIVovoziDozoSettings* DIVovoziDozoSettings::LoadFromResources()
{
    return Engine::Assets::Resources::Load<DIVovoziDozoSettings>(DefaultResourcesPath).Get();
}

// Lists the raw members, not the accessors, and the two can differ: with _enableCloudSync true and
// no cloud-save settings assigned, the field reads true while EnableCloudSync() returns false. A
// new authored member needs a line here as well as its declaration, and the name is a string that
// does not follow a rename.
const Engine::Core::FieldList& DIVovoziDozoSettings::Fields()
{
    using S = DIVovoziDozoSettings;
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<S>()
            .Add("_registerAuthService", &S::_registerAuthService)
            .Add("_authPlatformSettings", &S::_authPlatformSettings)
            .Add("_createLocalJsonProvider", &S::_createLocalJsonProvider)
            .Add("_registerSaveService", &S::_registerSaveService)
            .Add("_cloudSaveSettings", &S::_cloudSaveSettings)
            .Add("_enableCloudSync", &S::_enableCloudSync)
            .Add("_registerSaveSystem", &S::_registerSaveSystem)
            .Add("_saveSystemConfig", &S::_saveSystemConfig)
            .Add("_registerAudioService", &S::_registerAudioService)
            .Add("_audioCatalog", &S::_audioCatalog)
            .Add("_audioBackend", &S::_audioBackend)
            .Add("_initializeAudioOnStart", &S::_initializeAudioOnStart)
            .Add("_registerAnalyticsService", &S::_registerAnalyticsService)
            .Add("_initializeAnalyticsOnStart", &S::_initializeAnalyticsOnStart)
            .Add("_registerAdsService", &S::_registerAdsService)
            .Add("_initializeAdsOnStart", &S::_initializeAdsOnStart)
            .Add("_sceneFlowConfigOverride", &S::_sceneFlowConfigOverride)
            .Add("_sceneTransitionOverlayPrefab", &S::_sceneTransitionOverlayPrefab)
            .Add("_sceneTransitionOverlayStyle", &S::_sceneTransitionOverlayStyle)
            .Add("_sceneTransitionFailureUi", &S::_sceneTransitionFailureUi)
            .Add("_uiCoreConfig", &S::_uiCoreConfig)
            .Add("_sandboxButtonStyle", &S::_sandboxButtonStyle)
            .Add("_sandboxPanelStyle", &S::_sandboxPanelStyle)
            .Add("_sandboxTextStyle", &S::_sandboxTextStyle)
            .Add("_initializeLocalization", &S::_initializeLocalization)
            .Add("_defaultLocaleCode", &S::_defaultLocaleCode)
            .Add("_fallbackLocaleCode", &S::_fallbackLocaleCode)
            .Add("_rememberLocalePreference", &S::_rememberLocalePreference);
    return list;
}

} // namespace DIVovoziDozo
