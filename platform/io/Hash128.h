#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Engine::IO
{

using Hash128Digest = std::array<std::uint8_t, 16>;

// XXH3-128 of the bytes in canonical big-endian order (high 64 bits first): the same on every build and platform.
Hash128Digest Hash128(std::span<const std::uint8_t> bytes);
Hash128Digest Hash128(std::string_view text);
// The content hash as text: always lower-case hex, 32 characters.
std::string Hash128Text(std::span<const std::uint8_t> bytes);

} // namespace Engine::IO
