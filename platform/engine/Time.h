#pragma once

#include <cstdint>

namespace Engine::World
{

// Frame times, sampled once per frame on the monotonic clock (the core clock provider, so a manual clock drives
// them in tests). Kept in double, read as float like the game's own arithmetic.
class Time
{
  public:
    // min(real frame delta, 1/3 s) x TimeScale.
    static float Delta();
    // The real frame delta; after a suspend the frame clock restarts, so there is no giant delta.
    static float UnscaledDelta();
    // Sum of Delta / of UnscaledDelta.
    static float GameTime();
    static float UnscaledGameTime();
    // Read live from the monotonic clock, from engine start.
    static float RealSinceStart();
    // 0 before the first frame, then 1, 2, ...
    static std::int64_t FrameIndex();
    static float TimeScale();
    // >= 0 (0 freezes scaled time and scaled waits); anything else throws ArgumentOutOfRangeError.
    static void SetTimeScale(float scale);

    static double GameTimeExact();
    static double UnscaledGameTimeExact();
    static double RealSinceStartExact();

    static constexpr double kMaxDelta = 1.0 / 3.0;

    // Frame step 2.
    static void BeginFrame();
    // After a suspend: the next frame's delta counts from now.
    static void RestartFrameClock();
    // Frame counter and sums back to zero, scale 1, start = now.
    static void ResetForTests();
};

} // namespace Engine::World
