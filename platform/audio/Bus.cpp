/*
 * Reads and changes bus settings that live in the mixer, keyed by path; a Bus object holds nothing
 * but that path, so copies of it act on the same bus. Each call goes through WithBus, which takes
 * the mixer lock, runs the operation and then records the call with its result.
 */
#include "platform/audio/Bus.h"

#include "platform/audio/detail/InstanceOps.h"
#include "platform/audio/detail/MiddlewareState.h"
#include "platform/audio/detail/MixerState.h"

#include <cmath>

namespace Engine::Audio
{

namespace
{

template <class Op> Result WithBus(const std::string& path, const std::string& what, Op&& op)
{
    // An empty path keeps this result, op does not run, and a getter's output argument is left as
    // it was.
    Result result = Result::ErrInvalidHandle;
    if (!path.empty())
    {
        detail::MixerState& mixer = detail::Mixer();
        std::lock_guard<std::mutex> lock(mixer.Mutex);
        // operator[] creates a default entry for a path the mixer does not have yet, so even a
        // getter can add one.
        op(mixer, mixer.Buses[path]);
        result = Result::Ok;
    }
    detail::Record("Bus " + path + " " + what + " -> " + ResultName(result));
    return result;
}

} // namespace

Result Bus::setVolume(float volume)
{
    // The comparison is false for NaN, and isfinite rejects infinity, so both give 0, as does
    // -0.5. The recorded line shows this corrected value.
    const float v = std::isfinite(volume) && volume > 0.0f ? volume : 0.0f;
    return WithBus(_path, "setVolume " + std::to_string(v),
                   [v](detail::MixerState&, detail::BusState& bus) { bus.Volume = v; });
}

Result Bus::getVolume(float& volume) const
{
    return WithBus(_path, "getVolume", [&volume](detail::MixerState&, detail::BusState& bus) { volume = bus.Volume; });
}

Result Bus::setMute(bool mute)
{
    return WithBus(_path, std::string("setMute ") + (mute ? "True" : "False"),
                   [mute](detail::MixerState&, detail::BusState& bus) { bus.Mute = mute; });
}

Result Bus::getMute(bool& mute) const
{
    return WithBus(_path, "getMute", [&mute](detail::MixerState&, detail::BusState& bus) { mute = bus.Mute; });
}

Result Bus::setPaused(bool paused)
{
    return WithBus(_path, std::string("setPaused ") + (paused ? "True" : "False"),
                   [paused](detail::MixerState&, detail::BusState& bus) { bus.Paused = paused; });
}

Result Bus::getPaused(bool& paused) const
{
    return WithBus(_path, "getPaused", [&paused](detail::MixerState&, detail::BusState& bus) { paused = bus.Paused; });
}

Result Bus::stopAllEvents(StopMode mode)
{
    const std::string path = _path;
    return WithBus(_path, mode == StopMode::Immediate ? "stopAllEvents Immediate" : "stopAllEvents AllowFadeOut",
                   [&path, mode](detail::MixerState& mixer, detail::BusState&)
                   {
                       for (auto it = mixer.Instances.begin(); it != mixer.Instances.end();)
                       {
                           auto& inst = it->second;
                           // Snapshots keep running. For the path "bus:/SFX", an event routed to
                           // "bus:/SFX/UI" is stopped too.
                           if (!inst.Def->IsSnapshot && detail::BusContains(path, inst.Def->Bus))
                               detail::StopLocked(inst, mode);
                           // An immediate stop can leave a released instance finished, and it is
                           // freed here. With a fade-out it may still be running and stays in the
                           // map until it has stopped. erase returns the next iterator, so the
                           // loop must not advance again.
                           if (inst.Released && inst.State == detail::InstanceState::Stopped)
                               it = mixer.Instances.erase(it);
                           else
                               ++it;
                       }
                   });
}

} // namespace Engine::Audio
