/*
 * Builds keyframe curves and evaluates them at a time. SetKeys and AddKey keep _keys sorted by
 * time, and Evaluate depends on that order for its binary search. Evaluate deals with the ends
 * itself and hands the two keys around the time to Hermite for the cubic between them.
 */
#include "platform/math/Curve.h"

#include <algorithm>
#include <cmath>

namespace Engine::Math
{
namespace
{
bool EarlierKey(const Keyframe& a, const Keyframe& b)
{
    return a.time < b.time;
}

float Hermite(const Keyframe& k0, const Keyframe& k1, float time)
{
    float span = k1.time - k0.time;
    // Keys at the same time would make the division below divide by zero.
    if (span <= 0.0f)
        return k1.value;
    // Checked before the blend, where an infinite tangent would give infinity or NaN. Either side
    // being non-finite is enough to make the whole segment a step.
    if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent))
        return k0.value;
    float s = (time - k0.time) / span;
    float s2 = s * s;
    float s3 = s2 * s;
    float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    float h10 = s3 - 2.0f * s2 + s;
    float h01 = -2.0f * s3 + 3.0f * s2;
    float h11 = s3 - s2;
    // Tangents are slopes per unit of time, so they are multiplied by span to fit s, which runs
    // from 0 to 1. For EaseInOut(0, 0, 1, 1) at 0.25 only h01 counts: -2 * 0.015625 + 3 * 0.0625 =
    // 0.15625.
    return h00 * k0.value + h10 * span * k0.outTangent + h01 * k1.value + h11 * span * k1.inTangent;
}
} // namespace

const Engine::Core::FieldList& Keyframe::Fields()
{
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<Keyframe>()
                                                    .Add("time", &Keyframe::time)
                                                    .Add("value", &Keyframe::value)
                                                    .Add("inTangent", &Keyframe::inTangent)
                                                    .Add("outTangent", &Keyframe::outTangent);
    return list;
}

Curve::Curve(std::vector<Keyframe> keys)
{
    SetKeys(std::move(keys));
}

Curve Curve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd)
{
    return Curve({{timeStart, valueStart, 0.0f, 0.0f}, {timeEnd, valueEnd, 0.0f, 0.0f}});
}

Curve Curve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd)
{
    // Linear(0, 0, 2, 10) gets slope 5. With the chord's slope at both ends the cubic becomes a
    // straight line; equal times take slope 0 to avoid dividing by zero.
    float slope = timeEnd == timeStart ? 0.0f : (valueEnd - valueStart) / (timeEnd - timeStart);
    return Curve({{timeStart, valueStart, slope, slope}, {timeEnd, valueEnd, slope, slope}});
}

Curve Curve::Constant(float timeStart, float timeEnd, float value)
{
    return Curve({{timeStart, value, 0.0f, 0.0f}, {timeEnd, value, 0.0f, 0.0f}});
}

float Curve::Evaluate(float time) const
{
    if (_keys.empty())
        return 0.0f;
    if (time <= _keys.front().time || _keys.size() == 1)
        return _keys.front().value;
    if (time >= _keys.back().time)
        return _keys.back().value;
    // Finds the first key strictly later than `time`. For a time strictly between the first and
    // last keys it is neither begin() nor end(), so next - 1 is valid. Of several inner keys
    // sharing the time, the last one becomes the left key and gives the value there.
    auto next =
        std::upper_bound(_keys.begin(), _keys.end(), time, [](float t, const Keyframe& key) { return t < key.time; });
    return Hermite(*(next - 1), *next, time);
}

size_t Curve::AddKey(const Keyframe& key)
{
    // A key goes after those with the same time: adding time 1 to times 0, 1, 1, 2 returns index
    // 3.
    auto index = static_cast<size_t>(std::upper_bound(_keys.begin(), _keys.end(), key, EarlierKey) - _keys.begin());
    _keys.insert(_keys.begin() + static_cast<std::ptrdiff_t>(index), key);
    return index;
}

void Curve::SetKeys(std::vector<Keyframe> keys)
{
    _keys = std::move(keys);
    // The sort is stable so that keys with equal times keep the order given, which decides the
    // value at that time.
    std::stable_sort(_keys.begin(), _keys.end(), EarlierKey);
}

const Engine::Core::FieldList& Curve::Fields()
{
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<Curve>().Add("keys", &Curve::_keys);
    return list;
}

bool Curve::operator==(const Curve& other) const
{
    if (_keys.size() != other._keys.size())
        return false;
    for (size_t i = 0; i < _keys.size(); ++i)
    {
        const Keyframe& a = _keys[i];
        const Keyframe& b = other._keys[i];
        // Exact comparison without tolerance; equal infinite tangents match, but a NaN never does.
        if (a.time != b.time || a.value != b.value || a.inTangent != b.inTangent || a.outTangent != b.outTangent)
            return false;
    }
    return true;
}

} // namespace Engine::Math
