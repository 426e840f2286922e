/*
 * Makes the scene flow's types known to the engine's registry by name and hooks the static reset
 * into start-up. RegisterTypes only hands ResetStatics to the hook list; the reset itself runs
 * when the engine reaches the registration phase.
 */
#include "framework/sceneflow/SceneFlowModule.h"

#include "framework/records/AppState.h"
#include "framework/sceneflow/DefaultAppStateHandler.h"
#include "framework/sceneflow/SceneFlowBootstrap.h"
#include "framework/sceneflow/SceneFlowConfig.h"
#include "framework/sceneflow/SceneFlowInterludeContext.h"
#include "framework/sceneflow/SceneReadyGate.h"
#include "platform/assets/AssetRegistry.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/StartupHooks.h"

namespace DIVovoziDozo::SceneFlow
{

using Engine::Core::TypeRegistry;

void SceneFlowModule::RegisterTypes()
{
    TypeRegistry::RegisterEnum<AppState>("DIVovoziDozo.SceneFlow.AppState", ModuleName, kAppStateNames);
    Engine::Assets::RegisterAssetType<SceneFlowConfig>("DIVovoziDozo.SceneFlow.SceneFlowConfig", ModuleName);
    TypeRegistry::Register<SceneFlowBootstrap>("DIVovoziDozo.SceneFlow.SceneFlowBootstrap", ModuleName)
        .Bases<Engine::World::Component>()
        .Factory();
    TypeRegistry::Register<SceneReadyGate>("DIVovoziDozo.SceneFlow.SceneReadyGate", ModuleName)
        .Bases<Engine::World::Component>()
        .Factory();
    // A state definition may name its handler by full type name and needs a parameterless factory
    // for it, so both this string and the Factory call matter to a by-name lookup.
    TypeRegistry::Register<DefaultAppStateHandler>("DIVovoziDozo.SceneFlow.DefaultAppStateHandler", ModuleName)
        .Bases<IAppStateHandler>()
        .Factory();
    Engine::World::StartupHooks::Register(Engine::World::StartupPhase::Registration,
                                          "DIVovoziDozo.SceneFlow.ResetStatics", &SceneFlowModule::ResetStatics);
}

void SceneFlowModule::ResetStatics()
{
    // Scene loads leave the pending target in place, so it has to be dropped explicitly. The two
    // resets are independent and their order is free.
    SceneFlowInterludeContext::ResetState();
    SceneReadyGate::ResetState();
}

} // namespace DIVovoziDozo::SceneFlow
