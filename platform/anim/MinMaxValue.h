#pragma once

namespace Engine::Core
{
class FieldList;
}

namespace Engine::Anim
{

enum class MinMaxMode
{
    Constant,
    // A random value between two constants.
    TwoConstants,
};

// A particle setting given as one constant or as a range between two.
struct MinMaxValue
{
    MinMaxMode mode = MinMaxMode::Constant;
    float constant = 0.0f;
    float constantMin = 0.0f;
    float constantMax = 0.0f;

    MinMaxValue() = default;
    MinMaxValue(float value) : constant(value), constantMin(value), constantMax(value) {}
    MinMaxValue(float min, float max) : mode(MinMaxMode::TwoConstants), constantMin(min), constantMax(max) {}

    // The largest value it can give.
    float Max() const;
    float Min() const;
    // `random` in [0, 1] picks within the range.
    float Evaluate(float random) const;

    static const Core::FieldList& Fields();
};

} // namespace Engine::Anim
