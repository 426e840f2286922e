#pragma once

#include "framework/audio/IAudioBackend.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <map>
#include <set>
#include <vector>

namespace DIVovoziDozo::Audio
{

class VantorAudioHub;

// The default backend: catalog entries play their engine clip on the engine's own audio sources, through one
// hidden persistent hub shared by every backend of the run. It offers no event-path operations.
class VantorAudioBackend : public IAudioBackend
{
  public:
    // One playing sound of the hub.
    struct PlayingSource
    {
        Engine::World::Ref<Engine::Audio::AudioSource> Source;
        AudioChannel Channel = AudioChannel::Music;
        // 0 or less becomes 1, capped at 1.
        float BaseVolume = 1.0f;
        // Negatives become 0.
        float FadeOutSeconds = 0.0f;
        AudioHandle Handle;

        PlayingSource() = default;
        PlayingSource(Engine::Audio::AudioSource* source, AudioChannel channel, float baseVolume, float fadeOut,
                      AudioHandle handle);
        bool IsActive() const { return Source.Get() != nullptr; }
        static PlayingSource Empty() { return {}; }
        static PlayingSource ForMusic(Engine::Audio::AudioSource* source, float baseVolume, float fadeOutSeconds);
    };

    // Finds the hub or makes it.
    VantorAudioBackend();

    AudioHandle PlayMusic(const AudioEntry& entry, const AudioPlaybackOptions& options, float channelVolume, bool muted,
                          Engine::World::CancellationToken token) override;
    AudioHandle PlayEffect(const AudioEntry& entry, AudioChannel channel, const AudioPlaybackOptions& options,
                           float channelVolume, bool muted, Engine::World::CancellationToken token) override;
    void StopMusic(float fadeOutSeconds) override;
    void SetChannelVolume(AudioChannel channel, float normalizedVolume) override;
    void SetChannelMute(AudioChannel channel, bool muted) override;

    VantorAudioHub* Hub() const { return _hub.Get(); }

  private:
    VantorAudioHub& EnsureHub();
    Engine::World::Ref<VantorAudioHub> _hub;
};

// The hub's component, on the hidden persistent object "DIVovoziDozo.VantorAudioHub".
class VantorAudioHub : public Engine::World::Component
{
  public:
    static constexpr const char* ObjectName = "DIVovoziDozo.VantorAudioHub";

    // The live hub, made when there is none.
    static VantorAudioHub& GetOrCreate();

    AudioHandle PlayMusic(const AudioEntry& entry, const AudioPlaybackOptions& options, float channelVolume, bool muted,
                          Engine::World::CancellationToken token);
    AudioHandle PlayEffect(const AudioEntry& entry, AudioChannel channel, const AudioPlaybackOptions& options,
                           float channelVolume, bool muted, Engine::World::CancellationToken token);
    void StopMusic(float fadeOutSeconds);
    void SetChannelVolume(AudioChannel channel, float volume);
    void SetChannelMute(AudioChannel channel, bool muted);
    void Stop(AudioHandle handle, float fadeOutSeconds);
    void StopChannel(AudioChannel channel, float fadeOutSeconds);
    void PauseAll(bool paused);

    // Diagnostics and tests.
    int ActiveEffectCount() const { return static_cast<int>(_active.size()); }
    int PooledSourceCount() const { return static_cast<int>(_pool.size()); }
    Engine::Audio::AudioSource* MusicSource() const { return _musicSource.Get(); }
    float ChannelVolume(AudioChannel channel) const;
    bool IsChannelMuted(AudioChannel channel) const { return _muted.count(channel) != 0; }
    // The volume a source on the channel with this base volume has now (0 when muted).
    float CurrentTarget(AudioChannel channel, float baseVolume) const;
    std::uint64_t Generation(AudioChannel channel) const;

  protected:
    void OnCreate() override;
    void OnUpdate() override;

  private:
    using PlayingSource = VantorAudioBackend::PlayingSource;

    Engine::Audio::AudioSource* TakeSource();
    void Configure(Engine::Audio::AudioSource& source, const AudioEntry& entry, const AudioPlaybackOptions& options,
                   float volume);
    void Release(const PlayingSource& record, float fade);
    void Finish(Engine::Audio::AudioSource* source);
    void Apply(AudioChannel channel);
    static std::int64_t KeyOf(AudioHandle handle);

    std::map<std::int64_t, PlayingSource> _active;
    std::vector<std::int64_t> _cleanup;
    std::vector<Engine::World::Ref<Engine::Audio::AudioSource>> _pool;
    std::map<AudioChannel, float> _volumes;
    std::set<AudioChannel> _muted;
    // Bumped by every volume or mute change of a channel, so a running fade knows when the caller's values at its
    // start no longer hold.
    std::map<AudioChannel, std::uint64_t> _generation;
    Engine::World::Ref<Engine::Audio::AudioSource> _musicSource;
    PlayingSource _music;
    std::int32_t _nextId = 1;
    bool _paused = false;
};

} // namespace DIVovoziDozo::Audio
