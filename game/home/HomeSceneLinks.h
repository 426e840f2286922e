#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Engine::World
{
class SceneObject;
}

namespace QLX::Playground
{

// One room variant as the home sees it: the environment id and its level range, and the stars it asks for before
// the next environment opens.
struct HomeRoomVariant
{
    std::string id;
    int32_t startLevel = 0;
    int32_t endLevel = 0;
    int32_t requiredStarsToUnlockNext = 0;
};

// The room and the store sit above the home, so the home reaches them through these hooks, filled in by
// their modules when they register. A hook left empty reads as "not found" and the home takes its own fallback.
class HomeSceneLinks
{
  public:
    using VariantHandler = std::function<void(const std::optional<HomeRoomVariant>&)>;

    struct Room
    {
        // The room level selector of the loaded scenes.
        std::function<bool()> selectorPresent;
        std::function<bool()> selectorInitialized;
        std::function<void()> ensureSelectorInitialized;
        std::function<void()> playPressed;
        // The room variant switcher of the loaded scenes, inactive ones included.
        std::function<bool()> switcherPresent;
        std::function<std::optional<HomeRoomVariant>()> tryGetActiveVariant;
        std::function<std::optional<HomeRoomVariant>()> currentVariant;
        // 0 when the switcher sets no requirement of its own.
        std::function<int32_t()> requiredStarsPerEnvironment;
        // Subscribes to the switcher's applied variants; the returned function unsubscribes.
        std::function<std::function<void()>(VariantHandler)> subscribeVariantApplied;
        // Refreshes every gate light of the loaded scenes; answers how many there were.
        std::function<int()> refreshGateIndicators;
        // Every room variant and every shelf level node of the loaded scenes, inactive ones included.
        std::function<std::vector<HomeRoomVariant>()> allVariants;
        std::function<std::vector<int32_t>()> shelfNodeLevelIds;
    };

    struct Store
    {
        // Whether a daily popup template carries the daily popup's controller.
        std::function<bool(const Engine::World::SceneObject&)> holdsDailyPopupController;
    };

    static Room& RoomHooks();
    static Store& StoreHooks();
    static void ResetForTests();
};

} // namespace QLX::Playground
