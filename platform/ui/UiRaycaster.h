#pragma once

#include "platform/math/Ray.h"
#include "platform/ui/PointerRaycaster.h"

namespace Engine::UI
{

class Canvas;

// Hits the graphics of its canvas (the one on its object): active and enabled, raycast target on, containing the
// point (rotated rects included), not clipped away by a mask or rect clip, and with every group above blocking
// raycasts. Results carry their draw order, so across canvases the topmost comes first.
class UiRaycaster : public PointerRaycaster
{
  public:
    void Raycast(const Math::Vector2& screen, const RaycastContext& context, std::vector<RaycastResult>& out) override;
    bool IsUi() const override { return true; }

    // The ray a screen point casts into a canvas tree (none for a world canvas without a camera).
    static bool RayFor(const Canvas& root, const Math::Vector2& screen, Math::Ray& ray);
    // Whether a draw item's graphic takes a raycast at the screen point; `world` = where the ray meets it.
    static bool Hits(const UiDrawItem& item, const Math::Vector2& screen, Math::Vector3& world);
};

} // namespace Engine::UI
