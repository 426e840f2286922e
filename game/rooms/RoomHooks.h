#pragma once

#include "framework/ui/UIPopupResult.h"

#include <functional>

namespace DIVovoziDozo::UI
{
class UIPopup;
class UIPopupManager;
} // namespace DIVovoziDozo::UI

namespace QLX::Playground
{

// How the room reaches the home screen of the loaded scenes and the store popup. By default the home screen is
// looked up when needed and the store popup is the one the popup manager presents; tests put their own in.
class RoomHooks
{
  public:
    struct Home
    {
        // The loaded scenes hold a home screen (inactive ones count).
        std::function<bool()> exists;
        std::function<void()> notifyPreLevelPopupOpened;
        std::function<void(DIVovoziDozo::UI::UIPopupResult)> notifyPreLevelPopupClosed;
        std::function<void()> refreshCoinsFromWallet;
    };

    // An empty member reads as absent; ResetState goes back to the home screen lookup.
    static void SetHome(Home home);
    static bool HomeExists();
    static void NotifyPreLevelPopupOpened();
    static void NotifyPreLevelPopupClosed(DIVovoziDozo::UI::UIPopupResult result);
    static void RefreshCoinsFromWallet();

    // The store popup once the manager shows it; by default the popup the manager presents.
    static void
    SetStorePopupFinder(std::function<DIVovoziDozo::UI::UIPopup*(DIVovoziDozo::UI::UIPopupManager&)> finder);
    static DIVovoziDozo::UI::UIPopup* FindStorePopup(DIVovoziDozo::UI::UIPopupManager& manager);

    static void ResetState();
};

} // namespace QLX::Playground
