/*
 * Shakes a value along a polyline of random offsets. Startup reads the start value and draws the
 * whole path at once, so Render just derives a segment from the time and gives the same offset
 * again for the same time. Killing drops both accessors, which also releases what they captured.
 */
#include "platform/tween/detail/ShakeCore.h"

#include "platform/math/Quaternion.h"
#include "platform/math/Random.h"

#include <algorithm>
#include <cmath>

namespace Engine::Tween::detail
{
namespace
{

Math::Vector3 RandomUnit()
{
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const Math::Vector3 v(Math::Random::Range(-1.0f, 1.0f), Math::Random::Range(-1.0f, 1.0f),
                              Math::Random::Range(-1.0f, 1.0f));
        const float length = v.Magnitude();
        // Points outside the unit ball are drawn again, because keeping the cube's corners would
        // favour diagonals; a very short vector would make the division unstable.
        if (length > 1e-3f && length <= 1.0f)
        {
            return v / length;
        }
    }
    return Math::Vector3::Right();
}

// Any unit vector perpendicular to `v`.
Math::Vector3 Perpendicular(const Math::Vector3& v)
{
    // A vector nearly parallel to the chosen axis gives a cross product near zero, so Up takes
    // over when v lies close to the x axis.
    const Math::Vector3 axis = std::fabs(v.x) < 0.9f ? Math::Vector3::Right() : Math::Vector3::Up();
    const Math::Vector3 cross = Math::Vector3::Cross(v, axis);
    const float length = cross.Magnitude();
    return length > 1e-6f ? cross / length : Math::Vector3::Forward();
}

} // namespace

ShakeCore::ShakeCore(std::function<Math::Vector3()> get, std::function<void(const Math::Vector3&)> set, float seconds,
                     Settings settings)
    : _get(std::move(get)), _set(std::move(set)), _settings(settings)
{
    duration = seconds;
    // The path carries the motion; the timeline itself runs linearly.
    ease = Ease::Linear;
}

void ShakeCore::Startup()
{
    _start = _get ? _get() : Math::Vector3::Zero();
    // Vibrato 10 over 0.5 seconds gives 5 offsets; over 0.1 seconds the 1 is raised to 2.
    const int count = std::max(2, static_cast<int>(static_cast<float>(_settings.vibrato) * duration));
    const bool harmonic = _settings.mode == ShakeRandomness::Harmonic;
    const float maxTurn = std::clamp(_settings.randomness, 0.0f, 180.0f) * (harmonic ? 0.5f : 1.0f);
    _path.clear();
    _path.reserve(static_cast<size_t>(count) + 2);
    _path.push_back(Math::Vector3::Zero());
    Math::Vector3 direction = RandomUnit();
    for (int i = 0; i < count; ++i)
    {
        if (i > 0)
        {
            // Roughly back the other way, turned by up to maxTurn degrees about a random perpendicular axis.
            const Math::Vector3 reverse = direction * -1.0f;
            const float spin = Math::Random::Range(0.0f, 360.0f);
            const Math::Vector3 axis = Math::Quaternion::AngleAxis(spin, reverse) * Perpendicular(reverse);
            direction =
                (Math::Quaternion::AngleAxis(Math::Random::Range(-maxTurn, maxTurn), axis) * reverse).Normalized();
        }
        // With 5 offsets the fade runs 1, 0.8, 0.6, 0.4, 0.2.
        float amount = _settings.fadeOut ? static_cast<float>(count - i) / static_cast<float>(count) : 1.0f;
        if (!harmonic)
        {
            amount *= Math::Random::Range(0.75f, 1.0f);
        }
        // Strength works per axis, so a zero component keeps that axis still.
        _path.push_back(Math::Vector3::Scale(direction, _settings.strength) * amount);
    }
    _path.push_back(Math::Vector3::Zero());
}

void ShakeCore::Render(float localTime, int /*cycle*/, bool /*forward*/)
{
    if (!TargetIsAlive() || !_set || _path.size() < 2)
    {
        return;
    }
    const float t = EasedProgress(localTime);
    if (t >= 1.0f || t <= 0.0f)
    {
        _set(_start);
        return;
    }
    const float segments = static_cast<float>(_path.size() - 1);
    const float scaled = t * segments;
    // With 7 points there are 6 segments: t = 0.25 gives 1.5, so index 1 and fraction 0.5. The cap
    // keeps index + 1 inside the path if rounding lifts scaled to 6.
    const size_t index = std::min(static_cast<size_t>(scaled), _path.size() - 2);
    const float fraction = scaled - static_cast<float>(index);
    const Math::Vector3 offset = Math::Vector3::LerpUnclamped(_path[index], _path[index + 1], fraction);
    _set(_start + offset);
}

void ShakeCore::OnKilled()
{
    _get = nullptr;
    _set = nullptr;
}

} // namespace Engine::Tween::detail
