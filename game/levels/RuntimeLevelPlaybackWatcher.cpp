/*
 * Turns two events, a solved board and an expired timer, into one flag, and lets a menu request
 * load the menu scene only while that flag is set. OnEnable attaches the handlers, OnDisable
 * detaches them, and Initialize can switch to another controller and timer in between. What is
 * currently attached is kept in its own pair of references, apart from the public ones, so
 * detaching reaches the right objects even after the public references have changed.
 */
#include "game/levels/RuntimeLevelPlaybackWatcher.h"

#include "game/board/BoardController.h"
#include "game/board/BoardValidationResult.h"
#include "game/board/HUDTimer.h"
#include "platform/core/Log.h"
#include "platform/engine/Find.h"
#include "platform/engine/Scenes.h"

namespace QLX::Playground
{

using QLX::Runtime::BoardController;
using QLX::Runtime::HUDTimer;

RuntimeLevelPlaybackWatcher::RuntimeLevelPlaybackWatcher() = default;

RuntimeLevelPlaybackWatcher::~RuntimeLevelPlaybackWatcher() = default;

const Engine::Core::FieldList& RuntimeLevelPlaybackWatcher::Fields()
{
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<RuntimeLevelPlaybackWatcher>()
            .Add("menuSceneName", &RuntimeLevelPlaybackWatcher::menuSceneName)
            .Add("boardController", &RuntimeLevelPlaybackWatcher::boardController)
            .Add("timer", &RuntimeLevelPlaybackWatcher::timer);
    return list;
}

void RuntimeLevelPlaybackWatcher::OnCreate()
{
    // Searches only for what is still unset, so a reference assigned earlier wins over the first
    // match in the world.
    if (!boardController)
        boardController = Engine::World::FindFirst<BoardController>();
    if (!timer)
        timer = Engine::World::FindFirst<HUDTimer>();
}

void RuntimeLevelPlaybackWatcher::OnEnable()
{
    _returnAvailable = false;
    Subscribe();
}

void RuntimeLevelPlaybackWatcher::OnDisable()
{
    Unsubscribe();
}

void RuntimeLevelPlaybackWatcher::Initialize(BoardController* controller, HUDTimer* hudTimer,
                                             const std::string& menuScene)
{
    boardController = controller;
    timer = hudTimer;
    menuSceneName = menuScene;
    // The public references already name the new targets here, but Unsubscribe works from the
    // subscribed pair and so detaches the old ones. It also empties that pair, without which
    // Subscribe would skip both.
    Unsubscribe();
    // While inactive nothing is attached; the next OnEnable does it.
    if (IsActiveAndEnabled())
        Subscribe();
    _returnAvailable = false;
}

void RuntimeLevelPlaybackWatcher::Subscribe()
{
    // An occupied subscribed reference blocks a second Add, so repeated calls do not attach the
    // handler twice.
    if (BoardController* controller = boardController.Get(); controller != nullptr && !_subscribedController)
    {
        controller->BoardEvaluated.Add(this, &RuntimeLevelPlaybackWatcher::OnBoardEvaluated);
        _subscribedController = controller;
    }
    if (HUDTimer* hudTimer = timer.Get(); hudTimer != nullptr && !_subscribedTimer)
    {
        hudTimer->TimerExpired.Add(this, &RuntimeLevelPlaybackWatcher::OnTimerExpired);
        _subscribedTimer = hudTimer;
    }
}

void RuntimeLevelPlaybackWatcher::Unsubscribe()
{
    if (BoardController* controller = _subscribedController.Get())
        controller->BoardEvaluated.Remove(this, &RuntimeLevelPlaybackWatcher::OnBoardEvaluated);
    _subscribedController = nullptr;
    if (HUDTimer* hudTimer = _subscribedTimer.Get())
        hudTimer->TimerExpired.Remove(this, &RuntimeLevelPlaybackWatcher::OnTimerExpired);
    _subscribedTimer = nullptr;
}

void RuntimeLevelPlaybackWatcher::OnBoardEvaluated(const QLX::Runtime::BoardValidationResult& result)
{
    // An unsolved result leaves the flag alone, so it cannot take back an earlier timeout.
    if (result.IsSolved())
        _returnAvailable = true;
}

void RuntimeLevelPlaybackWatcher::OnTimerExpired()
{
    _returnAvailable = true;
}

void RuntimeLevelPlaybackWatcher::RequestReturnToMenu()
{
    if (!_returnAvailable)
    {
        Engine::Core::Log::Warning("[RuntimeLevelPlaybackWatcher] Return requested before result was available.");
        return;
    }
    // Cleared before the load starts, so a second request gets the warning instead of another
    // load.
    _returnAvailable = false;
    Engine::World::Scenes::LoadAsync(menuSceneName, Engine::World::LoadSceneMode::Single);
}

} // namespace QLX::Playground
