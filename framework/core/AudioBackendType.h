#pragma once

#include <cstdint>

namespace DIVovoziDozo
{

// Which backend the audio service made by the core boot uses.
enum class AudioBackendType : std::int32_t
{
    // The engine's own audio sources.
    Vantor = 0,
    // The event-based audio middleware.
    Fmod = 1,
};

} // namespace DIVovoziDozo
