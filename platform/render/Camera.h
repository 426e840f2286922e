#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/LayerMask.h"
#include "platform/math/Color.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Ray.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/ui/IUiCamera.h"

#include <cstdint>
#include <vector>

namespace Engine::Core
{
class FieldList;
}

namespace Engine::Render
{

enum class CameraClearFlags
{
    // Colour and depth.
    SolidColor,
    // Depth only: draws over the cameras before it.
    Depth,
    Nothing,
};

// Looks along its transform's +Z and draws the whole screen. Cameras draw in ascending Depth (then find order);
// the main camera is the first enabled one tagged "MainCamera" in find order. Projections use the screen's size.
class Camera : public World::Component, public UI::IUiCamera
{
  public:
    static constexpr const char* kMainCameraTag = "MainCamera";

    // None when no enabled camera carries the tag.
    static Camera* Main();
    // Enabled cameras in draw order.
    static std::vector<Camera*> AllEnabled();

    float FieldOfView() const { return _fieldOfView; }
    // Vertical, in degrees; clamped to 0.01..179.
    void SetFieldOfView(float degrees);
    bool Orthographic() const { return _orthographic; }
    void SetOrthographic(bool orthographic) { _orthographic = orthographic; }
    // Half the visible height in world units.
    float OrthographicSize() const { return _orthographicSize; }
    void SetOrthographicSize(float size) { _orthographicSize = size; }
    float NearClip() const { return _nearClip; }
    void SetNearClip(float distance) { _nearClip = distance; }
    float FarClip() const { return _farClip; }
    void SetFarClip(float distance) { _farClip = distance; }
    Math::Color ClearColor() const { return _clearColor; }
    void SetClearColor(const Math::Color& color) { _clearColor = color; }
    CameraClearFlags ClearFlags() const { return _clearFlags; }
    void SetClearFlags(CameraClearFlags flags) { _clearFlags = flags; }
    float Depth() const { return _depth; }
    void SetDepth(float depth) { _depth = depth; }
    World::LayerMask CullingMask() const { return World::LayerMask(static_cast<std::uint32_t>(_cullingMask)); }
    void SetCullingMask(World::LayerMask mask) { _cullingMask = static_cast<std::int32_t>(mask.Value()); }

    int PixelWidth() const;
    int PixelHeight() const;
    float Aspect() const;

    // World to camera space (x right, y up, z forward), from the transform's position and rotation (scale ignored).
    Math::Matrix4x4 WorldToCameraMatrix() const;
    Math::Matrix4x4 CameraToWorldMatrix() const;
    // Camera space to clip space, OpenGL style (depth -1 at the near plane, +1 at the far plane).
    Math::Matrix4x4 ProjectionMatrix() const;

    // (x, y) in pixels from the bottom-left, z = distance along the camera's forward (negative behind it).
    Math::Vector3 WorldToScreen(const Math::Vector3& world) const override;
    // The world point at screen (x, y) and `z` units in front of the camera.
    Math::Vector3 ScreenToWorld(const Math::Vector3& screen) const override;
    // From the near plane through the screen point (away from the camera).
    Math::Ray ScreenRay(const Math::Vector2& screen) const override;
    Math::Ray ScreenRay(const Math::Vector3& screen) const { return ScreenRay(Math::Vector2(screen.x, screen.y)); }
    World::Transform& CameraTransform() const override { return Transform(); }

    static const Core::FieldList& Fields();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  public:
    ~Camera() override;

  private:
    // View-space point at screen (x, y) on the plane `depth` in front of the camera.
    Math::Vector3 ScreenToView(float x, float y, float depth) const;

    float _fieldOfView = 60.0f;
    bool _orthographic = false;
    float _orthographicSize = 5.0f;
    float _nearClip = 0.3f;
    float _farClip = 1000.0f;
    Math::Color _clearColor{0.12f, 0.10f, 0.09f, 1.0f};
    CameraClearFlags _clearFlags = CameraClearFlags::SolidColor;
    float _depth = 0.0f;
    std::int32_t _cullingMask = -1;
};

} // namespace Engine::Render
