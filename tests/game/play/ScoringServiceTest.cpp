/*
 * Checks how a finished run becomes stars, coins, a score and some informational figures, and how
 * the single live service is kept. Compute takes shelves, rules, allotted and spent seconds,
 * extensions and a win flag, and reads a configuration that the fixture owns and hands over by
 * pointer. The service is a component on a scene object, so the fixture holds a running host
 * around it. Rounding and the coin lookup are static and are tested without a service.
 */
#include "game/play/ScoringService.h"
#include "game/play/ScoringConfig.h"

#include "platform/app/TestHost.h"
#include "platform/core/Log.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/SceneObject.h"

#include <gtest/gtest.h>

#include <limits>

namespace QLX::Playground
{
namespace
{

// Speed, which decides the stars, is the unspent share of t0, 1 - spent / t0, held at 0 or above:
// 75 of 100 seconds gives 0.25.
struct ScoringCase
{
    const char* name;
    int32_t shelves;
    int32_t rules;
    float t0;
    float spent;
    int32_t extends;
    int32_t stars;
    int32_t coins;
    int32_t score;
};

class ScoringServiceTest : public testing::Test
{
  protected:
    ScoringService& Service()
    {
        auto& object = Engine::World::SceneObject::Create("ScoringService");
        auto* service = object.AddComponent<ScoringService>();
        // The address of the fixture's member is passed, so a test can change the rules after this
        // call by writing to config.
        service->Configure(&config);
        return *service;
    }

