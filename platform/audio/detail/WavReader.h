#pragma once

#include "platform/audio/detail/MixerState.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine::Audio::detail
{

// Decodes a RIFF WAVE file (PCM 8/16/24/32-bit or 32-bit float) into float samples in -1..1.
bool DecodeWav(const std::vector<std::uint8_t>& bytes, ClipData& out, std::string& error);

} // namespace Engine::Audio::detail
