/*
 * Keeps a clamped, optionally whole-number value in step with the anchors of a fill and a handle.
 * Presses and drags become a fraction of the track's width and left/right moves become steps; both
 * end in Set, which stores the value, updates the visuals and then notifies. Range and integer
 * changes take the same path, so they can raise the event too.
 */
#include "platform/ui/Slider.h"

#include "platform/core/Fields.h"
#include "platform/engine/SceneObject.h"
#include "platform/math/Scalar.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/UiUtility.h"

namespace Engine::UI
{

// The bounds are sorted first, so a reversed range works: with min 10 and max 0, a value of 12
// becomes 10.
float Slider::Clamped(float value) const
{
    const float lo = _min < _max ? _min : _max;
    const float hi = _min < _max ? _max : _min;
    value = Math::Clamp(value, lo, hi);
    if (_integers)
        value = Math::Round(value);
    return value;
}

float Slider::Value() const
{
    // Rounds on reading as well, since a loaded value may still be fractional before OnEnable
    // clamps it.
    return _integers ? Math::Round(_value) : _value;
}

void Slider::SetValue(float value)
{
    Set(value, true);
}

void Slider::SetValueSilently(float value)
{
    Set(value, false);
}

void Slider::Set(float value, bool notify)
{
    const float next = Clamped(value);
    if (next == _value)
    {
        // The fraction can change while the value does not: at 5, raising max from 10 to 20 moves
        // the handle from 0.5 to 0.25.
        UpdateVisuals();
        return;
    }
    _value = next;
    // Done before notifying, so listeners find the fill and handle already in place.
    UpdateVisuals();
    if (notify)
        _onValueChanged.Invoke(_value);
}

// Moving both ends can raise two events. From value 0 in 0..1, SetMin(10) sorts the bounds to
// 1..10 and gives 1, then SetMax(20) gives 10.
void Slider::SetMin(float min)
{
    _min = min;
    Set(_value, true);
}

void Slider::SetMax(float max)
{
    _max = max;
    Set(_value, true);
}

void Slider::SetIntegers(bool integers)
{
    _integers = integers;
    Set(_value, true);
}

float Slider::Fraction() const
{
    if (_min == _max)
        return 0.0f;
    return Math::InverseLerp(_min, _max, Value());
}

// With integers on, the handle snaps: 0.33 of 0..10 is 3.3, stored as 3 and shown at 0.3.
void Slider::SetFraction(float fraction)
{
    SetValue(Math::Lerp(_min, _max, fraction));
}

void Slider::SetFillRect(UiRect* rect)
{
    _fillRect = rect;
    UpdateVisuals();
}

void Slider::SetHandleRect(UiRect* rect)
{
    _handleRect = rect;
    UpdateVisuals();
}

// Only the x anchors move; the authored y anchors are kept. Rects already in place are not
// touched.
void Slider::UpdateVisuals()
{
    const float fraction = Fraction();
    if (UiRect* fill = _fillRect.Get())
    {
        const Math::Vector2 min{0.0f, fill->AnchorMin().y};
        const Math::Vector2 max{fraction, fill->AnchorMax().y};
        if (!(fill->AnchorMin() == min) || !(fill->AnchorMax() == max))
            fill->SetAnchors(min, max);
    }
    if (UiRect* handle = _handleRect.Get())
    {
        const Math::Vector2 min{fraction, handle->AnchorMin().y};
        const Math::Vector2 max{fraction, handle->AnchorMax().y};
        if (!(handle->AnchorMin() == min) || !(handle->AnchorMax() == max))
            handle->SetAnchors(min, max);
    }
}

void Slider::UpdateDrag(const PointerEventData& data)
{
    UiRect* area = nullptr;
    // The handle's anchors are fractions of its parent, so measuring the pointer in that same
    // parent puts the handle under it.
    if (UiRect* handle = _handleRect.Get())
        area = dynamic_cast<UiRect*>(handle->Parent());
    if (area == nullptr)
        if (UiRect* fill = _fillRect.Get())
            area = dynamic_cast<UiRect*>(fill->Parent());
    if (area == nullptr)
        area = &Rect();
    Math::Vector2 local;
    if (!UiUtility::ScreenToLocal(*area, data.position, UiUtility::CameraFor(*area), local))
        return;
    const Math::Rect r = area->Rect();
    if (r.width <= 0.0f)
        return;
    // For a track with x -100 and width 200, a local x of 50 gives 150/200 = 0.75.
    SetFraction(Math::Clamp01((local.x - r.x) / r.width));
}

void Slider::OnPointerDown(PointerEventData& data)
{
    if (data.button != PointerButton::Left || !IsInteractable())
        return;
    Selectable::OnPointerDown(data);
    UpdateDrag(data);
}

void Slider::OnInitializePotentialDrag(PointerEventData& data)
{
    // Without the threshold the value follows the pointer from its first movement.
    data.useDragThreshold = false;
}

void Slider::OnDrag(PointerEventData& data)
{
    if (data.button != PointerButton::Left || !IsInteractable())
        return;
    UpdateDrag(data);
}

void Slider::OnMove(UiEventData& data)
{
    if (!IsInteractable())
    {
        Selectable::OnMove(data);
        return;
    }
    // A tenth of the range, negative when the range is reversed, so Left still heads for the min
    // end. Up and down navigate instead.
    const float step = _integers ? 1.0f : (_max - _min) * 0.1f;
    if (data.moveDirection == MoveDirection::Left)
        SetValue(Value() - step);
    else if (data.moveDirection == MoveDirection::Right)
        SetValue(Value() + step);
    else
        Selectable::OnMove(data);
}

void Slider::OnEnable()
{
    Selectable::OnEnable();
    // Assigned directly instead of through Set, so correcting a loaded value raises no event.
    _value = Clamped(_value);
    UpdateVisuals();
}

const Core::FieldList& Slider::Fields()
{
    static const Core::FieldList list =
        Core::FieldList::Of<Slider>()
            .Include<Selectable>()
            .Add("_min", &Slider::_min, Core::FieldFlags::Authored)
            .Add("_max", &Slider::_max, Core::FieldFlags::Authored)
            .Add("_integers", &Slider::_integers, Core::FieldFlags::Authored)
            .Add("_value", &Slider::_value, Core::FieldFlags::Authored | Core::FieldFlags::Named)
            .Add("_onValueChanged", &Slider::_onValueChanged, Core::FieldFlags::Authored)
            .Add("_fillRect", &Slider::_fillRect, Core::FieldFlags::Authored)
            .Add("_handleRect", &Slider::_handleRect, Core::FieldFlags::Authored)
            .Method("SetValue", &Slider::SetValue);
    return list;
}

} // namespace Engine::UI
