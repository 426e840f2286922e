#pragma once

#include <string>
#include <string_view>

namespace Engine::World
{

// The authored layer names, 0..31 ("Default" is 0, "UI" is 5 unless a game renames them).
class Layers
{
  public:
    static constexpr int kCount = 32;

    // Empty for an unnamed or out-of-range layer.
    static std::string LayerToName(int layer);
    // -1 when no layer has this name.
    static int NameToLayer(std::string_view name);
    // Throws ArgumentOutOfRangeError outside 0..31.
    static void SetName(int layer, std::string name);
    static void ResetForTests();
};

} // namespace Engine::World
