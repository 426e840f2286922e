/*
 * Keeps a component's sound settings on the main object and mirrors them into a state entry that
 * the mixer holds under the source's id. Setters clean the value, store it in the member and call
 * Push, which copies the settings across under the mixer lock. Play, Stop, Pause and UnPause
 * change the play state in that entry, and IsPlaying reads it back, so the mixer's copy decides
 * what is heard. Positions travel separately, once per frame, through SyncAllPositions.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/detail/MixerState.h"
#include "platform/core/Fields.h"
#include "platform/engine/Transform.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Engine::Audio
{

namespace
{

// Raw pointers, not owners: the constructor adds the source and the destructor removes it. The
// mixer mutex does not guard this list.
std::vector<AudioSource*>& LiveSources()
{
    static std::vector<AudioSource*> sources;
    return sources;
}

float Finite(float v, float fallback)
{
    return std::isfinite(v) ? v : fallback;
}

// Runs `change` on the mixer's state for one source under the mixer lock; a source the mixer no longer has is skipped.
template <class F> void WithState(uint64_t id, F&& change)
{
    detail::MixerState& mixer = detail::Mixer();
    // std::mutex is not recursive, so `change` must not call anything that takes this lock again;
    // that is why Play calls Push before its own WithState and not inside it.
    std::lock_guard<std::mutex> lock(mixer.Mutex);
    if (auto it = mixer.Sources.find(id); it != mixer.Sources.end())
        change(it->second);
}

} // namespace

AudioSource::AudioSource()
{
    detail::MixerState& mixer = detail::Mixer();
    std::lock_guard<std::mutex> lock(mixer.Mutex);
    _id = mixer.NextSourceId++;
    mixer.Sources.emplace(_id, detail::SourceState{});
    LiveSources().push_back(this);
}

AudioSource::~AudioSource()
{
    auto& live = LiveSources();
    // Leaves the live list first, so SyncAllPositions cannot reach a source whose mixer entry is
    // being removed.
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    detail::MixerState& mixer = detail::Mixer();
    std::lock_guard<std::mutex> lock(mixer.Mutex);
    mixer.Sources.erase(_id);
}

const Core::FieldList& AudioSource::Fields()
{
    // Writing through these member pointers does not run the setters, so such values reach the
    // mixer with the next Push; Play and PlayOneShot push first for that reason.
    static const Core::FieldList list = Core::FieldList::Of<AudioSource>()
                                            .Add("_volume", &AudioSource::_volume)
                                            .Add("_pitch", &AudioSource::_pitch)
                                            .Add("_loop", &AudioSource::_loop)
                                            .Add("_mute", &AudioSource::_mute)
                                            .Add("_spatialBlend", &AudioSource::_spatialBlend)
                                            .Add("_playOnEnable", &AudioSource::_playOnEnable)
                                            .Add("_minDistance", &AudioSource::_minDistance)
                                            .Add("_maxDistance", &AudioSource::_maxDistance);
    return list;
}

void AudioSource::Push()
{
    WithState(_id,
              [&](detail::SourceState& s)
              {
                  s.Volume = _volume;
                  s.Pitch = _pitch;
                  s.Loop = _loop;
                  s.Mute = _mute;
                  s.SpatialBlend = _spatialBlend;
                  s.MinDistance = _minDistance;
                  s.MaxDistance = _maxDistance;
              });
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip)
{
    // Setting the same clip again is a no-op and does not interrupt playback.
    if (clip == _clip)
        return;
    Stop();
    _clip = std::move(clip);
}

void AudioSource::SetVolume(float volume)
{
    // Finite has to run before clamp, because clamp lets NaN through. So 1.7 gives 1, -0.2 gives 0
    // and NaN gives 1.
    _volume = std::clamp(Finite(volume, 1.0f), 0.0f, 1.0f);
    Push();
}

void AudioSource::SetPitch(float pitch)
{
    // No range is applied here; just NaN and infinities are replaced, by 1.
    _pitch = Finite(pitch, 1.0f);
    Push();
}

void AudioSource::SetLoop(bool loop)
{
    _loop = loop;
    Push();
}

void AudioSource::SetMute(bool mute)
{
    _mute = mute;
    Push();
}

void AudioSource::SetSpatialBlend(float blend)
{
    _spatialBlend = std::clamp(Finite(blend, 0.0f), 0.0f, 1.0f);
    Push();
}

void AudioSource::SetMinDistance(float distance)
{
    // A negative distance becomes 0, while a non-finite one returns to the default of 1.
    _minDistance = std::max(0.0f, Finite(distance, 1.0f));
    Push();
}

void AudioSource::SetMaxDistance(float distance)
{
    _maxDistance = std::max(0.0f, Finite(distance, 500.0f));
    Push();
}

void AudioSource::Play()
{
    Push();
    WithState(_id,
              [&](detail::SourceState& s)
              {
                  s.Clip = _clip ? _clip->Data() : nullptr;
                  s.Main = detail::Voice{s.Clip, 0.0, _loop, s.Clip == nullptr, nullptr};
                  s.HasLastGain = false;
                  // Without a clip the source still counts as playing if one-shots are queued, so
                  // calling Play on a paused source resumes them.
                  s.State = s.Clip || !s.OneShots.empty() ? detail::SourcePlayState::Playing
                                                          : detail::SourcePlayState::Stopped;
              });
}

void AudioSource::Stop()
{
    WithState(_id,
              [](detail::SourceState& s)
              {
                  // Ends the main voice and drops the one-shots too. UnPause cannot revive them,
                  // since it acts on the Paused state alone.
                  s.State = detail::SourcePlayState::Stopped;
                  s.Main.Ended = true;
                  s.OneShots.clear();
              });
}

void AudioSource::Pause()
{
    WithState(_id,
              [](detail::SourceState& s)
              {
                  // A stopped source stays Stopped, so a later UnPause does not start it.
                  if (s.State == detail::SourcePlayState::Playing)
                      s.State = detail::SourcePlayState::Paused;
              });
}

void AudioSource::UnPause()
{
    WithState(_id,
              [](detail::SourceState& s)
              {
                  if (s.State == detail::SourcePlayState::Paused)
                      s.State = detail::SourcePlayState::Playing;
              });
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale)
{
    if (!clip)
        return;
    Push();
    WithState(
        _id,
        [&](detail::SourceState& s)
        {
            // The voice starts at 0 and does not loop, whatever the source's loop setting. The
            // scale is not clamped: 2 is stored as 2, and a non-finite value becomes 1.
            s.OneShots.push_back({detail::Voice{clip->Data(), 0.0, false, false, nullptr}, Finite(volumeScale, 1.0f)});
            // A paused source stays paused: the one-shot joins its list without resuming the rest.
            if (s.State == detail::SourcePlayState::Stopped)
            {
                s.State = detail::SourcePlayState::Playing;
                s.HasLastGain = false;
            }
        });
}

bool AudioSource::IsPlaying() const
{
    // Stays false when the mixer no longer has an entry for this id, for example after its state
    // was reset.
    bool playing = false;
    WithState(_id, [&](const detail::SourceState& s) { playing = s.State == detail::SourcePlayState::Playing; });
    return playing;
}

void AudioSource::OnEnable()
{
    if (_playOnEnable)
        Play();
}

void AudioSource::OnDisable()
{
    Stop();
}

void AudioSource::SyncAllPositions()
{
    // Transforms are read before the lock is taken, so the mixer is held just for the plain copies
    // below.
    std::vector<std::pair<uint64_t, detail::Vec3>> positions;
    for (AudioSource* source : LiveSources())
    {
        // A disabled source is skipped, and its mixer entry keeps the last position it was given.
        if (!source->IsActiveAndEnabled())
            continue;
        const Math::Vector3 p = source->Transform().Position();
        positions.push_back({source->_id, {p.x, p.y, p.z}});
    }
    detail::MixerState& mixer = detail::Mixer();
    std::lock_guard<std::mutex> lock(mixer.Mutex);
    for (const auto& [id, p] : positions)
        if (auto it = mixer.Sources.find(id); it != mixer.Sources.end())
            it->second.Position = p;
}

} // namespace Engine::Audio
