/*
 * Plays catalog sounds by key and middleware events by path, and keeps a volume and a mute per
 * channel. Catalog playback goes through Resolve, which merges the options, and then to the
 * backend with the channel's current volume and mute. Event-path calls go through RuntimeOrWarn,
 * which gives null when the backend lacks those features. InitializeAsync loads the stored volumes
 * and mutes and hands them to the backend; later changes update the service's own state, the
 * backend and the event bus in that order, and then start a save that the caller does not wait
 * for.
 */
#include "framework/audio/AudioService.h"

#include "framework/audio/AudioEvents.h"
#include "framework/audio/VantorAudioBackend.h"
#include "framework/core/EventBus.h"
#include "framework/services/save/ISaveService.h"
#include "framework/services/save/SaveBlobFactory.h"
#include "platform/core/Fields.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/Json.h"
#include "platform/prefs/Preferences.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace DIVovoziDozo::Audio
{

using Engine::World::Task;
using Services::Save::SaveBlobPtr;

namespace
{

float Clamp01(float v)
{
    // NaN and both infinities become 0, since std::clamp would let NaN through; 1.7 becomes 1 and
    // -0.2 becomes 0.
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

// Saves one preferences record; only the blob reference of a still-living service is touched afterwards.
Task<> PersistThroughSaveService(std::weak_ptr<AudioService> owner, std::shared_ptr<Services::Save::ISaveService> save,
                                 SaveBlobPtr blob, std::function<void(const SaveBlobPtr&)> onSaved)
{
    // The parameters are taken by value, so the save service, the blob and the callback live in
    // the coroutine frame across the wait.
    try
    {
        co_await save->SaveAsync(AudioService::SaveKey, blob, {});
    }
    catch (...)
    {
        // A failed save is not reported; the next change saves again.
        co_return;
    }
    // This lock lasts only for the test, so the callback locks the service again before it writes
    // to it.
    if (owner.lock())
        onSaved(blob);
}

} // namespace

const Engine::Core::FieldList& AudioService::ChannelPreference::Fields()
{
    using P = ChannelPreference;
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<P>().Add("channel", &P::channel).Add("volume", &P::volume).Add("muted", &P::muted);
    return list;
}

const Engine::Core::FieldList& AudioService::AudioPreferences::Fields()
{
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<AudioPreferences>().Add("channels", &AudioPreferences::channels);
    return list;
}

AudioService::AudioService(Engine::Assets::AssetRef<AudioCatalog> catalog, std::shared_ptr<IAudioBackend> backend,
                           std::shared_ptr<Services::Save::ISaveService> saveService)
    : _catalog(std::move(catalog)), _backend(std::move(backend)), _saveService(std::move(saveService))
{
    // Known channels start at full volume in enumeration order; a channel outside that list is
    // appended later by ApplyPreferences or SetVolume.
    for (AudioChannel channel : AllAudioChannels())
        _volumes.emplace_back(channel, 1.0f);
    if (!_catalog)
        _catalog = AudioCatalog::CreateRuntimeCatalog();
    if (!_backend)
        _backend = std::make_shared<VantorAudioBackend>();
    // Null when the backend does not implement the event-path interface. It must follow the
    // default above, and it stays good because _backend owns the object and is not replaced later.
    _runtimeBackend = dynamic_cast<IAudioRuntimeBackend*>(_backend.get());
}

AudioService::~AudioService() = default;

float* AudioService::FindVolume(AudioChannel channel)
{
    // The pointer is for immediate use: a later emplace_back may move the table and leave it
    // dangling.
    for (auto& [c, v] : _volumes)
        if (c == channel)
            return &v;
    return nullptr;
}

const float* AudioService::FindVolume(AudioChannel channel) const
{
    for (const auto& [c, v] : _volumes)
        if (c == channel)
            return &v;
    return nullptr;
}

// ---- IAudioService ----

Task<> AudioService::InitializeAsync(Engine::World::CancellationToken token)
{
    if (_initialized)
        co_return;
    // Must finish before the loop below, which sends the loaded values to the backend.
    co_await LoadPreferencesAsync(token);
    if (AudioRuntimeSettings* settings = AudioRuntimeSettings::LoadFromResources())
    {
        _runtimeSettings = settings;
        // Replaces the history made with limits 40 and 20, so entries recorded before this point
        // are dropped. Without settings the old history stays and no overlay is requested.
        _history = AudioEventHistory(settings->MaxRecentEvents(), settings->MaxRecentWarnings());
        AudioDebugOverlay::EnsureCreated(settings);
    }
    // Calls the backend directly, because SetVolume and SetMuted would also publish events and
    // start a save for each channel.
    for (AudioChannel channel : AllAudioChannels())
    {
        _backend->SetChannelVolume(channel, GetVolume(channel));
        _backend->SetChannelMute(channel, IsMuted(channel));
    }
    _initialized = true;
}

// Takes the save service's record first and turns to the preferences key when the blob is missing,
// its payload is empty, or loading or parsing throws.
Task<> AudioService::LoadPreferencesAsync(Engine::World::CancellationToken token)
{
    if (!_saveService)
    {
        ReadPreferencesKey();
        co_return;
    }
    bool fallback = false;
    try
    {
        SaveBlobPtr blob = co_await _saveService->LoadMergedAsync(SaveKey, token);
        if (!blob || blob->PayloadJson().empty())
            fallback = true;
        else
        {
            ApplyPreferences(Engine::IO::Json::FromJson<AudioPreferences>(blob->PayloadJson()));
            // Kept only after the payload was applied; the next save passes this blob's version on
            // as the previous one.
            _preferencesBlob = blob;
        }
    }
    catch (...)
    {
        // Exceptions stop here, so a failed load does not stop initialization; it goes on with the
        // key's values or the defaults.
        fallback = true;
    }
    if (fallback)
        ReadPreferencesKey();
}

void AudioService::ReadPreferencesKey()
{
    if (!Engine::Prefs::Preferences::HasKey(PreferencesKey))
        return;
    const std::string text = Engine::Prefs::Preferences::GetString(PreferencesKey);
    if (text.empty())
        return;
    try
    {
        // The text is parsed before ApplyPreferences runs, so a parse error leaves volumes and
        // mutes untouched.
        ApplyPreferences(Engine::IO::Json::FromJson<AudioPreferences>(text));
    }
    catch (...)
    {
        // A damaged value leaves the defaults.
    }
}

// Merges the record into the current state without telling the backend. Channels it does not name
// keep their values, and for a channel named twice the last element wins. An element {1, 1.4,
// true} sets Sfx to volume 1 and mutes it.
void AudioService::ApplyPreferences(const AudioPreferences& preferences)
{
    for (const ChannelPreference& element : preferences.channels)
    {
        // The number is not checked against the enumeration; an unknown one gets its own slot and
        // is written back by the next save.
        const auto channel = static_cast<AudioChannel>(element.channel);
        const float volume = Clamp01(element.volume);
        if (float* slot = FindVolume(channel))
            *slot = volume;
        else
            _volumes.emplace_back(channel, volume);
        if (element.muted)
            _muted.insert(channel);
        else
            _muted.erase(channel);
    }
}

std::string AudioService::BuildPreferencesJson() const
{
    AudioPreferences record;
    // Walks the volume table, so a muted channel is stored only if it has a slot there. With just
    // Sfx muted on a new service the elements are {0, 1, false}, {1, 1, true}, {2, 1, false} and
    // {3, 1, false}.
    for (const auto& [channel, volume] : _volumes)
        record.channels.push_back({static_cast<std::int32_t>(channel), Clamp01(volume), _muted.count(channel) != 0});
    return Engine::IO::Json::ToJson(record);
}

void AudioService::StartPersisting()
{
    // The record is fixed now, before any wait; the save service's one permit serves the saves in call order.
    const std::string json = BuildPreferencesJson();
    try
    {
        if (!_saveService)
        {
            Engine::Prefs::Preferences::SetString(PreferencesKey, json);
            Engine::Prefs::Preferences::Save();
            return;
        }
        // 0 until a record has been loaded or a save has finished; after that, the version of the
        // blob kept last.
        const std::int32_t previous = _preferencesBlob ? _preferencesBlob->Version() : 0;
        SaveBlobPtr blob = Services::Save::SaveBlobFactory::Create(json, previous);
        // Weak, so a running save does not prolong the service's life. It is empty if no
        // shared_ptr owns the service, and the saved blob would then not be kept.
        std::weak_ptr<AudioService> self = weak_from_this();
        PersistThroughSaveService(self, _saveService, blob,
                                  [self](const SaveBlobPtr& saved)
                                  {
                                      if (auto service = self.lock())
                                          service->_preferencesBlob = saved;
                                  })
            .Forget();
    }
    catch (...)
    {
        // Swallowed: the next change saves again.
    }
}

AudioService::Resolved AudioService::Resolve(const std::string& key, AudioChannel fallbackChannel,
                                             const AudioPlaybackOptions& options)
{
    Resolved r;
    r.channel = fallbackChannel;
    r.options = AudioPlaybackOptions::Default();
    // A miss returns found as false with the default options, and both play methods stop on that.
    if (key.empty() || !_catalog || !_catalog->TryGetEntry(key, r.entry))
        return r;
    r.found = true;
    // A Music request stays on Music whatever the entry says; otherwise the entry's channel wins,
    // so a Ui request for an Ambient entry plays on Ambient.
    r.channel = fallbackChannel == AudioChannel::Music ? AudioChannel::Music : r.entry.Channel;
    // The inner call fills the entry's gaps from the defaults, the outer one fills the caller's
    // gaps from that result. Caller volume 0 with entry volume 0.6 and pitch 0 gives volume 0.6
    // and pitch 1.
    r.options = options.WithDefaults(r.entry.options.WithDefaults(AudioPlaybackOptions::Default()));
    return r;
}

void AudioService::PlayMusic(const std::string& key, const AudioPlaybackOptions& options)
{
    Resolved r = Resolve(key, AudioChannel::Music, options);
    // An unknown key leaves the current music and its handle as they are and publishes nothing.
    if (!r.found)
        return;
    _currentMusic =
        _backend->PlayMusic(r.entry, r.options, GetVolume(AudioChannel::Music), IsMuted(AudioChannel::Music), {});
    _history.AddEvent(key, "Music");
    EventBus::Publish(AudioMusicChangedEvent(key, true));
}

void AudioService::StopMusic(float fadeOutSeconds)
{
    // Id 0 means no music handle is held, so a repeated stop neither reaches the backend nor
    // publishes again.
    if (_currentMusic.id == 0)
        return;
    _backend->StopMusic(fadeOutSeconds);
    // Cleared before publishing, so a subscriber that asks CurrentMusic already gets the invalid
    // handle.
    _currentMusic = AudioHandle::Invalid();
    EventBus::Publish(AudioMusicChangedEvent("", false));
}

AudioHandle AudioService::PlaySfx(const std::string& key, AudioChannel channel, const AudioPlaybackOptions& options)
{
    Resolved r = Resolve(key, channel, options);
    if (!r.found)
        return AudioHandle::Invalid();
    _history.AddEvent(key, AudioChannelName(r.channel));
    // Volume and mute are read for the resolved channel, which may differ from the one the caller
    // named.
    return _backend->PlayEffect(r.entry, r.channel, r.options, GetVolume(r.channel), IsMuted(r.channel), {});
}

void AudioService::SetVolume(AudioChannel channel, float normalizedVolume)
{
    // The table, the backend and the event all get this clamped value, not the caller's.
    const float value = Clamp01(normalizedVolume);
    if (float* slot = FindVolume(channel))
        *slot = value;
    else
        _volumes.emplace_back(channel, value);
    _backend->SetChannelVolume(channel, value);
    EventBus::Publish(AudioChannelVolumeChangedEvent(channel, value));
    // Comes after the table update, because the record is built from the table. Each call starts a
    // save, even when the value is unchanged.
    StartPersisting();
}

float AudioService::GetVolume(AudioChannel channel) const
{
    const float* slot = FindVolume(channel);
    return slot ? *slot : 1.0f;
}

void AudioService::SetMuted(AudioChannel channel, bool mute)
{
    // The mute is held apart from the volume, so unmuting brings back the earlier level.
    if (mute)
        _muted.insert(channel);
    else
        _muted.erase(channel);
    _backend->SetChannelMute(channel, mute);
    EventBus::Publish(AudioChannelMuteChangedEvent(channel, mute));
    StartPersisting();
}

bool AudioService::IsMuted(AudioChannel channel) const
{
    return _muted.count(channel) != 0;
}

bool AudioService::TryGetEntry(const std::string& key, AudioEntry& entry)
{
    if (!_catalog)
    {
        entry = AudioEntry();
        return false;
    }
    return _catalog->TryGetEntry(key, entry);
}

bool AudioService::RegisterRuntimeEntry(const AudioEntry& entry, bool overwrite)
{
    if (!_catalog)
        return false;
    const bool ok = _catalog->AddOrUpdateEntry(entry, overwrite);
    // Only a successful call with overwrite set is recorded; a plain addition leaves no trace in
    // the history.
    if (ok && overwrite)
        _history.AddEvent(entry.Key, "CatalogUpdate");
    return ok;
}

// ---- IAudioRuntime ----

bool AudioService::SupportsRuntimeFeatures() const
{
    return _runtimeBackend != nullptr && _runtimeBackend->SupportsRuntimeFeatures();
}

// The gate for event-path calls: callers must stop on null. The warning is recorded once per
// service, so repeated calls do not fill the history with it.
IAudioRuntimeBackend* AudioService::RuntimeOrWarn()
{
    if (SupportsRuntimeFeatures())
        return _runtimeBackend;
    if (!_runtimeWarningShown)
    {
        _runtimeWarningShown = true;
        _history.AddWarning(RuntimeWarning);
    }
    return nullptr;
}

AudioInstanceHandle AudioService::PlayOneShot2D(const std::string& eventPath, const AudioPlaybackOptions& options)
{
    IAudioRuntimeBackend* runtime = RuntimeOrWarn();
    if (!runtime)
        return AudioInstanceHandle::Invalid();
    _history.AddEvent(eventPath, "OneShot2D");
    // The empty position and null target tell the backend that this one-shot has no place in the
    // world.
    return runtime->PlayOneShot(eventPath, options, std::nullopt, nullptr);
}

AudioInstanceHandle AudioService::PlayOneShot(const std::string& eventPath, const Engine::Math::Vector3& position,
                                              const AudioPlaybackOptions& options)
{
    IAudioRuntimeBackend* runtime = RuntimeOrWarn();
    if (!runtime)
        return AudioInstanceHandle::Invalid();
    _history.AddEvent(eventPath, "OneShot3D");
    return runtime->PlayOneShot(eventPath, options, position, nullptr);
}

AudioInstanceHandle AudioService::PlayAttached(const std::string& eventPath, Engine::World::SceneObject* target,
                                               const AudioPlaybackOptions& options)
{
    // Tested before the backend, so a null target is recorded on each call, even where runtime
    // features are unsupported.
    if (target == nullptr)
    {
        _history.AddWarning("PlayAttached ignored: target is null.");
        return AudioInstanceHandle::Invalid();
    }
    IAudioRuntimeBackend* runtime = RuntimeOrWarn();
    if (!runtime)
        return AudioInstanceHandle::Invalid();
    _history.AddEvent(eventPath, "Attached");
    AudioInstanceHandle handle = runtime->CreateInstance(eventPath, options, std::nullopt, target);
    // Attached sounds start at once, while an instance from CreateInstance waits for the caller's
    // StartInstance.
    runtime->StartInstance(handle);
    return handle;
}

AudioInstanceHandle AudioService::CreateInstance(const std::string& eventPath, const AudioPlaybackOptions& options)
{
    IAudioRuntimeBackend* runtime = RuntimeOrWarn();
    if (!runtime)
        return AudioInstanceHandle::Invalid();
    _history.AddEvent(eventPath, "CreateInstance");
    return runtime->CreateInstance(eventPath, options, std::nullopt, nullptr);
}

void AudioService::StartInstance(AudioInstanceHandle handle)
{
    if (IAudioRuntimeBackend* runtime = RuntimeOrWarn())
        runtime->StartInstance(handle);
}

void AudioService::StopInstance(AudioInstanceHandle handle, float fadeOutSeconds, bool release)
{
    if (IAudioRuntimeBackend* runtime = RuntimeOrWarn())
        runtime->StopInstance(handle, fadeOutSeconds, release);
}

// Bus and VCA levels pass through as given: they are not clamped, published or saved here, unlike
// channel volumes.
void AudioService::SetBusVolume(const std::string& busPath, float volumeLinear)
{
    if (IAudioRuntimeBackend* runtime = RuntimeOrWarn())
        runtime->SetBusVolume(busPath, volumeLinear);
}

void AudioService::SetBusVolumeDb(const std::string& busPath, float volumeDb)
{
    if (IAudioRuntimeBackend* runtime = RuntimeOrWarn())
        runtime->SetBusVolumeDb(busPath, volumeDb);
}

void AudioService::SetBusMute(const std::string& busPath, bool mute)
{
    if (IAudioRuntimeBackend* runtime = RuntimeOrWarn())
        runtime->SetBusMute(busPath, mute);
}

void AudioService::SetBusPaused(const std::string& busPath, bool paused)
{
    if (IAudioRuntimeBackend* runtime = RuntimeOrWarn())
        runtime->SetBusPaused(busPath, paused);
}

void AudioService::SetVcaVolume(const std::string& vcaPath, float volumeLinear)
{
    if (IAudioRuntimeBackend* runtime = RuntimeOrWarn())
        runtime->SetVcaVolume(vcaPath, volumeLinear);
}

void AudioService::SetVcaVolumeDb(const std::string& vcaPath, float volumeDb)
{
    if (IAudioRuntimeBackend* runtime = RuntimeOrWarn())
        runtime->SetVcaVolumeDb(vcaPath, volumeDb);
}

AudioSnapshotHandle AudioService::PushSnapshot(const std::string& snapshotPath, float fadeInSeconds)
{
    IAudioRuntimeBackend* runtime = RuntimeOrWarn();
    if (!runtime)
        return AudioSnapshotHandle::Invalid();
    _history.AddEvent(snapshotPath, "SnapshotPush");
    // The service does not store the handle; the caller must keep it to end the snapshot with
    // StopSnapshot.
    return runtime->PushSnapshot(snapshotPath, fadeInSeconds);
}

void AudioService::StopSnapshot(AudioSnapshotHandle handle, float fadeOutSeconds)
{
    if (IAudioRuntimeBackend* runtime = RuntimeOrWarn())
        runtime->StopSnapshot(handle, fadeOutSeconds);
}

} // namespace DIVovoziDozo::Audio
