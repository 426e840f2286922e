/*
 * Makes the audio module known to the engine: it enters enums, assets and components in the type
 * registries under fixed names and hangs the module's startup work on the startup phases.
 * RegisterTypes does all of this in one call and starts no audio itself. ResetStatics clears the
 * state that the audio classes keep for the whole process, and is itself one of the hooks. It has
 * to run before the hooks that register the backend and load banks, or it would wipe out what they
 * set up.
 */
#include "framework/audio/AudioModule.h"

#include "framework/audio/AudioBackendRegistry.h"
#include "framework/audio/AudioCatalog.h"
#include "framework/audio/FmodAudioBackend.h"
#include "framework/audio/FmodBankManager.h"
#include "framework/audio/FmodMusicPlayer.h"
#include "framework/audio/SceneMusicDriver.h"
#include "framework/audio/SoundComponents.h"
#include "framework/audio/VantorAudioBackend.h"
#include "platform/assets/AssetRegistry.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/StartupHooks.h"

namespace DIVovoziDozo::Audio
{

using Engine::Core::TypeRegistry;
using Engine::World::Component;
using Engine::World::StartupHooks;
using Engine::World::StartupPhase;

namespace
{

// Names Component as the base and adds a factory, so the registry can create the component from
// its name. The word template is needed because the type returned by Register depends on T;
// without it the compiler would read the angle bracket as a comparison.
template <class T> void RegisterComponent(const char* name)
{
    TypeRegistry::Register<T>(name, AudioModule::ModuleName).template Bases<Component>().Factory();
}

} // namespace

// Has to be called before the startup phases run, because a hook registered after its phase comes
// too late for that start.
void AudioModule::RegisterTypes()
{
    // The names and values are listed by hand, so a new enumerator stays unknown to the registry
    // until it is added here.
    TypeRegistry::RegisterEnum<AudioChannel>("DIVovoziDozo.Audio.AudioChannel", ModuleName,
                                             {{"Music", AudioChannel::Music},
                                              {"Sfx", AudioChannel::Sfx},
                                              {"Ui", AudioChannel::Ui},
                                              {"Ambient", AudioChannel::Ambient}});
    TypeRegistry::RegisterEnum<FMOD::SceneMusicMode>("DIVovoziDozo.FMOD.SceneMusicMode", ModuleName,
                                                     {{"Play", FMOD::SceneMusicMode::Play},
                                                      {"KeepPrevious", FMOD::SceneMusicMode::KeepPrevious},
                                                      {"Stop", FMOD::SceneMusicMode::Stop}});
    TypeRegistry::RegisterEnum<QLFmodUiButtonAudio::ClickOutcome>(
        "DIVovoziDozo.Audio.QLFmodUiButtonAudio.ClickOutcome", ModuleName,
        {{"None", QLFmodUiButtonAudio::ClickOutcome::None},
         {"Positive", QLFmodUiButtonAudio::ClickOutcome::Positive},
         {"Negative", QLFmodUiButtonAudio::ClickOutcome::Negative}});

    // The names are plain strings and are not derived from the C++ types, so renaming a class
    // leaves its registered name as it was.
    Engine::Assets::RegisterAssetType<AudioCatalog>("DIVovoziDozo.Audio.AudioCatalog", ModuleName);
    Engine::Assets::RegisterAssetType<AudioRuntimeSettings>("DIVovoziDozo.Audio.AudioRuntimeSettings", ModuleName);
    Engine::Assets::RegisterAssetType<AudioBankGroup>("DIVovoziDozo.Audio.AudioBankGroup", ModuleName);
    Engine::Assets::RegisterAssetType<FmodBankConfig>("DIVovoziDozo.Audio.FmodBankConfig", ModuleName);
    Engine::Assets::RegisterAssetType<AudioSceneBanks>("DIVovoziDozo.Audio.AudioSceneBanks", ModuleName);
    Engine::Assets::RegisterAssetType<FmodMusicCatalog>("DIVovoziDozo.Audio.FmodMusicCatalog", ModuleName);
    Engine::Assets::RegisterAssetType<FMOD::SceneMusicMap>("DIVovoziDozo.FMOD.SceneMusicMap", ModuleName);
    Engine::Assets::RegisterAssetType<AudioEventRef>("DIVovoziDozo.Audio.AudioEventRef", ModuleName);
    Engine::Assets::RegisterAssetType<AudioSnapshotRef>("DIVovoziDozo.Audio.AudioSnapshotRef", ModuleName);
    Engine::Assets::RegisterAssetType<AudioBusRef>("DIVovoziDozo.Audio.AudioBusRef", ModuleName);
    Engine::Assets::RegisterAssetType<AudioVcaRef>("DIVovoziDozo.Audio.AudioVcaRef", ModuleName);

    // A component class added to the module needs its own line here before it can be created by
    // name.
    RegisterComponent<VantorAudioHub>("DIVovoziDozo.Audio.VantorAudioHub");
    RegisterComponent<FmodMusicPlayer>("DIVovoziDozo.Audio.FmodMusicPlayer");
    RegisterComponent<FMOD::SceneMusicDriver>("DIVovoziDozo.FMOD.SceneMusicDriver");
    RegisterComponent<QLFmodAudioTrigger>("DIVovoziDozo.Audio.QLFmodAudioTrigger");
    RegisterComponent<AudioEmitter>("DIVovoziDozo.Audio.AudioEmitter");
    RegisterComponent<AudioLoopInstance>("DIVovoziDozo.Audio.AudioLoopInstance");
    RegisterComponent<AudioSnapshotTrigger>("DIVovoziDozo.Audio.AudioSnapshotTrigger");
    RegisterComponent<AudioBusController>("DIVovoziDozo.Audio.AudioBusController");
    RegisterComponent<QLFmodUiButtonAudio>("DIVovoziDozo.Audio.QLFmodUiButtonAudio");
    RegisterComponent<QLFmodLettraDropdownAudio>("DIVovoziDozo.Audio.QLFmodLettraDropdownAudio");
    RegisterComponent<QLFmodLettraDropdownAudioItemHover>("DIVovoziDozo.Audio.QLFmodLettraDropdownAudioItemHover");
    RegisterComponent<UI::Audio::UiAudioTrigger>("DIVovoziDozo.UI.Audio.UiAudioTrigger");
    RegisterComponent<QLFmodBusController>("DIVovoziDozo.Audio.QLFmodBusController");

    // Placed in the Registration phase so the audio classes start empty before the later phases
    // fill them. If it ran after a backend had registered, AudioBackendRegistry::TryCreate would
    // find no factory.
    StartupHooks::Register(StartupPhase::Registration, "DIVovoziDozo.Audio.ResetStatics", &AudioModule::ResetStatics);
    // This and the next hook belong to the phase before the first scene loads, so backend and bank
    // setup does not wait for a scene to ask for it.
    StartupHooks::Register(StartupPhase::BeforeFirstSceneLoad, "DIVovoziDozo.Audio.FmodAudioBackendRegistrar.Register",
                           &FmodAudioBackendRegistrar::RegisterOnLoad);
    StartupHooks::Register(StartupPhase::BeforeFirstSceneLoad, "DIVovoziDozo.Audio.FmodBankBootstrapper.LoadOnStartup",
                           &FmodBankBootstrapper::LoadOnStartup);
    // Belongs to the phase after the first scene load, so this loader is not yet registered while
    // that scene is loading.
    StartupHooks::Register(StartupPhase::AfterFirstSceneLoad, "DIVovoziDozo.Audio.FmodSceneBankLoader.Register",
                           &FmodSceneBankLoader::Register);
}

// Calls the reset of each class in turn. A class of this module that gains process-wide state
// needs its reset added here, otherwise values from an earlier run in the same process remain.
void AudioModule::ResetStatics()
{
    // Despite the names, the ResetForTests calls here also run on an ordinary start, through the
    // Registration hook.
    FmodBankManager::ResetForTests();
    FmodSceneBankLoader::ResetForTests();
    // Drops the factories of all backend types, including those registered by code outside this
    // module, so such code must register after this has run.
    AudioBackendRegistry::ResetForTests();
    FmodAudioBackendRegistrar::ResetForTests();
    FmodMusicPlayer::ResetState();
    FMOD::SceneMusicDriver::ResetState();
}

} // namespace DIVovoziDozo::Audio
