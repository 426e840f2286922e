/*
 * Parses the bytes of a WAVE file into interleaved float samples. DecodeWav checks the header,
 * walks the chunks to find the format fields and the sample data, checks the two together, then
 * converts with SampleAt, which reads its bytes through U16 and U32. The output clip is written
 * only after these checks, so a refused file leaves it as it was.
 */
#include "platform/audio/detail/WavReader.h"

#include <cstring>

namespace Engine::Audio::detail
{

namespace
{

uint32_t U32(const uint8_t* p)
{
    // Widened before shifting: a top byte of 0x80 or more shifted by 24 would not fit a signed
    // int.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

uint16_t U16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

float SampleAt(const uint8_t* p, int bits, bool isFloat)
{
    if (isFloat)
    {
        float f;
        const uint32_t u = U32(p);
        // Copies the bit pattern, since reading the integer through a float pointer would break
        // the aliasing rules.
        std::memcpy(&f, &u, sizeof f);
        return f;
    }
    switch (bits)
    {
    case 8:
        // Eight-bit samples are unsigned around 128: 0 gives -1, 128 gives 0.
        return (static_cast<int>(p[0]) - 128) / 128.0f;
    case 16:
        return static_cast<int16_t>(U16(p)) / 32768.0f;
    case 24:
    {
        // Sign extension by hand: bytes 00 00 80 give 8388608, less 16777216 is -8388608, so -1.0.
        int32_t v = static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16);
        if (v & 0x800000)
            v -= 0x1000000;
        return v / 8388608.0f;
    }
    default:
        return static_cast<int32_t>(U32(p)) / 2147483648.0f;
    }
}

} // namespace

bool DecodeWav(const std::vector<uint8_t>& bytes, ClipData& out, std::string& error)
{
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    {
        error = "not a RIFF WAVE file";
        return false;
    }
    int channels = 0, rate = 0, bits = 0, format = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t pos = 12;
    while (pos + 8 <= bytes.size())
    {
        const uint8_t* chunk = bytes.data() + pos;
        const size_t size = U32(chunk + 4);
        const size_t body = pos + 8;
        if (size > bytes.size() - body)
        {
            error = "chunk runs past the end of the file";
            return false;
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16)
        {
            format = U16(chunk + 8);
            channels = U16(chunk + 10);
            rate = static_cast<int>(U32(chunk + 12));
            bits = U16(chunk + 22);
            // The extensible format keeps the real code in the first two bytes of its subformat,
            // 24 bytes into the body.
            if (format == 0xFFFE && size >= 40)
                format = U16(chunk + 32);
        }
        else if (std::memcmp(chunk, "data", 4) == 0)
        {
            data = chunk + 8;
            dataSize = size;
        }
        // Chunks are padded to even length: a size of 5 advances 6 bytes past the body's start.
        pos = body + size + (size & 1);
    }
    const bool isFloat = format == 3 && bits == 32;
    const bool isPcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    if (!data || channels <= 0 || channels > 8 || rate <= 0 || rate > 384000 || !(isFloat || isPcm))
    {
        error = "unsupported or missing format (PCM 8/16/24/32 or float 32 expected)";
        return false;
    }
    const size_t bytesPerSample = static_cast<size_t>(bits / 8);
    // Drops a partial last frame: 10 bytes of 16-bit stereo give 5 / 2 * 2 = 4 samples.
    const size_t count = dataSize / bytesPerSample / static_cast<size_t>(channels) * static_cast<size_t>(channels);
    out.Samples.resize(count);
    for (size_t i = 0; i < count; ++i)
        out.Samples[i] = SampleAt(data + i * bytesPerSample, bits, isFloat);
    out.Channels = channels;
    out.Frequency = rate;
    return true;
}

} // namespace Engine::Audio::detail
