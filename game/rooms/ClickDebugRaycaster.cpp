/*
 * Turns a fresh press into one ray cast and one log line. OnUpdate looks for the press and passes
 * its screen position to Probe, which may also be called directly and then does not look at
 * enabledInBuild. Probe casts with or without the picture filter, builds the line piece by piece
 * and keeps the result for LastHit until the next probe.
 */
#include "game/rooms/ClickDebugRaycaster.h"

#include "game/rooms/AlphaMaskedRaycaster.h"

#include "platform/core/Fields.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/input/Mouse.h"
#include "platform/input/Touchscreen.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"

using Engine::Core::Format;

const Engine::Core::FieldList& ClickDebugRaycaster::Fields()
{
    using C = ClickDebugRaycaster;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<C>()
                                                    .Add("sourceCamera", &C::sourceCamera)
                                                    .Add("maxDistance", &C::maxDistance)
                                                    .Add("logScreenPosition", &C::logScreenPosition)
                                                    .Add("logNormal", &C::logNormal)
                                                    .Add("enabledInBuild", &C::enabledInBuild)
                                                    .Add("useAlphaFilterOnLibraries", &C::useAlphaFilterOnLibraries)
                                                    .Add("alphaThreshold", &C::alphaThreshold);
    return list;
}

void ClickDebugRaycaster::OnCreate()
{
    if (!sourceCamera)
        sourceCamera = Engine::Render::Camera::Main();
}

void ClickDebugRaycaster::OnUpdate()
{
    if (!enabledInBuild)
        return;
    // Tried again in each enabled frame while no camera is held, since the main camera may appear
    // after OnCreate has run.
    if (!sourceCamera)
        sourceCamera = Engine::Render::Camera::Main();
    if (!sourceCamera)
        return;
    std::optional<Engine::Math::Vector2> press;
    // The mouse goes first and the touch is read only when the mouse has no new press, so a frame
    // gives at most one probe.
    if (auto* mouse = Engine::Input::Mouse::Current(); mouse != nullptr && mouse->LeftButton().WasPressedThisFrame())
        press = mouse->Position().ReadValue();
    else if (auto* touch = Engine::Input::Touchscreen::Current();
             touch != nullptr && touch->PrimaryTouch().Press().WasPressedThisFrame())
        press = touch->PrimaryTouch().Position().ReadValue();
    if (press)
        Probe(*press);
}

std::optional<Engine::Physics::RaycastHit> ClickDebugRaycaster::Probe(const Engine::Math::Vector2& screenPosition)
{
    // Counted before the camera check, so ProbeCount includes probes that missed or had no camera
    // to cast from.
    ++_probes;
    // Emptied first, so after a miss LastHit reports none instead of the hit of an earlier press.
    _lastHit.reset();
    Engine::Render::Camera* camera = sourceCamera.Get();
    if (camera == nullptr)
        return _lastHit;
    Engine::Physics::RaycastHit hit;
    // Both casts use the same ray, distance and layers and both accept trigger colliders, so the
    // flag changes only whether transparent library pictures are seen through.
    const bool found =
        useAlphaFilterOnLibraries
            ? QLX::Playground::AlphaMaskedRaycaster::RaycastFiltered(camera, screenPosition, maxDistance, layerMask,
                                                                     alphaThreshold, hit)
            : Engine::Physics::Physics::Raycast(camera->ScreenRay(screenPosition), hit, maxDistance, layerMask,
                                                Engine::Physics::QueryTriggerInteraction::Collide);
    std::string line = std::string(LogTag);
    if (logScreenPosition)
        line += Format(" screenPos=({0:0.0}, {1:0.0})", screenPosition.x, screenPosition.y);
    // The collider is used for the name and tag below, so a hit whose collider is gone is logged
    // as a miss.
    if (!found || hit.collider.Get() == nullptr)
    {
        Engine::Core::Log::Info(line + " miss.", this);
        return _lastHit;
    }
    const Engine::World::SceneObject& object = hit.collider->Object();
    line += Format(" hit='{0}' tag='{1}' point=({2:0.00}, {3:0.00}, {4:0.00}) distance={5:0.00}", object.Name(),
                   object.Tag(), hit.point.x, hit.point.y, hit.point.z, hit.distance);
    if (logNormal)
        line += Format(" normal=({0:0.00}, {1:0.00}, {2:0.00})", hit.normal.x, hit.normal.y, hit.normal.z);
    Engine::Core::Log::Info(line + ".", this);
    _lastHit = hit;
    return _lastHit;
}
