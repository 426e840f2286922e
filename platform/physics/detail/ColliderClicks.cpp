/*
 * Turns presses and releases into collider clicks. The mouse button and the primary touch each
 * have their own remembered collider: a press raycasts and stores what it hit, and a release
 * raycasts again and calls the handlers when both hits are the same collider. When a device is
 * absent, its pending press is dropped.
 */
#include "platform/physics/detail/ColliderClicks.h"

#include "platform/core/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/input/Mouse.h"
#include "platform/input/Touchscreen.h"
#include "platform/physics/Collider.h"
#include "platform/physics/IColliderClickHandler.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PointerRay.h"

#include <exception>

namespace Engine::Physics::detail
{
namespace
{
struct PointerState
{
    // Empty when no press is pending or the press began over nothing.
    World::Ref<Collider> pressed;
};

PointerState& MouseState()
{
    static PointerState state;
    return state;
}

PointerState& TouchState()
{
    static PointerState state;
    return state;
}

World::Ref<Collider> ColliderAt(const Math::Vector2& screen)
{
    const std::optional<Math::Ray> ray = PointerRay::FromScreen(screen);
    if (!ray)
        return {};
    const std::optional<RaycastHit> hit = Physics::Raycast(*ray);
    return hit ? hit->collider : World::Ref<Collider>();
}

// Several components on the object can answer one click. A std::exception from one handler is
// logged and the rest still get their call.
void Dispatch(Collider& collider)
{
    for (World::Component* component : collider.Object().Components())
    {
        auto* handler = dynamic_cast<IColliderClickHandler*>(component);
        // Tested just before each call, since an earlier handler may have disabled or destroyed
        // this component.
        if (handler == nullptr || !component->IsAlive() || !component->IsActiveAndEnabled())
            continue;
        try
        {
            handler->OnColliderClick();
        }
        catch (const std::exception& error)
        {
            Core::Log::Exception(error, component);
        }
    }
}

void Press(PointerState& state, const Math::Vector2& screen)
{
    state.pressed = ColliderAt(screen);
}

void Release(PointerState& state, const Math::Vector2& screen)
{
    World::Ref<Collider> pressed = state.pressed;
    // Cleared before any handler runs, so one press gives at most one click.
    state.pressed = {};
    // Without this, a press and a release that both hit nothing would compare equal and an empty
    // reference would be dereferenced.
    if (!pressed)
        return;
    World::Ref<Collider> released = ColliderAt(screen);
    if (released == pressed)
        Dispatch(*pressed);
}

void Track(PointerState& state, const Input::ButtonControl& button, const Math::Vector2& screen)
{
    const bool pressedNow = button.WasPressedThisFrame();
    const bool releasedNow = button.WasReleasedThisFrame();
    // Both in one update: the button's final state tells which came first.
    if (button.IsPressed())
    {
        // The button ends down, so the release belongs to an earlier press and must be settled
        // before the new press overwrites the stored collider.
        if (releasedNow)
            Release(state, screen);
        if (pressedNow)
            Press(state, screen);
    }
    else
    {
        // The button ends up, so a press in the same update is a quick tap: it must be stored
        // first for the release to find it.
        if (pressedNow)
            Press(state, screen);
        if (releasedNow)
            Release(state, screen);
    }
}
} // namespace

void ColliderClicks::Update()
{
    if (Input::Mouse* mouse = Input::Mouse::Current())
        Track(MouseState(), mouse->LeftButton(), mouse->Position().ReadValue());
    else
        MouseState().pressed = {};
    if (Input::Touchscreen* touch = Input::Touchscreen::Current())
    {
        Input::TouchControl& primary = touch->PrimaryTouch();
        Track(TouchState(), primary.Press(), primary.Position().ReadValue());
    }
    else
    {
        TouchState().pressed = {};
    }
}

void ColliderClicks::Reset()
{
    MouseState().pressed = {};
    TouchState().pressed = {};
}

} // namespace Engine::Physics::detail