    Engine::App::TestHost host;
    ScoringConfig config;
};

TEST_F(ScoringServiceTest, StarsCoinsAndScoreAtTheThresholdsAndEdges)
{
    // The scores fit (1000 + 250 per shelf + 400 for a second rule) x (0.6 + 0.8 x speed) x 0.9
    // per extension. Four shelves, two rules, 10 of 100 seconds and three extensions give 2400 x
    // 1.32 x 0.729 = 2309.47, so 2309.
    const ScoringCase cases[] = {
        // Half the time left on a two-rule level of 4 shelves: exactly the 3-star threshold.
        {"half time, two rules, 4 shelves", 4, 2, 100.0f, 50.0f, 0, 3, 50, 2400},
        {"just below the 3-star speed", 4, 2, 100.0f, 50.5f, 0, 2, 30, 2390},
        {"exactly the 2-star speed", 4, 1, 100.0f, 75.0f, 0, 2, 30, 1600},
        {"just below the 2-star speed", 4, 1, 100.0f, 75.5f, 0, 1, 15, 1592},
        // Nothing left: speed 0, one star, 0.6 x base points.
        {"whole allotment spent", 2, 1, 90.0f, 90.0f, 0, 1, 15, 900},
        {"more than the allotment", 2, 1, 90.0f, 200.0f, 0, 1, 15, 900},
        {"one extension takes a star and 10 %", 4, 2, 100.0f, 50.0f, 1, 2, 30, 2160},
        {"three extensions leave none", 4, 2, 100.0f, 10.0f, 3, 0, 5, 2309},
        {"shelves 0 count as 1", 0, 1, 100.0f, 100.0f, 0, 1, 15, 750},
        {"shelves 12 count as 10", 12, 1, 100.0f, 100.0f, 0, 1, 15, 2100},
        {"rules 0 count as 1", 1, 0, 100.0f, 100.0f, 0, 1, 15, 750},
        {"rules 3 count as 2", 1, 3, 100.0f, 100.0f, 0, 1, 15, 990},
        // 0.001 for both: speed 0, not 1.
        {"zero allotment and time", 1, 1, 0.0f, 0.0f, 0, 1, 15, 750},
    };
    auto& service = Service();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto result = service.Compute(ScoringInput(c.shelves, c.rules, c.t0, c.spent, c.extends, true), false);
        EXPECT_TRUE(result.Win);
        EXPECT_EQ(result.Stars, c.stars);
        EXPECT_EQ(result.CoinsWin, c.coins);
        EXPECT_EQ(result.CoinsFinal, c.coins);
        EXPECT_EQ(result.Score, c.score);
        EXPECT_GE(result.Speed, 0.0f);
        EXPECT_EQ(result.Performance, result.Speed);
    }
}

TEST_F(ScoringServiceTest, ScoreRoundsHalfToEven)
{
    // Both halves are exact in a float, so these are true ties: 1312.5 goes down and 1313.5 goes
    // up, each to the even neighbour. Negative and non-finite values become 0 instead of reaching
    // an integer conversion.
    EXPECT_EQ(ScoringService::RoundScore(1312.5f), 1312);
    EXPECT_EQ(ScoringService::RoundScore(1313.5f), 1314);
    EXPECT_EQ(ScoringService::RoundScore(-3.0f), 0);
    EXPECT_EQ(ScoringService::RoundScore(std::numeric_limits<float>::infinity()), 0);
    EXPECT_EQ(ScoringService::RoundScore(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST_F(ScoringServiceTest, InformationFieldsFollowTheConfiguration)
{
    auto& service = Service();
    // Penalty and BaseCoins inform but do not set the payout. Here BaseCoins is 45.6, while coins
    // are paid by star count; Penalty uses 0.85 per extension, while the score table uses 0.9.
    // Speed 0.5 earns three stars and two extensions leave one.
    const auto result = service.Compute(ScoringInput(4, 2, 100.0f, 50.0f, 2, true), false);
    EXPECT_FLOAT_EQ(result.Speed, 0.5f);
    EXPECT_FLOAT_EQ(result.Penalty, 0.85f * 0.85f);
    EXPECT_FLOAT_EQ(result.BaseCoins, 12.0f + 6.0f * (1.4f * 4.0f));
    EXPECT_FLOAT_EQ(result.Multiplier, 0.7f + 0.6f * 0.5f);
    EXPECT_EQ(result.Stars, 1);
}

TEST_F(ScoringServiceTest, DoubledCoinsOnlyWhenAskedAndAllowed)
{
    auto& service = Service();
    const ScoringInput input(4, 2, 100.0f, 10.0f, 0, true);
    EXPECT_EQ(service.Compute(input, true).CoinsFinal, 100);
    EXPECT_EQ(service.Compute(input, false).CoinsFinal, 50);
    // Changed after Configure: the next Compute must see it, which holds because the service reads
    // the fixture's own object.
    config.x2Enabled = false;
    EXPECT_EQ(service.Compute(input, true).CoinsFinal, 50);
}

TEST_F(ScoringServiceTest, ALostRunIsTheEmptyResult)
{
    auto& service = Service();
    const auto result = service.Compute(ScoringInput(4, 2, 100.0f, 1.0f, 0, false), true);
    EXPECT_FALSE(result.Win);
    EXPECT_EQ(result.Stars, 0);
    EXPECT_EQ(result.Score, 0);
    EXPECT_EQ(result.CoinsFinal, 0);
    EXPECT_EQ(result.Speed, 0.0f);
}

TEST_F(ScoringServiceTest, WithoutConfigurationAWinHasOneStarAndNothingElse)
{
    auto& service = Service();
    // Replaces the configuration set by Service(). A win must still report one star, a loss none.
    service.Configure(nullptr);
    Engine::Core::Log::ScopedCapture log;
    const auto win = service.Compute(ScoringInput(4, 2, 100.0f, 1.0f, 0, true), false);
    EXPECT_TRUE(win.Win);
    EXPECT_EQ(win.Stars, 1);
    EXPECT_EQ(win.Score, 0);
    EXPECT_EQ(win.CoinsWin, 0);
    EXPECT_TRUE(
        log.Contains(Engine::Core::LogType::Warning, "[ScoringService] Config missing, returning zero result."));
    EXPECT_EQ(service.Compute(ScoringInput(4, 2, 100.0f, 1.0f, 0, false), false).Stars, 0);
}

TEST_F(ScoringServiceTest, WinCoinsByStarsAndNegativeAmounts)
{
    EXPECT_EQ(ScoringService::ResolveWinCoinsByStars(config, -2), 5);
    EXPECT_EQ(ScoringService::ResolveWinCoinsByStars(config, 0), 5);
    EXPECT_EQ(ScoringService::ResolveWinCoinsByStars(config, 1), 15);
    EXPECT_EQ(ScoringService::ResolveWinCoinsByStars(config, 2), 30);
    EXPECT_EQ(ScoringService::ResolveWinCoinsByStars(config, 3), 50);
    EXPECT_EQ(ScoringService::ResolveWinCoinsByStars(config, 7), 50);
    // A negative setting pays 0, so a win cannot take coins away.
    config.winCoins3Stars = -10;
    EXPECT_EQ(ScoringService::ResolveWinCoinsByStars(config, 3), 0);
}

TEST_F(ScoringServiceTest, TheFirstServiceStaysAndADestroyedOneReadsAsAbsent)
{
    auto& first = Service();
    host.Step();
    EXPECT_EQ(ScoringService::Instance(), &first);
    Engine::Core::Log::ScopedCapture log;
    auto& secondObject = Engine::World::SceneObject::Create("Second");
    secondObject.AddComponent<ScoringService>();
    host.Step();
    EXPECT_TRUE(log.Contains(Engine::Core::LogType::Warning,
                             "[ScoringService] Duplicate instance, destroying the newest one."));
    EXPECT_EQ(ScoringService::Instance(), &first);
    // Taken while the component still exists, since destroying the object ends the life of first
    // as well.
    Engine::World::SceneObject* firstObject = &first.Object();
    Engine::World::DestroyNow(*firstObject);
    EXPECT_EQ(ScoringService::Instance(), nullptr);
}

} // namespace
} // namespace QLX::Playground
