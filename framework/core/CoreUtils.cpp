/*
 * Wraps the engine clock and date-time type for Unix seconds, adding a range check before the
 * conversion.
 */
#include "framework/core/CoreUtils.h"

#include "platform/core/Clock.h"
#include "platform/core/Errors.h"

namespace DIVovoziDozo
{

namespace
{
// 0001-01-01T00:00:00Z and 9999-12-31T23:59:59Z.
constexpr std::int64_t kMinUnixSeconds = -62'135'596'800;
constexpr std::int64_t kMaxUnixSeconds = 253'402'300'799;
} // namespace

std::int64_t CoreUtils::CurrentUnixTimeSeconds()
{
    return Engine::Core::Clock::UnixSeconds();
}

Engine::Core::DateTime CoreUtils::FromUnixTimeSeconds(std::int64_t unixTimeSeconds)
{
    // Both bounds are accepted: 253402300799 converts, while 253402300800 throws. Checking first
    // means the conversion never sees a year outside 1 to 9999.
    if (unixTimeSeconds < kMinUnixSeconds || unixTimeSeconds > kMaxUnixSeconds)
        throw Engine::Core::ArgumentOutOfRangeError(
            "unixTimeSeconds", "Valid values are between -62135596800 and 253402300799, inclusive.");
    return Engine::Core::DateTime::FromUnixSeconds(unixTimeSeconds);
}

} // namespace DIVovoziDozo
