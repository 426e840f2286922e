#pragma once

#include <cmath>

namespace Engine::Input
{

// The value of one control: buttons use x (0 or 1), vector controls both axes.
struct ControlValue
{
    float x = 0.0f;
    float y = 0.0f;

    float Magnitude() const { return std::sqrt(x * x + y * y); }
    bool IsZero() const { return x == 0.0f && y == 0.0f; }
    friend bool operator==(const ControlValue&, const ControlValue&) = default;
};

} // namespace Engine::Input
