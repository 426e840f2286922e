/*
 * Checks the conversion between Unix seconds and DateTime, using a manual clock for the current
 * time and the first and last second of the calendar for the limits.
 */
#include "framework/core/CoreUtils.h"

#include "platform/core/Clock.h"
#include "platform/core/Errors.h"
#include "platform/core/ManualClock.h"

#include <gtest/gtest.h>

#include <memory>

namespace DIVovoziDozo
{
namespace
{

using Engine::Core::DateTime;
using Engine::Core::DateTimeKind;

TEST(CoreUtils, CurrentUnixTimeDropsFractions)
{
    // The clock stands 1.9 seconds after the epoch, and the result must be 1: the fraction is cut
    // off, not rounded up to 2.
    auto clock = std::make_shared<Engine::Core::ManualClock>(DateTime(1970, 1, 1, 0, 0, 1, 900, DateTimeKind::Utc));
    Engine::Core::Clock::SetProvider(clock);
    EXPECT_EQ(CoreUtils::CurrentUnixTimeSeconds(), 1);
    // The provider is static, so the manual clock must not stay in place for later tests.
    Engine::Core::Clock::SetProvider(nullptr);
}

TEST(CoreUtils, FromUnixTimeCoversTheCalendarAndRefusesBeyondIt)
{
    const DateTime epoch = CoreUtils::FromUnixTimeSeconds(0);
    EXPECT_EQ(epoch, DateTime(1970, 1, 1, 0, 0, 0, 0, DateTimeKind::Utc));
    EXPECT_EQ(epoch.Kind(), DateTimeKind::Utc);
    EXPECT_EQ(CoreUtils::FromUnixTimeSeconds(253'402'300'799).Year(), 9999);
    EXPECT_EQ(CoreUtils::FromUnixTimeSeconds(-62'135'596'800).Year(), 1);
    // One second past the last accepted value, which still falls in year 9999.
    EXPECT_THROW(CoreUtils::FromUnixTimeSeconds(253'402'300'800), Engine::Core::ArgumentOutOfRangeError);
    EXPECT_THROW(CoreUtils::FromUnixTimeSeconds(-62'135'596'801), Engine::Core::ArgumentOutOfRangeError);
}

} // namespace
} // namespace DIVovoziDozo
