#include "game/rooms/RoomsModule.h"

#include "game/rooms/AlphaMaskedRaycaster.h"
#include "game/rooms/ClickToMove_QLX_Single.h"
#include "game/rooms/EnvironmentMouseAnimationController.h"
#include "game/rooms/NavAgentAnimatorDriver.h"
#include "game/rooms/RoomExitDoor.h"
#include "game/rooms/RoomHooks.h"
#include "game/rooms/RoomLevelSelector.h"
#include "game/rooms/RoomVariantId.h"
#include "game/rooms/RoomVariantSwitcher.h"
#include "game/rooms/ShelfLevelNode.h"

#include "platform/core/TypeRegistry.h"
#include "platform/engine/StartupHooks.h"

namespace QLX::Playground
{

namespace
{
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
    RegisterComponent<ClickToMove_QLX_Single>("ClickToMove_QLX_Single");
    RegisterComponent<NavAgentAnimatorDriver>("NavAgentAnimatorDriver");
    Engine::World::StartupHooks::Register(Engine::World::StartupPhase::Registration,
                                          "QLX.Playground.Rooms.ResetStatics", &RoomsModule::ResetStatics);
}

void RoomsModule::ResetStatics()
{
    RoomVariantSwitcher::ResetState();
    RoomHooks::ResetState();
    AlphaMaskedRaycaster::WarnedTextures().clear();
}

} // namespace QLX::Playground
