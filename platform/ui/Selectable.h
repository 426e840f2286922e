#pragma once

#include "platform/engine/Ref.h"
#include "platform/math/Color.h"
#include "platform/tween/Tween.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiComponent.h"

#include <vector>

namespace Engine::UI
{

enum class SelectableTransition
{
    None,
    ColorTint,
};

// The tints of the colour-tint transition, multiplied into the target graphic's colour.
struct ColorBlock
{
    Math::Color normal{1.0f, 1.0f, 1.0f, 1.0f};
    Math::Color highlighted{0.9607843f, 0.9607843f, 0.9607843f, 1.0f};
    Math::Color pressed{0.7843137f, 0.7843137f, 0.7843137f, 1.0f};
    Math::Color selected{0.9607843f, 0.9607843f, 0.9607843f, 1.0f};
    Math::Color disabled{0.7843137f, 0.7843137f, 0.7843137f, 0.5f};
    float colorMultiplier = 1.0f;
    // Seconds, unscaled.
    float fadeDuration = 0.1f;

    static const Core::FieldList& Fields();
};

enum class SelectionState
{
    Normal,
    Highlighted,
    Pressed,
    Selected,
    Disabled,
};

// Base of the controls: interactable (only while every group above is too), a colour-tint transition on its
// target graphic, selection through the event system, and arrow-key navigation to the nearest selectable.
class Selectable : public UiComponent,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public IMoveHandler
{
  public:
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool interactable);
    // Interactable here and in every group above, and active and enabled.
    bool IsInteractable() const;
    SelectableTransition Transition() const { return _transition; }
    void SetTransition(SelectableTransition transition) { _transition = transition; }
    const ColorBlock& Colors() const { return _colors; }
    void SetColors(const ColorBlock& colors) { _colors = colors; }
    Graphic* TargetGraphic() const { return _targetGraphic.Get(); }
    void SetTargetGraphic(Graphic* graphic);

    // Makes this the event system's selected object.
    void Select();
    SelectionState CurrentState() const;
    // The nearest interactable selectable in a direction (screen space), or null.
    Selectable* FindSelectable(Math::Vector2 direction) const;

    // Every active, enabled selectable.
    static std::vector<Selectable*> AllSelectables();
    // Re-applies every selectable's transition (the canvas update calls it so group changes show).
    static void RefreshAll();

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;
    void OnSelect(UiEventData& data) override;
    void OnDeselect(UiEventData& data) override;
    void OnMove(UiEventData& data) override;

    static const Core::FieldList& Fields();

  protected:
    void OnEnable() override;
    void OnDisable() override;
    // Shows the state's tint (at once or over the fade duration).
    void ApplyState(bool instant);
    // For submit: pressed for a moment, then back.
    void FlashPressed();

  private:
    bool _interactable = true;
    SelectableTransition _transition = SelectableTransition::ColorTint;
    ColorBlock _colors;
    World::Ref<Graphic> _targetGraphic;

    bool _hovered = false;
    bool _pressed = false;
    bool _selected = false;
    bool _flashing = false;
    SelectionState _shown = SelectionState::Normal;
    bool _hasShown = false;
    Tween::Tween _fade;
};

} // namespace Engine::UI
