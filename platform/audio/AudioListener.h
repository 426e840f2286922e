#pragma once

#include "platform/engine/Component.h"

namespace Engine::Audio
{

// The ears of the scene, normally on the main camera: engine audio sources and middleware events are heard
// from its position and orientation. With several enabled listeners the first enabled one counts.
// Volume and pause are global and apply to the engine audio sources.
class AudioListener : public World::Component
{
  public:
    ~AudioListener() override;

    static float Volume();
    static void SetVolume(float volume);
    static bool IsPaused();
    static void SetPause(bool paused);

    // The per-frame step copies the active listener's pose into the mixer.
    static void SyncActiveListener();

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace Engine::Audio
