#pragma once

#include "platform/math/Ray.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace Engine::World
{
class Transform;
}

namespace Engine::UI
{

// What the UI needs of a camera (the render module's camera component implements it): camera canvases are placed
// and projected through it, world canvases and the physics pointer raycaster cast rays from it.
class IUiCamera
{
  public:
    virtual ~IUiCamera() = default;
    // x, y in pixels from the bottom-left; z = depth along the camera's forward (negative behind).
    virtual Math::Vector3 WorldToScreen(const Math::Vector3& world) const = 0;
    // x, y pixels, z = depth.
    virtual Math::Vector3 ScreenToWorld(const Math::Vector3& screen) const = 0;
    // From the near plane through the pixel.
    virtual Math::Ray ScreenRay(const Math::Vector2& screen) const = 0;
    virtual World::Transform& CameraTransform() const = 0;
};

} // namespace Engine::UI
