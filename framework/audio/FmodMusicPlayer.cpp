/*
 * Plays catalog music through two slots, a current track and one coming in, and fades between them
 * by moving a weight in each slot. Play fills a slot and sets the fades, Stop turns them towards
 * zero, and OnUpdate advances the weights, writes volumes, frees silent tracks and promotes the
 * incoming one. The volume heard is channel volume times track volume times weight, with the
 * channel values kept current by events. One player survives across scenes; a later one hands over
 * its settings and play request and removes itself.
 */
#include "framework/audio/FmodMusicPlayer.h"

#include "framework/audio/IAudioService.h"
#include "framework/core/CoroutineRunner.h"
#include "framework/core/EventBus.h"
#include "framework/core/ServicesLocator.h"
#include "platform/audio/Middleware.h"
#include "platform/core/Fields.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Time.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace DIVovoziDozo::Audio
{

using Engine::Audio::StopMode;

namespace
{

// NaN and infinite input gives 0, so a bad volume or weight cannot spread through the fades.
float Clamp01(float v)
{
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

} // namespace

Engine::World::Ref<FmodMusicPlayer> FmodMusicPlayer::_instance;

float FmodMusicCatalog::MusicTrack::GetBaseVolume() const
{
    return BaseVolume <= 0.0f ? 1.0f : std::min(BaseVolume, 1.0f);
}

const Engine::Core::FieldList& FmodMusicCatalog::MusicTrack::Fields()
{
    using T = MusicTrack;
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<T>().Add("Id", &T::Id).Add("Event", &T::Event).Add("BaseVolume", &T::BaseVolume);
    return list;
}

// The output is reset first, so a failed lookup leaves a default track and not the caller's old
// one. With duplicate ids the first entry wins.
bool FmodMusicCatalog::TryGetTrack(const std::string& trackId, MusicTrack& track) const
{
    track = MusicTrack();
    if (trackId.empty())
        return false;
    for (const MusicTrack& t : tracks)
        if (t.Id == trackId)
        {
            track = t;
            return true;
        }
    return false;
}

const Engine::Core::FieldList& FmodMusicCatalog::Fields()
{
    using C = FmodMusicCatalog;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<C>()
                                                    .Add("defaultTrackId", &C::defaultTrackId)
                                                    .Add("defaultCrossfadeSeconds", &C::defaultCrossfadeSeconds)
                                                    .Add("defaultStopFadeOutSeconds", &C::defaultStopFadeOutSeconds)
                                                    .Add("defaultFadeInSeconds", &C::defaultFadeInSeconds)
                                                    .Add("tracks", &C::tracks);
    return list;
}

// Speed is measured over the full 0..1 range: 2 seconds gives 0.5 per second, so a fade from 1 to
// 0 lasts 2 seconds and one from 0.5 to 0 only 1. With zero or negative seconds the weight jumps
// to its target and no fade runs.
void FmodMusicPlayer::MusicInstance::SetFade(float from, float to, float seconds)
{
    Weight = Clamp01(from);
    TargetWeight = Clamp01(to);
    if (seconds > 0.0f)
        FadeSpeed = 1.0f / seconds;
    else
    {
        Weight = TargetWeight;
        FadeSpeed = 0.0f;
    }
}

const Engine::Core::FieldList& FmodMusicPlayer::MusicInstance::Fields()
{
    using M = MusicInstance;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<M>()
                                                    .Add("TrackId", &M::TrackId, Engine::Core::FieldFlags::Named)
                                                    .Add("BaseVolume", &M::BaseVolume, Engine::Core::FieldFlags::Named)
                                                    .Add("Weight", &M::Weight, Engine::Core::FieldFlags::Named);
    return list;
}

const Engine::Core::FieldList& FmodMusicPlayer::Fields()
{
    using P = FmodMusicPlayer;
    using Engine::Core::FieldFlags;
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<P>()
            .Add("_catalog", &P::_catalog, FieldFlags::Authored | FieldFlags::Named)
            .Add("playOnStart", &P::playOnStart)
            .Add("startTrackId", &P::startTrackId)
            .Add("crossfadeSecondsOverride", &P::crossfadeSecondsOverride)
            .Add("fadeInSecondsOverride", &P::fadeInSecondsOverride)
            .Add("stopOnDisable", &P::stopOnDisable)
            .Add("_current", &P::_current, FieldFlags::Named);
    return list;
}

FmodMusicPlayer::FmodMusicPlayer() = default;
FmodMusicPlayer::~FmodMusicPlayer() = default;

// Clears the static reference, so the next player created becomes the survivor.
void FmodMusicPlayer::ResetState()
{
    _instance = nullptr;
}

void FmodMusicPlayer::OnCreate()
{
    FmodMusicPlayer* survivor = _instance.Get();
    if (survivor != nullptr && survivor != this)
    {
        // Set before the object is destroyed, because the other callbacks test it: a duplicate
        // does not subscribe, play or stop any music.
        isDuplicate = true;
        if (_catalog)
            survivor->_catalog = _catalog;
        survivor->stopOnDisable = stopOnDisable;
        // The survivor starts the track a frame later from copies of these values, by which time
        // this player may be gone.
        if (playOnStart)
            survivor->PlayNextFrame(startTrackId, crossfadeSecondsOverride, fadeInSecondsOverride);
        Engine::World::Destroy(Object());
        return;
    }
    _instance = this;
    // Only an object without a parent is marked as persistent.
    if (Object().Transform().Parent() == nullptr)
        Engine::World::Scenes::MarkPersistent(Object());
}

void FmodMusicPlayer::OnEnable()
{
    if (isDuplicate)
        return;
    EventBus::Subscribe<AudioChannelVolumeChangedEvent>(this, &FmodMusicPlayer::OnVolume);
    EventBus::Subscribe<AudioChannelMuteChangedEvent>(this, &FmodMusicPlayer::OnMute);
    _subscribed = true;
    // The events report changes only, so the present volume and mute are read once here. Without a
    // service the stored values stay as they are.
    std::shared_ptr<IAudioService> service;
    if (ServicesLocator::TryGet(service))
    {
        _channelVolume = Clamp01(service->GetVolume(AudioChannel::Music));
        _channelMuted = service->IsMuted(AudioChannel::Music);
    }
}

void FmodMusicPlayer::OnStart()
{
    if (isDuplicate)
        return;
    if (playOnStart)
        Play(startTrackId, -1.0f, -1.0f);
}

// Unsubscribing depends on the flag alone, so it happens at most once per OnEnable. The stop uses
// the catalog's default fade-out, as -1 asks for it.
void FmodMusicPlayer::OnDisable()
{
    if (_subscribed)
    {
        EventBus::Unsubscribe<AudioChannelVolumeChangedEvent>(this, &FmodMusicPlayer::OnVolume);
        EventBus::Unsubscribe<AudioChannelMuteChangedEvent>(this, &FmodMusicPlayer::OnMute);
        _subscribed = false;
    }
    if (isDuplicate)
        return;
    if (stopOnDisable)
        Stop(-1.0f);
}

// Both slots are cut without a fade, since no update will come to finish one. The static reference
// is cleared only when it points to this player, so another survivor is left alone.
void FmodMusicPlayer::OnDestroy()
{
    if (isDuplicate)
        return;
    CancelPendingPlay();
    // Nothing the player started outlives it.
    StopNow(_current);
    StopNow(_next);
    if (_instance.Get() == this)
        _instance = nullptr;
}

// Only stores the value; the next OnUpdate carries it into the playing slots.
void FmodMusicPlayer::OnVolume(const AudioChannelVolumeChangedEvent& e)
{
    if (e.Channel == AudioChannel::Music)
        _channelVolume = Clamp01(e.Volume);
}

void FmodMusicPlayer::OnMute(const AudioChannelMuteChangedEvent& e)
{
    if (e.Channel == AudioChannel::Music)
        _channelMuted = e.Muted;
}

void FmodMusicPlayer::CancelPendingPlay()
{
    if (_pendingPlay.IsValid())
        CoroutineRunner::Stop(_pendingPlay);
    _pendingPlay = {};
}

// Leaves the fade weight out, so callers multiply it in: channel 0.8 and track 0.5 give 0.4, and
// at weight 0.25 the instance is set to 0.1.
float FmodMusicPlayer::Effective(const MusicInstance& slot) const
{
    if (_channelMuted)
        return 0.0f;
    return Clamp01(_channelVolume * slot.BaseVolume);
}

// Emptying the slot also works for one without a valid instance, so callers need not check first.
void FmodMusicPlayer::StopNow(MusicInstance& slot)
{
    if (slot.Instance.isValid())
    {
        slot.Instance.stop(StopMode::Immediate);
        slot.Instance.release();
    }
    slot = MusicInstance();
}

// The newest request wins, so a pending delayed one is dropped even if this call then returns
// early. Those early returns leave the slots untouched. An empty id means the catalog's default
// track.
void FmodMusicPlayer::Play(const std::string& trackIdIn, float crossfadeSeconds, float fadeInSeconds)
{
    CancelPendingPlay();
    FmodMusicCatalog* catalog = _catalog.Get();
    if (catalog == nullptr)
        return;
    std::string trackId = trackIdIn;
    if (trackId.empty())
        trackId = catalog->DefaultTrackId();
    if (trackId.empty())
        return;
    if (_current.InUse() && _current.TrackId == trackId)
        return;
    FmodMusicCatalog::MusicTrack track;
    if (!catalog->TryGetTrack(trackId, track) || !track.IsValid())
        return;
    Engine::Audio::EventInstance instance;
    try
    {
        // Created before either slot is changed, so a failure leaves the present music playing.
        instance = Engine::Audio::Middleware::CreateInstance(track.Event);
    }
    catch (const std::exception&)
    {
        return;
    }
    instance.start();
    // Zero is a real choice, a hard cut; only negative values fall back to the catalog.
    const float crossfade = crossfadeSeconds >= 0.0f ? crossfadeSeconds : catalog->DefaultCrossfadeSeconds();
    const float fadeIn = fadeInSeconds >= 0.0f ? fadeInSeconds : catalog->DefaultFadeInSeconds();

    MusicInstance slot(trackId, instance, track.GetBaseVolume());
    slot.SetFade(0.0f, 1.0f, fadeIn);
    // Sets the opening volume now and does not wait for the next update: 0 when a fade-in runs,
    // full level when fadeIn is 0.
    slot.Instance.setVolume(Effective(slot) * slot.Weight);
    _stopRequested = false;
    if (_current.InUse())
    {
        // With no crossfade the old tracks are cut, but the new one keeps its own fade-in:
        // crossfade 0 and fade-in 1 means a cut followed by a one-second rise.
        if (crossfade <= 0.0f)
        {
            StopNow(_current);
            StopNow(_next);
            _current = slot;
            return;
        }
        // A track still coming in from an earlier crossfade gives way at once: at most one current and one
        // incoming track.
        StopNow(_next);
        // In a crossfade the crossfade time replaces the fade-in, so both tracks move at the same
        // speed.
        slot.SetFade(0.0f, 1.0f, crossfade);
        slot.Instance.setVolume(0.0f);
        _next = slot;
        // Starts from the present weight to avoid a jump: a track that had only reached 0.4 falls
        // from there and, with a 2 second crossfade, is silent after 0.8 seconds.
        _current.SetFade(_current.Weight, 0.0f, crossfade);
        return;
    }
    // The current slot can be empty while another track is still coming in, so that one is ended
    // before its place is taken.
    StopNow(_next);
    _current = slot;
}

// With a fade this only sets the targets; OnUpdate must keep running to bring the weights down and
// free the instances.
void FmodMusicPlayer::Stop(float fadeOutSeconds)
{
    CancelPendingPlay();
    if (!_current.InUse() && !_next.InUse())
        return;
    FmodMusicCatalog* catalog = _catalog.Get();
    const float fade =
        fadeOutSeconds >= 0.0f ? fadeOutSeconds : (catalog != nullptr ? catalog->DefaultStopFadeOutSeconds() : 0.0f);
    // Keeps OnUpdate from promoting the incoming track during the fade-out, which would set its
    // weight back to 1.
    _stopRequested = true;
    for (MusicInstance* slot : {&_current, &_next})
    {
        if (!slot->InUse())
            continue;
        if (fade <= 0.0f)
            StopNow(*slot);
        else
            slot->SetFade(slot->Weight, 0.0f, fade);
    }
}

void FmodMusicPlayer::PlayFromCatalog(FmodMusicCatalog* catalog, const std::string& trackId, float crossfadeSeconds,
                                      float fadeInSeconds)
{
    if (catalog == nullptr)
        return;
    // The new catalog stays in use for later Play and Stop calls, also for their default times.
    _catalog = catalog;
    Play(trackId, crossfadeSeconds, fadeInSeconds);
}

void FmodMusicPlayer::PlayNextFrame(const std::string& trackId, float crossfadeSeconds, float fadeInSeconds)
{
    CancelPendingPlay();
    Engine::World::Ref<FmodMusicPlayer> self(this);
    // The lambda captures nothing, because a closure is gone when the routine resumes. Its
    // parameters are copied into the routine, so the id outlives the caller's string and the
    // reference can show that the player no longer exists.
    auto routine = [](Engine::World::Ref<FmodMusicPlayer> player, std::string id, float crossfade,
                      float fadeIn) -> Engine::World::Routine
    {
        co_await Engine::World::Wait::NextFrame();
        if (FmodMusicPlayer* p = player.Get())
        {
            // Cleared before Play, which cancels a pending routine and would otherwise stop the
            // one now running.
            p->_pendingPlay = {};
            p->Play(id, crossfade, fadeIn);
        }
    };
    try
    {
        _pendingPlay = CoroutineRunner::Run(routine(self, trackId, crossfadeSeconds, fadeInSeconds));
    }
    catch (const std::exception&)
    {
        _pendingPlay = {};
    }
}

// Example: a 2 second fade has speed 0.5, so a 0.1 second frame moves the weight by 0.05. When the
// rest is no larger than the step, the weight lands on the target and cannot overshoot.
void FmodMusicPlayer::StepSlot(MusicInstance& slot, float dt)
{
    if (slot.FadeSpeed > 0.0f)
    {
        const float step = slot.FadeSpeed * dt;
        const float distance = slot.TargetWeight - slot.Weight;
        if (std::fabs(distance) <= step)
            slot.Weight = slot.TargetWeight;
        else
            slot.Weight += distance > 0.0f ? step : -step;
    }
    // Written even when no fade runs, because this is how channel volume and mute changes reach a
    // steady track.
    slot.Instance.setVolume(Effective(slot) * slot.Weight);
    // Both values are tested, since a track that is just fading in also has a weight near 0 but a
    // target of 1.
    if (slot.Weight <= 0.001f && slot.TargetWeight <= 0.001f)
        StopNow(slot);
}

void FmodMusicPlayer::OnUpdate()
{
    if (isDuplicate)
        return;
    // Unscaled time keeps fades at their real length when the game's time scale changes.
    const float dt = Engine::World::Time::UnscaledDelta();
    if (_current.InUse())
        StepSlot(_current, dt);
    if (_next.InUse())
        StepSlot(_next, dt);
    if (!_stopRequested)
    {
        if (_next.InUse() && _next.Weight >= 0.999f)
        {
            // Ends whatever is left of the old track before its slot is overwritten, or its
            // instance would lose its owner without a release.
            StopNow(_current);
            _current = _next;
            // Promotion begins at 0.999, so the weight is set to exactly 1 and the fade is ended.
            _current.Weight = 1.0f;
            _current.TargetWeight = 1.0f;
            _current.FadeSpeed = 0.0f;
            // Emptied by assignment and not by StopNow, which would stop the instance that the
            // current slot has just taken over.
            _next = MusicInstance();
        }
    }
    else if (!_current.InUse() && !_next.InUse())
    {
        // The stop is complete once both slots are empty, and promotion is allowed again.
        _stopRequested = false;
    }
}

} // namespace DIVovoziDozo::Audio
