#pragma once

#include "platform/app/IPlatformHost.h"

namespace Engine::App
{

// No window, no GL, no audio device. The screen size is configured; with pacing the loop runs at 60 frames a
// second of real time, otherwise as fast as it can.
class HeadlessHost : public IPlatformHost
{
  public:
    struct Options
    {
        int screenWidth = 1080;
        int screenHeight = 1920;
        bool pace = true;
    };

    HeadlessHost();
    explicit HeadlessHost(Options options);

    // Safe inside a signal handler: the next PumpEvents asks the app to quit (Ctrl+C ends a headless run cleanly).
    static void RequestQuitFromSignal();

    void PumpEvents() override;
    void WaitWhilePaused() override;
    void Present() override;

  private:
    Options _options;
    double _nextFrameAt = 0;
};

} // namespace Engine::App
