/*
 * Forwards coin and counter requests to callbacks registered at run time, so the board needs no
 * direct link to whoever supplies them. Each call looks up the stored callback and, when it is
 * empty, answers with a fixed fallback: false, 0 or no counter.
 */
#include "game/board/BoardWallet.h"

namespace QLX::Runtime
{

namespace
{
BoardWallet::Provider& WalletProvider()
{
    // Built on first use, so registering during another file's static initialisation works
    // whatever the order.
    static BoardWallet::Provider provider;
    return provider;
}

std::function<std::optional<BoardCoinsDisplay::Found>()>& DisplayFinder()
{
    static std::function<std::optional<BoardCoinsDisplay::Found>()> finder;
    return finder;
}
} // namespace

void BoardWallet::SetProvider(Provider provider)
{
    WalletProvider() = std::move(provider);
}

bool BoardWallet::HasProvider()
{
    // Looks at isReady alone: a provider with only getCoins counts as absent here, though GetCoins
    // would still call it.
    return static_cast<bool>(WalletProvider().isReady);
}

bool BoardWallet::IsReady()
{
    const auto& provider = WalletProvider();
    return provider.isReady && provider.isReady();
}

Engine::World::Task<bool> BoardWallet::RefreshAsync()
{
    const auto& provider = WalletProvider();
    if (!provider.refresh)
        return Engine::World::Task<bool>::FromResult(false);
    return provider.refresh();
}

int32_t BoardWallet::GetCoins()
{
    const auto& provider = WalletProvider();
    return provider.getCoins ? provider.getCoins() : 0;
}

Engine::World::Task<int32_t> BoardWallet::AddCoinsAsync(int32_t coinsDelta)
{
    const auto& provider = WalletProvider();
    if (!provider.addCoins)
        return Engine::World::Task<int32_t>::FromResult(0);
    return provider.addCoins(coinsDelta);
}

void BoardCoinsDisplay::SetFinder(std::function<std::optional<Found>()> finder)
{
    DisplayFinder() = std::move(finder);
}

std::optional<BoardCoinsDisplay::Found> BoardCoinsDisplay::Find()
{
    const auto& finder = DisplayFinder();
    if (!finder)
        return std::nullopt;
    return finder();
}

} // namespace QLX::Runtime
