/*
 * Holds the table of 32 layer names and looks them up in both directions. The table is created
 * with its defaults on first use and has no lock of its own.
 */
#include "platform/engine/Layers.h"

#include "platform/core/Errors.h"

#include <array>

namespace Engine::World
{
namespace
{
std::array<std::string, Layers::kCount> DefaultNames()
{
    std::array<std::string, Layers::kCount> names;
    names[0] = "Default";
    names[5] = "UI";
    return names;
}

std::array<std::string, Layers::kCount>& Names()
{
    static std::array<std::string, Layers::kCount> names = DefaultNames();
    return names;
}
} // namespace

std::string Layers::LayerToName(int layer)
{
    if (layer < 0 || layer >= kCount)
        return {};
    return Names()[static_cast<std::size_t>(layer)];
}

int Layers::NameToLayer(std::string_view name)
{
    // Unnamed layers are stored as empty strings, so an empty name would otherwise match the first
    // of them.
    if (name.empty())
        return -1;
    // Names are not required to be unique; the lowest layer number wins.
    for (int i = 0; i < kCount; ++i)
        if (Names()[static_cast<std::size_t>(i)] == name)
            return i;
    return -1;
}

void Layers::SetName(int layer, std::string name)
{
    if (layer < 0 || layer >= kCount)
        throw Core::ArgumentOutOfRangeError("layer", "A layer is a number from 0 to 31.");
    Names()[static_cast<std::size_t>(layer)] = std::move(name);
}

void Layers::ResetForTests()
{
    Names() = DefaultNames();
}

} // namespace Engine::World
