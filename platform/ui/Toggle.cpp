/*
 * Keeps an on/off state that clicks, submits and code all change through one private setter. That
 * setter stores the value, lets an active group switch the other toggles off or refuse the change,
 * then updates the check graphic and raises the event. Membership in the group follows the enabled
 * state.
 */
#include "platform/ui/Toggle.h"

#include "platform/core/Fields.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/ToggleGroup.h"

namespace Engine::UI
{

void Toggle::SetIsOn(bool on)
{
    Set(on, true);
}

void Toggle::SetOnSilently(bool on)
{
    Set(on, false);
}

void Toggle::Set(bool on, bool notify)
{
    const bool before = _isOn;
    if (before == on)
        return;
    // Stored before the group is told: when B goes on and A is switched off in turn, A finds B
    // already on and may stay off.
    _isOn = on;
    ToggleGroup* group = _group.Get();
    if (group != nullptr && group->IsActiveAndEnabled() && IsActiveAndEnabled())
    {
        // The last toggle on in a group that does not allow switching off stays on.
        if (_isOn || (!group->AnyTogglesOn() && !group->AllowSwitchOff()))
        {
            _isOn = true;
            group->NotifyToggleOn(*this, notify);
        }
    }
    ShowCheck();
    // A refused switch-off has put the value back to true, equal to before, so no event fires.
    if (notify && _isOn != before)
        _onValueChanged.Invoke(_isOn);
}

void Toggle::ShowCheck()
{
    if (Graphic* check = _checkGraphic.Get())
    {
        Math::Color tint = check->Tint();
        // Only alpha changes, so the check graphic keeps its own colour.
        tint.a = _isOn ? 1.0f : 0.0f;
        check->SetTint(tint);
    }
}

void Toggle::SetCheckGraphic(Graphic* graphic)
{
    _checkGraphic = graphic;
    ShowCheck();
}

void Toggle::SetGroup(ToggleGroup* group)
{
    if (ToggleGroup* old = _group.Get())
        old->Unregister(*this);
    _group = group;
    // A disabled toggle only remembers the group and registers later, in OnEnable. An enabled one
    // that is already on switches the new group's other toggles off, with their events.
    if (group != nullptr && IsActiveAndEnabled())
    {
        group->Register(*this);
        if (_isOn)
            group->NotifyToggleOn(*this);
    }
}

void Toggle::Flip()
{
    // Guards user input only; SetIsOn called from code works on a disabled or non-interactable
    // toggle too.
    if (!IsActiveAndEnabled() || !IsInteractable())
        return;
    SetIsOn(!_isOn);
}

void Toggle::OnPointerClick(PointerEventData& data)
{
    if (data.button != PointerButton::Left)
        return;
    Flip();
}

void Toggle::OnSubmit(UiEventData& data)
{
    (void)data;
    Flip();
}

void Toggle::OnEnable()
{
    Selectable::OnEnable();
    if (ToggleGroup* group = _group.Get())
        group->Register(*this);
    ShowCheck();
}

void Toggle::OnDisable()
{
    if (ToggleGroup* group = _group.Get())
        group->Unregister(*this);
    Selectable::OnDisable();
}

const Core::FieldList& Toggle::Fields()
{
    static const Core::FieldList list =
        Core::FieldList::Of<Toggle>()
            .Include<Selectable>()
            .Add("_isOn", &Toggle::_isOn, Core::FieldFlags::Authored | Core::FieldFlags::Named)
            .Add("_onValueChanged", &Toggle::_onValueChanged, Core::FieldFlags::Authored)
            .Add("_checkGraphic", &Toggle::_checkGraphic, Core::FieldFlags::Authored)
            .Add("_group", &Toggle::_group, Core::FieldFlags::Authored)
            .Method("SetIsOn", &Toggle::SetIsOn);
    return list;
}

} // namespace Engine::UI
