/*
 * Makes the core's types known to the engine under their full names, and clears the core's static
 * state again. Registration covers an enum, the settings asset type and the core components, then
 * hooks the runner's creation into start-up. The reset only calls into the classes that own the
 * statics, so a class that gains static state needs its own reset call here.
 */
#include "framework/core/CoreModule.h"

#include "framework/core/AudioBackendType.h"
#include "framework/core/CoroutineRunner.h"
#include "framework/core/DIVovoziDozoSettings.h"
#include "framework/core/EventSystemUtility.h"
#include "framework/core/LocaleManager.h"
#include "framework/core/LocalizationBootstrap.h"
#include "framework/core/LocalizedTextBinding.h"
#include "platform/assets/AssetRegistry.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/StartupHooks.h"

namespace DIVovoziDozo
{

using Engine::Core::TypeRegistry;

void CoreModule::RegisterTypes()
{
    TypeRegistry::RegisterEnum<AudioBackendType>(
        "DIVovoziDozo.AudioBackendType", ModuleName,
        {{"Vantor", AudioBackendType::Vantor}, {"Fmod", AudioBackendType::Fmod}});
    Engine::Assets::RegisterAssetType<DIVovoziDozoSettings>("DIVovoziDozo.DIVovoziDozoSettings", ModuleName);
    TypeRegistry::Register<CoroutineRunner>("DIVovoziDozo.CoroutineRunner", ModuleName)
        .Bases<Engine::World::Component>()
        .Factory();
    TypeRegistry::Register<LocalizationBootstrap>("DIVovoziDozo.LocalizationBootstrap", ModuleName)
        .Bases<Engine::World::Component>()
        .Factory();
    TypeRegistry::Register<LocalizedTextBinding>("DIVovoziDozo.LocalizedTextBinding", ModuleName)
        .Bases<Engine::World::Component>()
        .Factory();
    // Run makes the runner on demand as well; the hook makes sure it exists before the first
    // scene's components wake.
    Engine::World::StartupHooks::Register(Engine::World::StartupPhase::BeforeFirstSceneLoad,
                                          "DIVovoziDozo.CoroutineRunner.EnsureBootstrapped",
                                          &CoroutineRunner::EnsureBootstrapped);
}

void CoreModule::ResetStatics()
{
    DIVovoziDozoSettings::SetActive(nullptr);
    // Clears the quit flag too; while it is set, Run refuses.
    CoroutineRunner::ResetState();
    LocaleManager::ResetState();
    EventSystemUtility::ResetState();
}

} // namespace DIVovoziDozo
