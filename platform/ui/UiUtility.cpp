/*
 * Converts between screen positions and UI rects, where a null camera means that world x and y
 * already are screen pixels. CameraFor finds the camera to pass to the other methods, and
 * RectContainsScreen tests a hit by way of ScreenToLocal.
 */
#include "platform/ui/UiUtility.h"

#include "platform/engine/SceneObject.h"
#include "platform/math/Ray.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/IUiCamera.h"
#include "platform/ui/UiRect.h"

#include <cmath>

namespace Engine::UI
{

Math::Vector2 UiUtility::WorldToScreen(const IUiCamera* camera, const Math::Vector3& world)
{
    if (camera == nullptr)
        return {world.x, world.y};
    const Math::Vector3 screen = camera->WorldToScreen(world);
    return {screen.x, screen.y};
}

bool UiUtility::ScreenToLocal(const UiRect& rect, const Math::Vector2& screen, const IUiCamera* camera,
                              Math::Vector2& local)
{
    // Without a camera the ray runs along +z, so it keeps the screen's x and y all the way.
    const Math::Ray ray =
        camera != nullptr ? camera->ScreenRay(screen) : Math::Ray({screen.x, screen.y, -100000.0f}, {0.0f, 0.0f, 1.0f});
    const Math::Matrix4x4& toWorld = rect.LocalToWorldMatrix();
    const Math::Vector3 origin = toWorld.MultiplyPoint3x4({0.0f, 0.0f, 0.0f});
    const Math::Vector3 normal = toWorld.MultiplyVector({0.0f, 0.0f, 1.0f});
    const float denominator = Math::Vector3::Dot(normal, ray.Direction());
    // A ray parallel to the plane, or a normal scaled to zero, would divide by about zero; `local`
    // stays unwritten then.
    if (std::fabs(denominator) < 1e-9f)
        return false;
    // Distance along the ray to the plane. For an unrotated overlay rect at z = 0 this is (0 +
    // 100000) / 1 = 100000, which lands on z = 0.
    const float t = Math::Vector3::Dot(origin - ray.Origin(), normal) / denominator;
    const Math::Vector3 point = rect.WorldToLocalPoint(ray.GetPoint(t));
    local = {point.x, point.y};
    return true;
}

bool UiUtility::RectContainsScreen(const UiRect& rect, const Math::Vector2& screen, const IUiCamera* camera)
{
    Math::Vector2 local;
    return ScreenToLocal(rect, screen, camera, local) && rect.Rect().Contains(local);
}

const IUiCamera* UiUtility::CameraFor(const UiRect& rect)
{
    const Canvas* canvas = rect.Object().GetInParent<Canvas>(World::Inactive::Include);
    if (canvas == nullptr)
        return nullptr;
    const Canvas& root = canvas->RootCanvas();
    // Mode and camera come from the root, so a nested canvas follows its outermost one.
    return root.EffectiveRenderMode() == CanvasRenderMode::ScreenOverlay ? nullptr : root.Camera();
}

} // namespace Engine::UI
