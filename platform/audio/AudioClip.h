#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace Engine::Audio
{

namespace detail
{
struct ClipData;
}

// Sample data for engine audio sources: interleaved float samples in -1..1.
class AudioClip
{
  public:
    // lengthSamples per channel; channels 1..8; frequency in Hz. Invalid values: ArgumentOutOfRangeError.
    static std::shared_ptr<AudioClip> Create(std::string name, int lengthSamples, int channels, int frequency,
                                             bool stream = false);
    // A RIFF WAVE file (PCM or float); null with the reason in error when it cannot be read.
    static std::shared_ptr<AudioClip> LoadWav(const std::string& path, std::string& error);

    const std::string& Name() const;
    void SetName(std::string name);
    // Per channel.
    int Samples() const;
    int Channels() const;
    int Frequency() const;
    float Length() const;
    bool IsStreamed() const { return _stream; }

    // Writes interleaved samples from offsetSamples (per channel) on; false when they do not fit.
    bool SetData(std::span<const float> data, int offsetSamples);
    bool GetData(std::span<float> data, int offsetSamples) const;

    // Sources playing the clip fall silent; the clip stays readable as destroyed.
    void Destroy();
    bool IsDestroyed() const;

    // For the mixer and the middleware.
    const std::shared_ptr<detail::ClipData>& Data() const { return _data; }

    AudioClip(std::shared_ptr<detail::ClipData> data, bool stream);

  private:
    std::shared_ptr<detail::ClipData> _data;
    bool _stream = false;
};

} // namespace Engine::Audio
