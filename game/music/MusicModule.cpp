/*
 * Registers the music types and builds the music objects at start-up. Install registers the types
 * at once but only queues the two hooks, which the engine runs in their own phases: first the
 * static reset, then the creation of player, driver, router and debug command.
 */
#include "game/music/MusicModule.h"

#include "game/music/EnvironmentMusicMap.h"
#include "game/music/EnvironmentMusicRouter.h"
#include "game/music/GameSceneMusicDriver.h"
#include "game/music/MusicNowPlaying.h"

#include "framework/audio/FmodMusicPlayer.h"
#include "platform/assets/AssetRegistry.h"
#include "platform/assets/Resources.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/StartupHooks.h"

namespace QLX::Audio
{

namespace
{

template <class T> void RegisterComponent(const char* name)
{
    // The template keyword is required because the type of the Register result depends on T.
    Engine::Core::TypeRegistry::Register<T>(name, MusicModule::ModuleName)
        .template Bases<Engine::World::Component>()
        .Factory();
}

} // namespace

void MusicModule::RegisterTypes()
{
    Engine::Core::TypeRegistry::RegisterEnum<SceneMusicMode>("QLX.Audio.SceneMusicMode", ModuleName,
                                                             {{"Play", SceneMusicMode::Play},
                                                              {"KeepPrevious", SceneMusicMode::KeepPrevious},
                                                              {"Stop", SceneMusicMode::Stop}});
    Engine::Assets::RegisterAssetType<EnvironmentMusicMap>("QLX.Audio.EnvironmentMusicMap", ModuleName);
    Engine::Assets::RegisterAssetType<SceneMusicMap>("QLX.Audio.SceneMusicMap", ModuleName);
    RegisterComponent<EnvironmentMusicRouter>("QLX.Audio.EnvironmentMusicRouter");
    RegisterComponent<SceneMusicDriver>("QLX.Audio.SceneMusicDriver");
}

void MusicModule::Install()
{
    RegisterTypes();
    using Engine::World::StartupHooks;
    using Engine::World::StartupPhase;
    StartupHooks::Register(StartupPhase::Registration, "QLX.Audio.ResetStatics", &MusicModule::ResetStatics);
    StartupHooks::Register(StartupPhase::BeforeFirstSceneLoad, "QLX.Audio.CreateMusicObjects",
                           &MusicModule::CreateMusicObjects);
}

void MusicModule::CreateMusicObjects()
{
    // Inactive drivers count too, so one that is merely switched off prevents a second from being
    // made.
    if (Engine::World::FindFirst<SceneMusicDriver>(Engine::World::Inactive::Include) == nullptr)
    {
        auto& object = Engine::World::SceneObject::Create(MusicObjectName);
        // The object stays inactive while it is put together, so the catalog and the map are in
        // place before it becomes active.
        object.SetActive(false);
        // The player is added before the driver, whose OnCreate looks for it on the same object.
        auto* player = object.AddComponent<DIVovoziDozo::Audio::FmodMusicPlayer>();
        player->_catalog = Engine::Assets::Resources::Load<DIVovoziDozo::Audio::FmodMusicCatalog>(MusicCatalogPath);
        auto* driver = object.AddComponent<SceneMusicDriver>();
        driver->_map = Engine::Assets::Resources::Load<SceneMusicMap>(SceneMusicMapPath);
        object.SetActive(true);
    }
    // These two run even when a driver already existed; each checks for itself whether its work is
    // done.
    EnvironmentMusicRouter::Bootstrap();
    MusicNowPlaying::Register();
}

void MusicModule::ResetStatics()
{
    SceneMusicDriver::ResetState();
}

} // namespace QLX::Audio
