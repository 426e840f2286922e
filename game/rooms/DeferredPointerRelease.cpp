/*
 * Reads the pointer and delays each release by one step: Poll writes it to a single slot and
 * TakePending empties that slot, so the caller has to take before it polls or the delay is lost.
 */
#include "game/rooms/DeferredPointerRelease.h"

#include "platform/input/Mouse.h"
#include "platform/input/Touchscreen.h"

bool DeferredPointerRelease::TakePending(Engine::Math::Vector2& screenPos)
{
    if (!_pending)
        return false;
    _pending = false;
    screenPos = _pendingPos;
    return true;
}

bool DeferredPointerRelease::Poll()
{
    bool released = false;
    if (auto* mouse = Engine::Input::Mouse::Current())
    {
        _screenPos = mouse->Position().ReadValue();
        released = mouse->LeftButton().WasReleasedThisFrame();
    }
    // The touch can report a release only if the mouse had none; its position then replaces the
    // mouse's.
    if (!released)
        if (auto* touch = Engine::Input::Touchscreen::Current())
        {
            if (touch->PrimaryTouch().IsInProgress() || touch->PrimaryTouch().Press().WasReleasedThisFrame())
                _screenPos = touch->PrimaryTouch().Position().ReadValue();
            released = touch->PrimaryTouch().Press().WasReleasedThisFrame();
        }
    if (released)
    {
        _pending = true;
        _pendingPos = _screenPos;
    }
    return released;
}
