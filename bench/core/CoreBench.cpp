/*
 * Times small core helpers: text formatting of integers, doubles and floats, raising an event to
 * its handlers, and turning Euler angles into a quaternion and back. The formatting and quaternion
 * loops change their input on every pass, and results go through DoNotOptimize so the compiler
 * cannot drop the work.
 */
#include "platform/core/Event.h"
#include "platform/core/Format.h"
#include "platform/math/Quaternion.h"

#include <benchmark/benchmark.h>

using Engine::Core::Format;

namespace
{
// The HUD timer formats its label every frame.
void FormatTwoDigitInteger(benchmark::State& state)
{
    int seconds = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Format("{0:00}:{1:00}", seconds / 60, seconds % 60));
        // Wrapping at 3600 keeps the minutes within two digits: 754 seconds format as 12:34, and
        // 3599 as 59:59.
        seconds = (seconds + 1) % 3600;
    }
}
BENCHMARK(FormatTwoDigitInteger);

void FormatFixedDouble(benchmark::State& state)
{
    double value = 0.125;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Format("score={0:F3} pace={1:0.###}", value, value * 3.7));
        value += 0.001;
    }
}
BENCHMARK(FormatFixedDouble);

void FormatShortestFloat(benchmark::State& state)
{
    float value = 0.1f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Format("{0}", value));
        value += 0.37f;
    }
}
BENCHMARK(FormatShortestFloat);

struct Listener
{
    int calls = 0;
    void OnSwap(int, int) { ++calls; }
};

void RaiseEventWithHandlers(benchmark::State& state)
{
    // Sized once before the handlers are added, because the event is given the listeners'
    // addresses and a growing vector would move them. The count must be at least 1 for front()
    // below.
    std::vector<Listener> listeners(static_cast<size_t>(state.range(0)));
    Engine::Core::Event<int, int> event;
    for (auto& listener : listeners)
        event.Add(&listener, &Listener::OnSwap);
    for (auto _ : state)
        event.Raise(1, 2);
    benchmark::DoNotOptimize(listeners.front().calls);
}
BENCHMARK(RaiseEventWithHandlers)->Arg(1)->Arg(10);

void QuaternionEulerRoundTrip(benchmark::State& state)
{
    float angle = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Engine::Math::Quaternion::Euler(angle, 2 * angle, 3 * angle).EulerAngles());
        angle += 0.5f;
    }
}
BENCHMARK(QuaternionEulerRoundTrip);
} // namespace
