#pragma once

#include "framework/audio/AudioTypes.h"
#include "framework/records/IEvent.h"

#include <string>

namespace DIVovoziDozo::Audio
{

// Published by the audio service when a channel's volume is set (also when unchanged).
struct AudioChannelVolumeChangedEvent : IEvent
{
    AudioChannelVolumeChangedEvent(AudioChannel channel, float volume) : Channel(channel), Volume(volume) {}
    AudioChannel Channel;
    float Volume;
};

struct AudioChannelMuteChangedEvent : IEvent
{
    AudioChannelMuteChangedEvent(AudioChannel channel, bool muted) : Channel(channel), Muted(muted) {}
    AudioChannel Channel;
    bool Muted;
};

// Catalog music started (Key, Playing true) or stopped (empty key, Playing false).
struct AudioMusicChangedEvent : IEvent
{
    AudioMusicChangedEvent(std::string key, bool playing) : Key(std::move(key)), Playing(playing) {}
    std::string Key;
    bool Playing;
};

} // namespace DIVovoziDozo::Audio
