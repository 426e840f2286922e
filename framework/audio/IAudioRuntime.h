/*
 * Adds playback by middleware event path, bus and VCA levels, and snapshots to the keyed music and
 * effects of IAudioService. Callers either fire a one-shot, or create an instance, start it and
 * later stop it through the same handle. Bus, VCA and snapshot calls go by path and need no
 * instance.
 */
#pragma once

#include "framework/audio/IAudioService.h"
#include "platform/math/Vector3.h"

namespace Engine::World
{
class SceneObject;
}

namespace DIVovoziDozo::Audio
{

// The audio middleware's event-path operations, reached through AudioRuntimeUtility::TryGetRuntime, which succeeds
// only when the active backend supports them.
class IAudioRuntime : public IAudioService
{
  public:
    // Part of the interface because holding an IAudioRuntime pointer does not by itself prove that
    // the backend underneath can do this work.
    virtual bool SupportsRuntimeFeatures() const = 0;
    virtual AudioInstanceHandle PlayOneShot2D(const std::string& eventPath, const AudioPlaybackOptions& options) = 0;
    virtual AudioInstanceHandle PlayOneShot(const std::string& eventPath, const Engine::Math::Vector3& position,
                                            const AudioPlaybackOptions& options) = 0;
    // The sound follows target.
    virtual AudioInstanceHandle PlayAttached(const std::string& eventPath, Engine::World::SceneObject* target,
                                             const AudioPlaybackOptions& options) = 0;
    // Created, not started.
    virtual AudioInstanceHandle CreateInstance(const std::string& eventPath, const AudioPlaybackOptions& options) = 0;
    // Second step after CreateInstance; the handle has to come from there.
    virtual void StartInstance(AudioInstanceHandle handle) = 0;
    // The caller decides with release whether the instance is given up along with the stop.
    virtual void StopInstance(AudioInstanceHandle handle, float fadeOutSeconds, bool release) = 0;
    virtual void SetBusVolume(const std::string& busPath, float volumeLinear) = 0;
    virtual void SetBusVolumeDb(const std::string& busPath, float volumeDb) = 0;
    virtual void SetBusMute(const std::string& busPath, bool mute) = 0;
    virtual void SetBusPaused(const std::string& busPath, bool paused) = 0;
    virtual void SetVcaVolume(const std::string& vcaPath, float volumeLinear) = 0;
    virtual void SetVcaVolumeDb(const std::string& vcaPath, float volumeDb) = 0;
    virtual AudioSnapshotHandle PushSnapshot(const std::string& snapshotPath, float fadeInSeconds) = 0;
    virtual void StopSnapshot(AudioSnapshotHandle handle, float fadeOutSeconds) = 0;
};

} // namespace DIVovoziDozo::Audio
