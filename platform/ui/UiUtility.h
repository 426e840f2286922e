#pragma once

#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace Engine::UI
{

class IUiCamera;
class UiRect;

// Conversions between screen pixels and UI rects.
class UiUtility
{
  public:
    // Overlay canvases (no camera): the position itself; camera canvases: through that camera.
    static Math::Vector2 WorldToScreen(const IUiCamera* camera, const Math::Vector3& world);
    // The screen point on the rect's plane in the rect's local space; false when the ray misses the plane.
    static bool ScreenToLocal(const UiRect& rect, const Math::Vector2& screen, const IUiCamera* camera,
                              Math::Vector2& local);
    static bool RectContainsScreen(const UiRect& rect, const Math::Vector2& screen, const IUiCamera* camera);
    // The camera of the canvas tree the rect is in (null for overlay canvases and outside canvases).
    static const IUiCamera* CameraFor(const UiRect& rect);
};

} // namespace Engine::UI
