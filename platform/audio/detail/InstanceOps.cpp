/*
 * Start and stop move an event instance between states under the mixer lock but render nothing:
 * the mixer's next chunks carry out what the state asks for.
 */
#include "platform/audio/detail/InstanceOps.h"

namespace Engine::Audio::detail
{

void StartLocked(EventInstanceState& inst)
{
    inst.Layers.clear();
    inst.AwaitingSamples = !inst.Def->SamplesReady;
    if (!inst.AwaitingSamples)
        MixerState::MakeLayersLocked(inst);
    inst.State = InstanceState::Starting;
    inst.Fade = 1.0f;
    // Without this, a restarted instance would ramp from the gain its last play ended on.
    inst.HasLastGain = false;
}

void StopLocked(EventInstanceState& inst, StopMode mode)
{
    if (inst.State == InstanceState::Stopped)
        return;
    if (mode == StopMode::Immediate || inst.Def->FadeOutSeconds <= 0.0f)
    {
        inst.State = InstanceState::Stopped;
        inst.Layers.clear();
        inst.AwaitingSamples = false;
        inst.Fade = 1.0f;
        inst.Intensity = 0.0f;
        return;
    }
    // The layers stay, as the mixer still plays them while it lowers Fade, or Intensity for a
    // snapshot, and sets Stopped at zero.
    inst.State = InstanceState::Stopping;
}

PlaybackState ToPlaybackState(InstanceState state)
{
    switch (state)
    {
    case InstanceState::Starting:
        return PlaybackState::Starting;
    case InstanceState::Playing:
        return PlaybackState::Playing;
    case InstanceState::Stopping:
        return PlaybackState::Stopping;
    case InstanceState::Stopped:
        return PlaybackState::Stopped;
    }
    return PlaybackState::Stopped;
}

bool BusContains(const std::string& bus, const std::string& path)
{
    const std::string p = path.empty() ? std::string("bus:/") : path;
    if (bus == "bus:/" || bus == p)
        return true;
    // The slash test keeps "bus:/A" from containing "bus:/AB", which shares its first six
    // characters.
    return p.size() > bus.size() && p.compare(0, bus.size(), bus) == 0 && p[bus.size()] == '/';
}

} // namespace Engine::Audio::detail
