#pragma once

#include "platform/math/Ray.h"
#include "platform/math/Vector2.h"

#include <functional>
#include <optional>

namespace Engine::Physics
{

// The main camera's ray through a screen point (pixels from the bottom-left), for collider clicks. Cameras live in
// the render module, which physics does not link: whoever links both installs the source. None without a source or
// a main camera.
class PointerRay
{
  public:
    using Source = std::function<std::optional<Math::Ray>(const Math::Vector2& screen)>;
    // An empty source clears it.
    static void SetSource(Source source);
    static bool HasSource();
    static std::optional<Math::Ray> FromScreen(const Math::Vector2& screen);
};

} // namespace Engine::Physics
