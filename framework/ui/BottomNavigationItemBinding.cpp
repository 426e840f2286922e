/*
 * Connects one tab's button to a handler supplied from outside and paints the tab's selected look.
 * Bind stores the handler and subscribes OnClicked, Unbind reverses both, and a click passes the
 * tab itself along, so one handler can serve several tabs.
 */
#include "framework/ui/BottomNavigationItemBinding.h"

#include "platform/core/Fields.h"
#include "platform/engine/SceneObject.h"

namespace DIVovoziDozo::UI
{

using SceneFlow::AppState;

namespace
{
AppState Normalize(AppState state)
{
    return state == AppState::MainMenu ? AppState::Home : state;
}
} // namespace

const Engine::Core::FieldList& BottomNavigationItemBinding::Fields()
{
    using B = BottomNavigationItemBinding;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<B>()
                                                    .Add("_id", &B::_id)
                                                    .Add("_button", &B::_button)
                                                    .Add("_targetState", &B::_targetState)
                                                    .Add("_selectedMarker", &B::_selectedMarker)
                                                    .Add("_tintTargets", &B::_tintTargets)
                                                    .Add("_selectedColor", &B::_selectedColor)
                                                    .Add("_normalColor", &B::_normalColor)
                                                    .Add("_associatedStates", &B::_associatedStates);
    return list;
}

std::string BottomNavigationItemBinding::Id() const
{
    // The object's name is read on each call and is not written into _id.
    return _id.empty() ? Object().Name() : _id;
}

void BottomNavigationItemBinding::Bind(ClickHandler onClick)
{
    _callback = std::move(onClick);
    if (!_button || !_callback)
        return;
    // Without this removal a second Bind would leave two listeners, and one click would call the
    // handler twice.
    if (_clickSubscription.IsValid())
        _button->OnClick().RemoveListener(_clickSubscription);
    _clickSubscription = _button->OnClick().AddListener([this] { OnClicked(); });
}

void BottomNavigationItemBinding::Unbind()
{
    if (_button && _clickSubscription.IsValid())
        _button->OnClick().RemoveListener(_clickSubscription);
    // Reset even when the button is gone, so a later Bind does not try to remove a stale listener.
    _clickSubscription = {};
    _callback = nullptr;
}

void BottomNavigationItemBinding::OnClicked()
{
    // The handler can be empty while the listener is attached: Bind with an empty handler returns
    // before it touches the subscription.
    if (_callback)
        _callback(*this);
}

bool BottomNavigationItemBinding::MatchesState(AppState state) const
{
    // A tab that targets Home matches MainMenu, and one that lists MainMenu as an associated state
    // matches Home.
    const AppState wanted = Normalize(state);
    if (Normalize(_targetState) == wanted)
        return true;
    for (AppState associated : _associatedStates)
        if (Normalize(associated) == wanted)
            return true;
    return false;
}

void BottomNavigationItemBinding::SetSelected(bool selected)
{
    _selected = selected;
    if (_selectedMarker)
        _selectedMarker->SetActive(selected);
    for (const auto& target : _tintTargets)
        if (Engine::UI::Graphic* graphic = target.Get())
            graphic->SetColor(selected ? _selectedColor : _normalColor);
}

} // namespace DIVovoziDozo::UI
