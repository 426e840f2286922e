#include "game/rooms/RoomHooks.h"

#include "framework/ui/UIPopupManager.h"
#include "game/home/HomeScreenController.h"

#include "platform/engine/Find.h"

namespace QLX::Playground
{

namespace
{

HomeScreenController* FindHome()
{
    return Engine::World::FindFirst<HomeScreenController>(Engine::World::Inactive::Include);
}

// The home screen of the loaded scenes, found when needed.
RoomHooks::Home DefaultHome()
{
    RoomHooks::Home home;
    home.exists = [] { return FindHome() != nullptr; };
    home.notifyPreLevelPopupOpened = []
    {
        if (auto* h = FindHome())
            h->NotifyPreLevelPopupOpened();
    };
    home.notifyPreLevelPopupClosed = [](DIVovoziDozo::UI::UIPopupResult result)
    {
        if (auto* h = FindHome())
            h->NotifyPreLevelPopupClosed(result);
    };
    home.refreshCoinsFromWallet = []
    {
        // Only an active home screen shows coins.
        if (auto* h = Engine::World::FindFirst<HomeScreenController>(Engine::World::Inactive::Exclude))
            h->RefreshCoinsFromWallet();
    };
    return home;
}

RoomHooks::Home g_home = DefaultHome();
std::function<DIVovoziDozo::UI::UIPopup*(DIVovoziDozo::UI::UIPopupManager&)> g_storeFinder;
} // namespace

void RoomHooks::SetHome(Home home)
{
    g_home = std::move(home);
}

bool RoomHooks::HomeExists()
{
    return g_home.exists && g_home.exists();
}

void RoomHooks::NotifyPreLevelPopupOpened()
{
    if (HomeExists() && g_home.notifyPreLevelPopupOpened)
        g_home.notifyPreLevelPopupOpened();
}

void RoomHooks::NotifyPreLevelPopupClosed(DIVovoziDozo::UI::UIPopupResult result)
{
    if (HomeExists() && g_home.notifyPreLevelPopupClosed)
        g_home.notifyPreLevelPopupClosed(result);
}

void RoomHooks::RefreshCoinsFromWallet()
{
    if (HomeExists() && g_home.refreshCoinsFromWallet)
        g_home.refreshCoinsFromWallet();
}

void RoomHooks::SetStorePopupFinder(std::function<DIVovoziDozo::UI::UIPopup*(DIVovoziDozo::UI::UIPopupManager&)> finder)
{
    g_storeFinder = std::move(finder);
}

DIVovoziDozo::UI::UIPopup* RoomHooks::FindStorePopup(DIVovoziDozo::UI::UIPopupManager& manager)
{
    if (g_storeFinder)
        return g_storeFinder(manager);
    return manager.CurrentPopup();
}

void RoomHooks::ResetState()
{
    g_home = DefaultHome();
    g_storeFinder = {};
}

} // namespace QLX::Playground
