#pragma once

#include "platform/app/IPlatformHost.h"
#include "platform/audio/AudioMixer.h"

#include <cstdint>
#include <string>

namespace Engine::App
{

// Steps frames: platform events, the engine's frame, present. The windowed and headless runs differ only in the
// host they give it.
class Runner
{
  public:
    // The audio output is the host's: none headless, SDL in a window.
    Runner(IPlatformHost& host, Audio::AudioOutputKind audioOutput);

    // Start-up: the modules' installs, the Registration and BeforeFirstSceneLoad hooks, then the first scene's
    // load (it activates in the first frame).
    void Start(const std::string& firstScene);
    // One frame (none while paused). False once the app has quit.
    bool StepFrame();
    // Until quit, or after maxFrames frames (then the quit sequence runs). Returns the process exit code.
    int Run(std::int64_t maxFrames = -1);

    std::int64_t FramesRun() const { return _frames; }

  private:
    IPlatformHost& _host;
    Audio::AudioOutputKind _audioOutput;
    std::int64_t _frames = 0;
};

} // namespace Engine::App
