#pragma once

#include "framework/audio/AudioTypes.h"
#include "framework/core/IService.h"
#include "platform/engine/CancellationToken.h"
#include "platform/engine/Task.h"

#include <string>

namespace DIVovoziDozo::Audio
{

struct AudioEntry;

// Music and effects by catalog key on four channels, each with a kept volume and mute.
class IAudioService : public IService
{
  public:
    ~IAudioService() override = default;

    // Loads the preferences and brings the backend in line; later calls do nothing.
    virtual Engine::World::Task<> InitializeAsync(Engine::World::CancellationToken token = {}) = 0;
    virtual void PlayMusic(const std::string& key, const AudioPlaybackOptions& options) = 0;
    virtual void StopMusic(float fadeOutSeconds) = 0;
    // AudioHandle::Invalid() when the catalog lacks the key or the backend cannot play it.
    virtual AudioHandle PlaySfx(const std::string& key, AudioChannel channel, const AudioPlaybackOptions& options) = 0;
    virtual void SetVolume(AudioChannel channel, float normalizedVolume) = 0;
    // 1 for a channel that has none.
    virtual float GetVolume(AudioChannel channel) const = 0;
    virtual void SetMuted(AudioChannel channel, bool mute) = 0;
    virtual bool IsMuted(AudioChannel channel) const = 0;
    virtual bool TryGetEntry(const std::string& key, AudioEntry& entry) = 0;
    virtual bool RegisterRuntimeEntry(const AudioEntry& entry, bool overwrite) = 0;
};

} // namespace DIVovoziDozo::Audio
