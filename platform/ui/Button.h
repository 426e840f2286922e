#pragma once

#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace Engine::UI
{

// Clicks on primary pointer release over the same button (while active, enabled and interactable) and on submit
// while selected. OnClick keeps authored and run-time listeners apart; SetOnClick replaces the whole event.
class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler
{
  public:
    UiEvent<>& OnClick() { return _onClick; }
    const UiEvent<>& OnClick() const { return _onClick; }
    void SetOnClick(UiEvent<> onClick) { _onClick = std::move(onClick); }

    // What a click does: the listeners, when the button is active and interactable.
    void Press();

    void OnPointerClick(PointerEventData& data) override;
    void OnSubmit(UiEventData& data) override;

    static const Core::FieldList& Fields();

  private:
    UiEvent<> _onClick;
};

} // namespace Engine::UI
