#pragma once

#include "platform/math/Ray.h"
#include "platform/math/Vector2.h"

#include <functional>
#include <optional>

namespace Engine::Physics
{

// The ray collider clicks use through a screen point (pixels from the bottom-left): the main camera's screen ray,
// none without a main camera. Tests and tools may install their own source instead.
class PointerRay
{
  public:
    using Source = std::function<std::optional<Math::Ray>(const Math::Vector2& screen)>;
    // An empty source goes back to the main camera.
    static void SetSource(Source source);
    static std::optional<Math::Ray> FromScreen(const Math::Vector2& screen);
};

} // namespace Engine::Physics
