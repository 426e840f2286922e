/*
 * Carries out calls on event instances that the mixer owns; an EventInstance is just a number
 * looked up anew on each call, so copies refer to the same instance and a stale one gives an error
 * code. The calls pass through WithInstance, which finds the entry under the mixer lock, runs the
 * operation and records the outcome; isValid does its own lookup and records nothing. Starting and
 * stopping are left to StartLocked and StopLocked, which rely on that lock being held. An instance
 * leaves the map here once it is both released and stopped, whichever comes second.
 */
#include "platform/audio/EventInstance.h"

#include "platform/audio/detail/InstanceOps.h"
#include "platform/audio/detail/MiddlewareState.h"
#include "platform/audio/detail/MixerState.h"

#include <cmath>

namespace Engine::Audio
{

namespace
{

// Runs op on the instance under the mixer lock; ErrInvalidHandle when it is gone. Recorded with its result.
template <class Op> Result WithInstance(uint64_t handle, const char* what, Op&& op)
{
    // Remains the answer when the handle is not found; op does not run then, so a getter's output
    // argument is untouched.
    Result result = Result::ErrInvalidHandle;
    {
        detail::MixerState& mixer = detail::Mixer();
        std::lock_guard<std::mutex> lock(mixer.Mutex);
        auto it = mixer.Instances.find(handle);
        if (it != mixer.Instances.end())
            result = op(mixer, it);
    }
    // The block above has ended, so the mixer lock is already free here. Starting handle 7 records
    // "Instance 7 start -> Ok".
    detail::Record("Instance " + std::to_string(handle) + " " + what + " -> " + ResultName(result));
    return result;
}

using Iter = std::map<uint64_t, detail::EventInstanceState>::iterator;

} // namespace

const char* PlaybackStateName(PlaybackState state)
{
    switch (state)
    {
    case PlaybackState::Starting:
        return "Starting";
    case PlaybackState::Playing:
        return "Playing";
    case PlaybackState::Stopping:
        return "Stopping";
    case PlaybackState::Stopped:
        return "Stopped";
    }
    // A value outside the enumerators reads as stopped.
    return "Stopped";
}

bool EventInstance::isValid() const
{
    detail::MixerState& mixer = detail::Mixer();
    std::lock_guard<std::mutex> lock(mixer.Mutex);
    // Handle 0 is what a default-constructed EventInstance holds, and it counts as invalid without
    // a lookup.
    return _handle != 0 && mixer.Instances.count(_handle) != 0;
}

Result EventInstance::start()
{
    return WithInstance(_handle, "start",
                        [](detail::MixerState&, Iter it)
                        {
                            // Runs under the lock WithInstance holds, so nothing called from here
                            // may lock the mixer again.
                            detail::StartLocked(it->second);
                            return Result::Ok;
                        });
}

Result EventInstance::stop(StopMode mode)
{
    const char* what = mode == StopMode::Immediate ? "stop Immediate" : "stop AllowFadeOut";
    return WithInstance(_handle, what,
                        [mode](detail::MixerState& mixer, Iter it)
                        {
                            detail::StopLocked(it->second, mode);
                            // The state is checked after the stop: an instance still fading out is
                            // not Stopped yet, so it stays and its handle remains valid for now.
                            // One that was not released also stays and can be started again.
                            if (it->second.Released && it->second.State == detail::InstanceState::Stopped)
                                mixer.Instances.erase(it);
                            return Result::Ok;
                        });
}

Result EventInstance::release()
{
    return WithInstance(_handle, "release",
                        [](detail::MixerState& mixer, Iter it)
                        {
                            // The flag is what lets a running instance be freed later, by stop, by
                            // Bus::stopAllEvents or by the per-frame sweep. A stopped one goes at
                            // once, which makes the handle invalid as soon as this returns.
                            it->second.Released = true;
                            if (it->second.State == detail::InstanceState::Stopped)
                                mixer.Instances.erase(it);
                            return Result::Ok;
                        });
}

Result EventInstance::setVolume(float volume)
{
    return WithInstance(_handle, "setVolume",
                        [volume](detail::MixerState&, Iter it)
                        {
                            // Checked inside the operation, so a freed handle gives
                            // ErrInvalidHandle even when the volume is bad too. A rejected value
                            // leaves the old one in place; nothing is clamped, so 1.5 is stored as
                            // 1.5.
                            if (!std::isfinite(volume) || volume < 0.0f)
                                return Result::ErrInvalidParam;
                            it->second.Volume = volume;
                            return Result::Ok;
                        });
}

Result EventInstance::getVolume(float& volume) const
{
    return WithInstance(_handle, "getVolume",
                        [&volume](detail::MixerState&, Iter it)
                        {
                            volume = it->second.Volume;
                            return Result::Ok;
                        });
}

Result EventInstance::setPitch(float pitch)
{
    return WithInstance(_handle, "setPitch",
                        [pitch](detail::MixerState&, Iter it)
                        {
                            // Zero is accepted; negative and non-finite values are refused and the
                            // old pitch is kept.
                            if (!std::isfinite(pitch) || pitch < 0.0f)
                                return Result::ErrInvalidParam;
                            it->second.Pitch = pitch;
                            return Result::Ok;
                        });
}

Result EventInstance::getPitch(float& pitch) const
{
    return WithInstance(_handle, "getPitch",
                        [&pitch](detail::MixerState&, Iter it)
                        {
                            pitch = it->second.Pitch;
                            return Result::Ok;
                        });
}

Result EventInstance::set3DAttributes(const Math::Vector3& position, const Math::Vector3& velocity,
                                      const Math::Vector3& forward, const Math::Vector3& up)
{
    // Worked out before the lock but reported inside the operation, so an invalid handle takes
    // precedence. A refused call changes none of the four vectors.
    const bool finite = std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z);
    return WithInstance(_handle, "set3DAttributes",
                        [&](detail::MixerState&, Iter it)
                        {
                            if (!finite)
                                return Result::ErrInvalidParam;
                            it->second.Position = {position.x, position.y, position.z};
                            it->second.Velocity = {velocity.x, velocity.y, velocity.z};
                            it->second.Forward = {forward.x, forward.y, forward.z};
                            it->second.Up = {up.x, up.y, up.z};
                            return Result::Ok;
                        });
}

Result EventInstance::getPlaybackState(PlaybackState& state) const
{
    return WithInstance(_handle, "getPlaybackState",
                        [&state](detail::MixerState&, Iter it)
                        {
                            // The mixer's internal state is translated to the public enum, so
                            // callers do not depend on the internal one.
                            state = detail::ToPlaybackState(it->second.State);
                            return Result::Ok;
                        });
}

Result EventInstance::getPath(std::string& path) const
{
    return WithInstance(_handle, "getPath",
                        [&path](detail::MixerState&, Iter it)
                        {
                            // The text is copied out under the lock, so it stays usable after the
                            // instance is freed.
                            path = it->second.Def->Path;
                            return Result::Ok;
                        });
}

} // namespace Engine::Audio
