#pragma once

#include "platform/core/DateTime.h"

#include <cstdint>

namespace DIVovoziDozo
{

// Unix-time helpers of the save layers.
class CoreUtils
{
  public:
    // Whole seconds since 1970-01-01T00:00:00Z at the current UTC time, fractions dropped.
    static std::int64_t CurrentUnixTimeSeconds();
    // A UTC date-time; seconds outside the years 1 to 9999 are an out-of-range error naming "unixTimeSeconds".
    static Engine::Core::DateTime FromUnixTimeSeconds(std::int64_t unixTimeSeconds);
};

} // namespace DIVovoziDozo
