#pragma once

#include "framework/records/AppState.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <vector>

namespace DIVovoziDozo::SceneFlow
{
class SceneTransitionCompletedEvent;
class SceneTransitionStartedEvent;
} // namespace DIVovoziDozo::SceneFlow

namespace DIVovoziDozo::UI
{

class BottomNavigationItemBinding;

// The tab bar of the app's main states: a click requests the tab's state (MainMenu as Home) and highlights it at
// once; the bar then follows the scene flow's started and completed records. A request the flow drops leaves the
// highlight on the clicked tab until the next transition record.
class BottomNavigationController : public Engine::World::Component
{
  public:
    BottomNavigationController();
    ~BottomNavigationController() override;

    const std::vector<Engine::World::Ref<BottomNavigationItemBinding>>& Items() const { return _items; }
    // Clears the list and collects every tab among the children, inactive ones included, in hierarchy order.
    void RefreshItemCache();

    static SceneFlow::AppState NormalizeState(SceneFlow::AppState state);

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void OnItemClicked(BottomNavigationItemBinding& item);
    void ApplySelection(SceneFlow::AppState state);
    void OnStarted(const SceneFlow::SceneTransitionStartedEvent& e);
    void OnCompleted(const SceneFlow::SceneTransitionCompletedEvent& e);

    std::vector<Engine::World::Ref<BottomNavigationItemBinding>> _items;
};

} // namespace DIVovoziDozo::UI
