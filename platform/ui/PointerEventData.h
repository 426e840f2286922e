#pragma once

#include "platform/engine/Ref.h"
#include "platform/math/Vector2.h"
#include "platform/ui/RaycastResult.h"
#include "platform/ui/UiEventData.h"

#include <vector>

namespace Engine::UI
{

enum class PointerButton
{
    Left,
    Right,
    Middle,
};

// One pointer's state as the pointer handlers see it: the mouse (one per button) or one touch. Positions are
// screen pixels from the bottom-left; touches report the left button.
class PointerEventData : public UiEventData
{
  public:
    static constexpr int kMouseLeftId = -1;
    static constexpr int kMouseRightId = -2;
    static constexpr int kMouseMiddleId = -3;

    explicit PointerEventData(UiEventSystem* eventSystem) : UiEventData(eventSystem) {}

    int pointerId = kMouseLeftId;
    bool isTouch = false;
    PointerButton button = PointerButton::Left;
    Math::Vector2 position;
    // Movement since the last frame.
    Math::Vector2 delta;
    Math::Vector2 pressPosition;
    Math::Vector2 scrollDelta;
    int clickCount = 0;
    float clickTime = 0.0f;
    bool eligibleForClick = false;
    // The button (or finger) is down.
    bool isPressed = false;
    bool dragging = false;
    // A potential-drag handler may turn the threshold off (sliders follow the pointer at once).
    bool useDragThreshold = true;

    // The object the pointer is over (its enter target), the handlers that took the press and the drag, and the
    // raycast results at the press and now.
    World::Ref<World::SceneObject> pointerEnter;
    World::Ref<World::SceneObject> pointerPress;
    World::Ref<World::SceneObject> rawPointerPress;
    World::Ref<World::SceneObject> lastPress;
    World::Ref<World::SceneObject> pointerDrag;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    // Objects that received enter and not yet exit.
    std::vector<World::Ref<World::SceneObject>> hovered;

    bool IsPointerMoving() const { return delta.SqrMagnitude() > 0.0f; }
    bool IsScrolling() const { return scrollDelta.SqrMagnitude() > 0.0f; }
};

} // namespace Engine::UI
