#pragma once

#include "platform/engine/Component.h"

#include <cstdint>
#include <memory>

namespace Engine::Core
{
class FieldList;
}

namespace Engine::Audio
{

class AudioClip;

// Plays clips on the one mixer. Several sources mix at once; a 3D source (spatial blend 1) is attenuated by its
// distance to the audio listener with a logarithmic roll-off. Disabling the source stops it.
class AudioSource : public World::Component
{
  public:
    AudioSource();
    ~AudioSource() override;

    const std::shared_ptr<AudioClip>& Clip() const { return _clip; }
    // Stops what the source is playing.
    void SetClip(std::shared_ptr<AudioClip> clip);
    float Volume() const { return _volume; }
    void SetVolume(float volume);
    float Pitch() const { return _pitch; }
    void SetPitch(float pitch);
    bool Loop() const { return _loop; }
    void SetLoop(bool loop);
    bool Mute() const { return _mute; }
    void SetMute(bool mute);
    // 0 = 2D, 1 = fully 3D.
    float SpatialBlend() const { return _spatialBlend; }
    void SetSpatialBlend(float blend);
    bool PlayOnEnable() const { return _playOnEnable; }
    void SetPlayOnEnable(bool play) { _playOnEnable = play; }
    float MinDistance() const { return _minDistance; }
    void SetMinDistance(float distance);
    float MaxDistance() const { return _maxDistance; }
    void SetMaxDistance(float distance);

    // From the start of the clip.
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);
    // False once the sound has finished, or while stopped or paused.
    bool IsPlaying() const;

    static const Core::FieldList& Fields();
    // The per-frame step copies positions of every live source into the mixer.
    static void SyncAllPositions();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Push();

    std::shared_ptr<AudioClip> _clip;
    float _volume = 1.0f;
    float _pitch = 1.0f;
    bool _loop = false;
    bool _mute = false;
    float _spatialBlend = 0.0f;
    bool _playOnEnable = false;
    float _minDistance = 1.0f;
    float _maxDistance = 500.0f;
    uint64_t _id = 0;
};

} // namespace Engine::Audio
