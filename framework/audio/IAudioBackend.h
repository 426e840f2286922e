/*
 * Declares as pure virtual calls what an audio service asks of a sound output. The base interface
 * works with catalog entries and channels, and its two play calls take the channel's volume and
 * mute, so a sound can start at the right level; later changes go through SetChannelVolume and
 * SetChannelMute. The derived interface works with middleware paths and returns handles that its
 * start and stop calls take back.
 */
#pragma once

#include "framework/audio/AudioTypes.h"
#include "platform/engine/CancellationToken.h"
#include "platform/math/Vector3.h"

#include <optional>
#include <string>

namespace Engine::World
{
class SceneObject;
}

namespace DIVovoziDozo::Audio
{

struct AudioEntry;

// The sound output under the audio service.
class IAudioBackend
{
  public:
    virtual ~IAudioBackend() = default;

    // Starts the entry as the one music track, replacing the one playing; the handle's channel is Music.
    virtual AudioHandle PlayMusic(const AudioEntry& entry, const AudioPlaybackOptions& options, float channelVolume,
                                  bool muted, Engine::World::CancellationToken token) = 0;
    virtual AudioHandle PlayEffect(const AudioEntry& entry, AudioChannel channel, const AudioPlaybackOptions& options,
                                   float channelVolume, bool muted, Engine::World::CancellationToken token) = 0;
    // Takes no handle, because PlayMusic keeps a single music track.
    virtual void StopMusic(float fadeOutSeconds) = 0;
    virtual void SetChannelVolume(AudioChannel channel, float normalizedVolume) = 0;
    virtual void SetChannelMute(AudioChannel channel, bool muted) = 0;
};

// A backend that also reaches the middleware's events, buses, VCAs and snapshots.
class IAudioRuntimeBackend : public IAudioBackend
{
  public:
    // Answered at run time, so a class can implement this interface and still report the features
    // as unavailable.
    virtual bool SupportsRuntimeFeatures() const = 0;
    // One signature serves flat, placed and attached sounds: position may be nullopt and
    // attachedTo may be null.
    virtual AudioInstanceHandle PlayOneShot(const std::string& eventPath, const AudioPlaybackOptions& options,
                                            std::optional<Engine::Math::Vector3> position,
                                            Engine::World::SceneObject* attachedTo) = 0;
    virtual AudioInstanceHandle CreateInstance(const std::string& eventPath, const AudioPlaybackOptions& options,
                                               std::optional<Engine::Math::Vector3> position,
                                               Engine::World::SceneObject* attachedTo) = 0;
    virtual void StartInstance(AudioInstanceHandle handle) = 0;
    virtual void StopInstance(AudioInstanceHandle handle, float fadeOutSeconds, bool release) = 0;
    virtual void SetBusVolume(const std::string& busPath, float volumeLinear) = 0;
    // Decibels are logarithmic: 0 dB is linear 1, and -20 dB is linear 0.1.
    virtual void SetBusVolumeDb(const std::string& busPath, float volumeDb) = 0;
    virtual void SetBusMute(const std::string& busPath, bool mute) = 0;
    virtual void SetBusPaused(const std::string& busPath, bool paused) = 0;
    virtual void SetVcaVolume(const std::string& vcaPath, float volumeLinear) = 0;
    virtual void SetVcaVolumeDb(const std::string& vcaPath, float volumeDb) = 0;
    // Keep the returned handle, since StopSnapshot needs it to end this snapshot.
    virtual AudioSnapshotHandle PushSnapshot(const std::string& snapshotPath, float fadeInSeconds) = 0;
    virtual void StopSnapshot(AudioSnapshotHandle handle, float fadeOutSeconds) = 0;
};

} // namespace DIVovoziDozo::Audio
