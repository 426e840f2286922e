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

// How the room reaches the pieces above it: the home screen (the home fills these in when it registers) and the
// store popup (by default the one the popup manager presents). With nothing filled in, the home reads as absent.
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

    // An empty member reads as absent.
    static void SetHome(Home home);
    static bool HomeExists();
    static void NotifyPreLevelPopupOpened();
    static void NotifyPreLevelPopupClosed(DIVovoziDozo::UI::UIPopupResult result);
    static void RefreshCoinsFromWallet();

    // True while a fullscreen ad holds the input.
    static void SetAdInputBlocked(std::function<bool()> blocked);
    static bool IsAdInputBlocked();

    // The store popup once the manager shows it; by default the popup the manager presents.
    static void
    SetStorePopupFinder(std::function<DIVovoziDozo::UI::UIPopup*(DIVovoziDozo::UI::UIPopupManager&)> finder);
    static DIVovoziDozo::UI::UIPopup* FindStorePopup(DIVovoziDozo::UI::UIPopupManager& manager);

    // Empties every hook (tests; the composition fills them once at start-up, so no start-up reset touches them).
    static void ResetState();
};

} // namespace QLX::Playground
