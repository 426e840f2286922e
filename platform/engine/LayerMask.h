#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace Engine::World
{

// A set of layers as one bit per layer.
class LayerMask
{
  public:
    constexpr LayerMask() = default;
    constexpr explicit LayerMask(std::uint32_t value) : _value(value) {}

    // The default raycast mask.
    static constexpr LayerMask Everything() { return LayerMask(0xFFFFFFFFu); }
    static constexpr LayerMask Nothing() { return LayerMask(0u); }
    // Unknown names are left out.
    static LayerMask FromNames(std::initializer_list<std::string_view> names);

    constexpr std::uint32_t Value() const { return _value; }
    // False for layers outside 0..31.
    constexpr bool Contains(int layer) const
    {
        return layer >= 0 && layer < 32 && (_value & (1u << static_cast<unsigned>(layer))) != 0;
    }
    friend constexpr bool operator==(LayerMask a, LayerMask b) { return a._value == b._value; }

  private:
    std::uint32_t _value = 0;
};

} // namespace Engine::World
