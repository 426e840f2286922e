/*
 * Creates clips from silence or a WAV file and gives bounds-checked access to their samples. A
 * clip is a thin handle on shared ClipData, which the mixer can also hold, so changes to an
 * existing clip's name, samples or destroyed flag are made under the mixer's mutex. Create and
 * LoadWav need no lock, because their data is not shared until the clip is returned.
 */
#include "platform/audio/AudioClip.h"

#include "platform/audio/detail/MixerState.h"
#include "platform/audio/detail/WavReader.h"
#include "platform/core/Errors.h"
#include "platform/io/File.h"
#include "platform/io/Path.h"

#include <algorithm>

namespace Engine::Audio
{

AudioClip::AudioClip(std::shared_ptr<detail::ClipData> data, bool stream) : _data(std::move(data)), _stream(stream) {}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int lengthSamples, int channels, int frequency,
                                             bool stream)
{
    if (lengthSamples <= 0)
        throw Core::ArgumentOutOfRangeError("lengthSamples", "Length must be greater than zero.");
    if (channels < 1 || channels > 8)
        throw Core::ArgumentOutOfRangeError("channels", "Channels must be between 1 and 8.");
    if (frequency < 1000 || frequency > 384000)
        throw Core::ArgumentOutOfRangeError("frequency", "Frequency must be between 1000 and 384000.");
    auto data = std::make_shared<detail::ClipData>();
    data->Name = std::move(name);
    data->Channels = channels;
    data->Frequency = frequency;
    // Samples are interleaved, so 48000 per channel in stereo makes 96000 zeros. Widening before
    // the multiplication matters: 400000000 samples in 8 channels would overflow an int.
    data->Samples.assign(static_cast<size_t>(lengthSamples) * static_cast<size_t>(channels), 0.0f);
    return std::make_shared<AudioClip>(std::move(data), stream);
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::string& path, std::string& error)
{
    auto data = std::make_shared<detail::ClipData>();
    try
    {
        // An undecodable file gives null with the decoder's reason; one that cannot be read throws
        // and is turned into the same result below.
        if (!detail::DecodeWav(IO::File::ReadAllBytes(path), *data, error))
            return nullptr;
    }
    catch (const std::exception& e)
    {
        error = e.what();
        return nullptr;
    }
    data->Name = IO::Path::GetFileNameWithoutExtension(path);
    return std::make_shared<AudioClip>(std::move(data), false);
}

const std::string& AudioClip::Name() const
{
    return _data->Name;
}

void AudioClip::SetName(std::string name)
{
    std::lock_guard<std::mutex> lock(detail::Mixer().Mutex);
    _data->Name = std::move(name);
}

int AudioClip::Samples() const
{
    return static_cast<int>(_data->Frames());
}

int AudioClip::Channels() const
{
    return _data->Channels;
}

int AudioClip::Frequency() const
{
    return _data->Frequency;
}

float AudioClip::Length() const
{
    // Dividing as double keeps the precision of long clips until the final narrowing.
    return static_cast<float>(static_cast<double>(_data->Frames()) / _data->Frequency);
}

bool AudioClip::SetData(std::span<const float> data, int offsetSamples)
{
    if (offsetSamples < 0)
        return false;
    const size_t start = static_cast<size_t>(offsetSamples) * static_cast<size_t>(_data->Channels);
    std::lock_guard<std::mutex> lock(detail::Mixer().Mutex);
    // Comparing with the room left avoids an overflow that adding start and size could cause. A
    // stereo clip of 100 frames holds 200 values: offset 90 starts at 180 and takes up to 20.
    // Nothing is written when the data does not fit whole.
    if (start > _data->Samples.size() || data.size() > _data->Samples.size() - start)
        return false;
    std::copy(data.begin(), data.end(), _data->Samples.begin() + static_cast<std::ptrdiff_t>(start));
    return true;
}

bool AudioClip::GetData(std::span<float> data, int offsetSamples) const
{
    if (offsetSamples < 0)
        return false;
    const size_t start = static_cast<size_t>(offsetSamples) * static_cast<size_t>(_data->Channels);
    std::lock_guard<std::mutex> lock(detail::Mixer().Mutex);
    if (start > _data->Samples.size() || data.size() > _data->Samples.size() - start)
        return false;
    // The span's size sets how many values are read, counted over all channels and not per
    // channel.
    std::copy_n(_data->Samples.begin() + static_cast<std::ptrdiff_t>(start), data.size(), data.begin());
    return true;
}

void AudioClip::Destroy()
{
    std::lock_guard<std::mutex> lock(detail::Mixer().Mutex);
    // Only the flag changes; the samples stay, since other holders may share the data.
    _data->Destroyed = true;
}

bool AudioClip::IsDestroyed() const
{
    std::lock_guard<std::mutex> lock(detail::Mixer().Mutex);
    return _data->Destroyed;
}

} // namespace Engine::Audio
