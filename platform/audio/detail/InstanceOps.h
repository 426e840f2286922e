#pragma once

#include "platform/audio/EventInstance.h"
#include "platform/audio/detail/MixerState.h"

namespace Engine::Audio::detail
{

// Instance transitions shared by instances, buses and bank unloads; the caller holds the mixer lock.
void StartLocked(EventInstanceState& inst);
void StopLocked(EventInstanceState& inst, StopMode mode);
PlaybackState ToPlaybackState(InstanceState state);
// "bus:/A" contains "bus:/A" and "bus:/A/B"; the master contains every bus.
bool BusContains(const std::string& bus, const std::string& path);

} // namespace Engine::Audio::detail
