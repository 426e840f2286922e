/*
 * Registers the room's component types under fixed string names, one asset type, the room scene
 * and a reset hook, so the engine knows them before a scene is loaded. RegisterTypes drives it all
 * and passes the component types through one small helper that keeps their entries alike.
 * ResetStatics is not run there: its address is handed to the start-up hooks, and the engine calls
 * it in the registration phase to empty state that would otherwise outlive a scene.
 */
#include "game/rooms/RoomsModule.h"

#include "game/rooms/AlphaMaskedRaycaster.h"
#include "game/rooms/ClickDebugRaycaster.h"
#include "game/rooms/ClickToMoveAllAgents.h"
#include "game/rooms/ClickToMove_QLX_Single.h"
#include "game/rooms/EnvironmentGateLightIndicator.h"
#include "game/rooms/EnvironmentMouseAnimationController.h"
#include "game/rooms/MapScreenController.h"
#include "game/rooms/NavAgentAnimatorDriver.h"
#include "game/rooms/PreLevelSummaryView.h"
#include "game/rooms/RoomExitDoor.h"
#include "game/rooms/RoomHooks.h"
#include "game/rooms/RoomLevelSelector.h"
#include "game/rooms/RoomPresentation.h"
#include "game/rooms/RoomVariantAssetLoader.h"
#include "game/rooms/RoomVariantId.h"
#include "game/rooms/RoomVariantSwitcher.h"
#include "game/rooms/ShelfLevelNode.h"
#include "game/rooms/content/RoomDeveloperCommands.h"
#include "game/rooms/content/RoomScene.h"

#include "platform/anim/Animator.h"
#include "platform/anim/NavAgent.h"
#include "platform/assets/AssetRegistry.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/StartupHooks.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"

#include <optional>
#include <vector>

namespace QLX::Playground
{

namespace
{
// Gives each type the module's name, the common Component base and a factory. The template keyword
// is required because the type Register returns depends on T, and without it the compiler would
// read the angle bracket as a comparison.
template <class T> void RegisterComponent(const char* name)
{
    Engine::Core::TypeRegistry::Register<T>(name, RoomsModule::ModuleName)
        .template Bases<Engine::World::Component>()
        .Factory();
}
} // namespace

void RoomsModule::RegisterTypes()
{
    RegisterComponent<RoomVariantId>("QLX.Playground.RoomVariantId");
    RegisterComponent<RoomVariantSwitcher>("QLX.Playground.RoomVariantSwitcher");
    RegisterComponent<RoomLevelSelector>("QLX.Playground.RoomLevelSelector");
    RegisterComponent<ShelfLevelNode>("QLX.Playground.ShelfLevelNode");
    RegisterComponent<RoomExitDoor>("QLX.Playground.RoomExitDoor");
    RegisterComponent<EnvironmentMouseAnimationController>("QLX.Playground.EnvironmentMouseAnimationController");
    RegisterComponent<EnvironmentGateLightIndicator>("QLX.Playground.EnvironmentGateLightIndicator");
    RegisterComponent<MapEnvironmentIconId>("QLX.Playground.MapEnvironmentIconId");
    RegisterComponent<MapScreenController>("QLX.Playground.MapScreenController");
    RegisterComponent<PreLevelSummaryView>("QLX.Playground.PreLevelSummaryView");
    RegisterComponent<PreLevelPlayHandler>("QLX.Playground.PreLevelPlayHandler");
    RegisterComponent<PreLevelBackToHome>("QLX.Playground.PreLevelBackToHome");
    RegisterComponent<PopupAnimatorOnly>("QLX.Playground.PopupAnimatorOnly");
    RegisterComponent<StoreReturnHook>("QLX.Playground.PreLevelSummaryView.StoreReturnHook");
    // The registered name is a separate string from the C++ type and not every one has the
    // namespace prefix, so renaming a class leaves its registered name as it was.
    RegisterComponent<ClickToMove_QLX_Single>("ClickToMove_QLX_Single");
    RegisterComponent<ParticleWarmupOnEnable>("ParticleWarmupOnEnable");
    RegisterComponent<ResponsiveRowIconsGrid>("ResponsiveRowIconsGrid");
    RegisterComponent<NavAgentAnimatorDriver>("NavAgentAnimatorDriver");
    RegisterComponent<RoomVariantAssetLoader>("QLX.Playground.RoomVariantAssetLoader");
    RegisterComponent<ClickDebugRaycaster>("ClickDebugRaycaster");
    RegisterComponent<ClickToMoveAllAgents>("ClickToMoveAllAgents");
    RegisterComponent<RoomDeveloperCommands>("QLX.Playground.RoomDeveloperCommands");
    // This is an asset type rather than a component, so it bypasses the helper and has to pass the
    // module name itself.
    Engine::Assets::RegisterAssetType<RuleComboSpriteMap>("QLX.Playground.RuleComboSpriteMap", ModuleName);
    RoomScene::Register();
    Engine::World::StartupHooks::Register(Engine::World::StartupPhase::Registration,
                                          "QLX.Playground.Rooms.ResetStatics", &RoomsModule::ResetStatics);
}

void RoomsModule::ResetStatics()
{
    // Both pieces of state are static and survive a scene change. Clearing the warned textures
    // lets the same texture be reported again after a reset.
    RoomVariantSwitcher::ResetState();
    AlphaMaskedRaycaster::WarnedTextures().clear();
}

} // namespace QLX::Playground
