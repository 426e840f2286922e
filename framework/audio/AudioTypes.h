#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Engine::Core
{
class FieldList;
}

namespace DIVovoziDozo::Audio
{

// The four channels of the audio service; the numbers are stored in the audio preferences.
enum class AudioChannel : std::int32_t
{
    Music = 0,
    Sfx = 1,
    Ui = 2,
    Ambient = 3,
};

// "Music", "Sfx", "Ui", "Ambient"; the number as text for any other value.
std::string AudioChannelName(AudioChannel channel);
// The four channels in enumeration order.
const AudioChannel (&AllAudioChannels())[4];

// How one sound plays. The stored fields keep what was written; the properties read them with their rules, and a
// field at 0 or below counts as unset when filled from a fallback.
struct AudioPlaybackOptions
{
    float volume = 0.0f;
    float pitch = 0.0f;
    float spatialBlend = 0.0f;
    bool loop = false;
    float fadeInSeconds = 0.0f;
    float fadeOutSeconds = 0.0f;

    // 0 or less reads 1; then at most 1.
    float Volume() const;
    // 0 or less reads 1; then clamped to 0.5..2.
    float Pitch() const;
    // Clamped to 0..1 (0 = 2D).
    float SpatialBlend() const;
    bool Loop() const { return loop; }
    float FadeInSeconds() const;
    float FadeOutSeconds() const;

    // Field by field: this record's value when above 0, else the fallback's property; loop when either loops.
    AudioPlaybackOptions WithDefaults(const AudioPlaybackOptions& fallback) const;

    // Volume 1, pitch 1, spatial blend 0, no loop, fade-in 0 s, fade-out 0.1 s.
    static AudioPlaybackOptions Default();

    static const Engine::Core::FieldList& Fields();
    friend bool operator==(const AudioPlaybackOptions&, const AudioPlaybackOptions&) = default;
};

// A played sound of the audio service: id and channel. Only id 0 is invalid.
struct AudioHandle
{
    std::int32_t id = 0;
    AudioChannel Channel = AudioChannel::Music;

    bool IsValid() const { return id != 0; }
    static AudioHandle Create(std::int32_t id, AudioChannel channel) { return {id, channel}; }
    static AudioHandle Invalid() { return {}; }
    friend bool operator==(const AudioHandle&, const AudioHandle&) = default;
};

// An event instance or one-shot of the middleware backend; valid when id > 0.
struct AudioInstanceHandle
{
    std::int32_t id = 0;

    bool IsValid() const { return id > 0; }
    // A negative id becomes 0.
    static AudioInstanceHandle Create(std::int32_t id) { return {id < 0 ? 0 : id}; }
    static AudioInstanceHandle Invalid() { return {}; }
    friend bool operator==(const AudioInstanceHandle&, const AudioInstanceHandle&) = default;
};

// A pushed snapshot; the same rules as AudioInstanceHandle.
struct AudioSnapshotHandle
{
    std::int32_t id = 0;

    bool IsValid() const { return id > 0; }
    static AudioSnapshotHandle Create(std::int32_t id) { return {id < 0 ? 0 : id}; }
    static AudioSnapshotHandle Invalid() { return {}; }
    friend bool operator==(const AudioSnapshotHandle&, const AudioSnapshotHandle&) = default;
};

} // namespace DIVovoziDozo::Audio

template <> struct std::hash<DIVovoziDozo::Audio::AudioHandle>
{
    std::size_t operator()(const DIVovoziDozo::Audio::AudioHandle& h) const noexcept
    {
        return std::hash<std::int64_t>()((static_cast<std::int64_t>(h.id) << 8) ^ static_cast<std::int32_t>(h.Channel));
    }
};
