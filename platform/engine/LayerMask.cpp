/*
 * Builds a mask by setting one bit per known layer name; with the default names, "Default" (0) and
 * "UI" (5) together give 0x21.
 */
#include "platform/engine/LayerMask.h"

#include "platform/engine/Layers.h"

namespace Engine::World
{

LayerMask LayerMask::FromNames(std::initializer_list<std::string_view> names)
{
    std::uint32_t value = 0;
    for (std::string_view name : names)
    {
        int layer = Layers::NameToLayer(name);
        if (layer >= 0)
            value |= 1u << static_cast<unsigned>(layer);
    }
    return LayerMask(value);
}

} // namespace Engine::World
