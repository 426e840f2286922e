/*
 * Provides float comparison, wrapping, stepping and smoothing helpers. Repeat is the base for
 * PingPong and DeltaAngle, and the shorter SmoothDamp forwards to the longer one with no speed
 * limit.
 */
#include "platform/math/Scalar.h"

namespace Engine::Math
{

bool Approximately(float a, float b)
{
    if (a == b)
        return true;
    float largest = Max(Abs(a), Abs(b));
    return Abs(a - b) < Max(1e-6f * largest, SmallestPositive * 8.0f);
}

float InverseLerp(float a, float b, float value)
{
    if (a == b)
        return 0.0f;
    return Clamp01((value - a) / (b - a));
}

float Repeat(float t, float length)
{
    // floor, unlike truncation, also wraps negatives upwards: -30 with length 360 gives -30 + 360
    // = 330.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float PingPong(float t, float length)
{
    t = Repeat(t, length * 2.0f);
    // For t = 7 and length 5, the value in the doubled period is 7, giving 5 - 2 = 3.
    return length - Abs(t - length);
}

float DeltaAngle(float current, float target)
{
    float delta = Repeat(target - current, 360.0f);
    // From 10 to 350 the wrapped difference is 340, so the short way is -20.
    if (delta > 180.0f)
        delta -= 360.0f;
    return delta;
}

float MoveTowards(float current, float target, float maxDelta)
{
    if (Abs(target - current) <= maxDelta)
        return target;
    return current + Sign(target - current) * maxDelta;
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime)
{
    return SmoothDamp(current, target, velocity, smoothTime, Infinity, deltaTime);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float deltaTime)
{
    // Critically damped spring with a cubic approximation of exp(-omega * dt).
    smoothTime = Max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTarget = target;
    float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    // Moves the working target closer when the speed limit applies: from 0 to 100 with maxSpeed 10
    // and smoothTime 0.5, it becomes 5.
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never overshoot the target.
    if ((originalTarget - current > 0.0f) == (output > originalTarget))
    {
        output = originalTarget;
        velocity = deltaTime > 0.0f ? (output - originalTarget) / deltaTime : 0.0f;
    }
    return output;
}

int RoundToInt(float value)
{
    return static_cast<int>(std::nearbyint(value));
}

int FloorToInt(float value)
{
    // Floors before the cast, which truncates towards zero: -1.5 gives -2, not -1. The result must
    // fit in an int.
    return static_cast<int>(std::floor(value));
}

int CeilToInt(float value)
{
    return static_cast<int>(std::ceil(value));
}

} // namespace Engine::Math
