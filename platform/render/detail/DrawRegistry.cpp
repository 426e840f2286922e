/*
 * Holds the one process-wide registry, built on the first Get.
 */
#include "platform/render/detail/DrawRegistry.h"

namespace Engine::Render::detail
{

DrawRegistry& DrawRegistry::Get()
{
    static DrawRegistry registry;
    return registry;
}

} // namespace Engine::Render::detail
