#pragma once

#include "platform/engine/Ref.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/UiComponent.h"
#include "platform/ui/UiEvent.h"

namespace Engine::UI
{

// A vertical scroll view: the content moves inside the viewport (its own rect when none is set) by pointer drag
// and the wheel, clamped to the content's bounds, with inertia after a drag. VerticalFraction is 1 at the top and 0
// at the bottom. A press that turns into a drag here cancels the click of a button inside.
class ScrollView : public UiComponent,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler
{
  public:
    UiRect* Content() const { return _content.Get(); }
    void SetContent(UiRect* content) { _content = content; }
    UiRect* Viewport() const { return _viewport.Get(); }
    void SetViewport(UiRect* viewport) { _viewport = viewport; }
    bool Inertia() const { return _inertia; }
    void SetInertia(bool inertia) { _inertia = inertia; }
    // Fraction of the velocity kept per second.
    float DecelerationRate() const { return _decelerationRate; }
    void SetDecelerationRate(float rate) { _decelerationRate = rate; }
    // Canvas units per wheel step.
    float ScrollSensitivity() const { return _scrollSensitivity; }
    void SetScrollSensitivity(float sensitivity) { _scrollSensitivity = sensitivity; }

    float VerticalFraction() const;
    void SetVerticalFraction(float fraction);
    float Velocity() const { return _velocity; }
    void StopMovement() { _velocity = 0.0f; }
    UiEvent<float>& OnValueChanged() { return _onValueChanged; }

    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    void OnScroll(PointerEventData& data) override;

    static const Core::FieldList& Fields();

  protected:
    void OnEnable() override;
    void OnLateUpdate() override;

  private:
    UiRect& ViewRect() const;
    // Content bottom and top, and the view's, along y in the viewport's local space.
    bool Bounds(float& contentMin, float& contentMax, float& viewMin, float& viewMax) const;
    // Moves the content by dy (viewport space).
    void MoveContent(float dy);
    // How far the content must move to sit inside the clamp.
    float ClampOffset() const;
    void NotifyIfMoved();

    World::Ref<UiRect> _content;
    World::Ref<UiRect> _viewport;
    bool _inertia = true;
    float _decelerationRate = 0.135f;
    float _scrollSensitivity = 30.0f;
    UiEvent<float> _onValueChanged;

    bool _dragging = false;
    float _pointerStart = 0.0f;
    float _contentStart = 0.0f;
    float _velocity = 0.0f;
    float _lastContentY = 0.0f;
    float _lastFraction = -1.0f;
};

} // namespace Engine::UI
