/*
 * Runs the loop without a window. An atomic flag carries a quit request from a signal to the next
 * PumpEvents, which clears it as it reads it, and Present sleeps to hold 60 frames a second when
 * pacing is on.
 */
#include "platform/app/HeadlessHost.h"

#include "platform/app/App.h"
#include "platform/core/Clock.h"
#include "platform/engine/Screen.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace Engine::App
{
namespace
{
constexpr double kFrameSeconds = 1.0 / 60.0;
std::atomic<bool> g_quitSignalled{false};
} // namespace

void HeadlessHost::RequestQuitFromSignal()
{
    g_quitSignalled.store(true);
}

HeadlessHost::HeadlessHost() : HeadlessHost(Options()) {}

HeadlessHost::HeadlessHost(Options options) : _options(options)
{
    World::Screen::SetSize(_options.screenWidth, _options.screenHeight);
}

void HeadlessHost::PumpEvents()
{
    if (g_quitSignalled.exchange(false))
        App::Quit();
}

void HeadlessHost::WaitWhilePaused()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void HeadlessHost::Present()
{
    if (!_options.pace)
        return;
    const double now = Core::Clock::MonotonicSeconds();
    // Starts the schedule afresh on the first frame and after falling over 0.25 s behind; smaller
    // delays are made up by frames that skip the sleep.
    if (_nextFrameAt == 0 || now - _nextFrameAt > 0.25)
        _nextFrameAt = now;
    _nextFrameAt += kFrameSeconds;
    const double wait = _nextFrameAt - now;
    if (wait > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(std::min(wait, kFrameSeconds)));
}

} // namespace Engine::App
