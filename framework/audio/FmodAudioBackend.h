#pragma once

#include "framework/audio/IAudioBackend.h"
#include "platform/audio/EventInstance.h"

#include <map>
#include <set>
#include <string>

namespace DIVovoziDozo::Audio
{

// The backend on the event-based audio middleware: catalog entries play as middleware events, and the service's
// event-path operations (one-shots, instances, buses, VCAs, snapshots) reach the middleware through it. Effect
// instances are released as soon as they start, so the middleware frees each one when it ends; the backend forgets
// them once they are gone and keeps channel changes for those still playing. Main thread only.
class FmodAudioBackend : public IAudioRuntimeBackend
{
  public:
    struct InstanceInfo
    {
        AudioHandle Handle;
        Engine::Audio::EventInstance Instance;
        AudioChannel Channel = AudioChannel::Music;
        float BaseVolume = 1.0f;
        float FadeOutSeconds = 0.0f;

        bool IsValid() const { return Handle.IsValid() && Instance.isValid(); }
        static InstanceInfo Empty() { return {}; }
    };
    struct RuntimeInstanceInfo
    {
        AudioInstanceHandle Handle;
        Engine::Audio::EventInstance Instance;
        std::string Path;
    };
    struct SnapshotInfo
    {
        AudioSnapshotHandle Handle;
        std::string Path;
        Engine::Audio::EventInstance Instance;
    };

    FmodAudioBackend();

    bool SupportsRuntimeFeatures() const override { return true; }
    AudioInstanceHandle PlayOneShot(const std::string& eventPath, const AudioPlaybackOptions& options,
                                    std::optional<Engine::Math::Vector3> position,
                                    Engine::World::SceneObject* attachedTo) override;
    AudioInstanceHandle CreateInstance(const std::string& eventPath, const AudioPlaybackOptions& options,
                                       std::optional<Engine::Math::Vector3> position,
                                       Engine::World::SceneObject* attachedTo) override;
    void StartInstance(AudioInstanceHandle handle) override;
    void StopInstance(AudioInstanceHandle handle, float fadeOutSeconds, bool release) override;
    void SetBusVolume(const std::string& busPath, float volumeLinear) override;
    void SetBusVolumeDb(const std::string& busPath, float volumeDb) override;
    void SetBusMute(const std::string& busPath, bool mute) override;
    void SetBusPaused(const std::string& busPath, bool paused) override;
    void SetVcaVolume(const std::string& vcaPath, float volumeLinear) override;
    void SetVcaVolumeDb(const std::string& vcaPath, float volumeDb) override;
    AudioSnapshotHandle PushSnapshot(const std::string& snapshotPath, float fadeInSeconds) override;
    void StopSnapshot(AudioSnapshotHandle handle, float fadeOutSeconds) override;

    AudioHandle PlayMusic(const AudioEntry& entry, const AudioPlaybackOptions& options, float channelVolume, bool muted,
                          Engine::World::CancellationToken token) override;
    AudioHandle PlayEffect(const AudioEntry& entry, AudioChannel channel, const AudioPlaybackOptions& options,
                           float channelVolume, bool muted, Engine::World::CancellationToken token) override;
    void StopMusic(float fadeOutSeconds) override;
    void SetChannelVolume(AudioChannel channel, float normalizedVolume) override;
    void SetChannelMute(AudioChannel channel, bool muted) override;

    // 0 when muted (by the argument or the channel); else channel volume x base, clamped to 0..1.
    float ComputeVolume(AudioChannel channel, float baseVolume, bool muted) const;
    static float DbToLinear(float volumeDb);

    // Diagnostics and tests.
    std::size_t TrackedEffectCount() const { return _instances.size(); }
    const InstanceInfo& MusicInstance() const { return _music; }
    const std::map<std::int32_t, RuntimeInstanceInfo>& RuntimeInstances() const { return _runtimeInstances; }

  private:
    // Drops effects whose instance the middleware has freed.
    void ForgetEnded();
    void ApplyChannel(AudioChannel channel);
    static void Stop(Engine::Audio::EventInstance& instance, float fadeOutSeconds);

    std::map<std::int64_t, InstanceInfo> _instances;
    std::map<AudioChannel, float> _volumes;
    std::set<AudioChannel> _muted;
    InstanceInfo _music;
    std::int32_t _nextHandle = 1;
    std::map<std::int32_t, RuntimeInstanceInfo> _runtimeInstances;
    std::map<std::int32_t, SnapshotInfo> _snapshots;
    std::int32_t _nextRuntimeHandle = 1;
    std::int32_t _nextSnapshotHandle = 1;
};

// Offers the middleware backend to the framework's boot before the first scene loads.
class FmodAudioBackendRegistrar
{
  public:
    // Once per process: a factory for AudioBackendType::Fmod that makes a new backend each time.
    static void Register();
    static void RegisterOnLoad() { Register(); }
    static bool IsRegistered() { return _registered; }
    static void ResetForTests() { _registered = false; }

  private:
    static bool _registered;
};

} // namespace DIVovoziDozo::Audio
