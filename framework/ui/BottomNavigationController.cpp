/*
 * Keeps the tab bar's highlight in step with the scene flow. While enabled, the controller gives
 * each cached tab a click handler and listens for started and completed transitions; clicks and
 * events both end in ApplySelection, which asks each tab whether it matches.
 */
#include "framework/ui/BottomNavigationController.h"

#include "framework/core/EventBus.h"
#include "framework/records/SceneTransitionCompletedEvent.h"
#include "framework/records/SceneTransitionRequestEvent.h"
#include "framework/records/SceneTransitionStartedEvent.h"
#include "framework/ui/BottomNavigationItemBinding.h"
#include "platform/engine/SceneObject.h"

namespace DIVovoziDozo::UI
{

using SceneFlow::AppState;

AppState BottomNavigationController::NormalizeState(AppState state)
{
    return state == AppState::MainMenu ? AppState::Home : state;
}

void BottomNavigationController::RefreshItemCache()
{
    _items.clear();
    for (BottomNavigationItemBinding* item :
         Object().GetAllInChildren<BottomNavigationItemBinding>(Engine::World::Inactive::Include, true))
        _items.emplace_back(item);
}

void BottomNavigationController::OnCreate()
{
    RefreshItemCache();
}

void BottomNavigationController::OnEnable()
{
    // Only an empty cache is collected again here; tabs added to a bar that already has some need
    // a call to RefreshItemCache.
    if (_items.empty())
        RefreshItemCache();
    for (const auto& item : _items)
        if (item)
            item->Bind([this](BottomNavigationItemBinding& clicked) { OnItemClicked(clicked); });
    EventBus::Subscribe<SceneFlow::SceneTransitionStartedEvent>(this, &BottomNavigationController::OnStarted);
    EventBus::Subscribe<SceneFlow::SceneTransitionCompletedEvent>(this, &BottomNavigationController::OnCompleted);
}

void BottomNavigationController::OnDisable()
{
    EventBus::Unsubscribe<SceneFlow::SceneTransitionStartedEvent>(this, &BottomNavigationController::OnStarted);
    EventBus::Unsubscribe<SceneFlow::SceneTransitionCompletedEvent>(this, &BottomNavigationController::OnCompleted);
    // The click handlers capture this controller, so they are taken off the tabs while it is
    // disabled.
    for (const auto& item : _items)
        if (item)
            item->Unbind();
}

void BottomNavigationController::OnItemClicked(BottomNavigationItemBinding& item)
{
    const AppState state = NormalizeState(item.TargetState());
    // The highlight is set before publishing, so if a subscriber answers at once with a started
    // event, that event's selection is applied last and stands.
    ApplySelection(state);
    EventBus::Publish(SceneFlow::SceneTransitionRequestEvent(state));
}

void BottomNavigationController::ApplySelection(AppState state)
{
    const AppState normalized = NormalizeState(state);
    for (const auto& item : _items)
        if (item)
            item->SetSelected(item->MatchesState(normalized));
}

void BottomNavigationController::OnStarted(const SceneFlow::SceneTransitionStartedEvent& e)
{
    ApplySelection(e.To());
}

void BottomNavigationController::OnCompleted(const SceneFlow::SceneTransitionCompletedEvent& e)
{
    // Applying the target again at the end corrects the highlight if another tab was clicked
    // during the transition.
    ApplySelection(e.To());
}

BottomNavigationController::BottomNavigationController() = default;
BottomNavigationController::~BottomNavigationController() = default;

} // namespace DIVovoziDozo::UI
