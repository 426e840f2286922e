#include "platform/physics/PointerRay.h"

#include <utility>

namespace Engine::Physics
{
namespace
{
PointerRay::Source& TheSource()
{
    static auto* source = new PointerRay::Source();
    return *source;
}
} // namespace

void PointerRay::SetSource(Source source)
{
    TheSource() = std::move(source);
}

bool PointerRay::HasSource()
{
    return static_cast<bool>(TheSource());
}

std::optional<Math::Ray> PointerRay::FromScreen(const Math::Vector2& screen)
{
    const Source& source = TheSource();
    if (!source)
        return std::nullopt;
    return source(screen);
}

} // namespace Engine::Physics
