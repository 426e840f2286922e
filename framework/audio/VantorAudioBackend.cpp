/*
 * Plays catalog entries on engine audio sources. The backend forwards its calls to the hub, which
 * sets up and starts a source and keeps its record in _music or _active. Stopping takes the record
 * out, then Release ends the sound at once or through FadeOut, and Finish resets the source and
 * pools it, except for the current music source. OnUpdate drops the records of sounds that ended
 * on their own. A sound starts at its caller's volume and mute; later changes go through the hub's
 * tables, and a generation count per channel tells a running fade-in to use them.
 */
#include "framework/audio/VantorAudioBackend.h"

#include "framework/audio/AudioCatalog.h"
#include "framework/core/CoroutineRunner.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Find.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Time.h"

#include <algorithm>
#include <cmath>

namespace DIVovoziDozo::Audio
{

using Engine::Audio::AudioSource;
using Engine::World::Ref;
using Engine::World::Routine;

namespace
{

// std::clamp would let NaN through, so anything not finite becomes silence; that includes
// +infinity, which gives 0 and not 1.
float Clamp01(float v)
{
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

// A base of 0 or less counts as "not set" and becomes full volume: 0 gives 1, 0.3 stays 0.3, 2
// gives 1.
float BaseOf(float volume)
{
    return volume <= 0.0f ? 1.0f : std::min(volume, 1.0f);
}

// The caller's channel volume and mute hold until the channel changes; from then on the hub's tables do.
struct FadeTarget
{
    Ref<VantorAudioHub> Hub;
    AudioChannel Channel;
    float Base;
    float CallerVolume;
    bool CallerMuted;
    std::uint64_t Generation;

    float Value() const
    {
        // An equal generation means no volume or mute change since the fade began. With a caller
        // volume of 0.5 and a base of 0.8 the target is 0.4; after SetChannelVolume(0.25) the
        // counts differ and the hub answers 0.2. If the hub is gone, the caller's values stand.
        VantorAudioHub* hub = Hub.Get();
        if (hub == nullptr || hub->Generation(Channel) == Generation)
            return CallerMuted ? 0.0f : Clamp01(CallerVolume) * Base;
        return hub->CurrentTarget(Channel, Base);
    }
};

// One frame per step, on unscaled time; the end volume is read again every step so a mute or volume change made
// during the fade is kept.
Routine FadeIn(Ref<AudioSource> source, FadeTarget target, float duration, Engine::World::CancellationToken token)
{
    if (!source)
        co_return;
    // Keeps the division below from dividing by zero.
    duration = std::max(duration, 0.0001f);
    float elapsed = 0.0f;
    source->SetVolume(0.0f);
    for (;;)
    {
        // The source can be destroyed between two frames, so the pointer is fetched again after
        // each wait and not kept across it.
        AudioSource* s = source.Get();
        if (s == nullptr)
            co_return;
        if (elapsed >= duration)
        {
            s->SetVolume(Clamp01(target.Value()));
            co_return;
        }
        // Cancelling ends the fade and not the sound: the source plays on at the volume of the
        // last step. The finished case is tested first, so a fade that has run its time still gets
        // its full end volume.
        if (token.IsCancellationRequested())
            co_return;
        elapsed += Engine::World::Time::UnscaledDelta();
        const float t = std::clamp(elapsed / duration, 0.0f, 1.0f);
        s->SetVolume(Clamp01(target.Value()) * t);
        co_await Engine::World::Wait::NextFrame();
    }
}

Routine FadeOut(Ref<AudioSource> source, float from, float duration, std::function<void()> done)
{
    if (!source)
        co_return;
    duration = std::max(duration, 0.0001f);
    from = Clamp01(from);
    float elapsed = 0.0f;
    source->SetVolume(from);
    for (;;)
    {
        AudioSource* s = source.Get();
        if (s == nullptr)
            co_return;
        if (elapsed >= duration)
        {
            s->SetVolume(0.0f);
            done();
            co_return;
        }
        elapsed += Engine::World::Time::UnscaledDelta();
        s->SetVolume(from * (1.0f - std::clamp(elapsed / duration, 0.0f, 1.0f)));
        co_await Engine::World::Wait::NextFrame();
    }
}

void RunRoutine(Routine routine)
{
    try
    {
        CoroutineRunner::Run(std::move(routine));
    }
    catch (const std::exception&)
    {
        // The runner is gone (quitting): the fade does not run.
    }
}

} // namespace

VantorAudioBackend::PlayingSource::PlayingSource(AudioSource* source, AudioChannel channel, float baseVolume,
                                                 float fadeOut, AudioHandle handle)
    : Source(source), Channel(channel), BaseVolume(BaseOf(baseVolume)), FadeOutSeconds(std::max(0.0f, fadeOut)),
      Handle(handle)
{
}

// The handle stays invalid here; PlayMusic fills it in once the track has been started.
VantorAudioBackend::PlayingSource VantorAudioBackend::PlayingSource::ForMusic(AudioSource* source, float baseVolume,
                                                                              float fadeOutSeconds)
{
    return PlayingSource(source, AudioChannel::Music, baseVolume, fadeOutSeconds, AudioHandle::Invalid());
}

VantorAudioBackend::VantorAudioBackend() : _hub(&VantorAudioHub::GetOrCreate()) {}

// The hub can be destroyed while a backend still lives, so the reference is tested on every call.
// A hub made anew starts with each channel at volume 1 and unmuted; the old tables are not carried
// over.
VantorAudioHub& VantorAudioBackend::EnsureHub()
{
    if (!_hub)
        _hub = &VantorAudioHub::GetOrCreate();
    return *_hub;
}

AudioHandle VantorAudioBackend::PlayMusic(const AudioEntry& entry, const AudioPlaybackOptions& options,
                                          float channelVolume, bool muted, Engine::World::CancellationToken token)
{
    return EnsureHub().PlayMusic(entry, options, channelVolume, muted, token);
}

AudioHandle VantorAudioBackend::PlayEffect(const AudioEntry& entry, AudioChannel channel,
                                           const AudioPlaybackOptions& options, float channelVolume, bool muted,
                                           Engine::World::CancellationToken token)
{
    return EnsureHub().PlayEffect(entry, channel, options, channelVolume, muted, token);
}

void VantorAudioBackend::StopMusic(float fadeOutSeconds)
{
    EnsureHub().StopMusic(fadeOutSeconds);
}

void VantorAudioBackend::SetChannelVolume(AudioChannel channel, float normalizedVolume)
{
    EnsureHub().SetChannelVolume(channel, normalizedVolume);
}

void VantorAudioBackend::SetChannelMute(AudioChannel channel, bool muted)
{
    EnsureHub().SetChannelMute(channel, muted);
}

// ---- hub ----

VantorAudioHub& VantorAudioHub::GetOrCreate()
{
    // Inactive objects are searched too; otherwise a hub on a disabled object would be missed and
    // a second one made, with its own tables and pool.
    if (VantorAudioHub* existing = Engine::World::FindFirst<VantorAudioHub>(Engine::World::Inactive::Include))
        return *existing;
    Engine::World::SceneObject& object = Engine::World::SceneObject::Create(ObjectName);
    object.SetHidden(true);
    Engine::World::Scenes::MarkPersistent(object);
    return *object.AddComponent<VantorAudioHub>();
}

void VantorAudioHub::OnCreate()
{
    for (AudioChannel channel : AllAudioChannels())
        _volumes[channel] = 1.0f;
}

// Packs the id above the low 8 bits and the channel into them: id 3 on a channel of value 2 gives
// 3 * 256 + 2 = 770. Channel values must stay within 0 to 255, or they would run into the id. The
// id is widened before the shift so that large ids keep their upper bits.
std::int64_t VantorAudioHub::KeyOf(AudioHandle handle)
{
    return (static_cast<std::int64_t>(handle.id) << 8) | static_cast<std::int64_t>(handle.Channel);
}

float VantorAudioHub::ChannelVolume(AudioChannel channel) const
{
    auto it = _volumes.find(channel);
    return it == _volumes.end() ? 1.0f : it->second;
}

float VantorAudioHub::CurrentTarget(AudioChannel channel, float baseVolume) const
{
    if (IsChannelMuted(channel))
        return 0.0f;
    return Clamp01(baseVolume * ChannelVolume(channel));
}

// A channel that was not changed yet reads as 0, which fits the map's own start value: the first
// increment makes it 1.
std::uint64_t VantorAudioHub::Generation(AudioChannel channel) const
{
    auto it = _generation.find(channel);
    return it == _generation.end() ? 0 : it->second;
}

// Hands out the source pooled last, dropping pooled references whose source has been destroyed,
// and makes a new one when none is left. The source is out of the pool until Finish puts it back,
// so the pool grows to the largest number of sounds that overlapped.
AudioSource* VantorAudioHub::TakeSource()
{
    while (!_pool.empty())
    {
        Ref<AudioSource> candidate = _pool.back();
        _pool.pop_back();
        if (AudioSource* live = candidate.Get())
            return live;
    }
    Engine::World::SceneObject& child = Engine::World::SceneObject::Create("SfxSource", Object());
    AudioSource* source = child.AddComponent<AudioSource>();
    source->SetPlayOnEnable(false);
    source->SetLoop(false);
    source->SetSpatialBlend(0.0f);
    return source;
}

void VantorAudioHub::Configure(AudioSource& source, const AudioEntry& entry, const AudioPlaybackOptions& options,
                               float volume)
{
    source.SetClip(entry.VantorClip);
    source.SetLoop(options.Loop());
    source.SetPitch(options.Pitch());
    source.SetVolume(volume);
    // Finish does not reset the spatial blend, so setting it here keeps a pooled source from
    // playing with the last sound's value.
    source.SetSpatialBlend(options.SpatialBlend());
}

AudioHandle VantorAudioHub::PlayMusic(const AudioEntry& entry, const AudioPlaybackOptions& options, float channelVolume,
                                      bool muted, Engine::World::CancellationToken token)
{
    // Tested before StopMusic, so an entry without a clip leaves the current track playing.
    if (!entry.VantorClip)
        return AudioHandle::Invalid();
    // Must come before the source is chosen. Without a fade the old track is stopped here and its
    // source is used again; with a fade it is still playing, and the branch below takes another
    // source.
    StopMusic(options.FadeOutSeconds());
    if (!_musicSource)
    {
        Engine::World::SceneObject& child = Engine::World::SceneObject::Create("MusicSource", Object());
        AudioSource* made = child.AddComponent<AudioSource>();
        made->SetPlayOnEnable(false);
        made->SetLoop(false);
        made->SetSpatialBlend(0.0f);
        _musicSource = made;
    }
    else if (_musicSource->IsPlaying())
    {
        // The outgoing track fades out on its own source, so its release never touches the new one.
        AudioSource* fresh = TakeSource();
        fresh->Object().SetName("MusicSource");
        // From here on the outgoing source is no longer _musicSource, so Finish will put it into
        // the pool when its fade ends.
        _musicSource = fresh;
    }
    AudioSource& source = *_musicSource;
    // A muted track still plays, at volume 0, so that unmuting brings it in at its current
    // position.
    const float finalVolume = muted ? 0.0f : Clamp01(channelVolume) * options.Volume();
    Configure(source, entry, options, finalVolume);
    _music = PlayingSource::ForMusic(&source, options.Volume(), options.FadeOutSeconds());
    source.Play();
    if (options.FadeInSeconds() > 0.0f)
        RunRoutine(FadeIn(Ref<AudioSource>(&source),
                          FadeTarget{Ref<VantorAudioHub>(this), AudioChannel::Music, options.Volume(), channelVolume,
                                     muted, Generation(AudioChannel::Music)},
                          options.FadeInSeconds(), token));
    // Music started while the hub is paused is held at once and begins to sound with
    // PauseAll(false).
    if (_paused)
        source.Pause();
    // Music and effects draw from one counter. It starts at 1 because Stop takes id 0 to mean no
    // sound.
    _music.Handle = AudioHandle::Create(_nextId++, AudioChannel::Music);
    return _music.Handle;
}

AudioHandle VantorAudioHub::PlayEffect(const AudioEntry& entry, AudioChannel channel,
                                       const AudioPlaybackOptions& options, float channelVolume, bool muted,
                                       Engine::World::CancellationToken token)
{
    if (!entry.VantorClip)
        return AudioHandle::Invalid();
    // Each call gets its own source, so the same entry can overlap with itself; no limit is set on
    // how many play together.
    AudioSource* source = TakeSource();
    const float finalVolume = muted ? 0.0f : Clamp01(channelVolume) * options.Volume();
    Configure(*source, entry, options, finalVolume);
    const AudioHandle handle = AudioHandle::Create(_nextId++, channel);
    _active[KeyOf(handle)] = PlayingSource(source, channel, options.Volume(), options.FadeOutSeconds(), handle);
    source->Play();
    if (options.FadeInSeconds() > 0.0f)
        RunRoutine(FadeIn(
            Ref<AudioSource>(source),
            FadeTarget{Ref<VantorAudioHub>(this), channel, options.Volume(), channelVolume, muted, Generation(channel)},
            options.FadeInSeconds(), token));
    if (_paused)
        source->Pause();
    return handle;
}

// The longer of the two fades wins: a call with 0 still fades for 2 seconds if the track was
// started with a fade-out of 2. The record is emptied before the release, so Apply does not
// disturb the volume of a track that is fading out.
void VantorAudioHub::StopMusic(float fadeOutSeconds)
{
    if (!_music.IsActive())
        return;
    PlayingSource record = _music;
    _music = PlayingSource::Empty();
    if (record.Source)
        Release(record, std::max(fadeOutSeconds, record.FadeOutSeconds));
}

void VantorAudioHub::Release(const PlayingSource& record, float fade)
{
    AudioSource* source = record.Source.Get();
    if (source == nullptr)
        return;
    // Nothing would be heard of a fade on a stopped, paused or silent source, so it is finished
    // right away.
    if (fade <= 0.0f || !source->IsPlaying() || source->Volume() <= 0.0f)
    {
        Finish(source);
        return;
    }
    Ref<AudioSource> ref(source);
    Ref<VantorAudioHub> hub(this);
    // The callback holds references and not raw pointers, since the hub or the source may be
    // destroyed before the fade is over.
    RunRoutine(FadeOut(ref, source->Volume(), fade,
                       [ref, hub]
                       {
                           if (VantorAudioHub* h = hub.Get())
                               h->Finish(ref.Get());
                       }));
}

// Must run once per sound: a second call would put the source into the pool twice, and TakeSource
// would give it to two sounds. Release's callers prevent this by removing the record first. The
// music source is not pooled, as the next PlayMusic uses it again.
void VantorAudioHub::Finish(AudioSource* source)
{
    if (source == nullptr)
        return;
    source->Stop();
    source->SetClip(nullptr);
    source->SetVolume(0.0f);
    source->SetLoop(false);
    source->SetPitch(1.0f);
    if (source != _musicSource.Get())
        _pool.emplace_back(source);
}

void VantorAudioHub::Apply(AudioChannel channel)
{
    auto set = [&](AudioSource* source, float base)
    {
        const float value = IsChannelMuted(channel) ? 0.0f : base * ChannelVolume(channel);
        source->SetVolume(value < 0.0f ? 0.0f : std::min(value, 1.0f));
    };
    if (channel == AudioChannel::Music && _music.IsActive())
    {
        set(_music.Source.Get(), _music.BaseVolume);
        return;
    }
    for (auto& [key, record] : _active)
        if (record.Channel == channel)
            if (AudioSource* source = record.Source.Get())
                set(source, record.BaseVolume);
}

void VantorAudioHub::SetChannelVolume(AudioChannel channel, float volume)
{
    _volumes[channel] = Clamp01(volume);
    // Without this, a running fade-in would go on towards the volume its caller passed and undo
    // the change made here.
    ++_generation[channel];
    Apply(channel);
}

// The channel's volume is kept in its own table, so unmuting returns to it without the caller
// passing it again.
void VantorAudioHub::SetChannelMute(AudioChannel channel, bool muted)
{
    if (muted)
        _muted.insert(channel);
    else
        _muted.erase(channel);
    ++_generation[channel];
    Apply(channel);
}

void VantorAudioHub::Stop(AudioHandle handle, float fadeOutSeconds)
{
    if (handle.id == 0)
        return;
    if (handle.Channel == AudioChannel::Music)
    {
        StopMusic(fadeOutSeconds);
        return;
    }
    // A handle whose effect has already ended has no record, so stopping it does nothing.
    auto it = _active.find(KeyOf(handle));
    if (it == _active.end())
        return;
    PlayingSource record = it->second;
    _active.erase(it);
    Release(record, fadeOutSeconds);
}

void VantorAudioHub::StopChannel(AudioChannel channel, float fadeOutSeconds)
{
    if (channel == AudioChannel::Music)
    {
        StopMusic(fadeOutSeconds);
        return;
    }
    // The keys are collected first because erasing from the map inside the loop over it would
    // invalidate the iterator in use. OnUpdate shares this list, so both clear it before filling
    // it.
    _cleanup.clear();
    for (const auto& [key, record] : _active)
        if (record.Channel == channel)
            _cleanup.push_back(key);
    for (std::int64_t key : _cleanup)
    {
        PlayingSource record = _active[key];
        _active.erase(key);
        Release(record, fadeOutSeconds);
    }
}

void VantorAudioHub::PauseAll(bool paused)
{
    // Kept as state as well as applied, because sounds started later and OnUpdate both depend on
    // it.
    _paused = paused;
    auto apply = [paused](AudioSource* source)
    {
        if (source == nullptr)
            return;
        if (paused)
            source->Pause();
        else
            source->UnPause();
    };
    if (_music.IsActive())
        apply(_music.Source.Get());
    for (auto& [key, record] : _active)
        apply(record.Source.Get());
}

void VantorAudioHub::OnUpdate()
{
    // A paused source does not play either; pausing must not end the sounds it holds.
    if (_paused)
        return;
    if (_music.IsActive())
    {
        AudioSource* music = _music.Source.Get();
        // A looping track is kept even when it is not playing; only StopMusic or a new track ends
        // it.
        if (!music->IsPlaying() && !music->Loop())
        {
            Finish(music);
            _music = PlayingSource::Empty();
        }
    }
    if (_active.empty())
        return;
    _cleanup.clear();
    for (const auto& [key, record] : _active)
    {
        AudioSource* source = record.Source.Get();
        // An effect is over when its source was destroyed, lost its clip, or stopped without
        // looping. For a destroyed source only the record goes; otherwise Release, given no fade,
        // returns the source to the pool at once.
        if (source == nullptr || !source->Clip() || (!source->IsPlaying() && !source->Loop()))
            _cleanup.push_back(key);
    }
    for (std::int64_t key : _cleanup)
    {
        PlayingSource record = _active[key];
        _active.erase(key);
        Release(record, 0.0f);
    }
}

} // namespace DIVovoziDozo::Audio
