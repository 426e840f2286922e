#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace Engine::IO
{

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest Sha256(std::span<const std::uint8_t> bytes);
// Over the text's UTF-8 bytes.
Sha256Digest Sha256(std::string_view text);

} // namespace Engine::IO
