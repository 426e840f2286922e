#include "game/rooms/RoomsModule.h"

#include "game/home/HomeSceneLinks.h"
#include "game/rooms/AlphaMaskedRaycaster.h"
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
#include "game/rooms/RoomVariantId.h"
#include "game/rooms/RoomVariantSwitcher.h"
#include "game/rooms/ShelfLevelNode.h"
#include "game/rooms/content/RoomScene.h"

#include "platform/assets/AssetRegistry.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/StartupHooks.h"

#include <optional>
#include <vector>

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
RoomLevelSelector* Selector()
{
    return Engine::World::FindFirst<RoomLevelSelector>(Engine::World::Inactive::Include);
}

RoomVariantSwitcher* Switcher()
{
    return Engine::World::FindFirst<RoomVariantSwitcher>(Engine::World::Inactive::Include);
}

HomeRoomVariant Describe(const RoomVariantId& variant)
{
    return HomeRoomVariant{variant.Id(), variant.StartLevel(), variant.EndLevel(), variant.RequiredStarsToUnlockNext()};
}

std::optional<HomeRoomVariant> Describe(const RoomVariantId* variant)
{
    if (variant == nullptr)
        return std::nullopt;
    return Describe(*variant);
}

} // namespace

void RoomsModule::LinkHome()
{
    HomeSceneLinks::Room& room = HomeSceneLinks::RoomHooks();
    room.selectorPresent = [] { return Selector() != nullptr; };
    room.selectorInitialized = []
    {
        auto* s = Selector();
        return s != nullptr && s->IsInitialized();
    };
    room.ensureSelectorInitialized = []
    {
        if (auto* s = Selector())
            s->EnsureInitialized();
    };
    room.playPressed = []
    {
        if (auto* s = Selector())
            s->HandlePlayPressed();
    };
    room.switcherPresent = [] { return Switcher() != nullptr; };
    room.tryGetActiveVariant = []() -> std::optional<HomeRoomVariant>
    {
        RoomVariantId* active = nullptr;
        if (auto* s = Switcher(); s != nullptr && s->TryGetActiveVariant(active))
            return Describe(active);
        return std::nullopt;
    };
    room.currentVariant = []() -> std::optional<HomeRoomVariant>
    {
        auto* s = Switcher();
        return s != nullptr ? Describe(s->CurrentVariant()) : std::nullopt;
    };
    room.requiredStarsPerEnvironment = []
    {
        auto* s = Switcher();
        return s != nullptr ? s->RequiredStarsPerEnvironment() : 0;
    };
    room.subscribeVariantApplied = [](HomeSceneLinks::VariantHandler handler) -> std::function<void()>
    {
        auto* s = Switcher();
        if (s == nullptr)
            return [] {};
        Engine::World::Ref<RoomVariantSwitcher> switcher(s);
        const Engine::Core::Subscription token =
            s->VariantApplied.Add([handler](RoomVariantId* variant) { handler(Describe(variant)); });
        return [switcher, token]
        {
            if (auto* live = switcher.Get())
                live->VariantApplied.Remove(token);
        };
    };
    room.refreshGateIndicators = []
    {
        int count = 0;
        for (auto* lamp : Engine::World::FindAll<EnvironmentGateLightIndicator>(Engine::World::Inactive::Include))
        {
            lamp->RefreshVisual();
            ++count;
        }
        return count;
    };
    room.allVariants = []
    {
        std::vector<HomeRoomVariant> out;
        for (auto* v : Engine::World::FindAll<RoomVariantId>(Engine::World::Inactive::Include))
            out.push_back(Describe(*v));
        return out;
    };
    room.shelfNodeLevelIds = []
    {
        std::vector<int32_t> out;
        for (auto* node : Engine::World::FindAll<ShelfLevelNode>(Engine::World::Inactive::Include))
            out.push_back(node->LevelId());
        return out;
    };
}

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
    RegisterComponent<ClickToMove_QLX_Single>("ClickToMove_QLX_Single");
    RegisterComponent<ParticleWarmupOnEnable>("ParticleWarmupOnEnable");
    RegisterComponent<ResponsiveRowIconsGrid>("ResponsiveRowIconsGrid");
    RegisterComponent<NavAgentAnimatorDriver>("NavAgentAnimatorDriver");
    Engine::Assets::RegisterAssetType<RuleComboSpriteMap>("QLX.Playground.RuleComboSpriteMap", ModuleName);
    RoomScene::Register();
    LinkHome();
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
