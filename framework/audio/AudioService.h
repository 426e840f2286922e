#pragma once

#include "framework/audio/AudioCatalog.h"
#include "framework/audio/IAudioBackend.h"
#include "framework/audio/IAudioRuntime.h"
#include "framework/services/save/SaveBlob.h"

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace DIVovoziDozo::Services::Save
{
class ISaveService;
}

namespace DIVovoziDozo::Audio
{

// The framework's audio service: catalog music and effects on four channels with a kept volume and mute each,
// every change told on the bus and kept in the save layer ("settings/audio/v1", or the preferences key
// "divovozidozo.audio.preferences" without a save service); the middleware's event-path operations pass to the
// backend when it supports them. Main thread only. Always made with std::make_shared: a preference save that
// finishes after the service is gone must not touch it.
class AudioService : public IAudioRuntime, public std::enable_shared_from_this<AudioService>
{
  public:
    static constexpr const char* SaveKey = "settings/audio/v1";
    static constexpr const char* PreferencesKey = "divovozidozo.audio.preferences";
    static constexpr const char* RuntimeWarning = "Runtime audio features are not available with the current backend.";

    // The stored record: one element per channel of the volume table, in table order.
    struct ChannelPreference
    {
        std::int32_t channel = 0;
        float volume = 0.0f;
        bool muted = false;
        static const Engine::Core::FieldList& Fields();
    };
    struct AudioPreferences
    {
        std::vector<ChannelPreference> channels;
        static const Engine::Core::FieldList& Fields();
    };

    // Each argument may be missing: an empty run-time catalog, a new engine backend and no save service then.
    AudioService(Engine::Assets::AssetRef<AudioCatalog> catalog, std::shared_ptr<IAudioBackend> backend,
                 std::shared_ptr<Services::Save::ISaveService> saveService);
    ~AudioService() override;

    // IAudioRuntime.
    bool SupportsRuntimeFeatures() const override;
    AudioInstanceHandle PlayOneShot2D(const std::string& eventPath, const AudioPlaybackOptions& options) override;
    AudioInstanceHandle PlayOneShot(const std::string& eventPath, const Engine::Math::Vector3& position,
                                    const AudioPlaybackOptions& options) override;
    AudioInstanceHandle PlayAttached(const std::string& eventPath, Engine::World::SceneObject* target,
                                     const AudioPlaybackOptions& options) override;
    AudioInstanceHandle CreateInstance(const std::string& eventPath, const AudioPlaybackOptions& options) override;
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

    // IAudioService.
    Engine::World::Task<> InitializeAsync(Engine::World::CancellationToken token = {}) override;
    void PlayMusic(const std::string& key, const AudioPlaybackOptions& options) override;
    void StopMusic(float fadeOutSeconds) override;
    AudioHandle PlaySfx(const std::string& key, AudioChannel channel, const AudioPlaybackOptions& options) override;
    void SetVolume(AudioChannel channel, float normalizedVolume) override;
    float GetVolume(AudioChannel channel) const override;
    void SetMuted(AudioChannel channel, bool mute) override;
    bool IsMuted(AudioChannel channel) const override;
    bool TryGetEntry(const std::string& key, AudioEntry& entry) override;
    bool RegisterRuntimeEntry(const AudioEntry& entry, bool overwrite) override;

    // Diagnostics and tests.
    const AudioEventHistory& History() const { return _history; }
    IAudioBackend& Backend() const { return *_backend; }
    AudioCatalog* Catalog() const { return _catalog.Get(); }
    AudioHandle CurrentMusic() const { return _currentMusic; }
    bool IsInitialized() const { return _initialized; }
    const Services::Save::SaveBlobPtr& PreferencesBlob() const { return _preferencesBlob; }
    // The channels in table order with their volumes.
    const std::vector<std::pair<AudioChannel, float>>& VolumeTable() const { return _volumes; }

  private:
    struct Resolved
    {
        bool found = false;
        AudioEntry entry;
        AudioChannel channel = AudioChannel::Music;
        AudioPlaybackOptions options;
    };

    Resolved Resolve(const std::string& key, AudioChannel fallbackChannel, const AudioPlaybackOptions& options);
    IAudioRuntimeBackend* RuntimeOrWarn();
    Engine::World::Task<> LoadPreferencesAsync(Engine::World::CancellationToken token);
    void ReadPreferencesKey();
    void ApplyPreferences(const AudioPreferences& preferences);
    void StartPersisting();
    std::string BuildPreferencesJson() const;
    float* FindVolume(AudioChannel channel);
    const float* FindVolume(AudioChannel channel) const;

    Engine::Assets::AssetRef<AudioCatalog> _catalog;
    std::shared_ptr<IAudioBackend> _backend;
    IAudioRuntimeBackend* _runtimeBackend = nullptr;
    std::vector<std::pair<AudioChannel, float>> _volumes;
    std::set<AudioChannel> _muted;
    std::shared_ptr<Services::Save::ISaveService> _saveService;
    AudioEventHistory _history{40, 20};
    AudioRuntimeSettings* _runtimeSettings = nullptr;
    Services::Save::SaveBlobPtr _preferencesBlob;
    AudioHandle _currentMusic;
    bool _initialized = false;
    bool _runtimeWarningShown = false;
};

} // namespace DIVovoziDozo::Audio
