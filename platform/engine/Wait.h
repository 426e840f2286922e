#pragma once

#include <functional>

namespace Engine::World
{

// What a Routine can wait for: co_await Wait::Seconds(0.5f). Waits are checked once per routine step (frame step
// 8), except EndOfFrame (frame step 15).
namespace Wait
{

struct NextFrameWait
{
};
struct FramesWait
{
    int count;
};
struct SecondsWait
{
    float seconds;
};
struct RealSecondsWait
{
    float seconds;
};
struct EndOfFrameWait
{
};
struct UntilWait
{
    std::function<bool()> predicate;
};
struct WhileWait
{
    std::function<bool()> predicate;
};

// The routine step of the next frame.
inline NextFrameWait NextFrame()
{
    return {};
}
// Exactly n frames later (n <= 0 goes on at once).
inline FramesWait Frames(int count)
{
    return {count};
}
// The first routine step where GameTime() >= now + seconds (scaled; seconds <= 0 is the next frame).
inline SecondsWait Seconds(float seconds)
{
    return {seconds};
}
// The same on RealSinceStart().
inline RealSecondsWait RealSeconds(float seconds)
{
    return {seconds};
}
// The end-of-frame step of this frame (of the next one when it is already past).
inline EndOfFrameWait EndOfFrame()
{
    return {};
}
// Checked at each routine step until it holds / until it no longer holds.
inline UntilWait Until(std::function<bool()> predicate)
{
    return {std::move(predicate)};
}
inline WhileWait While(std::function<bool()> predicate)
{
    return {std::move(predicate)};
}

} // namespace Wait
} // namespace Engine::World
