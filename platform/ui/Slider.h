#pragma once

#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace Engine::UI
{

// A value between Min and Max, left to right, set by pointer press and drag along the handle's (or fill's)
// container and by left/right moves. Setting the value clamps it into [Min, Max] and, with Integers, rounds half to
// even; OnValueChanged fires only on a change; SetValueSilently changes without it. The fill's right edge and the
// handle follow the fraction.
class Slider : public Selectable, public IInitializePotentialDragHandler, public IDragHandler
{
  public:
    float Min() const { return _min; }
    void SetMin(float min);
    float Max() const { return _max; }
    void SetMax(float max);
    bool Integers() const { return _integers; }
    void SetIntegers(bool integers);
    float Value() const;
    void SetValue(float value);
    void SetValueSilently(float value);
    // (value - min) / (max - min), 0 when the range is empty.
    float Fraction() const;
    void SetFraction(float fraction);
    UiEvent<float>& OnValueChanged() { return _onValueChanged; }
    void SetOnValueChanged(UiEvent<float> event) { _onValueChanged = std::move(event); }
    UiRect* FillRect() const { return _fillRect.Get(); }
    void SetFillRect(UiRect* rect);
    UiRect* HandleRect() const { return _handleRect.Get(); }
    void SetHandleRect(UiRect* rect);

    void OnPointerDown(PointerEventData& data) override;
    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnMove(UiEventData& data) override;

    static const Core::FieldList& Fields();

  protected:
    void OnEnable() override;

  private:
    float Clamped(float value) const;
    void Set(float value, bool notify);
    void UpdateVisuals();
    void UpdateDrag(const PointerEventData& data);

    float _min = 0.0f;
    float _max = 1.0f;
    bool _integers = false;
    float _value = 0.0f;
    UiEvent<float> _onValueChanged;
    World::Ref<UiRect> _fillRect;
    World::Ref<UiRect> _handleRect;
};

} // namespace Engine::UI
