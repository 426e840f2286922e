/*
 * Finds which graphics of one canvas lie under a screen point. Raycast filters the frame's draw
 * items down to its own canvas and passes each to Hits, which intersects the ray from RayFor with
 * the graphic's plane. Hits are appended in item order; sorting is left to the caller.
 */
#include "platform/ui/UiRaycaster.h"

#include "platform/engine/SceneObject.h"
#include "platform/math/Matrix4x4.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiGroup.h"

#include <cmath>

namespace Engine::UI
{

bool UiRaycaster::RayFor(const Canvas& root, const Math::Vector2& screen, Math::Ray& ray)
{
    switch (root.EffectiveRenderMode())
    {
    case CanvasRenderMode::ScreenOverlay:
        // Overlay canvases use screen coordinates as world x and y, so the ray starts far back on
        // z and runs straight along it.
        ray = Math::Ray({screen.x, screen.y, -100000.0f}, {0.0f, 0.0f, 1.0f});
        return true;
    case CanvasRenderMode::ScreenCamera:
    case CanvasRenderMode::WorldSpace:
        if (root.Camera() == nullptr)
            return false;
        ray = root.Camera()->ScreenRay(screen);
        return true;
    }
    return false;
}

bool UiRaycaster::Hits(const UiDrawItem& item, const Math::Vector2& screen, Math::Vector3& world)
{
    const Graphic& graphic = *item.graphic;
    if (!graphic.TakesRaycasts() || !graphic.IsActiveAndEnabled())
        return false;
    if (item.clipped && !item.clip.Contains(screen))
        return false;
    Math::Ray ray({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    if (!RayFor(*item.root, screen, ray))
        return false;
    const Math::Matrix4x4& toWorld = graphic.Transform().LocalToWorldMatrix();
    const Math::Vector3 origin = toWorld.MultiplyPoint3x4({0.0f, 0.0f, 0.0f});
    const Math::Vector3 normal = toWorld.MultiplyVector({0.0f, 0.0f, 1.0f});
    const float denominator = Math::Vector3::Dot(normal, ray.Direction());
    // A ray parallel to the plane has no single meeting point, and dividing by a value near zero
    // would give a useless one.
    if (std::fabs(denominator) < 1e-9f)
        return false;
    // The normal's length cancels out, so it needs no normalising. For an unrotated overlay
    // graphic at z 0, t is 100000 and the hit lands at z 0. The sign of the denominator is not
    // tested, so a graphic is hit from behind too.
    const float t = Math::Vector3::Dot(origin - ray.Origin(), normal) / denominator;
    if (t < 0.0f)
        return false;
    // Written before the last tests, so callers may use it only when the result is true.
    world = ray.GetPoint(t);
    // In local space a rotated or scaled graphic is a plain upright rect again.
    const Math::Vector3 local = graphic.Transform().WorldToLocalPoint(world);
    const Math::Vector2 point{local.x, local.y};
    if (!graphic.Rect().Rect().Contains(point) || !graphic.AcceptsRaycastAt(point))
        return false;
    return UiGroup::CombinedBlocksRaycasts(graphic.Object());
}

void UiRaycaster::Raycast(const Math::Vector2& screen, const RaycastContext& context, std::vector<RaycastResult>& out)
{
    if (context.drawItems == nullptr)
        return;
    const Canvas* canvas = GetComponent<Canvas>();
    if (canvas == nullptr)
        return;
    for (const UiDrawItem& item : *context.drawItems)
    {
        // Nested canvases share a root but have their own items, so the match is on the item's
        // canvas, while the ray comes from its root.
        if (item.canvas != canvas)
            continue;
        Math::Vector3 world;
        if (!Hits(item, screen, world))
            continue;
        RaycastResult result;
        result.object = &item.graphic->Object();
        result.raycaster = this;
        result.graphic = item.graphic;
        result.isUi = true;
        result.drawOrder = item.order;
        result.screenPosition = screen;
        result.worldPosition = world;
        out.push_back(result);
    }
}

} // namespace Engine::UI
