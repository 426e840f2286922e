/*
 * Keeps the callbacks through which room code reaches the home screen, the ad block and the store
 * popup. They live in file-level globals that the setters replace whole, so the last registration
 * counts. Home notifications do nothing unless the home reports that it exists at the time of the
 * call, and the store lookup falls back to the manager's current popup.
 */
#include "game/rooms/RoomHooks.h"

#include "framework/ui/UIPopupManager.h"

namespace QLX::Playground
{

namespace
{

RoomHooks::Home g_home;
std::function<bool()> g_adBlocked;
std::function<DIVovoziDozo::UI::UIPopup*(DIVovoziDozo::UI::UIPopupManager&)> g_storeFinder;
} // namespace

void RoomHooks::SetHome(Home home)
{
    g_home = std::move(home);
}

bool RoomHooks::HomeExists()
{
    // The emptiness test must come first, as calling an empty std::function throws.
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

void RoomHooks::SetAdInputBlocked(std::function<bool()> blocked)
{
    g_adBlocked = std::move(blocked);
}

bool RoomHooks::IsAdInputBlocked()
{
    return g_adBlocked && g_adBlocked();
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
    g_home = {};
    g_adBlocked = {};
    g_storeFinder = {};
}

} // namespace QLX::Playground
