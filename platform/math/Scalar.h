#pragma once

#include <cmath>
#include <limits>

namespace Engine::Math
{

inline constexpr float Pi = 3.14159265358979323846f;
inline constexpr float Deg2Rad = Pi / 180.0f;
inline constexpr float Rad2Deg = 180.0f / Pi;
inline constexpr float Infinity = std::numeric_limits<float>::infinity();
// The smallest positive float (denormal), never FLT_EPSILON.
inline constexpr float SmallestPositive = std::numeric_limits<float>::denorm_min();

// a == b, or |a - b| < max(1e-6 * max(|a|, |b|), 8 * SmallestPositive).
bool Approximately(float a, float b);

inline float Clamp(float value, float min, float max)
{
    return value < min ? min : (value > max ? max : value);
}
inline int Clamp(int value, int min, int max)
{
    return value < min ? min : (value > max ? max : value);
}
inline float Clamp01(float value)
{
    return Clamp(value, 0.0f, 1.0f);
}
// t clamped to [0, 1].
inline float Lerp(float a, float b, float t)
{
    return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t)
{
    return a + (b - a) * t;
}
// Where value lies between a and b, clamped to [0, 1]; 0 when a == b.
float InverseLerp(float a, float b, float value);
// Wraps t into [0, length).
float Repeat(float t, float length);
// Goes 0 -> length -> 0 as t grows.
float PingPong(float t, float length);
// Shortest signed difference between two angles in degrees, in (-180, 180].
float DeltaAngle(float current, float target);
float MoveTowards(float current, float target, float maxDelta);
// Critically damped approach of target; velocity is carried between calls.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float deltaTime);

// +1 for zero and positive values.
inline float Sign(float value)
{
    return value >= 0.0f ? 1.0f : -1.0f;
}
// Half to even (the default rounding mode).
inline float Round(float value)
{
    return std::nearbyint(value);
}
int RoundToInt(float value);
int FloorToInt(float value);
int CeilToInt(float value);
inline float Floor(float value)
{
    return std::floor(value);
}
inline float Ceil(float value)
{
    return std::ceil(value);
}
inline float Abs(float value)
{
    return std::fabs(value);
}
inline float Min(float a, float b)
{
    return a < b ? a : b;
}
inline float Max(float a, float b)
{
    return a > b ? a : b;
}
inline int Min(int a, int b)
{
    return a < b ? a : b;
}
inline int Max(int a, int b)
{
    return a > b ? a : b;
}
inline float Pow(float base, float exponent)
{
    return std::pow(base, exponent);
}
inline float Sqrt(float value)
{
    return std::sqrt(value);
}
inline float Exp(float value)
{
    return std::exp(value);
}
inline float Log(float value)
{
    return std::log(value);
}
inline float Log10(float value)
{
    return std::log10(value);
}
inline float Sin(float radians)
{
    return std::sin(radians);
}
inline float Cos(float radians)
{
    return std::cos(radians);
}
inline float Tan(float radians)
{
    return std::tan(radians);
}
inline float Asin(float value)
{
    return std::asin(value);
}
inline float Acos(float value)
{
    return std::acos(value);
}
inline float Atan(float value)
{
    return std::atan(value);
}
inline float Atan2(float y, float x)
{
    return std::atan2(y, x);
}

} // namespace Engine::Math
