/*
 * Declares a tab whose look and states are data and whose click behaviour comes from its owner.
 * The members listed in Fields describe the tab, while the private ones hold what Bind and
 * SetSelected establish at run time. The setters only store their value: a new colour, marker or
 * tint list shows at the next SetSelected, and a new button receives no listener until Bind is
 * called.
 */
#pragma once

#include "framework/records/AppState.h"
#include "platform/core/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/math/Color.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"

#include <functional>
#include <string>
#include <vector>

namespace DIVovoziDozo::UI
{

// One tab of the bottom navigation bar: the state it requests, the states that also select it (MainMenu counting as
// Home on both sides), and how it looks while selected.
class BottomNavigationItemBinding : public Engine::World::Component
{
  public:
    using ClickHandler = std::function<void(BottomNavigationItemBinding&)>;

    std::string Id() const;
    void SetId(std::string id) { _id = std::move(id); }
    Engine::UI::Button* Button() const { return _button.Get(); }
    // Change the button only while the tab is unbound, because Unbind removes the listener from
    // whichever button is stored when it runs.
    void SetButton(Engine::UI::Button* button) { _button = button; }
    SceneFlow::AppState TargetState() const { return _targetState; }
    void SetTargetState(SceneFlow::AppState state) { _targetState = state; }
    Engine::World::SceneObject* SelectedMarker() const { return _selectedMarker.Get(); }
    void SetSelectedMarker(Engine::World::SceneObject* marker) { _selectedMarker = marker; }
    const std::vector<Engine::World::Ref<Engine::UI::Graphic>>& TintTargets() const { return _tintTargets; }
    void SetTintTargets(std::vector<Engine::World::Ref<Engine::UI::Graphic>> targets)
    {
        _tintTargets = std::move(targets);
    }
    Engine::Math::Color SelectedColor() const { return _selectedColor; }
    void SetSelectedColor(Engine::Math::Color color) { _selectedColor = color; }
    Engine::Math::Color NormalColor() const { return _normalColor; }
    void SetNormalColor(Engine::Math::Color color) { _normalColor = color; }
    const std::vector<SceneFlow::AppState>& AssociatedStates() const { return _associatedStates; }
    // None (an empty list) is stored as an empty list.
    void SetAssociatedStates(std::vector<SceneFlow::AppState> states) { _associatedStates = std::move(states); }

    // Attaches the tab's click handler to the button exactly once.
    void Bind(ClickHandler onClick);
    // Also drops the handler, so call it before whatever the handler captures goes away.
    void Unbind();
    bool MatchesState(SceneFlow::AppState state) const;
    // The flag is stored even when there is no marker or tint target, so IsSelected works without
    // them.
    void SetSelected(bool selected);
    bool IsSelected() const { return _selected; }

    static const Engine::Core::FieldList& Fields();

    std::string _id;
    Engine::World::Ref<Engine::UI::Button> _button;
    SceneFlow::AppState _targetState = SceneFlow::AppState::Home;
    Engine::World::Ref<Engine::World::SceneObject> _selectedMarker;
    std::vector<Engine::World::Ref<Engine::UI::Graphic>> _tintTargets;
    // Both colours start as white, so tinting shows no difference until one of them is changed.
    Engine::Math::Color _selectedColor = Engine::Math::Color::White();
    Engine::Math::Color _normalColor = Engine::Math::Color::White();
    // These states light the tab but are not requested by it; a click asks for _targetState.
    std::vector<SceneFlow::AppState> _associatedStates;

  private:
    void OnClicked();

    ClickHandler _callback;
    // Bind tests this handle to find a listener left by an earlier call.
    Engine::Core::Subscription _clickSubscription;
    bool _selected = false;
};

} // namespace DIVovoziDozo::UI
