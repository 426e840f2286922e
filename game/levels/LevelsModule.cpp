/*
 * Fills the engine's type registry with the levels code: two asset types, one enum and seven
 * components. Entries are split between two module names, one for the runtime types and one for
 * the playground tools. The two asset types register themselves through their own RegisterTypes,
 * while each component is entered here with Component as its base and a factory.
 */
#include "game/levels/LevelsModule.h"

#include "game/levels/BackToMainHandler.h"
#include "game/levels/GameplayMode.h"
#include "game/levels/GameplayModeToggler.h"
#include "game/levels/LevelFilesBootstrap.h"
#include "game/levels/LevelGenProfile.h"
#include "game/levels/LevelSavePopup.h"
#include "game/levels/RunLogger.h"
#include "game/levels/RuntimeConfiguratorSettings.h"
#include "game/levels/RuntimeLevelConfigurator.h"
#include "game/levels/RuntimeLevelPlaybackWatcher.h"
#include "game/levels/SavedLevelLauncher.h"
#include "platform/core/TypeRegistry.h"

namespace QLX::Runtime
{

void LevelsModule::RegisterTypes()
{
    using Engine::Core::TypeRegistry;
    // Module names are passed with each entry and are independent of the C++ namespace this
    // function lives in.
    constexpr const char* kModule = "QLX.Runtime";
    LevelGenProfile::RegisterTypes();
    // The enum is registered with a text name for each value, so a new GameplayMode value needs
    // its own pair here to have a name in the registry.
    TypeRegistry::RegisterEnum<GameplayMode>("QLX.Runtime.GameplayMode", kModule,
                                             {{"Runtime", GameplayMode::Runtime}, {"Editor", GameplayMode::Editor}});
    TypeRegistry::Register<LevelFilesBootstrap>("QLX.Runtime.LevelFilesBootstrap", kModule)
        .Bases<Engine::World::Component>()
        .Factory();
    TypeRegistry::Register<GameplayModeToggler>("QLX.Runtime.GameplayModeToggler", kModule)
        .Bases<Engine::World::Component>()
        .Factory();
    TypeRegistry::Register<Telemetry::RunLogger>("QLX.Runtime.Telemetry.RunLogger", kModule)
        .Bases<Engine::World::Component>()
        .Factory();

    // From here on the entries belong to the playground tools, whose registered names carry this
    // same prefix.
    constexpr const char* kTools = "QLX.Playground";
    QLX::Playground::RuntimeConfiguratorSettings::RegisterTypes();
    TypeRegistry::Register<QLX::Playground::BackToMainHandler>("QLX.Playground.BackToMainHandler", kTools)
        .Bases<Engine::World::Component>()
        .Factory();
    TypeRegistry::Register<QLX::Playground::RuntimeLevelPlaybackWatcher>("QLX.Playground.RuntimeLevelPlaybackWatcher",
                                                                         kTools)
        .Bases<Engine::World::Component>()
        .Factory();
    TypeRegistry::Register<QLX::Playground::SavedLevelLauncher>("QLX.Playground.SavedLevelLauncher", kTools)
        .Bases<Engine::World::Component>()
        .Factory();
    TypeRegistry::Register<QLX::Playground::LevelSavePopup>("QLX.Playground.LevelSavePopup", kTools)
        .Bases<Engine::World::Component>()
        .Factory();
    TypeRegistry::Register<QLX::Playground::RuntimeLevelConfigurator>("QLX.Playground.RuntimeLevelConfigurator", kTools)
        .Bases<Engine::World::Component>()
        .Factory();
}

} // namespace QLX::Runtime
