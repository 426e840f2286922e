#pragma once

#include "platform/core/FieldKind.h"
#include "platform/core/Fields.h"

#include <vector>

namespace Engine::Math
{

// One key of a curve: time, value and the slopes entering and leaving it.
struct Keyframe
{
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;

    static const Engine::Core::FieldList& Fields();
};

// A function of time through keyframes: cubic Hermite between neighbouring keys, clamped to the first and last key
// outside them. An infinite tangent holds the left key's value (a step).
class Curve
{
  public:
    Curve() = default;
    // Keys are sorted by time.
    explicit Curve(std::vector<Keyframe> keys);

    // Flat tangents; on (0, 0)-(1, 1) this is 3t^2 - 2t^3.
    static Curve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static Curve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static Curve Constant(float timeStart, float timeEnd, float value);

    float Evaluate(float time) const;
    const std::vector<Keyframe>& Keys() const { return _keys; }
    // Inserts in time order; returns the key's index.
    size_t AddKey(const Keyframe& key);
    size_t AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0.0f, 0.0f}); }
    void SetKeys(std::vector<Keyframe> keys);
    size_t Length() const { return _keys.size(); }

    // "keys": a list of Keyframe records, for serialisers that walk field lists.
    static const Engine::Core::FieldList& Fields();

    bool operator==(const Curve& other) const;

  private:
    std::vector<Keyframe> _keys;
};

} // namespace Engine::Math

template <> struct Engine::Core::FieldKindOf<Engine::Math::Curve>
{
    static constexpr FieldKind value = FieldKind::Curve;
};
