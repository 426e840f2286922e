/*
 * Fills two tables of callbacks through which the home and the room use each other without direct
 * calls. The home's table answers questions about the room's selector, switcher, variants, lamps
 * and shelf nodes; the room's table notifies the home screen. Apart from the ad blocker's check,
 * the callbacks search the loaded objects each time they run, so they hold no pointer that a scene
 * change could leave stale, and they fall back to an empty answer or do nothing when the object is
 * absent.
 */
#include "game/home/HomeRoomLink.h"

#include "game/ads/AdsVantorInputBlocker.h"
#include "game/home/HomeSceneLinks.h"
#include "game/home/HomeScreenController.h"
#include "game/rooms/EnvironmentGateLightIndicator.h"
#include "game/rooms/RoomHooks.h"
#include "game/rooms/RoomLevelSelector.h"
#include "game/rooms/RoomVariantId.h"
#include "game/rooms/RoomVariantSwitcher.h"
#include "game/rooms/ShelfLevelNode.h"
#include "platform/engine/Find.h"
#include "platform/engine/Ref.h"

namespace QLX::Playground
{

namespace
{
using Engine::World::FindAll;
using Engine::World::FindFirst;
using Engine::World::Inactive;

// Copies the variant's numbers into a plain value, so the home can keep the result after the
// room's object is gone. A null variant becomes an empty optional.
std::optional<HomeRoomVariant> ToHome(const RoomVariantId* variant)
{
    if (variant == nullptr)
        return std::nullopt;
    return HomeRoomVariant{variant->Id(), variant->StartLevel(), variant->EndLevel(),
                           variant->RequiredStarsToUnlockNext()};
}

// This lookup and the two after it include inactive objects, so a switched-off selector, switcher
// or home screen still counts as present.
RoomLevelSelector* Selector()
{
    return FindFirst<RoomLevelSelector>(Inactive::Include);
}

RoomVariantSwitcher* Switcher()
{
    return FindFirst<RoomVariantSwitcher>(Inactive::Include);
}

HomeScreenController* Home()
{
    return FindFirst<HomeScreenController>(Inactive::Include);
}

// Returns the function that ends the subscription. Without a switcher it returns an empty
// std::function, which a caller must test before calling, since calling an empty one throws.
std::function<void()> SubscribeVariantApplied(HomeSceneLinks::VariantHandler handler)
{
    RoomVariantSwitcher* switcher = Switcher();
    if (switcher == nullptr)
        return {};
    const Engine::Core::Subscription token =
        switcher->VariantApplied.Add([handler](RoomVariantId* variant) { handler(ToHome(variant)); });
    // Held as a Ref because the switcher may be destroyed before the home unsubscribes; the
    // removal is then skipped.
    Engine::World::Ref<RoomVariantSwitcher> bound(switcher);
    return [bound, token]()
    {
        if (RoomVariantSwitcher* live = bound.Get())
            live->VariantApplied.Remove(token);
    };
}
} // namespace

// Can run before any scene is loaded: it only stores the callbacks, and the searches happen when
// they are called.
void HomeRoomLink::Install()
{
    HomeSceneLinks::Room room;
    room.selectorPresent = []() { return Selector() != nullptr; };
    room.selectorInitialized = []()
    {
        RoomLevelSelector* selector = Selector();
        return selector != nullptr && selector->IsInitialized();
    };
    room.ensureSelectorInitialized = []()
    {
        if (RoomLevelSelector* selector = Selector())
            selector->EnsureInitialized();
    };
    room.playPressed = []()
    {
        if (RoomLevelSelector* selector = Selector())
            selector->HandlePlayPressed();
    };
    room.switcherPresent = []() { return Switcher() != nullptr; };
    // Empty in three cases: no switcher, no active variant, or a null one reported as active.
    // currentVariant below reads the switcher's CurrentVariant instead.
    room.tryGetActiveVariant = []() -> std::optional<HomeRoomVariant>
    {
        RoomVariantSwitcher* switcher = Switcher();
        RoomVariantId* active = nullptr;
        if (switcher == nullptr || !switcher->TryGetActiveVariant(active))
            return std::nullopt;
        return ToHome(active);
    };
    room.currentVariant = []() -> std::optional<HomeRoomVariant>
    {
        RoomVariantSwitcher* switcher = Switcher();
        return switcher != nullptr ? ToHome(switcher->CurrentVariant()) : std::nullopt;
    };
    room.requiredStarsPerEnvironment = []()
    {
        RoomVariantSwitcher* switcher = Switcher();
        return switcher != nullptr ? switcher->RequiredStarsPerEnvironment() : 0;
    };
    room.subscribeVariantApplied = &SubscribeVariantApplied;
    room.refreshGateIndicators = []()
    {
        const auto lamps = FindAll<EnvironmentGateLightIndicator>(Inactive::Include);
        for (EnvironmentGateLightIndicator* lamp : lamps)
            lamp->RefreshVisual();
        // The count includes lamps on inactive objects, so 0 tells the caller that no lamp is
        // loaded.
        return static_cast<int>(lamps.size());
    };
    room.allVariants = []()
    {
        std::vector<HomeRoomVariant> variants;
        for (RoomVariantId* variant : FindAll<RoomVariantId>(Inactive::Include))
            variants.push_back(*ToHome(variant));
        return variants;
    };
    room.shelfNodeLevelIds = []()
    {
        std::vector<int32_t> ids;
        // Ids come in the order found, neither sorted nor stripped of duplicates.
        for (ShelfLevelNode* node : FindAll<ShelfLevelNode>(Inactive::Include))
            ids.push_back(node->LevelId());
        return ids;
    };
    // Replaces the whole table at once, so a hook left unset above would be empty afterwards and
    // not keep an earlier value.
    HomeSceneLinks::RoomHooks() = std::move(room);

    RoomHooks::Home home;
    home.exists = []() { return Home() != nullptr; };
    home.notifyPreLevelPopupOpened = []()
    {
        if (HomeScreenController* screen = Home())
            screen->NotifyPreLevelPopupOpened();
    };
    home.notifyPreLevelPopupClosed = [](DIVovoziDozo::UI::UIPopupResult result)
    {
        if (HomeScreenController* screen = Home())
            screen->NotifyPreLevelPopupClosed(result);
    };
    home.refreshCoinsFromWallet = []()
    {
        if (HomeScreenController* screen = Home())
            screen->RefreshCoinsFromWallet();
    };
    RoomHooks::SetHome(std::move(home));
    RoomHooks::SetAdInputBlocked(&AdsVantorInputBlocker::IsBlocked);
}

} // namespace QLX::Playground
