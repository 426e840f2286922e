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

// How the room reaches the pieces that sit above it (the home screen) or are found by what they are (the store
// popup). The composition registers them at start-up; with nothing registered each reads as absent.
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
