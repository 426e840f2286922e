#pragma once

#include "platform/audio/AudioMixer.h"

#include <functional>
#include <string>

namespace Engine::App
{

// The platform modules an app starts, as one explicit list: installs at start-up, resets between tests.
class Modules
{
  public:
    // Type registrations and frame hooks of assets, input, tweens, UI, render, physics, animation and audio.
    // Idempotent.
    static void Install(Audio::AudioOutputKind audioOutput);
    // Every module's per-test reset (the engine's own excepted), then the extra hooks below in the order added.
    static void ResetForTests();
    // A reset of a module or game system this list does not know; a name already added is replaced.
    static void AddResetHook(std::string name, std::function<void()> hook);
};

} // namespace Engine::App
