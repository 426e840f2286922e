/*
 * Reduces pointer, selection and group events to one visual state per control and tints the target
 * graphic to match. The event handlers set a flag and call ApplyState, which takes the state from
 * CurrentState and sets the tint at once, fades to it, or leaves a running fade alone. A shared
 * registry, joined in OnEnable and left in OnDisable, feeds both RefreshAll and arrow-key
 * navigation. The last state applied is remembered, so repeated calls in the same state cost
 * little.
 */
#include "platform/ui/Selectable.h"

#include "platform/core/Fields.h"
#include "platform/engine/SceneObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>

namespace Engine::UI
{

namespace
{
std::vector<World::Ref<Selectable>>& Registry()
{
    // Allocated once and never freed, so it stays valid for calls made while statics are being
    // destroyed.
    static auto* registry = new std::vector<World::Ref<Selectable>>();
    // Dead references are dropped on every access, which is why callers can dereference the
    // entries without a check.
    std::erase_if(*registry, [](const World::Ref<Selectable>& r) { return !r; });
    return *registry;
}

Math::Vector2 ScreenCenter(const Selectable& selectable)
{
    const auto corners = selectable.Rect().WorldCorners();
    // Corners 0 and 2 are taken as diagonal opposites, so their midpoint is the centre even for a
    // rotated rect.
    const Math::Vector3 centre = (corners[0] + corners[2]) * 0.5f;
    const Canvas* canvas = selectable.Canvas();
    if (canvas == nullptr)
        return {centre.x, centre.y};
    return UiSystem::CanvasToScreen(canvas->RootCanvas(), centre);
}
} // namespace

const Core::FieldList& ColorBlock::Fields()
{
    static const Core::FieldList list =
        Core::FieldList::Of<ColorBlock>()
            .Add("normal", &ColorBlock::normal, Core::FieldFlags::Authored)
            .Add("highlighted", &ColorBlock::highlighted, Core::FieldFlags::Authored)
            .Add("pressed", &ColorBlock::pressed, Core::FieldFlags::Authored)
            .Add("selected", &ColorBlock::selected, Core::FieldFlags::Authored)
            .Add("disabled", &ColorBlock::disabled, Core::FieldFlags::Authored)
            .Add("colorMultiplier", &ColorBlock::colorMultiplier, Core::FieldFlags::Authored)
            .Add("fadeDuration", &ColorBlock::fadeDuration, Core::FieldFlags::Authored);
    return list;
}

void Selectable::SetInteractable(bool interactable)
{
    _interactable = interactable;
    // A control that can no longer be used must not stay the selected object, but another object's
    // selection is left alone.
    if (!interactable)
    {
        if (UiEventSystem* es = UiEventSystem::Current(); es != nullptr && es->CurrentSelected() == &Object())
            es->SetSelected(nullptr);
    }
    // An inactive control is skipped because OnEnable applies the state afresh.
    if (IsActiveAndEnabled())
        ApplyState(false);
}

bool Selectable::IsInteractable() const
{
    return _interactable && IsActiveAndEnabled() && UiGroup::CombinedInteractable(Object());
}

void Selectable::SetTargetGraphic(Graphic* graphic)
{
    _targetGraphic = graphic;
    // Passing true gets past the unchanged-state check in ApplyState, so a new graphic takes the
    // current tint at once.
    if (IsActiveAndEnabled())
        ApplyState(true);
}

void Selectable::Select()
{
    if (UiEventSystem* es = UiEventSystem::Current())
        es->SetSelected(&Object());
}

// The order of the tests is the priority. A control both hovered and selected shows Selected, and
// one held down while its group is disabled shows Disabled.
SelectionState Selectable::CurrentState() const
{
    if (!IsInteractable())
        return SelectionState::Disabled;
    if (_pressed || _flashing)
        return SelectionState::Pressed;
    if (_selected)
        return SelectionState::Selected;
    if (_hovered)
        return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::ApplyState(bool instant)
{
    const SelectionState state = CurrentState();
    const bool changed = !_hasShown || state != _shown;
    // Recorded before the early return, so that RefreshAll does not see a control without a tint
    // as changed on every pass.
    _shown = state;
    _hasShown = true;
    Graphic* target = _targetGraphic.Get();
    if (_transition != SelectableTransition::ColorTint || target == nullptr)
        return;
    Math::Color tint = _colors.normal;
    switch (state)
    {
    case SelectionState::Normal:
        tint = _colors.normal;
        break;
    case SelectionState::Highlighted:
        tint = _colors.highlighted;
        break;
    case SelectionState::Pressed:
        tint = _colors.pressed;
        break;
    case SelectionState::Selected:
        tint = _colors.selected;
        break;
    case SelectionState::Disabled:
        tint = _colors.disabled;
        break;
    }
    tint = tint * _colors.colorMultiplier;
    // Restarting here would stretch a running fade each time an event repeats the state. It also
    // means that colours stored by SetColors appear only at the next state change or instant
    // apply.
    if (!changed && !instant)
        return;
    // Two tweens must not write the same tint.
    _fade.Kill();
    if (instant || _colors.fadeDuration <= 0.0f)
    {
        target->SetTint(tint);
        return;
    }
    // The callbacks hold a reference instead of the raw pointer because the graphic may be
    // destroyed during the fade.
    World::Ref<Graphic> ref(target);
    _fade = Tween::Tweens::To<Math::Color>([ref] { return ref ? ref->Tint() : Math::Color::White(); },
                                           [ref](const Math::Color& c)
                                           {
                                               if (ref)
                                                   ref->SetTint(c);
                                           },
                                           tint, _colors.fadeDuration)
                .SetEase(Tween::Ease::Linear)
                .UseUnscaledTime()
                .SetTarget(target, [ref] { return ref.IsAlive(); });
}

// Uses its own flag rather than _pressed, so a flash ending does not cancel a real press. The
// delay equals the fade time: with the default 0.1 s, the tint reaches the pressed colour as the
// fade back begins.
void Selectable::FlashPressed()
{
    _flashing = true;
    ApplyState(false);
    World::Ref<Selectable> self(this);
    Tween::Tweens::Delay(
        _colors.fadeDuration,
        [self]
        {
            if (Selectable* s = self.Get())
            {
                s->_flashing = false;
                s->ApplyState(false);
            }
        },
        true);
}

// Returns a snapshot, so callers can loop over it while controls join or leave the registry. The
// raw pointers are for immediate use.
std::vector<Selectable*> Selectable::AllSelectables()
{
    std::vector<Selectable*> all;
    for (const auto& r : Registry())
        if (r->IsActiveAndEnabled())
            all.push_back(r.Get());
    return all;
}

// Polling catches changes that send the control no event, such as a group above being disabled. A
// control not yet shown is tinted instantly, others fade.
void Selectable::RefreshAll()
{
    for (Selectable* s : AllSelectables())
        if (!s->_hasShown || s->CurrentState() != s->_shown)
            s->ApplyState(!s->_hasShown);
}

// The score is the cosine of the angle to the direction divided by the distance, so near and
// well-aligned controls win. Going right, an offset of (100, 0) scores 100/10000 = 0.01, while
// (40, 40) scores 40/3200 = 0.0125 and is chosen. On a tie the earlier registry entry stays.
Selectable* Selectable::FindSelectable(Math::Vector2 direction) const
{
    const Math::Vector2 dir = direction.Normalized();
    const Math::Vector2 origin = ScreenCenter(*this);
    Selectable* best = nullptr;
    float bestScore = 0.0f;
    for (Selectable* other : AllSelectables())
    {
        if (other == this || !other->IsInteractable())
            continue;
        const Math::Vector2 d = ScreenCenter(*other) - origin;
        const float dot = Math::Vector2::Dot(dir, d);
        // Rejects controls behind or exactly sideways, and coincident centres, which would divide
        // by zero below.
        if (dot <= 0.0f || d.SqrMagnitude() <= 0.0f)
            continue;
        const float score = dot / d.SqrMagnitude();
        if (score > bestScore)
        {
            bestScore = score;
            best = other;
        }
    }
    return best;
}

void Selectable::OnPointerDown(PointerEventData& data)
{
    if (data.button != PointerButton::Left)
        return;
    if (IsInteractable())
        Select();
    // Set even when the control is not interactable; CurrentState tests for Disabled first, so the
    // press does not show.
    _pressed = true;
    ApplyState(false);
}

void Selectable::OnPointerUp(PointerEventData& data)
{
    if (data.button != PointerButton::Left)
        return;
    _pressed = false;
    ApplyState(false);
}

void Selectable::OnPointerEnter(PointerEventData& data)
{
    (void)data;
    _hovered = true;
    ApplyState(false);
}

void Selectable::OnPointerExit(PointerEventData& data)
{
    (void)data;
    _hovered = false;
    ApplyState(false);
}

void Selectable::OnSelect(UiEventData& data)
{
    (void)data;
    _selected = true;
    ApplyState(false);
}

void Selectable::OnDeselect(UiEventData& data)
{
    (void)data;
    _selected = false;
    ApplyState(false);
}

void Selectable::OnMove(UiEventData& data)
{
    Math::Vector2 direction;
    switch (data.moveDirection)
    {
    case MoveDirection::Left:
        direction = {-1.0f, 0.0f};
        break;
    case MoveDirection::Right:
        direction = {1.0f, 0.0f};
        break;
    case MoveDirection::Up:
        direction = {0.0f, 1.0f};
        break;
    case MoveDirection::Down:
        direction = {0.0f, -1.0f};
        break;
    case MoveDirection::None:
        return;
    }
    // The event is marked used only when the selection moves; with no neighbour it is left as it
    // came.
    if (Selectable* next = FindSelectable(direction))
    {
        next->Select();
        data.Use();
    }
}

void Selectable::OnEnable()
{
    if (_targetGraphic.Get() == nullptr)
        _targetGraphic = GetComponent<Graphic>();
    auto& registry = Registry();
    // Keeps each control in the registry once, however often it is enabled.
    if (std::none_of(registry.begin(), registry.end(), [this](const World::Ref<Selectable>& r) { return r == this; }))
        registry.emplace_back(this);
    // Forgets the earlier state so that the first tint is applied in full, without a fade.
    _hasShown = false;
    ApplyState(true);
}

void Selectable::OnDisable()
{
    std::erase_if(Registry(), [this](const World::Ref<Selectable>& r) { return r == this; });
    // The matching up and exit events may not arrive while disabled, so these flags would
    // otherwise be stale on the next enable.
    _pressed = false;
    _hovered = false;
    _flashing = false;
    // Must come before the tint is reset, or a running fade would overwrite it.
    _fade.Kill();
    if (Graphic* target = _targetGraphic.Get(); target != nullptr && _transition == SelectableTransition::ColorTint)
        target->SetTint(_colors.normal * _colors.colorMultiplier);
    _hasShown = false;
}

const Core::FieldList& Selectable::Fields()
{
    static const Core::FieldList list =
        Core::FieldList::Of<Selectable>()
            .Add("_interactable", &Selectable::_interactable, Core::FieldFlags::Authored | Core::FieldFlags::Named)
            .Add("_transition", &Selectable::_transition, Core::FieldFlags::Authored)
            .Add("_colors", &Selectable::_colors, Core::FieldFlags::Authored)
            .Add("_targetGraphic", &Selectable::_targetGraphic, Core::FieldFlags::Authored);
    return list;
}

} // namespace Engine::UI
