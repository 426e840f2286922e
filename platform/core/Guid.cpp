/*
 * Creates, prints and reads 128-bit ids. New() fills sixteen bytes from the operating system or,
 * once SeedForTests has run, from a seeded generator, then stamps the version and variant bits.
 * That choice lives in one process-wide state behind a mutex, so seeding affects ids made on other
 * threads too. ToString and TryParse visit the bytes in the same order and place dashes at the
 * same indices, so printed text reads back as the same id.
 */
#include "platform/core/Guid.h"

#include "platform/core/Errors.h"
#include "platform/core/HexDigits.h"
#include "platform/core/detail/AsciiTrim.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <optional>

namespace Engine::Core
{
namespace
{
struct GuidSource
{
    std::mutex mutex;
    // Empty means New() uses the operating system source; a value is the generator state, advanced
    // by each draw.
    std::optional<uint64_t> seededState;
};

GuidSource& Source()
{
    // Allocated once and not deleted, so ids can still be made while other statics are being
    // destroyed.
    static GuidSource* source = new GuidSource();
    return *source;
}

// SplitMix64: small, fast and well distributed for seeded test ids.
uint64_t NextSeeded(uint64_t& state)
{
    // Only the stored state takes the step; the mixing below works on a copy. The step is odd, so
    // the state passes through all 2^64 values before it repeats.
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void FillFromSystem(uint8_t* data, size_t size)
{
    size_t filled = 0;
    while (filled < size)
    {
        // getrandom may deliver fewer bytes than asked, so the loop continues from where the last
        // call stopped.
        ssize_t got = getrandom(data + filled, size - filled, 0);
        if (got < 0)
        {
            // A signal interrupted the call before it delivered anything; try again.
            if (errno == EINTR)
                continue;
            break;
        }
        filled += static_cast<size_t>(got);
    }
    if (filled == size)
        return;
    // getrandom unavailable: fall back to the device.
    if (std::FILE* device = std::fopen("/dev/urandom", "rb"))
    {
        // Keeps the bytes already obtained and reads just the remainder.
        filled += std::fread(data + filled, 1, size - filled, device);
        std::fclose(device);
    }
    if (filled != size)
        throw IOError("The operating system random source is unavailable.");
}

} // namespace

Guid Guid::New()
{
    std::array<uint8_t, 16> bytes{};
    {
        GuidSource& source = Source();
        std::lock_guard lock(source.mutex);
        if (source.seededState)
        {
            // Two 64-bit draws, stored low byte first, so a seed gives the same id whatever the
            // machine's byte order.
            for (size_t i = 0; i < 16; i += 8)
            {
                uint64_t value = NextSeeded(*source.seededState);
                for (size_t k = 0; k < 8; ++k)
                    bytes[i + k] = static_cast<uint8_t>(value >> (8 * k));
            }
        }
        else
            FillFromSystem(bytes.data(), bytes.size());
    }
    // The masks keep the other 122 bits: 0xAB becomes 0x4B here, and 0xFF becomes 0xBF in byte 8.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return Guid(bytes);
}

void Guid::SeedForTests(uint64_t seed)
{
    GuidSource& source = Source();
    std::lock_guard lock(source.mutex);
    source.seededState = seed;
}

void Guid::UseSystemRandom()
{
    GuidSource& source = Source();
    std::lock_guard lock(source.mutex);
    source.seededState.reset();
}

std::string Guid::ToString(std::string_view format) const
{
    bool dashed = format.empty() || format == "D" || format == "d";
    if (!dashed && format != "N" && format != "n")
        throw FormatError("Format string can be only \"D\", \"d\", \"N\" or \"n\".");
    std::string text;
    text.reserve(36);
    for (size_t i = 0; i < 16; ++i)
    {
        // Dashes before bytes 4, 6, 8 and 10 split the digits 8-4-4-4-12.
        if (dashed && (i == 4 || i == 6 || i == 8 || i == 10))
            text += '-';
        AppendHexByte(text, _bytes[i], false);
    }
    return text;
}

bool Guid::TryParse(std::string_view text, Guid& result)
{
    text = detail::TrimAsciiSpace(text);
    // The length alone selects the form. Sixteen digit pairs plus four dashes consume exactly 36
    // characters, so the indexing below stays inside the text.
    bool dashed = text.size() == 36;
    if (!dashed && text.size() != 32)
        return false;
    std::array<uint8_t, 16> bytes{};
    size_t position = 0;
    for (size_t i = 0; i < 16; ++i)
    {
        if (dashed && (i == 4 || i == 6 || i == 8 || i == 10))
        {
            if (text[position] != '-')
                return false;
            ++position;
        }
        int high = HexDigitValue(text[position]);
        int low = HexDigitValue(text[position + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes[i] = static_cast<uint8_t>((high << 4) | low);
        position += 2;
    }
    // Assigned only after the whole text has passed, so a failed parse leaves the caller's value
    // untouched.
    result = Guid(bytes);
    return true;
}

Guid Guid::Parse(std::string_view text)
{
    Guid result;
    if (!TryParse(text, result))
        throw FormatError("Unrecognized Guid format.");
    return result;
}

void FormatValue(std::string& out, const Guid& value, std::string_view spec)
{
    out += value.ToString(spec);
}

} // namespace Engine::Core
