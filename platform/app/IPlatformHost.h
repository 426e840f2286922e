#pragma once

namespace Engine::App
{

// What a runner needs from the platform: the headless host has no window; the windowed host (SDL2 + OpenGL)
// implements the same three steps.
class IPlatformHost
{
  public:
    virtual ~IPlatformHost() = default;

    // Frame step 1: window, quit and focus/pause events, reported through App::NotifyFocus/NotifyPause/Quit.
    virtual void PumpEvents() = 0;
    // Frames stop while the app is paused (minimised): block until something may have changed.
    virtual void WaitWhilePaused() = 0;
    // Frame step 17: show the frame and pace the loop.
    virtual void Present() = 0;
};

} // namespace Engine::App
