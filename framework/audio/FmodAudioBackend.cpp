/*
 * Plays audio entries and event paths as middleware events and keeps the books on the ones that
 * must stay reachable. Music has a single slot, effects go into a table keyed by handle, and
 * caller-driven instances and snapshots sit in tables of their own, each with its own id counter.
 * Channel volume and mute are stored here and multiplied into each music or effect volume, while
 * buses and VCAs are passed straight to the middleware. A failed event creation is caught and
 * comes back as an invalid handle, so playing a sound does not throw for that reason.
 */
#include "framework/audio/FmodAudioBackend.h"

#include "framework/audio/AudioBackendRegistry.h"
#include "framework/audio/AudioCatalog.h"
#include "platform/audio/Bus.h"
#include "platform/audio/Middleware.h"
#include "platform/audio/Vca.h"
#include "platform/engine/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace DIVovoziDozo::Audio
{

using Engine::Audio::EventInstance;
using Engine::Audio::Middleware;
using Engine::Audio::StopMode;

namespace
{

// Infinite and NaN values become 0, because std::clamp would hand a NaN straight back. Note that
// plus infinity also gives silence, not 1.
float Clamp01(float v)
{
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

// Packs id and channel into one map key, with the channel in the low eight bits: id 3 on a channel
// of value 2 gives 3 * 256 + 2 = 770. Channel values must stay below 256, or they would run into
// the id bits.
std::int64_t KeyOf(AudioHandle handle)
{
    return (static_cast<std::int64_t>(handle.id) << 8) | static_cast<std::int64_t>(handle.Channel);
}

// Settles placement, volume and pitch before the caller starts the event. An object to follow wins
// over a fixed position; with neither, no 3D attributes are set. Volume is limited to 0..1, while
// pitch goes through unchanged.
void ApplyOptions(EventInstance& instance, const AudioPlaybackOptions& options,
                  const std::optional<Engine::Math::Vector3>& position, Engine::World::SceneObject* attachedTo)
{
    if (attachedTo != nullptr)
        Middleware::AttachInstance(instance, attachedTo->Transform());
    else if (position)
        instance.set3DAttributes(*position);
    instance.setVolume(Clamp01(options.Volume()));
    instance.setPitch(options.Pitch());
}

} // namespace

bool FmodAudioBackendRegistrar::_registered = false;

void FmodAudioBackendRegistrar::Register()
{
    if (_registered)
        return;
    _registered = true;
    AudioBackendRegistry::Register(AudioBackendType::Fmod, [] { return std::make_shared<FmodAudioBackend>(); });
}

// Each channel starts at full volume, so sounds played before the first SetChannelVolume keep
// their own base volume.
FmodAudioBackend::FmodAudioBackend()
{
    for (AudioChannel channel : AllAudioChannels())
        _volumes[channel] = 1.0f;
}

// Amplitude decibels: 0 dB gives 1, -20 dB gives 0.1 and +6 dB gives about 2, which the volume
// setters then cut to 1.
float FmodAudioBackend::DbToLinear(float volumeDb)
{
    return std::pow(10.0f, volumeDb / 20.0f);
}

float FmodAudioBackend::ComputeVolume(AudioChannel channel, float baseVolume, bool muted) const
{
    if (muted || _muted.count(channel) != 0)
        return 0.0f;
    // A channel without an entry counts as full volume. With channel volume 0.5 and base 0.8 the
    // result is 0.4.
    auto it = _volumes.find(channel);
    const float channelVolume = it == _volumes.end() ? 1.0f : it->second;
    return Clamp01(channelVolume * baseVolume);
}

void FmodAudioBackend::Stop(EventInstance& instance, float fadeOutSeconds)
{
    // The number is not a duration: above 0 the event plays its authored fade-out.
    instance.stop(fadeOutSeconds > 0.0f ? StopMode::AllowFadeOut : StopMode::Immediate);
}

// An empty path returns before StopMusic, so the current track plays on. After that the old track
// is stopped first, with the new entry's fade-out option, and a creation that fails leaves the
// music slot empty.
AudioHandle FmodAudioBackend::PlayMusic(const AudioEntry& entry, const AudioPlaybackOptions& options, float, bool muted,
                                        Engine::World::CancellationToken)
{
    if (entry.FmodEventPath.empty())
        return AudioHandle::Invalid();
    StopMusic(options.FadeOutSeconds());
    try
    {
        EventInstance instance = Middleware::CreateInstance(entry.FmodEventPath);
        // Music and effects draw from the same counter, so an id is not shared between them.
        const AudioHandle handle = AudioHandle::Create(_nextHandle++, AudioChannel::Music);
        const float base = options.Volume();
        instance.setVolume(ComputeVolume(AudioChannel::Music, base, muted));
        instance.start();
        // Stored only after the start went through. The base volume is kept apart from the channel
        // volume so that ApplyChannel can work out the product again later.
        _music = InstanceInfo{handle, instance, AudioChannel::Music, base, options.FadeOutSeconds()};
        return handle;
    }
    catch (const std::exception&)
    {
        return AudioHandle::Invalid();
    }
}

void FmodAudioBackend::StopMusic(float fadeOutSeconds)
{
    if (!_music.IsValid())
        return;
    Stop(_music.Instance, fadeOutSeconds);
    // Release follows the stop: the instance is given up here, and a fade-out that is still
    // sounding ends in the middleware.
    _music.Instance.release();
    _music = InstanceInfo::Empty();
}

// Unlike music, effects overlap: each call adds an instance and stops none.
AudioHandle FmodAudioBackend::PlayEffect(const AudioEntry& entry, AudioChannel channel,
                                         const AudioPlaybackOptions& options, float, bool muted,
                                         Engine::World::CancellationToken)
{
    if (entry.FmodEventPath.empty())
        return AudioHandle::Invalid();
    // Clearing ended effects on each new one keeps the table from growing through a long session
    // without channel changes.
    ForgetEnded();
    try
    {
        EventInstance instance = Middleware::CreateInstance(entry.FmodEventPath);
        const AudioHandle handle = AudioHandle::Create(_nextHandle++, channel);
        const float base = options.Volume();
        instance.setVolume(ComputeVolume(channel, base, muted));
        instance.start();
        // Released at once: the middleware frees it when it ends, and ForgetEnded drops it from the table then.
        instance.release();
        _instances[KeyOf(handle)] = InstanceInfo{handle, instance, channel, base, options.FadeOutSeconds()};
        return handle;
    }
    catch (const std::exception&)
    {
        return AudioHandle::Invalid();
    }
}

void FmodAudioBackend::ForgetEnded()
{
    // erase returns the following iterator, so the loop moves on without touching the removed
    // entry.
    for (auto it = _instances.begin(); it != _instances.end();)
        it = it->second.IsValid() ? std::next(it) : _instances.erase(it);
}

// Works from the stored base volume, not the instance's present one, so repeated changes do not
// add up: base 0.5 goes to 0.2 at channel volume 0.4 and back to 0.5 at 1.
void FmodAudioBackend::ApplyChannel(AudioChannel channel)
{
    if (channel == AudioChannel::Music && _music.IsValid())
    {
        _music.Instance.setVolume(ComputeVolume(AudioChannel::Music, _music.BaseVolume, false));
        return;
    }
    // Ended effects go first, so the loop below sets the volume only on instances that are still
    // valid.
    ForgetEnded();
    for (auto& [key, info] : _instances)
        if (info.Channel == channel)
            info.Instance.setVolume(ComputeVolume(channel, info.BaseVolume, false));
}

void FmodAudioBackend::SetChannelVolume(AudioChannel channel, float normalizedVolume)
{
    _volumes[channel] = Clamp01(normalizedVolume);
    ApplyChannel(channel);
}

// Mute is kept apart from the volume, so unmuting brings back the last channel volume, including
// one set while muted.
void FmodAudioBackend::SetChannelMute(AudioChannel channel, bool muted)
{
    if (muted)
        _muted.insert(channel);
    else
        _muted.erase(channel);
    ApplyChannel(channel);
}

// Fire and forget: the instance is started, released and not recorded, so channel changes do not
// reach it afterwards.
AudioInstanceHandle FmodAudioBackend::PlayOneShot(const std::string& eventPath, const AudioPlaybackOptions& options,
                                                  std::optional<Engine::Math::Vector3> position,
                                                  Engine::World::SceneObject* attachedTo)
{
    if (eventPath.empty())
        return AudioInstanceHandle::Invalid();
    try
    {
        EventInstance instance = Middleware::CreateInstance(eventPath);
        ApplyOptions(instance, options, position, attachedTo);
        instance.start();
        instance.release();
    }
    catch (const std::exception&)
    {
    }
    // Success also returns Invalid, since there is nothing left to control; callers cannot tell a
    // failure from this result.
    return AudioInstanceHandle::Invalid();
}

// Prepares the event without starting it. The backend holds it under the returned handle until
// StopInstance is called with release set.
AudioInstanceHandle FmodAudioBackend::CreateInstance(const std::string& eventPath, const AudioPlaybackOptions& options,
                                                     std::optional<Engine::Math::Vector3> position,
                                                     Engine::World::SceneObject* attachedTo)
{
    if (eventPath.empty())
        return AudioInstanceHandle::Invalid();
    try
    {
        EventInstance instance = Middleware::CreateInstance(eventPath);
        ApplyOptions(instance, options, position, attachedTo);
        // The id is taken after the event exists, so a failed creation uses none up.
        const std::int32_t id = _nextRuntimeHandle++;
        const AudioInstanceHandle handle = AudioInstanceHandle::Create(id);
        _runtimeInstances[id] = RuntimeInstanceInfo{handle, instance, eventPath};
        return handle;
    }
    catch (const std::exception&)
    {
        return AudioInstanceHandle::Invalid();
    }
}

void FmodAudioBackend::StartInstance(AudioInstanceHandle handle)
{
    if (!handle.IsValid())
        return;
    auto it = _runtimeInstances.find(handle.id);
    if (it != _runtimeInstances.end())
        it->second.Instance.start();
}

// Without release the entry stays, and the same handle can be started again. With release the
// handle is dead afterwards, and later calls with it do nothing.
void FmodAudioBackend::StopInstance(AudioInstanceHandle handle, float fadeOutSeconds, bool release)
{
    if (!handle.IsValid())
        return;
    auto it = _runtimeInstances.find(handle.id);
    if (it == _runtimeInstances.end())
        return;
    if (it->second.Instance.isValid())
        Stop(it->second.Instance, fadeOutSeconds);
    if (release)
    {
        it->second.Instance.release();
        _runtimeInstances.erase(it);
    }
}

void FmodAudioBackend::SetBusVolume(const std::string& busPath, float volumeLinear)
{
    Middleware::GetBus(busPath).setVolume(Clamp01(volumeLinear));
}

// Goes through the linear setter, so anything above 0 dB is limited to 1.
void FmodAudioBackend::SetBusVolumeDb(const std::string& busPath, float volumeDb)
{
    SetBusVolume(busPath, DbToLinear(volumeDb));
}

void FmodAudioBackend::SetBusMute(const std::string& busPath, bool mute)
{
    Middleware::GetBus(busPath).setMute(mute);
}

void FmodAudioBackend::SetBusPaused(const std::string& busPath, bool paused)
{
    Middleware::GetBus(busPath).setPaused(paused);
}

void FmodAudioBackend::SetVcaVolume(const std::string& vcaPath, float volumeLinear)
{
    Middleware::GetVca(vcaPath).setVolume(Clamp01(volumeLinear));
}

// Shares the limit of the linear setter, as for buses: -20 dB sets 0.1.
void FmodAudioBackend::SetVcaVolumeDb(const std::string& vcaPath, float volumeDb)
{
    SetVcaVolume(vcaPath, DbToLinear(volumeDb));
}

// A snapshot is an event like the others: it starts at once and stays held until StopSnapshot is
// called with its handle.
AudioSnapshotHandle FmodAudioBackend::PushSnapshot(const std::string& snapshotPath, float)
{
    if (snapshotPath.empty())
        return AudioSnapshotHandle::Invalid();
    try
    {
        EventInstance instance = Middleware::CreateInstance(snapshotPath);
        instance.start();
        const std::int32_t id = _nextSnapshotHandle++;
        const AudioSnapshotHandle handle = AudioSnapshotHandle::Create(id);
        _snapshots[id] = SnapshotInfo{handle, snapshotPath, instance};
        return handle;
    }
    catch (const std::exception&)
    {
        return AudioSnapshotHandle::Invalid();
    }
}

// Stops, releases and forgets in one go, so a second call with the same handle finds no entry and
// returns.
void FmodAudioBackend::StopSnapshot(AudioSnapshotHandle handle, float fadeOutSeconds)
{
    if (!handle.IsValid())
        return;
    auto it = _snapshots.find(handle.id);
    if (it == _snapshots.end())
        return;
    Stop(it->second.Instance, fadeOutSeconds);
    it->second.Instance.release();
    _snapshots.erase(it);
}

} // namespace DIVovoziDozo::Audio
