/*
 * Hashes bytes with xxHash's one-shot 128-bit function; the text overload views its characters as
 * bytes, and the hex form encodes that same digest.
 */
#include "platform/io/Hash128.h"

#include "platform/io/Hex.h"

#include <cstring>
#include <xxhash.h>

namespace Engine::IO
{

Hash128Digest Hash128(std::span<const std::uint8_t> bytes)
{
    const XXH128_hash_t hash = XXH3_128bits(bytes.data(), bytes.size());
    XXH128_canonical_t canonical;
    // The hash struct holds native integers, so copying it directly would make the digest depend
    // on the CPU's byte order.
    XXH128_canonicalFromHash(&canonical, hash);
    Hash128Digest digest{};
    static_assert(sizeof canonical.digest == sizeof(Hash128Digest));
    std::memcpy(digest.data(), canonical.digest, digest.size());
    return digest;
}

Hash128Digest Hash128(std::string_view text)
{
    return Hash128(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string Hash128Text(std::span<const std::uint8_t> bytes)
{
    return Hex::Lower(Hash128(bytes));
}

} // namespace Engine::IO
