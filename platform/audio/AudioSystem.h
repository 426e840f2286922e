#pragma once

#include "platform/audio/AudioMixer.h"

namespace Engine::Audio
{

// Wires the audio into the frame loop: once per frame (the animation step) it copies the listener's and the
// sources' poses and the attached middleware instances' transforms into the mixer, and, without a device,
// advances playback by the unscaled frame time. The windowed runner installs it with the SDL output, the
// headless runner and the test host with none.
class AudioSystem
{
  public:
    static void Install(AudioOutputKind output);
    static void Uninstall();
    static bool IsInstalled();
    // The per-frame step, for runners that drive frames themselves.
    static void FrameUpdate();
    // Uninstalls, stops the output and forgets every source, instance, bank, bus and VCA setting.
    static void ResetForTests();
};

} // namespace Engine::Audio
