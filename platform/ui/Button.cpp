/*
 * Routes left clicks and submit input into Press, which invokes the click event only while the
 * button is active, enabled and interactable.
 */
#include "platform/ui/Button.h"

#include "platform/ui/PointerEventData.h"

namespace Engine::UI
{

void Button::Press()
{
    if (!IsActiveAndEnabled() || !IsInteractable())
        return;
    _onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& data)
{
    if (data.button != PointerButton::Left)
        return;
    Press();
}

void Button::OnSubmit(UiEventData& data)
{
    (void)data;
    // Checked here as well as in Press, so that a button which cannot be pressed does not flash
    // either.
    if (!IsActiveAndEnabled() || !IsInteractable())
        return;
    FlashPressed();
    Press();
}

const Core::FieldList& Button::Fields()
{
    static const Core::FieldList list = Core::FieldList::Of<Button>()
                                            .Include<Selectable>()
                                            .Add("_onClick", &Button::_onClick, Core::FieldFlags::Authored)
                                            .Method("Press", &Button::Press);
    return list;
}

} // namespace Engine::UI
