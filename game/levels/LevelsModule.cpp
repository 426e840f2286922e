#include "game/levels/LevelsModule.h"

#include "game/levels/GameplayMode.h"
#include "game/levels/GameplayModeToggler.h"
#include "game/levels/LevelFilesBootstrap.h"
#include "game/levels/LevelGenProfile.h"
#include "platform/core/TypeRegistry.h"

namespace QLX::Runtime
{

void LevelsModule::RegisterTypes()
{
    using Engine::Core::TypeRegistry;
    constexpr const char* kModule = "QLX.Runtime";
    LevelGenProfile::RegisterTypes();
    TypeRegistry::RegisterEnum<GameplayMode>("QLX.Runtime.GameplayMode", kModule,
                                             {{"Runtime", GameplayMode::Runtime}, {"Editor", GameplayMode::Editor}});
    TypeRegistry::Register<LevelFilesBootstrap>("QLX.Runtime.LevelFilesBootstrap", kModule)
        .Bases<Engine::World::Component>()
        .Factory();
    TypeRegistry::Register<GameplayModeToggler>("QLX.Runtime.GameplayModeToggler", kModule)
        .Bases<Engine::World::Component>()
        .Factory();
}

} // namespace QLX::Runtime
