#pragma once

#include "platform/engine/Task.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace Engine::World
{
class Transform;
}

namespace QLX::Runtime
{

// Where the board spends coins (the locked-book unlock): the player-state layer registers the cached wallet and
// the match's coin delta at start-up. With nothing registered no wallet is ever ready, so unlocks are free.
class BoardWallet
{
  public:
    struct Provider
    {
        std::function<bool()> isReady;
        // Only to obtain a wallet: no level ids, no progress summary, not forced.
        std::function<Engine::World::Task<bool>()> refresh;
        std::function<int32_t()> getCoins;
        std::function<Engine::World::Task<int32_t>(int32_t)> addCoins;
    };

    static void SetProvider(Provider provider);
    static bool HasProvider();
    static bool IsReady();
    static Engine::World::Task<bool> RefreshAsync();
    static int32_t GetCoins();
    static Engine::World::Task<int32_t> AddCoinsAsync(int32_t coinsDelta);
};

// The on-screen coin counter the unlock refreshes and flies its coin from; the menus register how the first one in
// the scene (inactive ones included) is found. None registered, or none in the scene: no counter and no coin.
class BoardCoinsDisplay
{
  public:
    struct Found
    {
        // Where the coin starts (an interface element is placed through its canvas).
        Engine::World::Transform* transform = nullptr;
        // Shows max(0, coins).
        std::function<void(int32_t)> setValue;
    };

    static void SetFinder(std::function<std::optional<Found>()> finder);
    static std::optional<Found> Find();
};

} // namespace QLX::Runtime
