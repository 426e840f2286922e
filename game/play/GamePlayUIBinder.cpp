/*
 * Connects the HUD of the current mode to one level in a single ordered pass. Bind picks the
 * editor or runtime set, switches the two roots, and then takes each piece from the set or
 * searches for it under the root. The timer comes first because the watcher, the text HUD, the
 * save popup and the end screen are all handed it, and the tracker must exist before the end
 * screen is bound to it. A missing root or timer stops the pass, while other missing pieces cost a
 * warning at most.
 */
#include "game/play/GamePlayUIBinder.h"

#include "game/board/BoardController.h"
#include "game/board/HUDTimer.h"
#include "game/board/LevelRuntimeLoader.h"
#include "game/levels/GameplayModeProvider.h"
#include "game/levels/LevelSavePopup.h"
#include "game/levels/RuntimeLevelPlaybackWatcher.h"
#include "game/play/LevelAnalyticsTracker.h"
#include "game/play/PlayDiagnostics.h"
#include "game/play/QoLHUD.h"
#include "game/play/ShelfStatusHUD.h"

#include "platform/core/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/TextLabel.h"

namespace QLX::Playground
{

using namespace QLX::Runtime;
using Engine::World::Inactive;
using Engine::World::SceneObject;

namespace
{
// Acts only on a real change, so a root already in the wanted state is not set again. An unset
// root is ignored.
void ShowRoot(const GamePlayUIBinder::UiBindingSet& set, bool show)
{
    SceneObject* root = set.root.Get();
    if (root != nullptr && root->ActiveSelf() != show)
        root->SetActive(show);
}

// A function-local static is created on first use, so a binder can be registered during static
// start-up whatever order the source files are initialized in.
GamePlayUIBinder::EndScreenBinder& EndScreenBinderSlot()
{
    static GamePlayUIBinder::EndScreenBinder binder;
    return binder;
}

// Inactive children are searched as well, since a popup or panel may be switched off when the HUD
// is bound.
template <class T> T* UnderRoot(SceneObject& root)
{
    return root.GetInChildren<T>(Inactive::Include, true);
}
} // namespace

// There is one slot for the whole program: a later call replaces the earlier binder, and an empty
// function clears it.
void GamePlayUIBinder::SetEndScreenBinder(EndScreenBinder binder)
{
    EndScreenBinderSlot() = std::move(binder);
}

GamePlayUIBinder::GamePlayUIBinder() = default;
GamePlayUIBinder::~GamePlayUIBinder() = default;

HUDTimer* GamePlayUIBinder::Bind(LevelRuntimeLoader* loader, BoardController* controller)
{
    using Engine::Core::Log;
    const bool editor = GameplayModeProvider::Mode() == GameplayMode::Editor;
    UiBindingSet& set = editor ? editorSet : runtimeSet;
    // Both roots are switched before the null check below, so the other mode's HUD is hidden even
    // when the active set has no root.
    ShowRoot(editorSet, editor);
    ShowRoot(runtimeSet, !editor);

    SceneObject* root = set.root.Get();
    if (root == nullptr)
    {
        Log::Error("[GamePlayUIBinder] Root UI non assegnata.", this);
        return nullptr;
    }
    const std::string rootName = root->Name();
    // The reference in the set goes first, then a search under the root, and the later pieces
    // follow the same order. What a search finds is not written back to the set, so the next Bind
    // searches again.
    HUDTimer* timer = set.timer.Get();
    if (timer == nullptr)
        timer = UnderRoot<HUDTimer>(*root);
    if (timer == nullptr)
    {
        Log::Error("[GamePlayUIBinder] Nessun HUDTimer trovato nel root attivo '" + rootName + "'.", this);
        return nullptr;
    }

    timer->loader = loader;
    timer->boardController = controller;
    // Each visual replaces the timer's field only when one is found: a HUD with just a rich text
    // label sets tmpTimerLabel and leaves timerLabel as it was.
    if (auto* label = timer->GetInChildren<Engine::UI::TextLabel>(Inactive::Include, true))
        timer->timerLabel = label;
    if (auto* rich = timer->GetInChildren<Engine::UI::RichTextLabel>(Inactive::Include, true))
        timer->tmpTimerLabel = rich;
    if (auto* image = timer->GetInChildren<Engine::UI::Image>(Inactive::Include, true))
        timer->background = image;
    // Off and on again, so the countdown drops its old subscriptions and follows the injected loader and board.
    if (timer->IsActiveAndEnabled())
    {
        timer->SetEnabled(false);
        timer->SetEnabled(true);
    }

    RuntimeLevelPlaybackWatcher* watcher = set.playbackWatcher.Get();
    // With createPlaybackWatcher off, only a watcher assigned in the set is used; neither the
    // search nor the creation runs.
    if (watcher == nullptr && createPlaybackWatcher)
    {
        watcher = UnderRoot<RuntimeLevelPlaybackWatcher>(*root);
        if (watcher == nullptr)
        {
            auto& object = SceneObject::Create("RuntimeLevelPlaybackWatcher");
            object.Transform().SetParent(root->Transform(), false);
            watcher = object.AddComponent<RuntimeLevelPlaybackWatcher>();
        }
    }
    if (watcher != nullptr)
        watcher->Initialize(controller, timer, menuSceneName);

    QoLHUD* qol = set.qolHud.Get();
    if (qol == nullptr)
        qol = UnderRoot<QoLHUD>(*root);
    if (qol != nullptr)
        qol->Bind(controller, loader, timer);
    else
        Log::Warning("[GamePlayUIBinder] QoLHUD non trovato sotto '" + rootName + "'.", this);

    ShelfStatusHUD* shelf = set.shelfHud.Get();
    if (shelf == nullptr)
        shelf = UnderRoot<ShelfStatusHUD>(*root);
    if (shelf != nullptr)
        shelf->Bind(controller, loader);
    else
        Log::Warning("[GamePlayUIBinder] ShelfStatusHUD non trovato sotto '" + rootName + "'.", this);

    LevelSavePopup* savePopup = set.savePopup.Get();
    if (savePopup == nullptr)
        savePopup = UnderRoot<LevelSavePopup>(*root);
    if (savePopup != nullptr)
        savePopup->Bind(loader, controller, timer);
    else
        Log::Warning("[GamePlayUIBinder] LevelSavePopup non trovato sotto '" + rootName + "'.", this);

    LevelAnalyticsTracker* analytics = set.analytics.Get();
    if (analytics == nullptr)
        analytics = UnderRoot<LevelAnalyticsTracker>(*root);
    // A missing tracker is created instead of warned about, because the end screen binder below is
    // handed one.
    if (analytics == nullptr)
    {
        auto& object = SceneObject::Create("LevelAnalyticsTracker");
        object.Transform().SetParent(root->Transform(), false);
        analytics = object.AddComponent<LevelAnalyticsTracker>();
    }
    // The end screen is bound with the tracker it reports to.
    Engine::World::Component* endScreen = nullptr;
    // An empty std::function tests as false, while calling it would throw std::bad_function_call.
    // With no binder registered, endScreen therefore stays null and the warning follows.
    if (const auto& bindEndScreen = EndScreenBinderSlot())
        endScreen = bindEndScreen(*root, loader, controller, timer, watcher, analytics);
    if (endScreen == nullptr)
        Log::Warning("[GamePlayUIBinder] EndScreenController non trovato sotto '" + rootName + "'.", this);
    else
        analytics->Bind(controller, loader, timer, endScreen);
    TraceEndScreen("Bound root=" + Describe(root) + " endScreen=" + Describe(endScreen) + " timer=" + Describe(timer) +
                   " watcher=" + Describe(watcher) + " analytics=" + Describe(analytics));

    return timer;
}

void GamePlayUIBinder::TraceEndScreen(const std::string& message)
{
    PlayDiagnostics::Trace(EndScreenTracePrefix, message);
}

std::string GamePlayUIBinder::Describe(const Engine::World::Component* component)
{
    return PlayDiagnostics::Describe(component);
}

std::string GamePlayUIBinder::Describe(const SceneObject* object)
{
    return PlayDiagnostics::Describe(object);
}

} // namespace QLX::Playground
