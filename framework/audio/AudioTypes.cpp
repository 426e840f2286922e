/*
 * Names and lists the channels and holds the rules for reading and merging playback options. The
 * getters correct a raw field as it is read, and WithDefaults relies on the same rules for its
 * fallback, so chained calls fill unset fields step by step. The field list exposes the raw
 * values.
 */
#include "framework/audio/AudioTypes.h"

#include "platform/core/Fields.h"

#include <algorithm>

namespace DIVovoziDozo::Audio
{

namespace
{

float NonNegative(float v)
{
    return v < 0.0f ? 0.0f : v;
}

} // namespace

std::string AudioChannelName(AudioChannel channel)
{
    switch (channel)
    {
    case AudioChannel::Music:
        return "Music";
    case AudioChannel::Sfx:
        return "Sfx";
    case AudioChannel::Ui:
        return "Ui";
    case AudioChannel::Ambient:
        return "Ambient";
    }
    // Reached by numbers outside the enumeration, which stored preferences can bring in: 7 gives
    // "7".
    return std::to_string(static_cast<std::int32_t>(channel));
}

// Returning a reference to the array keeps its length in the type, so callers can loop over it
// directly.
const AudioChannel (&AllAudioChannels())[4]
{
    static const AudioChannel all[4] = {AudioChannel::Music, AudioChannel::Sfx, AudioChannel::Ui,
                                        AudioChannel::Ambient};
    return all;
}

float AudioPlaybackOptions::Volume() const
{
    const float v = volume <= 0.0f ? 1.0f : volume;
    return std::min(v, 1.0f);
}

float AudioPlaybackOptions::Pitch() const
{
    // Unset is replaced before the clamp, so 0 gives 1 and not 0.5, while 0.2 gives 0.5.
    const float p = pitch <= 0.0f ? 1.0f : pitch;
    return std::clamp(p, 0.5f, 2.0f);
}

float AudioPlaybackOptions::SpatialBlend() const
{
    return std::clamp(spatialBlend, 0.0f, 1.0f);
}

float AudioPlaybackOptions::FadeInSeconds() const
{
    return NonNegative(fadeInSeconds);
}

float AudioPlaybackOptions::FadeOutSeconds() const
{
    return NonNegative(fadeOutSeconds);
}

AudioPlaybackOptions AudioPlaybackOptions::WithDefaults(const AudioPlaybackOptions& fallback) const
{
    AudioPlaybackOptions result;
    // This record's own value is copied raw: 3 stays 3 until Volume() caps it, but a fallback of 3
    // arrives as 1.
    result.volume = volume > 0.0f ? volume : fallback.Volume();
    result.pitch = pitch > 0.0f ? pitch : fallback.Pitch();
    result.spatialBlend = spatialBlend > 0.0f ? spatialBlend : fallback.SpatialBlend();
    // False cannot be told from unset, so a caller cannot switch off a loop its fallback asks for.
    result.loop = loop || fallback.loop;
    result.fadeInSeconds = fadeInSeconds > 0.0f ? fadeInSeconds : NonNegative(fallback.fadeInSeconds);
    result.fadeOutSeconds = fadeOutSeconds > 0.0f ? fadeOutSeconds : NonNegative(fallback.fadeOutSeconds);
    return result;
}

AudioPlaybackOptions AudioPlaybackOptions::Default()
{
    AudioPlaybackOptions options;
    options.volume = 1.0f;
    options.pitch = 1.0f;
    options.fadeOutSeconds = 0.1f;
    return options;
}

const Engine::Core::FieldList& AudioPlaybackOptions::Fields()
{
    using O = AudioPlaybackOptions;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<O>()
                                                    .Add("volume", &O::volume)
                                                    .Add("pitch", &O::pitch)
                                                    .Add("spatialBlend", &O::spatialBlend)
                                                    .Add("loop", &O::loop)
                                                    .Add("fadeInSeconds", &O::fadeInSeconds)
                                                    .Add("fadeOutSeconds", &O::fadeOutSeconds);
    return list;
}

} // namespace DIVovoziDozo::Audio
