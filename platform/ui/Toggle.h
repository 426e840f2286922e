#pragma once

#include "platform/ui/Selectable.h"
#include "platform/ui/ToggleGroup.h"
#include "platform/ui/UiEvent.h"

namespace Engine::UI
{

// On or off; a click or submit flips it. OnValueChanged fires only on a change; SetOnSilently changes without it.
// The check graphic is shown while on.
class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler
{
  public:
    bool IsOn() const { return _isOn; }
    void SetIsOn(bool on);
    void SetOnSilently(bool on);
    UiEvent<bool>& OnValueChanged() { return _onValueChanged; }
    void SetOnValueChanged(UiEvent<bool> event) { _onValueChanged = std::move(event); }
    Graphic* CheckGraphic() const { return _checkGraphic.Get(); }
    void SetCheckGraphic(Graphic* graphic);
    ToggleGroup* Group() const { return _group.Get(); }
    void SetGroup(ToggleGroup* group);

    void OnPointerClick(PointerEventData& data) override;
    void OnSubmit(UiEventData& data) override;

    static const Core::FieldList& Fields();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Set(bool on, bool notify);
    void ShowCheck();
    void Flip();

    bool _isOn = false;
    UiEvent<bool> _onValueChanged;
    World::Ref<Graphic> _checkGraphic;
    World::Ref<ToggleGroup> _group;
};

} // namespace Engine::UI
