/*
 * Turns a screen point into a ray, asking the installed source first and the main camera
 * otherwise.
 */
#include "platform/physics/PointerRay.h"

#include "platform/render/Camera.h"

#include <utility>

namespace Engine::Physics
{
namespace
{
PointerRay::Source& TheSource()
{
    // Allocated once and never freed, so it stays usable while other static objects are destroyed
    // at exit.
    static auto* source = new PointerRay::Source();
    return *source;
}
} // namespace

void PointerRay::SetSource(Source source)
{
    TheSource() = std::move(source);
}

std::optional<Math::Ray> PointerRay::FromScreen(const Math::Vector2& screen)
{
    // An installed source has the final say: if it returns no ray, the camera is not tried.
    if (const Source& source = TheSource())
        return source(screen);
    if (const Render::Camera* camera = Render::Camera::Main())
        return camera->ScreenRay(screen);
    return std::nullopt;
}

} // namespace Engine::Physics
